#pragma once

#include "file_stereo_memory.h"
#include "stereo_detector.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MpvVideoWindow;
class QLabel;

// The stereo side of each opened file: starts the layout detection, chooses the mode the file
// is shown in (remembered choice, detection, or the stored mode), hands the layout, eye swap,
// subtitle depth and convergence to the video window, shows the layout beside the selector,
// and remembers what the user changes for the file. The selector itself stays the control
// window's: it is reached through the hooks. GUI thread only.
class FileStereo : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // Selects and applies a mode code without storing it as the user's choice.
        std::function<void(const QString &code)> showMode;
        // The selector's code now.
        std::function<QString()> currentMode;
    };

    FileStereo(MpvVideoWindow *video, QLabel *layoutLabel, Hooks hooks, QObject *parent,
               const QString &memoryPath = QString());

    // A new input is being opened: what is known of the last one no longer applies.
    void opening(const QString &input);
    // The user (or the phone) picked a mode for the file that is open.
    void userChoseMode(const QString &code);
    // E: false in mode 0, where there are no eyes to swap.
    bool toggleSwap();
    // The keys of depth and convergence; nothing in mode 0.
    void stepConvergence(int delta);
    void stepSubtitleDepth(int delta);

    QString identity() const { return m_identity; }
    const StereoDetection &detection() const { return m_detection; }
    FileStereoMemory &memory() { return m_memory; }

signals:
    // Detection for the current input has been applied.
    void decided();

private:
    void onDetected(const StereoDetector::Result &result);
    void rememberNow();
    void showLayout();
    bool inStereoMode() const;

    QPointer<MpvVideoWindow> m_video;
    QPointer<QLabel> m_layoutLabel;
    Hooks m_hooks;
    StereoDetector *m_detector;
    FileStereoMemory m_memory;
    QString m_identity;
    StereoDetection m_detection;
    bool m_pending = false;
    // The user changed something before detection answered: that choice stands.
    bool m_userChoseWhilePending = false;
};
