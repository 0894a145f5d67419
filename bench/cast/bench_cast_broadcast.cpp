// How long a status report takes from broadcast to the last phone's receipt, and what it costs,
// with 1, 10 and 32 phones (the most the server takes) connected over loopback. The phones run on a
// thread of their own, so the server's thread does only the server's work; figures for all sizes
// come from one run.
#include "cast_protocol.h"
#include "tv_websocket_server.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Lives on the phones' thread.
class Phones : public QObject {
    Q_OBJECT

public:
    std::atomic<int> greeted{0};
    std::atomic<qint64> cpuNs{0};

    void openAll(int count, quint16 port)
    {
        for (int i = 0; i < count; ++i) {
            auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
            connect(socket, &QWebSocket::textMessageReceived, this, &Phones::onText);
            socket->open(QUrl(QString("ws://127.0.0.1:%1").arg(port)));
            m_sockets.push_back(socket);
        }
    }
    void closeAll()
    {
        for (QWebSocket *socket : m_sockets)
            socket->close();
        cpuNs = threadCpuNs();
    }
    void expect(int sequence, int count)
    {
        m_sequence = sequence;
        m_expected = count;
        m_seen = 0;
    }

signals:
    void allReceived(int sequence, qint64 lastNs);

private:
    void onText(const QString &text)
    {
        const qint64 at = nowNs();
        if (!text.contains(QLatin1String("\"progress\""))) {
            ++greeted;
            return;
        }
        // The position carries the sequence number in whole seconds.
        const int start = text.indexOf(QLatin1String("\"position\":")) + 11;
        const int sequence =
            text.mid(start, text.indexOf(QLatin1Char(','), start) - start).toInt() / 1000;
        if (sequence != m_sequence)
            return;
        if (++m_seen == m_expected)
            emit allReceived(sequence, at);
    }

    std::vector<QWebSocket *> m_sockets;
    int m_sequence = -1;
    int m_expected = 0;
    int m_seen = 0;
};

struct Figures {
    int clients = 0;
    double p50Us = 0, p99Us = 0, maxUs = 0;
    double broadcastCallUs = 0; // CPU of the broadcast call itself
    double serverCpuUs = 0;     // all of the server thread's CPU per report
    double phonesCpuUs = 0;     // the phones' thread, per report
};

Figures measure(int clients, int reports)
{
    Figures figures;
    figures.clients = clients;
    TvWebSocketServer server(0);
    if (!server.start()) {
        std::fprintf(stderr, "cannot listen\n");
        return figures;
    }
    QThread thread;
    Phones phones;
    phones.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&phones, [&] { phones.openAll(clients, server.listeningPort()); });
    while (phones.greeted.load() < clients || server.clientCount() < clients)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    const int warmUp = 20;
    std::vector<qint64> latencies;
    qint64 callCpu = 0;
    qint64 serverCpuStart = 0;
    qint64 phonesCpuStart = 0;
    QMetaObject::invokeMethod(
        &phones, [&] { phonesCpuStart = threadCpuNs(); }, Qt::BlockingQueuedConnection);
    QEventLoop loop;
    int sequence = 0;
    qint64 sentAt = 0;

    auto sendNext = [&] {
        ++sequence;
        if (sequence == warmUp + 1)
            serverCpuStart = threadCpuNs();
        QMetaObject::invokeMethod(
            &phones, [&phones, clients, s = sequence] { phones.expect(s, clients); },
            Qt::BlockingQueuedConnection);
        CastStatus status;
        status.positionSeconds = sequence;
        status.durationSeconds = 7200;
        status.paused = false;
        status.hasNext = true;
        status.title = QStringLiteral("A film with a title of ordinary length");
        const qint64 cpu0 = threadCpuNs();
        sentAt = nowNs();
        server.broadcast(castStatusReport(status));
        if (sequence > warmUp)
            callCpu += threadCpuNs() - cpu0;
    };
    QObject::connect(&phones, &Phones::allReceived, &loop, [&](int s, qint64 lastNs) {
        if (s != sequence)
            return;
        if (sequence > warmUp)
            latencies.push_back(lastNs - sentAt);
        if (sequence == warmUp + reports) {
            loop.quit();
            return;
        }
        // A pause between reports, as the real ones come every half second.
        QTimer::singleShot(1, &loop, sendNext);
    });
    QTimer::singleShot(0, &loop, sendNext);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 serverCpu = threadCpuNs() - serverCpuStart;

    QMetaObject::invokeMethod(
        &phones, [&] { phones.closeAll(); }, Qt::BlockingQueuedConnection);
    const qint64 phonesCpu = phones.cpuNs.load() - phonesCpuStart;
    thread.quit();
    thread.wait();

    const int n = int(latencies.size());
    if (n == 0)
        return figures;
    std::sort(latencies.begin(), latencies.end());
    figures.p50Us = latencies[n / 2] / 1000.0;
    figures.p99Us = latencies[std::min(n - 1, (n * 99) / 100)] / 1000.0;
    figures.maxUs = latencies.back() / 1000.0;
    figures.broadcastCallUs = callCpu / 1000.0 / n;
    figures.serverCpuUs = serverCpu / 1000.0 / n;
    figures.phonesCpuUs = phonesCpu / 1000.0 / n;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reports = 500;
    std::vector<Figures> all;
    for (int clients : {1, 10, TvWebSocketServer::maxClients})
        all.push_back(measure(clients, reports));

    std::printf(
        "status report, broadcast to the last phone's receipt (%d reports each, loopback)\n",
        reports);
    std::printf("%8s %10s %10s %10s %16s %16s %16s\n", "phones", "p50 us", "p99 us", "max us",
                "call CPU us", "server CPU us", "phones CPU us");
    for (const Figures &f : all) {
        std::printf("%8d %10.1f %10.1f %10.1f %16.1f %16.1f %16.1f\n", f.clients, f.p50Us, f.p99Us,
                    f.maxUs, f.broadcastCallUs, f.serverCpuUs, f.phonesCpuUs);
    }
    const Figures &one = all.front();
    const Figures &most = all.back();
    if (one.p99Us > 0 && one.serverCpuUs > 0) {
        std::printf("%d phones / 1 phone: p99 x%.1f, server CPU per report x%.1f "
                    "(server CPU per phone at %d: %.1f us)\n",
                    most.clients, most.p99Us / one.p99Us, most.serverCpuUs / one.serverCpuUs,
                    most.clients, most.serverCpuUs / most.clients);
    }
    std::printf("goal: p99 below 5000 us at %d phones: %s\n", most.clients,
                most.p99Us > 0 && most.p99Us < 5000 ? "met" : "NOT met");
    return 0;
}

#include "bench_cast_broadcast.moc"
