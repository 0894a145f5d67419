#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Media for tests is generated, never downloaded: ffmpeg's lavfi sources, written losslessly
// (FFV1 in RGB) so that colours read back exactly. No audio track, so no audio device is needed.
inline bool makeClip(const QString &path, const QString &filterGraph, QString *error = nullptr)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-filter_complex", filterGraph,
                  "-map", "[v]", "-c:v", "ffv1", "-pix_fmt", "bgr0", "-an", path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return false;
    }
    return true;
}

// Two colour fields side by side (left, right) or stacked (top over bottom).
inline QString sideBySideGraph(const QString &left, const QString &right, double seconds = 2.0)
{
    return QStringLiteral("color=c=%1:s=160x180:r=30:d=%3[a];color=c=%2:s=160x180:r=30:d=%3[b];"
                          "[a][b]hstack=inputs=2[v]")
        .arg(left, right)
        .arg(seconds);
}

inline QString topBottomGraph(const QString &top, const QString &bottom, double seconds = 2.0)
{
    return QStringLiteral("color=c=%1:s=320x90:r=30:d=%3[a];color=c=%2:s=320x90:r=30:d=%3[b];"
                          "[a][b]vstack=inputs=2[v]")
        .arg(top, bottom)
        .arg(seconds);
}
