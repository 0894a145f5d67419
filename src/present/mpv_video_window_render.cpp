// The video window's presenting: the 3D mode and eye settings that change what a present shows,
// the OpenGL set-up and paintGL's choice between the engine drawing straight into the window and
// the stereo pass through the frame buffer.

#include "mpv_video_window.h"

#include "display_check.h"
#include "eye_layout.h"
#include "frame_size.h"
#include "idle_hint_picture.h"
#include "mpv_engine.h"
#include "overlay_message.h"
#include "playback_model.h"
#include "present_log.h"
#include "present_scheduler.h"
#include "present_tracker.h"
#include "screen_pixel.h"
#include "stereo_renderer.h"
#include "sync_output.h"
#include "vblank_monitor.h"

#include <QLoggingCategory>
#include <QOpenGLContext>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The clock of the vertical-blank stamps.
std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// ---- Presentation -------------------------------------------------------------------------

void MpvVideoWindow::setStereoSettings(const StereoSettings &settings)
{
    if (stereoModeNumber(settings.mode) != m_stereoMode)
        set3DMode(stereoModeNumber(settings.mode));
    setStereoLayout(settings.layout);
    setSwapEyes(settings.swapEyes);
    setConvergence(settings.convergence);
    setSubtitleDepth(settings.subtitleDepth);
    setAnaglyphStyle(settings.anaglyph);
    setLeftOnEvenLines(!settings.rightOnEvenLines);
    setShowStoredFrame(settings.showStoredFrame);
}

void MpvVideoWindow::set3DMode(int mode)
{
    m_stereoMode = mode;
    m_sync->setSyncEnabled(mode == 1 || mode == 2);
    updatePresentPace();
    m_presents->requestPresent();
}

void MpvVideoWindow::redraw()
{
    m_renderPending.store(true);
    m_presents->requestPresent();
}

void MpvVideoWindow::updatePresentPace()
{
    // The frame-sequential modes alternate the eyes on every refresh, paused or not.
    m_presents->setContinuous((mediaLoaded() && (m_stereoMode == 1 || m_stereoMode == 2)) ||
                              m_checkRecorder);
}

void MpvVideoWindow::setSwapEyes(bool swapped)
{
    m_swapEyes = swapped;
    m_presents->requestPresent();
}

void MpvVideoWindow::setStereoLayout(const StereoLayout &layout)
{
    m_fileLayout = layout;
    tellShownIn2D();
    m_presents->requestPresent();
}

void MpvVideoWindow::setShowStoredFrame(bool stored)
{
    m_showStoredFrame = stored;
    m_presents->requestPresent();
}

void MpvVideoWindow::setLeftOnEvenLines(bool left)
{
    m_leftOnEven = left;
    m_presents->requestPresent();
}

StereoView MpvVideoWindow::currentView() const
{
    return stereoViewFor(m_stereoMode, m_fileLayout, m_showStoredFrame);
}

void MpvVideoWindow::tellShownIn2D()
{
    if (m_toldShownIn2D || !mediaLoaded() || currentView().output != StereoOutput::OneEye)
        return;
    m_toldShownIn2D = true;
    showOverlay(QStringLiteral("3D file shown in 2D"));
}

void MpvVideoWindow::setAnaglyphStyle(AnaglyphStyle style)
{
    m_anaglyph = style;
    m_presents->requestPresent();
}

void MpvVideoWindow::setConvergence(int value)
{
    m_convergence = std::clamp(value, -kDepthLimit, kDepthLimit);
    m_presents->requestPresent();
}

void MpvVideoWindow::setSubtitleDepth(int value)
{
    m_subtitleDepth = std::clamp(value, -kDepthLimit, kDepthLimit);
    m_presents->requestPresent();
}

bool MpvVideoWindow::toggleSwapEyes()
{
    if (!showsEyes(currentView()))
        return false;
    m_swapEyes = !m_swapEyes;
    showOverlay(m_swapEyes ? QStringLiteral("Eyes: swapped") : QStringLiteral("Eyes: normal"));
    return true;
}

// ---- Painting ------------------------------------------------------------------------------

QSize MpvVideoWindow::frameSize() const
{
    return m_engineFrameSize;
}

void MpvVideoWindow::initializeGL()
{
    // Without a context (offscreen platform with no display) there is nothing to set up.
    if (QOpenGLContext::currentContext()) {
        initializeOpenGLFunctions();
        QOpenGLFunctions_3_3_Core *gl = this;
        m_renderer = std::make_unique<StereoRenderer>(gl);
        m_renderer->initialize();
        // From a subtitle reader's thread; the window outlives its readers (they are joined
        // when the renderer goes).
        m_renderer->subtitles().setNewsCallback([this] {
            QMetaObject::invokeMethod(
                this, [this] { m_presents->requestPresent(); }, Qt::QueuedConnection);
        });
        attachRenderContext();
    }
    setOpacity(1.0);
    emit glReady();
    m_tracker->attachWindow(static_cast<std::uintptr_t>(winId()));
    connect(this, &QOpenGLWindow::frameSwapped, this, [this] {
        const std::int64_t now = steadyNowNs();
        m_eyes.presentDone(now);
        m_tracker->swapped(m_sync->monitor()->latestBlank(), now);
    });
    m_presents->requestPresent();
    m_sync->initializeDongle();
}

