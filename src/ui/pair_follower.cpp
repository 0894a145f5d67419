#include "pair_follower.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kGap = 8;
// Long enough for a loaded window manager to report a move, short enough that a user who
// grabs the other window right after does not notice.
constexpr qint64 kSettleMs = 500;
// A window manager's title bar before the window is mapped and its frame is known.
constexpr int kAssumedTitleHeight = 30;
// The control window's least width and height before it exists (logical pixels, the 3D mode
// off); the pair's start checks the place again with the real ones.
constexpr QSize kAssumedControlSize(420, 131);
// How long the start waits for the windows to be on the screen (a window shown minimised or on
// no screen is never exposed).
constexpr int kOnScreenWaitMs = 2000;

bool settling(const QElapsedTimer &since)
{
    return since.isValid() && since.elapsed() < kSettleMs;
}

PairScreen pairScreenOf(const QScreen *screen)
{
    return {screen->name(), screen->geometry(), screen->availableGeometry(),
            screen->devicePixelRatio()};
}

QScreen *screenOrPrimary(QScreen *screen)
{
    return screen ? screen : QGuiApplication::primaryScreen();
}

QList<PairScreen> todaysScreens()
{
    QList<PairScreen> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(pairScreenOf(screen));
    return screens;
}

// The video window's frame; before the window manager has framed it, with the usual title bar.
QRect videoFrameOf(const QWindow *video)
{
    QRect frame = video->frameGeometry();
    if (frame == video->geometry())
        frame.setTop(video->geometry().top() - kAssumedTitleHeight);
    return frame;
}

bool maximisedOrFullScreen(const QWindow *window)
{
    return window->windowStates().testAnyFlags(Qt::WindowMaximized | Qt::WindowFullScreen);
}

} // namespace

PairFollower::PairFollower(QWidget *control, QWindow *video)
    : QObject(control), m_control(control), m_video(video)
{
    if (!control || !video)
        return;
    control->installEventFilter(this);
    video->installEventFilter(this);
    connect(video, &QWindow::windowStateChanged, this, [this](Qt::WindowState) {
        // Maximised, restored, back from full screen: the rule once the window has its new size.
        queueRule();
    });
    connect(video, &QWindow::screenChanged, this, [this](QScreen *screen) {
        watchScreen(screen);
        queueRule();
    });
    watchScreen(video->screen());
    connect(qApp, &QGuiApplication::screenAdded, this, &PairFollower::watchScreen);
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { queueRule(); });
}

void PairFollower::watchScreen(QScreen *screen)
{
    if (!screen)
        return;
    // Connected once per screen: Qt drops duplicates of a unique connection.
    connect(screen, &QScreen::geometryChanged, this, &PairFollower::queueRule,
            Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &PairFollower::queueRule,
            Qt::UniqueConnection);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &PairFollower::queueRule,
            Qt::UniqueConnection);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &PairFollower::queueRule,
            Qt::UniqueConnection);
}

void PairFollower::start(const StoredPairPlace &stored, const std::optional<QPoint> &legacyVideoPos)
{
    if (!m_control || !m_video)
        return;
    // A window manager places a newly mapped window itself, and a move asked for before it has
    // done so can be lost: on a busy machine the control window stayed where it was first shown
    // while Qt took it to be under the picture. The pair is placed once both are on the screen.
    if (!m_startWaited && !bothOnScreen()) {
        m_startWaited = true;
        m_deferredStart = DeferredStart{stored, legacyVideoPos};
        if (QWindow *handle = m_control->windowHandle())
            handle->installEventFilter(this);
        QTimer::singleShot(kOnScreenWaitMs, this, &PairFollower::runDeferredStart);
        return;
    }
    m_startWaited = true;
    const QList<PairScreen> screens = todaysScreens();
    const int title =
        m_video->frameMargins().top() > 0 ? m_video->frameMargins().top() : kAssumedTitleHeight;
    const QSize control(m_control->minimumSizeHint().width(), m_control->height());
    std::optional<QRect> place = restoredVideoPlace(stored, screens, title, control);
    if (!place && stored.screenName.isEmpty() && storedVideoPositionCounts(legacyVideoPos)) {
        // An older version's position, kept when the picture is fully on a screen.
        const QRect old(*legacyVideoPos, m_video->size());
        for (const PairScreen &screen : screens)
            if (screen.available.contains(old.adjusted(0, -title, 0, 0)))
                place = old;
    }
    if (!place) {
        const QRect area = screenOrPrimary(m_video->screen())->availableGeometry();
        place = defaultVideoPlace(area, m_video->size(), m_control->height(),
                                  m_control->minimumSizeHint().width(), title);
    }
    if (m_video->windowStates() != Qt::WindowNoState)
        m_video->setWindowStates(Qt::WindowNoState);
    m_videoSettling.start();
    m_video->setGeometry(*place);
    m_normalGeometry = *place;
    m_started = true;
    // A video window not shown yet has no frame to dock to; its show applies the rule.
    reapply();
}

bool PairFollower::bothOnScreen() const
{
    const QWindow *control = m_control ? m_control->windowHandle() : nullptr;
    return control && control->isExposed() && m_video && m_video->isExposed();
}

void PairFollower::runDeferredStart()
{
    if (!m_deferredStart)
        return;
    const DeferredStart deferred = *m_deferredStart;
    m_deferredStart.reset();
    start(deferred.stored, deferred.legacyVideoPos);
}

