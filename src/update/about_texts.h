#pragma once

#include <QString>

// The About dialog's rich texts. Every outside text in them is escaped.
struct AboutLinks {
    QString site;
    QString faq;
    QString feedbackEmail;
    QString phoneAppPage;
    QString phoneAppStore;
    QString hardwarePage;
};

struct AboutComponents {
    QString qtVersion;
    // libmpv's "mpv-version" and "ffmpeg-version"; empty when no engine runs.
    QString mpvVersion;
    QString ffmpegVersion;
    // The yt-dlp that plays online addresses; empty when none was found.
    QString ytDlpPath;
};

// The links the build was configured with.
AboutLinks configuredAboutLinks();
// The maker's organisation line the build was configured with.
QString configuredOrganisationLine();

QString aboutDescriptionHtml(const AboutLinks &links);
QString aboutLinksHtml(const AboutLinks &links);
QString aboutVersionLineHtml(const QString &playerVersion, const QString &ytDlpText);
QString aboutComponentsHtml(const AboutComponents &components);
