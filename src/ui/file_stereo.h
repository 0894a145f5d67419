#pragma once

#include "file_stereo_memory.h"
#include "stereo_controller.h"
#include "stereo_detector.h"

#include <QObject>
#include <QPointer>
#include <QString>

class PlayerCommands;
class QLabel;

// The stereo side of each opened file: starts the layout detection, asks the 3D controller for
// the mode the file is shown in (remembered choice, detection, or the stored mode) and for its
// layout, eye swap, subtitle depth and convergence, shows the layout beside the selector, and
// remembers what the user changes for the file (the controller's user choices). GUI thread only.
class FileStereo : public QObject {
    Q_OBJECT

public:
    // The commands announce what detection chose.
    FileStereo(StereoController *stereo, PlayerCommands *commands, QLabel *layoutLabel,
               QObject *parent, const QString &memoryPath = QString());

    // A new input is being opened: what is known of the last one no longer applies.
    void opening(const QString &input);

    // The engine under the player can decode both views of a two-view (MV-HEVC) stream; without
    // it such a file plays its first view in 2D and says why.
    void setEngineDecodesViews(bool decodes) { m_engineDecodesViews = decodes; }

    // The engine shows both views of the paired file (true), or its base view alone (false)
    // after a seek the file's container cannot follow, or because the second view stopped
    // coming (stopped): the layout follows, and is said.
    void viewsShown(bool both, bool stopped);

    QString identity() const { return m_identity; }
    const StereoDetection &detection() const { return m_detection; }
    FileStereoMemory &memory() { return m_memory; }

signals:
    // Detection for the current input has been applied.
    void decided();
    // The file's video tracks are the two eyes: the engine is to show them side by side.
    void videoTracksPaired(int leftTrack, int rightTrack);
    // The file's stream has two views: the engine is to decode both and pack them side by side
    // (two_view_rule.h).
    void viewsPaired(const TwoViewChoice &views);

private:
    void onDetected(const StereoDetector::Result &result);
    void onStereoChanged(unsigned parts, StereoChange change);
    void rememberNow();
    void showLayout();

    QPointer<StereoController> m_stereo;
    QPointer<PlayerCommands> m_commands;
    QPointer<QLabel> m_layoutLabel;
    StereoDetector *m_detector;
    FileStereoMemory m_memory;
    QString m_identity;
    StereoDetection m_detection;
    bool m_engineDecodesViews = false;
    bool m_pending = false;
    // The user changed something before detection answered: that choice stands.
    bool m_userChoseWhilePending = false;
};
