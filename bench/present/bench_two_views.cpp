// Decode + present CPU of a two-view (MV-HEVC) file against the same pair as one side-by-side
// HEVC picture, both played to their end in the side-by-side shutter mode, in turns within one
// run (the machine's load changes between runs, not within one). The player's process CPU counts
// the engine's decoding threads, its renders and the presenting passes. Needs an engine whose
// FFmpeg decodes both views (7.1 or later) and the clip tools of scripts/spatial.
// Run under an X server (scripts/with-xvfb.sh).
// Usage: bench_two_views [rounds, default 3]
#include "mpv_video_window.h"
#include "opengl_defaults.h"
#include "playback_model.h"
#include "standalone_video_window.h"
#include "two_view_clips.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    prepareOpenGlDefaults();
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    QTemporaryDir dir;
    const TwoViewClips clips = makeTwoViewClips(dir.path(), 8, "640x360", "detail");
    if (!clips.ready()) {
        std::fprintf(stderr, "no clips: %s%s\n", qPrintable(clips.skipReason),
                     qPrintable(clips.error));
        return 1;
    }
    StandaloneVideoWindow window;
    window.resize(640, 360);
    window.set3DMode(1);
    PlaybackModel *playback = window.playback();

    const QString files[2] = {clips.path("two-view-lhvc.mp4"), clips.path("side-by-side.mp4")};
    std::vector<double> cpu[2];
    int run = 0;
    double startCpu = 0.0;
    bool pairing = false;
    const auto next = [&] {
        if (run == 2 * rounds) {
            const double views = median(cpu[0]), packed = median(cpu[1]);
            std::printf("two-view file (decode + present)    %.3f s CPU (median of %d)\n", views,
                        rounds);
            std::printf("same pair side by side              %.3f s CPU\n", packed);
            std::printf("ratio two views / side by side      %.2f\n",
                        packed > 0 ? views / packed : 0.0);
            app.quit();
            return;
        }
        pairing = run % 2 == 0;
        startCpu = processCpuSeconds();
        playback->loadMedia(files[run % 2]);
    };
    QObject::connect(&window, &MpvVideoWindow::glReady, &window, [&] {
        if (!playback->engineDecodesViews()) {
            std::fprintf(stderr, "this engine decodes the base view only: nothing to compare\n");
            app.exit(1);
            return;
        }
        next();
    });
    QObject::connect(playback, &PlaybackModel::mediaLoadedChanged, &window, [&](bool loaded) {
        if (loaded && pairing)
            playback->pairViews(0, 1, true);
    });
    QObject::connect(playback, &PlaybackModel::endReached, &window, [&] {
        cpu[run % 2].push_back(processCpuSeconds() - startCpu);
        ++run;
        QTimer::singleShot(0, &window, next);
    });
    QTimer::singleShot(600000, &app, [&] {
        std::fprintf(stderr, "the clips did not finish\n");
        app.exit(1);
    });
    window.show();
    return app.exec();
}
