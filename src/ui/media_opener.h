#pragma once

#include "media_address.h"
#include "media_start.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class OnlineStreams;
class PlaybackModel;
class QWidget;

// Every way of opening something in the player ends here: the URL field, paste, drops, the file
// dialogs, the recent files, the folder's next video, the start-up file, links, another start and
// the phone. It cleans the text and decides what it is (a subtitle file goes to the video that
// plays; a missing file is said so; an outside address is held to the address rule first),
// remembers it, and hands the load to the model on the next turn of the event loop. Without a
// model nothing opens. GUI thread only.
class MediaOpener : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The text being opened, for the URL field.
        std::function<void(const QString &text)> showAddress;
        // A failure or a notice about an open: the status line and the picture.
        std::function<void(const QString &sentence)> showProblem;
        // The status line alone (a refusal found after a name lookup, or with nothing to play).
        std::function<void(const QString &sentence)> showStatus;
        // The phone's session: whether the open is an item of its list (any other open ends the
        // list), and where a refusal found later goes back to the phone that sent the address.
        std::function<bool()> castItemOpening;
        std::function<void()> forgetCastPlaylist;
        std::function<std::function<void(const QJsonObject &)>()> castReplyLater;
        // The load goes out: the file's 3D detection begins.
        std::function<void(const QString &input)> loadStarting;
    };

    // The parent is the dialogs' parent too.
    MediaOpener(PlaybackModel *playback, OnlineStreams *streams, Hooks hooks, QWidget *parent);

    // A path or URL from the user's own hands (or an address the rule let through), at a start.
    void open(const QString &input, const MediaStart &start = {});
    // An address that did not come from the user's own hands. A refused address loads and
    // stores nothing; the refusal is shown and returned (empty when it opens). A host name is
    // looked up first: one that stands for this machine is refused then, to the phone as well.
    QString openOutside(const QString &address, AddressSource source, const MediaStart &start = {});
    // Typed or pasted text: opened when it is loadable (true), else left to be corrected (a
    // missing file is said so).
    bool openTyped(const QString &text);
    // A file the model began to open before anyone asked here (the start-up file): remembered
    // and detected as if it had been opened here.
    void follow(const QString &file);
    // True when the text is a subtitle file, which then goes to the video that plays (or is
    // refused with a sentence when none does).
    bool openSubtitleFile(const QString &text);
    // The stream that plays opened again at its place (a new quality); nothing for a local file.
    void reopenStream();

    // The file dialogs, starting where the user last was.
    void chooseFile();
    void chooseSubtitleFile();

private:
    // The text shown and remembered for an open (field, last address and folder).
    void noteOpening(const QString &input);
    void failMissing(const QString &name);

    QPointer<PlaybackModel> m_playback;
    QPointer<OnlineStreams> m_streams;
    Hooks m_hooks;
    QPointer<QWidget> m_dialogParent;
};
