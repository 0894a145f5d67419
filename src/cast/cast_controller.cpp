#include "cast_controller.h"

#include "cast_log.h"
#include "cast_protocol.h"
#include "command_texts.h"
#include "corvalis_mdns.h"
#include "playback_model.h"
#include "player_commands.h"
#include "tv_websocket_server.h"

#include <QTimer>

#include <algorithm>

namespace {

// The phone's commands that are actions of the table.
struct PhoneCommand {
    const char *wireName;
    PlayerAction action;
};

const PhoneCommand kPhoneCommands[] = {
    {CastAction::play, PlayerAction::Play},
    {CastAction::pause, PlayerAction::Pause},
    {CastAction::stop, PlayerAction::Stop},
    {CastAction::seek, PlayerAction::SeekTo},
    {CastAction::setMode3D, PlayerAction::SetStereoMode},
    {CastAction::setBaseAdvance, PlayerAction::SetBaseAdvance},
    {CastAction::volumeUp, PlayerAction::VolumeUp},
    {CastAction::volumeDown, PlayerAction::VolumeDown},
};

PlayerAction phoneAction(const QString &command)
{
    for (const PhoneCommand &entry : kPhoneCommands)
        if (command == QLatin1String(entry.wireName))
            return entry.action;
    return PlayerAction::None;
}

// What the action takes from the command's members, read as the protocol says.
double phoneArgument(PlayerAction action, const QJsonObject &object)
{
    switch (action) {
    case PlayerAction::SeekTo:
        return double(castSeekPosition(object)) / 1000.0;
    case PlayerAction::SetStereoMode:
        return castMode3D(object);
    case PlayerAction::SetBaseAdvance:
        return castBaseAdvance(object);
    default:
        return 0.0;
    }
}

} // namespace

CastController::CastController(PlaybackModel *playback, PlayerCommands *commands, Hooks hooks,
                               QObject *parent)
    : QObject(parent), m_playback(playback), m_commands(commands), m_hooks(std::move(hooks))
{
    if (m_playback)
        connect(m_playback, &PlaybackModel::statusChanged, this, [this](PlayerStatus status) {
            if (status == PlayerStatus::Opening)
                m_waitingForLoad = false;
        });
}