std::optional<QRect> PairFollower::rememberedVideoPlace(const StoredPairPlace &stored)
{
    return restoredVideoPlace(stored, todaysScreens(), kAssumedTitleHeight, kAssumedControlSize);
}

QRect PairFollower::controlPlaceNow(const QWidget *control, const QWindow *video)
{
    const QScreen *screen = screenOrPrimary(video->screen());
    if (!screen)
        return control->geometry();
    return controlPlaceFor(video->geometry(), videoFrameOf(video), control->height(),
                           control->minimumSizeHint().width(), screen->availableGeometry())
        .rect;
}

StoredPairPlace PairFollower::storedPlace() const
{
    StoredPairPlace place;
    if (!m_video)
        return place;
    place.video = maximisedOrFullScreen(m_video) || !m_normalGeometry.isValid()
                      ? m_normalGeometry
                      : m_video->geometry();
    if (!place.video.isValid())
        place.video = m_video->geometry();
    if (const QScreen *screen = m_video->screen()) {
        place.screenName = screen->name();
        place.screenGeometry = screen->geometry();
        place.scale = screen->devicePixelRatio();
    }
    return place;
}

void PairFollower::useDockedRelation()
{
    if (m_video)
        m_offset = QPoint(0, m_video->height() + kGap);
}

void PairFollower::reapply()
{
    if (m_started && !paused())
        applyRule();
}

bool PairFollower::paused() const
{
    return !m_started || !m_control || !m_video ||
           m_video->windowStates().testAnyFlags(Qt::WindowFullScreen | Qt::WindowMinimized) ||
           !m_video->isVisible();
}

bool PairFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && m_deferredStart && bothOnScreen()) {
        // After the expose has been handled.
        QTimer::singleShot(0, this, &PairFollower::runDeferredStart);
    }
    if (event->type() == QEvent::Move) {
        if (watched == m_video)
            videoMoved();
        else if (watched == m_control)
            controlMoved();
    } else if (event->type() == QEvent::Resize && watched == m_video && !paused()) {
        noteNormalGeometry();
        applyRule();
    } else if (event->type() == QEvent::Show && watched == m_video) {
        queueRule();
    } else if (event->type() == QEvent::ScreenChangeInternal) {
        queueRule();
    }
    return QObject::eventFilter(watched, event);
}

void PairFollower::noteNormalGeometry()
{
    if (m_video && m_video->windowStates() == Qt::WindowNoState && m_video->isVisible())
        m_normalGeometry = m_video->geometry();
}

void PairFollower::videoMoved()
{
    if (paused())
        return;
    noteNormalGeometry();
    if (settling(m_videoSettling)) {
        // Perhaps a stale report of our own move, perhaps the user's: either way the rule is
        // right once the window has settled.
        QTimer::singleShot(int(kSettleMs - m_videoSettling.elapsed() + 1), this,
                           [this] { reapply(); });
        return;
    }
    applyRule();
}

void PairFollower::controlMoved()
{
    if (paused() || !m_control->isVisible() || maximisedOrFullScreen(m_video))
        return;
    if (settling(m_controlSettling)) {
        // Our own move reported, or the window manager's placement of the control window
        // arriving after it (a busy one places a newly mapped window late): the rule puts the
        // control window back under the picture once the move has settled.
        QTimer::singleShot(int(kSettleMs - m_controlSettling.elapsed() + 1), this,
                           [this] { reapply(); });
        return;
    }
    const QPoint target = m_control->pos() - m_offset;
    if (m_video->position() != target)
        moveVideo(target);
}

void PairFollower::queueRule()
{
    if (m_ruleQueued)
        return;
    m_ruleQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_ruleQueued = false;
        reapply();
    });
}

void PairFollower::applyRule()
{
    const QScreen *screen = screenOrPrimary(m_video->screen());
    if (!screen)
        return;
    const QRect video = m_video->geometry();
    const QRect frame = videoFrameOf(m_video);
    const int minWidth = m_control->minimumSizeHint().width();
    const ControlPlace place =
        controlPlaceFor(video, frame, m_control->height(), minWidth, screen->availableGeometry());
    if (m_control->width() != place.rect.width())
        m_control->resize(place.rect.width(), m_control->height());
    m_offset = place.rect.topLeft() - m_video->position();
    if (place.coveredBottom > 0) {
        // Over the picture the control window shows only while wanted, and above the picture
        // whichever of the two is activated: a window manager keeps a window's transients above
        // it.
        if (QWindow *handle = m_control->windowHandle())
            handle->setTransientParent(m_video.data());
        m_overPicture = true;
        emit overPictureChanged(true, place.rect.topLeft());
        return;
    }
    if (QWindow *handle = m_control->windowHandle())
        handle->setTransientParent(nullptr);
    if (m_overPicture) {
        m_overPicture = false;
        emit overPictureChanged(false, place.rect.topLeft());
    }
    if (m_control->pos() != place.rect.topLeft())
        moveControl(place.rect.topLeft());
}

void PairFollower::moveControl(const QPoint &topLeft)
{
    m_controlSettling.start();
    m_control->move(topLeft);
}

void PairFollower::moveVideo(const QPoint &topLeft)
{
    m_videoSettling.start();
    m_video->setPosition(topLeft);
}
