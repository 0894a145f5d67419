#pragma once

#include "stereo_controller.h"

#include <QObject>

// The user's 3D choices across runs (the mode, the eye swap, the anaglyph's mix, the passive
// panel's even-line eye): read into the 3D controller at the start, which is not a user's choice
// (nothing prompts, announces or stores then), and stored whenever the user changes one. The
// dongle's switch is stored as the mode; what a file brings is not stored here.
class StereoChoices : public QObject {
    Q_OBJECT

public:
    // Stores the user's changes from now on; a child of the controller.
    explicit StereoChoices(StereoController *stereo);

    // The choices as stored; an unknown mode is off, with a log line.
    static StereoSettings stored();
    // Puts the stored choices into the controller.
    static void restore(StereoController *stereo);

private:
    void store(const StereoSettings &settings, unsigned parts, StereoChange change);
};
