#pragma once

#include "stereo_settings.h"

#include <QMetaType>
#include <QObject>

#include <optional>

// Why the stereo settings changed. The user's choices are stored for the next start and
// remembered for the file; what a file brings (detection, its remembered choice) and what the
// start restores are neither; the dongle's switch is stored as the mode, not remembered.
enum class StereoChange { UserChoice, File, Dongle, Start };

// The parts of the value a change set.
enum StereoPart : unsigned {
    ModePart = 1u << 0,
    LayoutPart = 1u << 1,
    SwapPart = 1u << 2,
    ConvergencePart = 1u << 3,
    DepthPart = 1u << 4,
    AnaglyphPart = 1u << 5,
    // Which eye the passive panel's even lines show, and whether off shows a 3D file as stored.
    PanelPart = 1u << 6,
};

// The mode the glasses need when the dongle comes or goes: Off when it leaves (from any mode);
// when it arrives, Off and the anaglyph become the shutter mode of the file's packing (top and
// bottom for a top-bottom file, side by side otherwise) and the shutter modes stay. Empty: no
// change.
std::optional<StereoMode> stereoModeAfterPlugChange(StereoMode current, bool plugged,
                                                    StereoPacking filePacking);

// The 3D output's one writer: the mode, the file's layout, the eye swap, convergence, subtitle
// depth and anaglyph mix as one value. The video window, the control window's selectors, the
// dongle and the phone read it (changed) or ask it to change; the stores follow its changes.
// GUI thread only.
class StereoController : public QObject {
    Q_OBJECT

public:
    explicit StereoController(QObject *parent = nullptr);

    const StereoSettings &settings() const { return m_settings; }
    StereoMode mode() const { return m_settings.mode; }

    // Each sets its part, clamped where it has a range. A user's choice is news even when the
    // value stays (it is stored); other changes are announced only when something differs.
    void set(const StereoSettings &settings, StereoChange change);
    void setMode(StereoMode mode, StereoChange change);
    void setLayout(const StereoLayout &layout, StereoChange change);
    void setSwapEyes(bool swapped, StereoChange change);
    void setConvergence(int value, StereoChange change);
    void setSubtitleDepth(int value, StereoChange change);
    void setAnaglyph(AnaglyphStyle style, StereoChange change);
    void setRightOnEvenLines(bool right, StereoChange change);
    void setShowStoredFrame(bool stored, StereoChange change);

    // The sync dongle came or went (also when its link asks for output): the mode follows
    // stereoModeAfterPlugChange.
    void setDonglePlugged(bool plugged);
    bool donglePlugged() const { return m_donglePlugged; }

signals:
    // parts: the StereoPart bits that were set.
    void changed(const StereoSettings &settings, unsigned parts, StereoChange change);
    void donglePluggedChanged(bool plugged);

private:
    void apply(const StereoSettings &next, unsigned parts, StereoChange change);
    // The present value with one member changed, applied as that part.
    template <typename Value>
    void setPart(Value StereoSettings::*field, const Value &value, unsigned part,
                 StereoChange change);

    StereoSettings m_settings;
    bool m_donglePlugged = false;
};

Q_DECLARE_METATYPE(StereoChange)
Q_DECLARE_METATYPE(StereoSettings)
