// Bursts of phone commands against the real cast server of a playing player, while one good
// phone measures its round trip throughout and the video window's presented frames are
// counted. The bursts: 2,000 setBaseAdvance from one phone, 2,000 setMode3D, 1,000 of the two
// alternating, then 200 phones sending 50 commands each, 20 at a time. The good phone sends a
// message without an action and times the server's answer; every answer comes from the GUI
// thread, behind whatever the bursts queued there. A quiet phase first gives the round trip
// without a burst.
//
// Run: scripts/with-xvfb.sh build-<you>/bench/ui/bench_phone_bursts [repeats of each burst]

#include "playing_player.h"

#include <QThread>
#include <QWebSocket>

#include <atomic>
#include <mutex>

namespace {

using bench::percentile;
using bench::waitFor;

// One phone on the calling thread, which must spin its events (waitFor does).
struct Phone {
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    int messages = 0;

    bool open(quint16 port)
    {
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived, socket.get(),
                         [this] { ++messages; });
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        return waitFor([this] { return messages > 0; }, 10000);
    }
    // Sends, then waits for the answer to a message without an action: everything sent before
    // it has been handled by then.
    bool sendAndSettle(const QStringList &texts)
    {
        for (const QString &text : texts)
            socket->sendTextMessage(text);
        const int before = messages;
        socket->sendTextMessage(QStringLiteral("{\"no\":1}"));
        socket->flush();
        return waitFor([&] { return messages > before; }, 300000);
    }
};

QString advance(int i)
{
    return QStringLiteral("{\"action\":\"setBaseAdvance\",\"advance\":%1}").arg(3 + i % 2);
}

QString mode(int i)
{
    return QStringLiteral("{\"action\":\"setMode3D\",\"mode\":%1}").arg(1 + i % 2);
}

// A thread of Qt's own, with an event dispatcher for the phones' sockets.
class Lane {
public:
    explicit Lane(std::function<void()> work) : m_thread(QThread::create(std::move(work)))
    {
        m_thread->start();
    }
    void join() { m_thread->wait(); }

private:
    std::unique_ptr<QThread> m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    bench::useOwnFolders(dir);
    QApplication app(argc, argv);
    bench::nameApplication(app);

    const QString clip = dir.filePath("clip.mkv");
    if (!bench::makeClip(clip, 1200, 300))
        return 2;
    bench::PlayingPlayer player;
    if (!player.start(clip))
        return 2;
    StandaloneVideoWindow &video = player.video;
    MainWindow &window = *player.window;
    const quint16 port = player.server->listeningPort();

    // Presented frames: the longest gap between two while the bursts run.
    QElapsedTimer clock;
    clock.start();
    qint64 lastFrame = -1;
    qint64 longestGap = 0;
    int frames = 0;
    QObject::connect(&video, &QOpenGLWindow::frameSwapped, &window, [&] {
        const qint64 now = clock.elapsed();
        if (lastFrame >= 0)
            longestGap = std::max(longestGap, now - lastFrame);
        lastFrame = now;
        ++frames;
    });

    std::atomic<bool> stop{false};
    std::atomic<bool> goodReady{false};
    std::mutex lock;
    std::vector<double> roundTrips;
    Lane good([&] {
        Phone phone;
        if (!phone.open(port))
            return;
        goodReady = true;
        QElapsedTimer sent;
        while (!stop) {
            const int before = phone.messages;
            sent.start();
            phone.socket->sendTextMessage(QStringLiteral("{\"no\":1}"));
            phone.socket->flush();
            if (!waitFor([&] { return phone.messages > before || stop; }, 120000))
                break;
            {
                const std::lock_guard<std::mutex> guard(lock);
                roundTrips.push_back(double(sent.nsecsElapsed()) / 1e6);
            }
            waitFor([] { return false; }, 10);
        }
    });
    if (!waitFor([&] { return goodReady.load(); }, 10000)) {
        std::fprintf(stderr, "the good phone was not greeted\n");
        stop = true;
        good.join();
        return 2;
    }

