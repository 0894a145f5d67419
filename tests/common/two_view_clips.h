#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The two-view (MV-HEVC) clips of scripts/spatial/make-two-view-clips.sh, made at test time
// into a folder: two-view-lhvc.mp4, two-view-plain.mp4, two-view.mkv, two-view-damaged.mp4 and
// side-by-side.mp4 (left eye red, right eye green). They need the clip tools of
// scripts/spatial/build-clip-tools.sh; without them the tests skip with skipReason.
struct TwoViewClips {
    QString folder;
    QString skipReason;
    QString error;

    bool ready() const { return skipReason.isEmpty() && error.isEmpty(); }
    QString path(const QString &name) const { return folder + QLatin1Char('/') + name; }
};

// size: one eye's; picture: "colours" or "detail" (the script's PICTURE).
inline TwoViewClips makeTwoViewClips(const QString &folder, int seconds = 4,
                                     const QString &size = QStringLiteral("320x180"),
                                     const QString &picture = QStringLiteral("colours"))
{
    TwoViewClips clips;
    clips.folder = folder;
    const QString scripts =
        QProcessEnvironment::systemEnvironment().value("TANDEMVUE_SOURCE_DIR") + "/scripts/spatial";
    QProcess check;
    check.start("bash", {scripts + "/build-clip-tools.sh", "--cache-dir"});
    if (!check.waitForFinished(30000) || check.exitCode() != 0) {
        clips.skipReason = QStringLiteral("no two-view clip tools (bash "
                                          "scripts/spatial/build-clip-tools.sh builds them)");
        return clips;
    }
    QProcess make;
    make.start("bash", {scripts + "/make-two-view-clips.sh", folder, QString::number(seconds), size,
                        picture});
    if (!make.waitForFinished(120000) || make.exitCode() != 0)
        clips.error = QString::fromLocal8Bit(make.readAllStandardError());
    return clips;
}
