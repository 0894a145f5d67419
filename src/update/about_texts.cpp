/*
 * Turns links, version strings and component details into the rich text the About dialog's labels
 * show. The link values come from build-time macros, gathered into a struct that the description
 * and links functions take as an argument, so they depend on no macro themselves. Outside values
 * are HTML-escaped in link() or at the point of use, while headings and sentences are fixed
 * markup.
 */
#include "about_texts.h"

#include <QUrl>

namespace {

const char kSupportedSites[] = "https://github.com/yt-dlp/yt-dlp/blob/master/supportedsites.md";

// Both parts are escaped, so a quote in the target cannot end the href attribute early. Passing
// both values to one arg() call also keeps a "%2" inside the target from being filled in.
QString link(const QString &target, const QString &text)
{
    // A light blue that reads on the dark panel.
    return QStringLiteral("<a href=\"%1\" style=\"color:#6cc8ff;\">%2</a>")
        .arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

// Does not escape: the callers pass fixed words, and outside text would need toHtmlEscaped()
// first.
QString heading(const QString &text)
{
    return QStringLiteral("<span style=\"color:#FFD54A;\"><b>%1</b></span>").arg(text);
}

} // namespace

AboutLinks configuredAboutLinks()
{
    const QString origin = QStringLiteral(TANDEMVUE_WEB_ORIGIN);
    // Filled by position with fields of one type, so the order must follow AboutLinks; a swapped
    // pair would still compile. "/hardware" is joined on directly, so an origin ending in a slash
    // would give two.
    return {origin,
            QStringLiteral(TANDEMVUE_FAQ_URL),
            QStringLiteral(TANDEMVUE_FEEDBACK_EMAIL),
            QStringLiteral(TANDEMVUE_PHONE_APP_PAGE),
            QStringLiteral(TANDEMVUE_PHONE_APP_STORE),
            origin + QStringLiteral("/hardware")};
}

QString configuredOrganisationLine()
{
    return QStringLiteral(TANDEMVUE_ORGANISATION_LINE);
}

QString aboutDescriptionHtml(const AboutLinks &links)
{
    QString html;
    html += QStringLiteral("<p>%1<br>Powered by <b>YT-DLP</b>, the player can find and play video "
                           "streams from %2. Simply paste a video link and start watching.</p>")
                .arg(heading(QStringLiteral("Online Streaming")),
                     link(QLatin1String(kSupportedSites), QStringLiteral("thousands of websites")));
    html += QStringLiteral("<p>%1<br>Cast videos directly from our <b>Quillora</b> Android app "
                           "(%2, %3).</p>")
                .arg(heading(QStringLiteral("Cast from Android")),
                     link(links.phoneAppPage, QStringLiteral("our website")),
                     link(links.phoneAppStore, QStringLiteral("Google Play")));
    html += QStringLiteral("<p>%1<br>Enjoy True 3D videos in <b>SBS</b>, <b>Top-Bottom</b>, or "
                           "<b>Anaglyph</b> formats. For active shutter 3D, you need a display "
                           "supporting <b>90–240 Hz</b>, %2. For Anaglyph mode, use compatible "
                           "red-cyan glasses.</p>")
                .arg(heading(QStringLiteral("3D Video Playback")),
                     link(links.hardwarePage, QStringLiteral("3D Glasses and a 3D Dongle")));
    html += QStringLiteral("<p>%1</p><ol style=\"margin-top:0px;\">"
                           "<li>Open a local video or paste a video URL</li>"
                           "<li>Select your preferred 3D mode</li>"
                           "<li>Connect the 3D Dongle if using active shutter glasses</li>"
                           "<li>Put on your 3D glasses and press Play</li></ol>")
                .arg(heading(QStringLiteral("How to Watch 3D")));
    html += QStringLiteral("<p>%1 ← → seek, ↑ ↓ volume, Space pause/play.</p>")
                .arg(heading(QStringLiteral("Hotkeys")));
    return html;
}

QString aboutLinksHtml(const AboutLinks &links)
{
    const QString gap = QStringLiteral("&nbsp;&nbsp;&nbsp;");
    // %2 is the gap and is used twice. The site link shows only the host name, which QUrl finds
    // only when the address has a scheme.
    return QStringLiteral("<b>Site:</b> %1%2<b>FAQ:</b> %3%2<b>Feedback:</b> %4")
        .arg(link(links.site, QUrl(links.site).host()), gap, link(links.faq, QStringLiteral("FAQ")),
             link(QStringLiteral("mailto:") + links.feedbackEmail, QStringLiteral("Email")));
}

QString aboutVersionLineHtml(const QString &playerVersion, const QString &ytDlpText)
{
    return QStringLiteral("<b>Version:</b> %1 &nbsp;&nbsp; <b>YT-DLP:</b> %2")
        .arg(playerVersion.toHtmlEscaped(), ytDlpText.toHtmlEscaped());
}

QString aboutComponentsHtml(const AboutComponents &components)
{
    const QString unknown = QStringLiteral("unknown");
    // Picks the fallback first and escapes after, so an empty mpvVersion reads "libmpv: unknown".
    // The yt-dlp path has its own fallback, "not found".
    const auto orUnknown = [&unknown](const QString &text) {
        return (text.isEmpty() ? unknown : text).toHtmlEscaped();
    };
    return QStringLiteral("Qt %1 &nbsp;·&nbsp; libmpv: %2 &nbsp;·&nbsp; FFmpeg %3 &nbsp;·&nbsp; "
                          "yt-dlp: %4")
        .arg(orUnknown(components.qtVersion), orUnknown(components.mpvVersion),
             orUnknown(components.ffmpegVersion),
             components.ytDlpPath.isEmpty() ? QStringLiteral("not found")
                                            : components.ytDlpPath.toHtmlEscaped());
}