    struct Phase {
        const char *name;
        double seconds = 0;
        double p50 = 0, p99 = 0, max = 0;
        qint64 longestGap = 0;
        int frames = 0;
    };
    std::vector<Phase> phases;
    auto runPhase = [&](const char *name, const std::function<bool()> &burst) {
        {
            const std::lock_guard<std::mutex> guard(lock);
            roundTrips.clear();
        }
        longestGap = 0;
        frames = 0;
        lastFrame = clock.elapsed();
        QElapsedTimer took;
        took.start();
        std::atomic<bool> done{false};
        bool ok = false;
        Lane attacker([&] {
            ok = burst();
            done = true;
        });
        waitFor([&] { return done.load(); }, 600000);
        attacker.join();
        Phase phase;
        phase.name = name;
        phase.seconds = double(took.elapsed()) / 1000.0;
        {
            const std::lock_guard<std::mutex> guard(lock);
            phase.p50 = percentile(roundTrips, 0.5);
            phase.p99 = percentile(roundTrips, 0.99);
            phase.max =
                roundTrips.empty() ? 0 : *std::max_element(roundTrips.begin(), roundTrips.end());
        }
        phase.longestGap = std::max(longestGap, clock.elapsed() - lastFrame);
        phase.frames = frames;
        phases.push_back(phase);
        if (!ok)
            std::fprintf(stderr, "%s: the burst did not finish\n", name);
    };

    // Each one-phone burst is sent `repeats` times in a row, for enough round trips.
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    auto onePhone = [&](const std::function<QString(int)> &command, int count) {
        return [&, command, count] {
            Phone phone;
            if (!phone.open(port))
                return false;
            QStringList texts;
            for (int i = 0; i < count; ++i)
                texts << command(i);
            for (int r = 0; r < repeats; ++r)
                if (!phone.sendAndSettle(texts))
                    return false;
            return true;
        };
    };
    runPhase("no burst (2 s)", [] {
        QThread::msleep(2000);
        return true;
    });
    runPhase("2000 setBaseAdvance", onePhone(advance, 2000));
    runPhase("2000 setMode3D", onePhone(mode, 2000));
    runPhase("1000 alternating",
             onePhone([](int i) { return i % 2 ? advance(i / 2) : mode(i / 2); }, 1000));
    runPhase("200 phones x 50, 20 at a time", [&] {
        std::atomic<int> next{0};
        std::atomic<bool> allOk{true};
        std::vector<std::unique_ptr<Lane>> lanes;
        for (int lane = 0; lane < 20; ++lane)
            lanes.push_back(std::make_unique<Lane>([&] {
                for (int client; (client = next++) < 200;) {
                    Phone phone;
                    QStringList texts;
                    for (int i = 0; i < 50; ++i)
                        texts << ((client + i) % 2 ? advance(i) : mode(i));
                    if (!phone.open(port) || !phone.sendAndSettle(texts))
                        allOk = false;
                    phone.socket->close();
                    waitFor(
                        [&] { return phone.socket->state() == QAbstractSocket::UnconnectedState; },
                        2000);
                }
            }));
        for (auto &lane : lanes)
            lane->join();
        return allOk.load();
    });
    stop = true;
    good.join();

    std::printf("phone bursts against the cast server of a playing player\n");
    std::printf("%-32s %8s %10s %10s %10s %8s %12s\n", "burst", "took s", "good p50", "good p99",
                "good max", "frames", "longest gap");
    for (const Phase &phase : phases)
        std::printf("%-32s %8.2f %8.2fms %8.2fms %8.2fms %8d %10lldms\n", phase.name, phase.seconds,
                    phase.p50, phase.p99, phase.max, phase.frames,
                    static_cast<long long>(phase.longestGap));
    double worst = 0;
    for (const Phase &phase : phases)
        worst = std::max(worst, phase.p99);
    std::printf("goal: good phone p99 below 50 ms in every burst: %s\n",
                worst < 50.0 ? "met" : "not met");
    return 0;
}
