#pragma once

#include "player_status.h"

#include <QObject>
#include <QPointer>
#include <QString>

class PlaybackModel;
class PngSpinner;
class QTimer;
class StatusLine;

// The status line and the busy spinner through each open: "Opening…", then the file's title
// (with what the model noticed about the file, such as a missing sound device, kept under it),
// or the sentence of a failure. The spinner turns while an open is under way and a little
// longer, so a quick open still shows it. The title the engine reports becomes the model's.
// GUI thread only.
class OpeningStatus : public QObject {
    Q_OBJECT

public:
    OpeningStatus(StatusLine *line, PngSpinner *spinner, PlaybackModel *playback, QObject *parent);

    // A status of the model (also one sent before this existed).
    void show(PlayerStatus status, const QString &text);
    // A notice of the file that opens; said at once and kept under the title.
    void notice(const QString &text);

    static constexpr int kSpinnerLingerMs = 400;

signals:
    // An open failed with this sentence; overPlayingFile: another file plays on.
    void openFailed(const QString &sentence, bool overPlayingFile);

private:
    QPointer<StatusLine> m_line;
    QPointer<PngSpinner> m_spinner;
    QPointer<PlaybackModel> m_playback;
    // Stops the spinner after the open; a new open cancels a pending stop.
    QTimer *m_spinnerStop = nullptr;
    // What the model noticed about the file now open, kept under its title.
    QString m_notice;
};
