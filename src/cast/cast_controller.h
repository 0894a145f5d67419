#pragma once

#include "media_start.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class CorvalisMdns;
class PlaybackModel;
class PlayerCommands;
class TvWebSocketServer;
struct CastItem;

// The phone's session: the receiver (the WebSocket server and its DNS-SD announcement), the
// phone's playlist, and the status reports. The phone's commands that are actions of the table
// (play, pause, stop, seek, the 3D mode, the base advance, the volume) are performed by the
// commands, as every other source's are; "load", "next", "prev", "get_status" and "close_player"
// are the session's own.
//
// Reports go out only once the media has played (the latch), from then on with every tick the
// owner gives (every 500 ms) and after the commands the protocol answers. GUI thread only.
class CastController : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // Opens an address from the phone when the outside-address rule lets it through, on the
        // next turn of the event loop; the refusal (also shown to the user), empty when it opens.
        std::function<QString(const QString &address, const MediaStart &start)> openOutside;
        // The 3D mode as the phone's number (0..3) for the reports; 0 without the hook.
        std::function<int()> phoneMode;
    };

    CastController(PlaybackModel *playback, PlayerCommands *commands, Hooks hooks,
                   QObject *parent = nullptr);

    // Listens on the port and announces the receiver under the name. False when it cannot
    // listen: casting stays off for the run (the log says why). A failed announcement leaves
    // casting on for phones that know the address.
    bool start(quint16 port, const QString &instanceName, const QStringList &allowedOrigins);
    // The port in use (0 when not listening), and whether the announcement is up.
    quint16 listeningPort() const;
    bool isAdvertised() const;
    // At least one phone is connected.
    bool isConnected() const { return m_connected; }

    // True only while an item of the phone's playlist is being opened: such an open keeps the
    // playlist, every other one ends it (forgetPlaylist).
    bool isOpeningItem() const { return m_opening; }
    void forgetPlaylist();
    int playlistSize() const { return int(m_playlist.size()); }
    // -1 without a playlist.
    int playlistIndex() const { return m_index; }
    // Reports go out (the media has played since the last item was opened).
    bool isReporting() const { return m_reporting; }

    // For an answer found later (a refused address after its name was looked up): goes to the
    // phone whose command is being handled now, if it is still there by then.
    std::function<void(const QJsonObject &)> laterReplyToSender() const;

    // One command of a phone, as the server hands it on.
    void handleCommand(const QString &command, const QJsonObject &object);
    // The owner's progress tick: starts the reports once the media plays, then reports.
    void tick();
    // One report to every phone, when the latch is set.
    void sendStatus();

signals:
    void connectionChanged(bool connected);
    // "close_player": what played is stopped and forgotten; the owner clears its address field
    // and progress display.
    void playerClosed();

private:
    void onConnectionChanged(bool connected);
    // False when there is no item that far, or the item has no address: the phone gets a
    // report.
    bool stepPlaylist(int step);
    void loadPlaylist(const QJsonObject &object);
    // False when the address rule refused the item; the phone that sent it got the reason.
    bool openItem(const CastItem &item, const MediaStart &start = {});
    void closePlayer();

    QPointer<PlaybackModel> m_playback;
    QPointer<PlayerCommands> m_commands;
    Hooks m_hooks;
    TvWebSocketServer *m_server = nullptr;
    CorvalisMdns *m_advertiser = nullptr;
    bool m_connected = false;
    QJsonArray m_playlist;
    int m_index = -1;
    bool m_opening = false;
    bool m_reporting = false;
    // From opening an item or closing the player until a load begins: what still plays (or is
    // still stopping) must not set the latch in the meantime.
    bool m_waitingForLoad = false;
    // Gives the item its title again once its load has begun.
    QMetaObject::Connection m_titleOnLoad;
};