void MpvVideoWindow::resizeGL(int, int)
{
    // The frame buffer follows the window size in paintGL; the subtitle margin is relative to
    // the height.
    if (m_subtitleClearance > 0)
        applySubtitleClearance();
}

// One pass: where the engine draws and at what size, which eye it shows, the picture, then
// what goes over it.
void MpvVideoWindow::paintGL()
{
    MpvEngine *engine = renderEngine();
    if (!engine || !engine->hasRenderContext() || !m_renderer)
        return;
    const PassTarget target = preparePass(engine);
    const StereoRenderer::EyePass pass = chooseEye(target);
    if (m_checkRecorder) {
        paintDisplayCheckField();
        finishPass();
        return;
    }
    drawPicture(engine, target, pass);
    drawOverPicture(target);
    keepOverlayClearOfSubtitles(target);
    finishPass();
}

namespace {

// Where a picture of this display size sits in the window, its shape kept, centred.
QRect fittedPicture(QSize display, QSize pixels)
{
    if (display.isEmpty() || pixels.isEmpty())
        return QRect(QPoint(0, 0), pixels);
    const QSize fitted = display.scaled(pixels, Qt::KeepAspectRatio);
    return QRect(
        QPoint((pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2),
        fitted);
}

} // namespace

void MpvVideoWindow::keepOverlayClearOfSubtitles(const PassTarget &target)
{
    if (!m_overlay || !m_overlay->isShown())
        return;
    EyeSubtitles &subtitles = m_renderer->subtitles();
    // The engine lays a styled track out on the picture, not on the black bars beside it.
    if (!showsEyes(target.view))
        subtitles.measure(fittedPicture(m_picture.frameDisplaySize(), target.pixels));
    // From the frame buffer's pixels, counted from the bottom, to the window's coordinates.
    QList<QRect> areas;
    const double ratio = target.ratio > 0 ? target.ratio : 1.0;
    for (const QRect &area : subtitles.shownAreas()) {
        const int top = target.pixels.height() - area.y() - area.height();
        areas.append(QRect(int(std::floor(area.x() / ratio)), int(std::floor(top / ratio)),
                           int(std::ceil(area.width() / ratio)),
                           int(std::ceil(area.height() / ratio))));
    }
    m_overlay->keepClearOf(areas);
}

MpvVideoWindow::PassTarget MpvVideoWindow::preparePass(MpvEngine *engine)
{
    PassTarget target;
    target.ratio = devicePixelRatio();
    target.pixels =
        QSize(static_cast<int>(width() * target.ratio), static_cast<int>(height() * target.ratio));
    const bool fullScreen = windowStates().testFlag(Qt::WindowFullScreen);
    target.frame = frameSizeFor(target.pixels.width(), target.pixels.height(), fullScreen);
    // Where the picture goes to the screen as it is, the engine draws straight into the window:
    // a full-window pass through the frame buffer would cost about half again the engine's own
    // render on every frame. The frame buffer is made again once it is needed; until then it
    // would only hold memory (a window's worth of pixels).
    target.view = currentView();
    target.direct = !showsEyes(target.view) && target.frame == target.pixels;
    m_engineFrameSize = target.frame;
    // A frame buffer made again (after drawing straight into the window, or at a new size) holds
    // no picture yet: the engine renders into it on this pass.
    if (target.direct)
        m_renderer->deleteFrame();
    else if (m_renderer->ensureFrame(target.frame))
        m_renderPending.store(true);
    // Entering or leaving 3D changes how the engine fills the frame buffer.
    if (m_picture.follow(showsEyes(target.view), engine))
        m_renderPending.store(true);
    const StereoPacking framePacking =
        showsEyes(target.view) ? target.view.packing : StereoPacking::Mono;
    target.eyeRect =
        eyeRectFor(framePacking, target.view.squeeze, m_picture.frameDisplaySize(), target.pixels);
    if (target.view.output == StereoOutput::Repacked)
        target.repacked = repackedEyeRects(
            target.view.repacking, target.view.repackHalf,
            eyeAspectFor(target.view.packing, target.view.squeeze, m_picture.frameDisplaySize()),
            target.pixels);
    EyeSubtitles &subtitles = m_renderer->subtitles();
    subtitles.forgetShownAreas();
    // The passes that show eyes read the track and draw it; otherwise the engine draws the
    // subtitles, and the track is read only to keep a message on screen clear of them.
    if (showsEyes(target.view) || (m_overlay && m_overlay->isShown())) {
        subtitles.setTrack(m_picture.subtitleTrack());
        subtitles.setFallbackText(m_picture.subtitleText());
        subtitles.setTime(m_picture.subtitleTimeMs());
        subtitles.setVisible(m_picture.subtitlesWanted());
        subtitles.setBottomClearance(int(m_subtitleClearance * target.ratio));
    }
    return target;
}

StereoRenderer::EyePass MpvVideoWindow::chooseEye(const PassTarget &target)
{
    // The eye is chosen as the pass starts, before the engine's render lengthens it: the lead
    // it keeps for passes with a render covers that. What the platform reported about earlier
    // presents is taken in first, so a present that reached the screen late is answered now.
    const BlankStamp blank = m_sync->monitor()->latestBlank();
    const std::int64_t passStart = steadyNowNs();
    const int refreshOffset = m_tracker->passStarting(blank, passStart);
    const RefreshEyeSequencer::Choice eye =
        m_eyes.choose(blank, passStart, m_presentedFrames, target.direct || m_renderPending.load(),
                      refreshOffset);
    m_presentedRefresh = eye.refresh;
    const bool frameSequential = m_stereoMode == 1 || m_stereoMode == 2 || m_checkRecorder;
    m_tracker->passChosen(frameSequential ? eye.refresh : std::nullopt);
    if (m_checkRecorder)
        m_checkRecorder->addStamp(blank);

    StereoRenderer::EyePass pass;
    pass.view = target.view;
    // The file's own order and the user's swap together say which half each eye sees.
    const bool swapped = m_swapEyes && showsEyes(target.view);
    const int order = (swapped ? 1 : 0) ^ (target.view.rightFirst ? 1 : 0);
    // A 3D file shown as 2D shows the left eye on every pass (the right when swapped).
    const int viewerEye = target.view.output == StereoOutput::OneEye ? 0 : eye.eye;
    pass.half = viewerEye ^ order;
    pass.leftEye = viewerEye == 0;
    pass.leftHalf = order;
    pass.leftEyeRect = target.repacked.left;
    pass.rightEyeRect = target.repacked.right;
    if (target.view.output == StereoOutput::Interleaved) {
        // The screen row of the window's bottom row: OpenGL counts rows from the bottom.
        const QPoint topLeft = windowScreenPixel(this);
        pass.screenPixel = QPoint(topLeft.x(), topLeft.y() + target.pixels.height() - 1);
        pass.leftOnEven = m_leftOnEven;
    }
    pass.anaglyph = m_anaglyph;
    pass.convergence = m_convergence;
    pass.subtitleDepth = m_subtitleDepth;
    m_presentedEye = pass.half;
    return pass;
}

void MpvVideoWindow::drawPicture(MpvEngine *engine, const PassTarget &target,
                                 const StereoRenderer::EyePass &pass)
{
    // The engine draws first, so a present shows the newest frame at once: presents happen only
    // when something changed, and a frame held back for the next one would stay hidden.
    if (target.direct) {
        m_renderPending.store(false);
        engine->renderInto(defaultFramebufferObject(), target.pixels.width(),
                           target.pixels.height());
        noteEngineRender();
        return;
    }
    if (m_renderPending.exchange(false)) {
        m_renderer->beginEngineFrame();
        engine->renderInto(m_renderer->frameBuffer(), target.frame.width(), target.frame.height());
        noteEngineRender();
    }
    m_renderer->present(defaultFramebufferObject(), target.pixels, target.eyeRect, pass);
}

void MpvVideoWindow::drawOverPicture(const PassTarget &target)
{
    // Not over the first picture of a file whose loaded event is still on its way.
    if (!mediaLoaded() && !(m_playback && m_playback->isOpening())) {
        if (!m_idleHint)
            m_idleHint =
                std::make_unique<IdleHintPicture>(static_cast<QOpenGLFunctions_3_3_Core *>(this));
        // Why the last open failed, in the hint's place, until the next open.
        const bool failed = m_playback && m_playback->status() == PlayerStatus::Failed;
        m_idleHint->draw(defaultFramebufferObject(), target.pixels, target.ratio,
                         failed ? m_playback->statusText() : QString());
    }
    if (m_statisticsVisible)
        paintStatistics();
}

void MpvVideoWindow::finishPass()
{
    ++m_presentedFrames;
    m_presents->presented();
    if (m_firstFrameTrace == FirstFrameTrace::AwaitingPresent) {
        m_firstFrameTrace = FirstFrameTrace::Done;
        qCDebug(lcPresent) << "first frame presented";
    }
}

void MpvVideoWindow::noteEngineRender()
{
    ++m_engineRenders;
    if (m_firstFrameTrace == FirstFrameTrace::AwaitingRender)
        m_firstFrameTrace = FirstFrameTrace::AwaitingPresent;
}
