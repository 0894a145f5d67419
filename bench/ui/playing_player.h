// What the phone benches share: a player of its own (video window, control window and cast
// server) playing a generated clip, waits that spin the event loop, and percentiles.
#pragma once

#include "gl_test_format.h"
#include "main_window.h"
#include "mpv_video_window.h"
#include "standalone_video_window.h"
#include "tv_websocket_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

inline bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// Settings and data in a folder of the bench's own, the cast server on a port it picks itself.
// Call before the QApplication exists.
inline void useOwnFolders(const QTemporaryDir &dir)
{
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("TANDEMVUE_CAST_PORT", "0");
    useCoreProfileDefaults();
}

inline void nameApplication(QApplication &app)
{
    app.setOrganizationName("Veltrane Tech");
    app.setApplicationName("Tandemvue");
}

// A 320x180 H.264 clip without sound, `seconds` long, a key frame every `keyInterval` frames.
inline bool makeClip(const QString &path, int seconds, int keyInterval)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc2=s=320x180:r=30:d=%1").arg(seconds), "-c:v", "libx264",
                  "-preset", "ultrafast", "-g", QString::number(keyInterval), "-an", path});
    if (ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0)
        return true;
    std::fprintf(stderr, "ffmpeg failed\n");
    return false;
}

// Both windows and the cast server, with `clip` playing once start() returns true.
class PlayingPlayer {
public:
    bool start(const QString &clip)
    {
        video.resize(320, 180);
        video.show();
        if (!waitFor([&] { return video.playback()->engineReady(); }, 15000))
            return false;
        window = std::make_unique<MainWindow>(&video);
        window->show();
        server = window->findChild<TvWebSocketServer *>();
        if (!server || !server->isListening())
            return false;
        window->openMedia(clip);
        return waitFor([&] { return video.playback()->isPlaying(); }, 15000);
    }

    StandaloneVideoWindow video;
    std::unique_ptr<MainWindow> window;
    TvWebSocketServer *server = nullptr;
};

} // namespace bench