bool CastController::start(quint16 port, const QString &instanceName,
                           const QStringList &allowedOrigins)
{
    m_server = new TvWebSocketServer(port, this);
    m_server->setAllowedOrigins(allowedOrigins);
    connect(m_server, &TvWebSocketServer::commandReceived, this, &CastController::handleCommand);
    connect(m_server, &TvWebSocketServer::connectionStateChanged, this,
            &CastController::onConnectionChanged);
    if (!m_server->start()) {
        qCWarning(lcCast, "Failed to start WebSocket server on port %u", unsigned(port));
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_advertiser = new CorvalisMdns(this);
    // The port in use: it differs from the configured one only when a test lets the system
    // choose.
    if (!m_advertiser->registerService(instanceName, m_server->listeningPort()))
        qCWarning(lcCast, "Failed to register mDNS service");
    return true;
}

quint16 CastController::listeningPort() const
{
    return m_server ? m_server->listeningPort() : 0;
}

bool CastController::isAdvertised() const
{
    return m_advertiser && m_advertiser->isRegistered();
}

std::function<void(const QJsonObject &)> CastController::laterReplyToSender() const
{
    return m_server ? m_server->laterReplyToCommandSender()
                    : std::function<void(const QJsonObject &)>();
}

void CastController::onConnectionChanged(bool connected)
{
    m_connected = connected;
    emit connectionChanged(connected);
}

// ---- Commands -------------------------------------------------------------------------------

void CastController::handleCommand(const QString &command, const QJsonObject &object)
{
    if (!m_playback || !m_commands)
        return;
    if (command == QLatin1String(CastAction::load)) {
        loadPlaylist(object);
    } else if (command == QLatin1String(CastAction::next) ||
               command == QLatin1String(CastAction::prev)) {
        if (!stepPlaylist(command == QLatin1String(CastAction::next) ? +1 : -1))
            sendStatus();
    } else if (command == QLatin1String(CastAction::getStatus)) {
        sendStatus();
    } else if (command == QLatin1String(CastAction::closePlayer)) {
        closePlayer();
    } else if (const PlayerAction action = phoneAction(command); action != PlayerAction::None) {
        m_commands->perform(action, CommandSource::Phone, phoneArgument(action, object));
        if (action == PlayerAction::Play || action == PlayerAction::Pause) {
            // The engine's pause state has changed by the next turn of the event loop.
            QTimer::singleShot(0, this, &CastController::sendStatus);
        } else if (action == PlayerAction::Stop || action == PlayerAction::SeekTo) {
            sendStatus();
        }
    }
}

bool CastController::stepPlaylist(int step)
{
    const int target = m_index + step;
    if (target < 0 || target >= m_playlist.size()) {
        m_commands->announce(step > 0 ? CommandRefusal::noNext(true)
                                      : CommandRefusal::noPrevious(true));
        return false;
    }
    const int previous = m_index;
    m_index = target;
    const CastItem item = castItemFrom(m_playlist.at(target).toObject());
    if (item.address.isEmpty())
        return false;
    if (!openItem(item))
        m_index = previous;
    return true;
}

void CastController::loadPlaylist(const QJsonObject &object)
{
    const QJsonArray items = object.value(QLatin1String("items")).toArray();
    if (items.isEmpty())
        return;
    const int start = castStartIndex(object);
    const qint64 startMs = castStartPosition(object);
    if (start < 0 || start >= items.size())
        return;
    const QJsonArray previousPlaylist = m_playlist;
    const int previousIndex = m_index;
    m_playlist = items;
    m_index = start;
    const CastItem item = castItemFrom(items.at(start).toObject());
    if (item.address.isEmpty())
        return;
    // The engine opens the item at the phone's start position itself.
    MediaStart at;
    if (startMs > 0)
        at.position = double(startMs) / 1000.0;
    if (!openItem(item, at)) {
        // A refused item leaves what plays, and its playlist, as they were.
        m_playlist = previousPlaylist;
        m_index = previousIndex;
    }
}

bool CastController::openItem(const CastItem &item, const MediaStart &start)
{
    m_opening = true;
    const QString refusal =
        m_hooks.openOutside ? m_hooks.openOutside(item.address, start) : CommandRefusal::noVideo();
    m_opening = false;
    if (!refusal.isEmpty()) {
        // What plays goes on, and so do its reports.
        if (m_server)
            m_server->replyToCommandSender(castRefusedAddressReply(refusal));
        return false;
    }
    // The load itself waits for the next event-loop turn, so this does not come too late.
    m_reporting = false;
    m_waitingForLoad = true;
    m_playback->setTitle(item.title);
    // Until the load begins, the item that still plays may report its own title, which would
    // take this one's place for good: it is set again once the load has begun.
    disconnect(m_titleOnLoad);
    m_titleOnLoad = connect(m_playback, &PlaybackModel::statusChanged, this,
                            [this, title = item.title](PlayerStatus status, const QString &) {
                                if (status != PlayerStatus::Opening)
                                    return;
                                disconnect(m_titleOnLoad);
                                if (m_playback)
                                    m_playback->setTitle(title);
                            });
    return true;
}

void CastController::forgetPlaylist()
{
    disconnect(m_titleOnLoad);
    m_playlist = QJsonArray();
    m_index = -1;
}

void CastController::closePlayer()
{
    m_playback->stop();
    m_playback->setTitle(QString());
    m_playback->clearLastInput();
    forgetPlaylist();
    m_reporting = false;
    m_waitingForLoad = true;
    emit playerClosed();
}

// ---- Status reports -------------------------------------------------------------------------

void CastController::tick()
{
    if (!m_playback)
        return;
    if (!m_reporting && !m_waitingForLoad && m_playback->duration() > 0 && !m_playback->isPaused())
        m_reporting = true;
    if (m_reporting)
        sendStatus();
}

void CastController::sendStatus()
{
    if (!m_server || !m_playback || !m_reporting)
        return;
    CastStatus status;
    status.positionSeconds = std::max(m_playback->position(), 0.0);
    status.durationSeconds = std::max(m_playback->duration(), 0.0);
    // At the end the player is stopped there, whatever the engine's pause said last.
    status.paused = m_playback->isPaused() || m_playback->atEnd();
    status.title = m_playback->title().trimmed();
    if (status.title.isEmpty())
        status.title = m_playback->lastInput().trimmed();
    status.hasNext = castHasNext(m_index, int(m_playlist.size()));
    status.hasPrev = castHasPrev(m_index, int(m_playlist.size()));
    status.mode = m_hooks.phoneMode ? m_hooks.phoneMode() : 0;
    m_server->broadcast(castStatusReport(status));
}
