#include "startup_controller.h"

#include "deep_link.h"

#include "main_window.h"
#include "media_address.h"
#include "media_input.h"
#include "mpv_video_window.h"
#include "pair_follower.h"
#include "playback_model.h"
#include "player_preferences.h"
#include "player_settings.h"
#include "resume_store.h"
#include "window_placement.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {

// A window that is never exposed (a desktop that starts it hidden) never gets its OpenGL: the
// controls come anyway after this long, and the start-up file opens through them once it can.
constexpr int kControlWindowLatestMs = 2000;

// The start-up text when it names a local file the address rule lets through and that opens as a
// file of its own (not a subtitle file for a video that plays); empty otherwise. Links and
// online addresses take the control window's way, which prepares yt-dlp for them.
QString localStartupFile(const QString &text)
{
    if (!deepLinkToUrl(text).isEmpty())
        return QString();
    const AddressCheck check = checkOutsideAddress(cleanInput(text), AddressSource::CommandLine);
    if (!check.allowed || !QFileInfo(check.address).isFile() || isSubtitleFileName(check.address))
        return QString();
    return check.address;
}

} // namespace

StartupController::StartupController(MpvVideoWindow *video, const QString &startupMedia,
                                     QObject *parent)
    : QObject(parent), m_video(video), m_startupMedia(startupMedia)
{}

MainWindow *StartupController::controlWindow() const
{
    return m_control;
}

StartupController::~StartupController()
{
    // The control window points at the video window, which main destroys right after us.
    delete m_control.data();
}

void StartupController::start()
{
    placeVideoWindow();
    QTimer::singleShot(0, m_video, [this] { m_video->setCaptionColor(0, 16, 30); });
    if (m_startupMedia.isEmpty()) {
        QTimer::singleShot(0, m_video, [this] { createControlWindow(); });
    } else {
        // The picture comes first: the file opens as soon as the engine can render it, and the
        // control window is built while the engine reads the file on its own threads.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(m_video, &MpvVideoWindow::glReady, this, [this, once] {
            QObject::disconnect(*once);
            openStartupMedia();
        });
        QTimer::singleShot(kControlWindowLatestMs, this, [this] {
            if (!m_control)
                createControlWindow();
        });
    }
    connect(m_video, &QWindow::visibleChanged, qApp, [](bool visible) {
        if (!visible)
            QCoreApplication::quit();
    });
}

void StartupController::openStartupMedia()
{
    if (m_control) {
        openMedia(m_startupMedia, false);
        return;
    }
    PlaybackModel *playback = m_video->playback();
    const QString file = localStartupFile(m_startupMedia);
    if (file.isEmpty() || !playback || !playback->engineReady()) {
        createControlWindow();
        openMedia(m_startupMedia, false);
        return;
    }
    // The file opens at the place it was left: the store is there before the controls are.
    if (!playback->resumeStore())
        playback->setResumeStore(std::make_unique<ResumeStore>(ResumeStore::defaultPath()));
    // The user's languages and decoding before the engine opens its first file.
    PlayerPreferences::applyStored(playback);
    playback->loadMedia(file);
    // Before any of the engine's events is taken in, so the control window hears them all.
    createControlWindow();
    m_control->followOpening(file);
}

void StartupController::placeVideoWindow()
{
    // Shown once, where the pair was left when that place still holds: the control window then
    // only docks to it, and nothing shows first somewhere else.
    if (const std::optional<QRect> place =
            PairFollower::rememberedVideoPlace(PlayerSettings::pairPlace())) {
        m_video->setGeometry(*place);
        m_video->show();
        return;
    }
    const QRect area = m_video->screen()->availableGeometry();
    const QSize size = defaultVideoSize(area);
    const int width = size.width();
    const int height = size.height();
    m_video->resize(width, height);
    m_video->setPosition(area.x() + (area.width() - width) / 2,
                         area.y() + (area.height() - height) / 2 - 120);
    m_video->show();
}

void StartupController::createControlWindow()
{
    m_control = new MainWindow(m_video);
    // Where the placement rule will keep it, so that it shows there at once.
    m_control->resize(m_video->width(), m_control->sizeHint().height());
    m_control->setGeometry(PairFollower::controlPlaceNow(m_control, m_video));
    m_control->show();
    connect(m_control, &QObject::destroyed, qApp, &QCoreApplication::quit);
    if (!m_pendingMedia.isEmpty()) {
        const QString text = m_pendingMedia;
        m_pendingMedia.clear();
        QTimer::singleShot(0, m_control, [this, text] { openMedia(text, true); });
    }
    if (m_pendingRaise) {
        m_pendingRaise = false;
        raiseBothWindows();
    }
}

void StartupController::handleHandoff(const QString &text)
{
    if (!text.isEmpty()) {
        if (m_control)
            QTimer::singleShot(0, m_control, [this, text] { openMedia(text, true); });
        else
            m_pendingMedia = text;
    }
    if (m_control)
        raiseBothWindows();
    else
        m_pendingRaise = true;
}

void StartupController::raiseBothWindows()
{
    if (!m_control)
        return;
    if (m_video->windowStates().testFlag(Qt::WindowMinimized))
        m_video->setWindowStates(Qt::WindowNoState);
    m_video->show();
    if (m_control->isMinimized())
        m_control->showNormal();
    else
        m_control->show();
    m_video->raise();
    m_control->raise();
    m_control->activateWindow();
}

void StartupController::openMedia(const QString &text, bool handedOff)
{
    if (!m_control)
        return;
    const QString link = deepLinkToUrl(text);
    if (!link.isEmpty())
        m_control->openOutsideMedia(link, AddressSource::DeepLink);
    else if (text.trimmed().startsWith(QLatin1String("corvalis:"), Qt::CaseInsensitive))
        // A link that carries no address is still a link: refused as one, never taken for a
        // local start's argument.
        m_control->openOutsideMedia(text, AddressSource::DeepLink);
    else
        m_control->openOutsideMedia(text, handedOff ? AddressSource::HandOff
                                                    : AddressSource::CommandLine);
}
