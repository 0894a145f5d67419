// A stand-in for a playing player, for trying the reliability tool: a TvWebSocketServer that
// broadcasts a status report every 500 ms (as the player does while its report latch is set)
// and answers "get_status" with one.
//
//   cast_report_harness [PORT [SECONDS]]    default port 18887, runs until ended (or SECONDS)

#include "cast_protocol.h"
#include "tv_websocket_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const quint16 port = args.size() > 1 ? quint16(args[1].toUInt()) : quint16(18887);
    TvWebSocketServer server(port);
    if (!server.start()) {
        std::fprintf(stderr, "cannot listen on port %u\n", unsigned(port));
        return 1;
    }
    QElapsedTimer playing;
    playing.start();
    const auto sendReport = [&] {
        CastStatus status;
        status.positionSeconds = playing.elapsed() / 1000.0;
        status.durationSeconds = 3600;
        status.paused = false;
        status.title = "Harness clip";
        server.broadcast(castStatusReport(status));
    };
    QObject::connect(&server, &TvWebSocketServer::commandReceived, &server,
                     [&](const QString &command) {
                         if (command == CastAction::getStatus)
                             sendReport();
                     });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &server, sendReport);
    tick.start(500);
    if (args.size() > 2)
        QTimer::singleShot(args[2].toInt() * 1000, &app, &QCoreApplication::quit);
    std::printf("listening on port %u, pid %lld\n", unsigned(server.listeningPort()),
                QCoreApplication::applicationPid());
    std::fflush(stdout);
    return app.exec();
}
