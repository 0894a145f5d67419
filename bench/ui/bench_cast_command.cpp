// "pause" from the phone to the engine's pause taking effect, next to the same pause called on
// the video window directly, in one run. The phone is a QWebSocket on a thread of its own; the
// effect is the video window's playbackStateChanged(false), which follows the engine's own
// report that it paused. Both paths share that last step, so the ratio shows what the cast path
// adds: the socket, the server's checks and the dispatch.
//
// Run: scripts/with-xvfb.sh build-<you>/bench/ui/bench_cast_command [rounds]

#include "playing_player.h"

#include <QThread>
#include <QWebSocket>

#include <atomic>

namespace {

using bench::percentile;
using bench::waitFor;

QElapsedTimer clockStart;

qint64 nowNs()
{
    return clockStart.nsecsElapsed();
}

// Lives on its own thread; send() records the moment the command leaves.
class PhoneClient : public QObject {
public:
    QWebSocket *socket = nullptr;
    std::atomic<qint64> sentAt{0};
    std::atomic<bool> greeted{false};

    void open(quint16 port)
    {
        socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(socket, &QWebSocket::textMessageReceived, this, [this] { greeted = true; });
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    }
    void send(const QString &text)
    {
        sentAt = nowNs();
        socket->sendTextMessage(text);
        socket->flush();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    bench::useOwnFolders(dir);
    QApplication app(argc, argv);
    bench::nameApplication(app);
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    clockStart.start();

    const QString clip = dir.filePath("clip.mkv");
    if (!bench::makeClip(clip, 600, 250))
        return 2;
    bench::PlayingPlayer player;
    StandaloneVideoWindow &video = player.video;
    qint64 effectAt = 0;
    QObject::connect(video.playback(), &PlaybackModel::playbackStateChanged, &app,
                     [&](bool playing) {
                         if (!playing)
                             effectAt = nowNs();
                     });
    if (!player.start(clip))
        return 2;

    QThread phoneThread;
    phoneThread.start();
    PhoneClient phone;
    phone.moveToThread(&phoneThread);
    const quint16 port = player.server->listeningPort();
    QMetaObject::invokeMethod(&phone, [&] { phone.open(port); });
    if (!waitFor([&] { return phone.greeted.load(); }, 5000))
        return 2;

    std::vector<double> castMs;
    std::vector<double> directMs;
    for (int i = 0; i < rounds; ++i) {
        for (const bool viaCast : {true, false}) {
            if (!waitFor([&] { return video.playback()->isPlaying(); }, 5000))
                return 3;
            // Let the engine settle into playing before the next pause.
            waitFor([] { return false; }, 30);
            effectAt = 0;
            qint64 start = 0;
            if (viaCast) {
                QMetaObject::invokeMethod(&phone, [&] { phone.send(R"({"action":"pause"})"); });
            } else {
                start = nowNs();
                video.playback()->pause();
            }
            if (!waitFor([&] { return effectAt != 0; }, 5000))
                return 3;
            if (viaCast)
                start = phone.sentAt;
            (viaCast ? castMs : directMs).push_back(double(effectAt - start) / 1e6);
            video.playback()->resume();
        }
    }
    QMetaObject::invokeMethod(&phone, [&] { phone.socket->close(); });
    phoneThread.quit();
    phoneThread.wait();

    std::printf("pause to effect, %d rounds each, alternating\n", rounds);
    std::printf("%-22s %8s %8s %8s\n", "path", "p50 ms", "p99 ms", "max ms");
    for (const auto &[name, values] :
         {std::pair<const char *, std::vector<double> &>{"phone (WebSocket)", castMs},
          std::pair<const char *, std::vector<double> &>{"video window call", directMs}})
        std::printf("%-22s %8.2f %8.2f %8.2f\n", name, percentile(values, 0.5),
                    percentile(values, 0.99), *std::max_element(values.begin(), values.end()));
    std::printf("ratio phone/direct: p50 %.2f, p99 %.2f\n",
                percentile(castMs, 0.5) / percentile(directMs, 0.5),
                percentile(castMs, 0.99) / percentile(directMs, 0.99));
    std::printf("goal: phone p99 below 20 ms: %s\n",
                percentile(castMs, 0.99) < 20.0 ? "met" : "not met");
    return 0;
}
