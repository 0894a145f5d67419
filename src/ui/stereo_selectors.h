#pragma once

#include "stereo_controller.h"

#include <QObject>
#include <QPointer>

class PlayerCommands;
class QComboBox;
class QWidget;

// The control window's 3D MODE list and the anaglyph's mix beside it: a choice there is the
// user's action through the commands (a shutter mode without the dongle also asks for it to be
// plugged in); both show what the 3D controller holds, whoever changed it. The mix shows only
// for the anaglyph, the base advance only for the shutter modes (whose packets carry it). A mode
// the dongle switched to is said over the picture.
class StereoSelectors : public QObject {
    Q_OBJECT

public:
    struct Widgets {
        QComboBox *mode = nullptr;
        QComboBox *anaglyph = nullptr;
        // The base advance's box; may be null.
        QWidget *baseAdvance = nullptr;
    };

    // The prompt for the dongle opens over promptParent.
    StereoSelectors(Widgets widgets, StereoController *stereo, PlayerCommands *commands,
                    QWidget *promptParent);

    // Shows the value without asking for anything.
    void show(const StereoSettings &settings);

private:
    void modeChosen(int index);

    QPointer<QComboBox> m_mode;
    QPointer<QComboBox> m_anaglyph;
    QPointer<QWidget> m_baseAdvance;
    QPointer<StereoController> m_stereo;
    QPointer<PlayerCommands> m_commands;
    QPointer<QWidget> m_promptParent;
};
