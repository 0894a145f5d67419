#include "stereo_controller.h"

#include <algorithm>

std::optional<StereoMode> stereoModeAfterPlugChange(StereoMode current, bool plugged,
                                                    StereoPacking filePacking)
{
    const StereoMode target = !plugged                                  ? StereoMode::Off
                              : isFrameSequential(current)              ? current
                              : filePacking == StereoPacking::TopBottom ? StereoMode::TopBottom
                                                                        : StereoMode::SideBySide;
    if (target == current)
        return std::nullopt;
    return target;
}

StereoController::StereoController(QObject *parent) : QObject(parent) {}

void StereoController::apply(const StereoSettings &next, unsigned parts, StereoChange change)
{
    StereoSettings value = next;
    value.convergence = std::clamp(value.convergence, -kDepthLimit, kDepthLimit);
    value.subtitleDepth = std::clamp(value.subtitleDepth, -kDepthLimit, kDepthLimit);
    unsigned differing = 0;
    if (value.mode != m_settings.mode)
        differing |= ModePart;
    if (value.layout != m_settings.layout)
        differing |= LayoutPart;
    if (value.swapEyes != m_settings.swapEyes)
        differing |= SwapPart;
    if (value.convergence != m_settings.convergence)
        differing |= ConvergencePart;
    if (value.subtitleDepth != m_settings.subtitleDepth)
        differing |= DepthPart;
    if (value.anaglyph != m_settings.anaglyph)
        differing |= AnaglyphPart;
    if (value.rightOnEvenLines != m_settings.rightOnEvenLines ||
        value.showStoredFrame != m_settings.showStoredFrame)
        differing |= PanelPart;
    const unsigned news = change == StereoChange::UserChoice ? parts : (parts & differing);
    m_settings = value;
    if (news != 0)
        emit changed(m_settings, news, change);
}

void StereoController::set(const StereoSettings &settings, StereoChange change)
{
    apply(settings,
          ModePart | LayoutPart | SwapPart | ConvergencePart | DepthPart | AnaglyphPart | PanelPart,
          change);
}

template <typename Value>
void StereoController::setPart(Value StereoSettings::*field, const Value &value, unsigned part,
                               StereoChange change)
{
    StereoSettings next = m_settings;
    next.*field = value;
    apply(next, part, change);
}

void StereoController::setMode(StereoMode mode, StereoChange change)
{
    setPart(&StereoSettings::mode, mode, ModePart, change);
}

void StereoController::setLayout(const StereoLayout &layout, StereoChange change)
{
    setPart(&StereoSettings::layout, layout, LayoutPart, change);
}

void StereoController::setSwapEyes(bool swapped, StereoChange change)
{
    setPart(&StereoSettings::swapEyes, swapped, SwapPart, change);
}

void StereoController::setConvergence(int value, StereoChange change)
{
    setPart(&StereoSettings::convergence, value, ConvergencePart, change);
}

void StereoController::setSubtitleDepth(int value, StereoChange change)
{
    setPart(&StereoSettings::subtitleDepth, value, DepthPart, change);
}

void StereoController::setAnaglyph(AnaglyphStyle style, StereoChange change)
{
    setPart(&StereoSettings::anaglyph, style, AnaglyphPart, change);
}

void StereoController::setRightOnEvenLines(bool right, StereoChange change)
{
    setPart(&StereoSettings::rightOnEvenLines, right, PanelPart, change);
}

void StereoController::setShowStoredFrame(bool stored, StereoChange change)
{
    setPart(&StereoSettings::showStoredFrame, stored, PanelPart, change);
}

void StereoController::setDonglePlugged(bool plugged)
{
    const bool news = plugged != m_donglePlugged;
    m_donglePlugged = plugged;
    if (const std::optional<StereoMode> mode =
            stereoModeAfterPlugChange(m_settings.mode, plugged, m_settings.layout.packing))
        setMode(*mode, StereoChange::Dongle);
    if (news)
        emit donglePluggedChanged(plugged);
}
