/*
 * Builds the About dialog from top to bottom in the constructor and then keeps two of its labels
 * current. The version line starts with a placeholder and is rewritten by a probe, and again when
 * the updater reports a version. The yt-dlp row follows the updater's signals: progress disables
 * the button, the final line enables it and starts a timer that empties the status. The rows must
 * be built before the timer and the updater are connected, as those connections use their widgets.
 * The player update runs in an object of its own, which gets the network access, button and label.
 */
#include "about_dialog.h"

#include "framed_dialog.h"
#include "player_update.h"
#include "player_version.h"
#include "screen_fit.h"
#include "yt_dlp_probe.h"
#include "yt_dlp_updater.h"

#include <QDate>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Added to the panel's own rules.
const char kRootStyle[] = R"(
QPushButton#ytUpdateBtn, QPushButton#playerUpdateBtn { background: #00202E; border: 1px solid #888;
    border-radius: 4px; padding: 5px 10px; color: #ddd; font-size: 12px; }
QPushButton#ytUpdateBtn:hover, QPushButton#playerUpdateBtn:hover { border: 1px solid #aaa;
    color: #fff; }
QPushButton#ytUpdateBtn:disabled, QPushButton#playerUpdateBtn:disabled { color: #777;
    border: 1px solid #444; }
QLabel#ytUpdateStatus, QLabel#playerUpdateStatus { color: #bbb; font-size: 12px; }
)";

constexpr int kStatusClearMs = 5000;
// Both the status label's greatest width and the cap on the width setYtDlpStatus() computes with;
// if the two differed, the computed height would not match the wrapped text.
constexpr int kStatusWrapWidth = 400;

// The text is taken as markup, so callers pass HTML whose outside parts are already escaped. Word
// wrap lets a long line follow the dialog's width.
QLabel *richLabel(const QString &html, QWidget *parent)
{
    auto *label = new QLabel(html, parent);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    return label;
}

// One update row: stretch, button, status label, stretch.
QHBoxLayout *updateRow(QPushButton *button, QLabel *status)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    row->addWidget(button, 0, Qt::AlignVCenter);
    row->addWidget(status, 0, Qt::AlignVCenter);
    row->addStretch();
    return row;
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent, YtDlpUpdater *updater, const AboutComponents &components)
    : QDialog(parent), m_updater(updater), m_network(new QNetworkAccessManager(this)),
      m_ytStatusClear(new QTimer(this))
{
    setObjectName(QStringLiteral("aboutDialog"));
    setMinimumSize(560, 380);
    const FramedDialogParts frame =
        buildFramedDialog(this, QLatin1String(kRootStyle), QMargins(16, 10, 16, 18),
                          QStringLiteral("Tandemvue"), 1.5);
    QFrame *root = frame.root;
    QVBoxLayout *layout = frame.layout;

    const AboutLinks links = configuredAboutLinks();
    auto *description = richLabel(aboutDescriptionHtml(links), root);
    description->setObjectName(QStringLiteral("aboutDescription"));
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setStyleSheet(QStringLiteral("QLabel { color: #00D9FF; }"));
    // Setting the flags replaces the label's defaults, so link access is listed again beside
    // selection; without it the links could no longer be clicked.
    description->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                         Qt::LinksAccessibleByKeyboard);
    // The long text scrolls where the screen is short (a small or highly scaled screen).
    layout->addWidget(scrollableBody(description, root), 1);

    // The player's version is known at once, while yt-dlp's has to be asked for;
    // showYtDlpVersion() replaces the placeholder when an answer comes.
    m_versionLabel =
        new QLabel(aboutVersionLineHtml(playerVersion(), QStringLiteral("Loading...")), root);
    m_versionLabel->setObjectName(QStringLiteral("ytVersionLabel"));
    m_versionLabel->setTextFormat(Qt::RichText);
    m_versionLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_versionLabel);

    auto *componentsLabel = richLabel(aboutComponentsHtml(components), root);
    componentsLabel->setObjectName(QStringLiteral("componentsLabel"));
    componentsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(componentsLabel);

    buildUpdateRows(layout, root);

    auto *linksLabel = richLabel(aboutLinksHtml(links), root);
    linksLabel->setObjectName(QStringLiteral("aboutLinks"));
    layout->addWidget(linksLabel);
    layout->addSpacing(6);
    auto *footer = new QLabel(
        QStringLiteral("%1 %2").arg(configuredOrganisationLine()).arg(QDate::currentDate().year()),
        root);
    footer->setObjectName(QStringLiteral("aboutFooter"));
    footer->setTextFormat(Qt::PlainText);
    footer->setAlignment(Qt::AlignCenter);
    layout->addWidget(footer);

    // One timeout empties the label once; a repeating timer would go on wiping later messages
    // every five seconds.
    m_ytStatusClear->setSingleShot(true);
    connect(m_ytStatusClear, &QTimer::timeout, m_ytUpdateStatus, &QLabel::clear);
    connectYtDlpUpdater();

    fitDialogToScreen(this);
    // The probe is the dialog's child: closing the dialog ends it without an answer.
    QTimer::singleShot(0, this, [this] {
        // Started by a zero timer, so the constructor has returned before the probe begins and its
        // answer cannot reach a half-built dialog.
        probeYtDlpVersion(this, [this](const YtDlpProbeResult &r) { showYtDlpVersion(r); });
    });
}

void AboutDialog::buildUpdateRows(QVBoxLayout *layout, QWidget *root)
{
    m_playerUpdateBtn = new QPushButton(QStringLiteral("Update Player"), root);
    m_playerUpdateBtn->setObjectName(QStringLiteral("playerUpdateBtn"));
    m_playerUpdateBtn->setCursor(Qt::PointingHandCursor);
    m_playerUpdateStatus = new QLabel(root);
    m_playerUpdateStatus->setObjectName(QStringLiteral("playerUpdateStatus"));
    m_playerUpdateStatus->setTextFormat(Qt::PlainText);
    m_playerUpdateStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addLayout(updateRow(m_playerUpdateBtn, m_playerUpdateStatus));
    // The player update belongs to the dialog: closing the dialog ends a check or download.
    m_playerUpdate = new PlayerUpdate(this, m_network, m_playerUpdateBtn, m_playerUpdateStatus);
    connect(m_playerUpdateBtn, &QPushButton::clicked, m_playerUpdate,
            &PlayerUpdate::startPlayerUpdate);

    m_ytUpdateBtn = new QPushButton(QStringLiteral("Update yt-dlp"), root);
    m_ytUpdateBtn->setObjectName(QStringLiteral("ytUpdateBtn"));
    m_ytUpdateBtn->setCursor(Qt::PointingHandCursor);
    m_ytUpdateStatus = new QLabel(root);
    m_ytUpdateStatus->setObjectName(QStringLiteral("ytUpdateStatus"));
    // yt-dlp's own error lines are shown here: plain text, never markup.
    m_ytUpdateStatus->setTextFormat(Qt::PlainText);
    m_ytUpdateStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Wrapping and the width limit work together: a long error line breaks at 400 px instead of
    // widening the dialog.
    m_ytUpdateStatus->setWordWrap(true);
    m_ytUpdateStatus->setMaximumWidth(kStatusWrapWidth);
    layout->addLayout(updateRow(m_ytUpdateBtn, m_ytUpdateStatus));
}

void AboutDialog::connectYtDlpUpdater()
{
    if (!m_updater) {
        m_ytUpdateBtn->setEnabled(false);
        return;
    }
    connect(m_ytUpdateBtn, &QPushButton::clicked, this, [this] {
        // m_updater is a QPointer that turns null when the updater is destroyed elsewhere, which
        // can happen after this connection was made.
        if (!m_updater)
            return;
        // A countdown left from the previous run would otherwise wipe the new run's progress text
        // within five seconds.
        m_ytStatusClear->stop();
        m_updater->start();
    });
    connect(m_updater, &YtDlpUpdater::statusChanged, this, &AboutDialog::showYtDlpProgress);
    connect(m_updater, &YtDlpUpdater::versionChecked, this, &AboutDialog::showYtDlpVersion);
    connect(m_updater, &YtDlpUpdater::finished, this, &AboutDialog::showYtDlpFinal);
    // An update started from an earlier dialog is still going.
    if (m_updater->isRunning())
        showYtDlpProgress(m_updater->statusText());
}

// Serves both the probe's answer and the updater's versionChecked; the whole line is rebuilt,
// since the two versions share one label.
void AboutDialog::showYtDlpVersion(const YtDlpProbeResult &result)
{
    m_versionLabel->setText(aboutVersionLineHtml(playerVersion(), result.text));
}

void AboutDialog::setYtDlpStatus(const QString &text)
{
    // yt-dlp's own error lines can take a few lines. The label gets the width it wraps at, and
    // the window grows by what the label grows, rather than squeezing the description.
    const int natural = m_ytUpdateStatus->fontMetrics().horizontalAdvance(text) + 4;
    // A text 146 px wide gives 150 and stays on one line; one of 900 px gives 400 and wraps.
    const int width = std::min(natural, kStatusWrapWidth);
    const int before = m_ytUpdateStatus->height();
    m_ytUpdateStatus->setText(text);
    m_ytUpdateStatus->setMinimumWidth(width);
    // The layout has not run yet, so the new height is computed from the width: a label growing
    // from 16 to 48 px adds 32 to the window. A shorter text does not shrink it.
    const int after = m_ytUpdateStatus->heightForWidth(width);
    if (isVisible() && after > before)
        resize(this->width(), height() + after - before);
}

// Also called at construction for an update already under way, so the button is disabled here
// rather than in the click handler.
void AboutDialog::showYtDlpProgress(const QString &text)
{
    m_ytUpdateBtn->setEnabled(false);
    setYtDlpStatus(text);
}

// The button comes back at once, while the text stays for five seconds; a click in that time stops
// the countdown.
void AboutDialog::showYtDlpFinal(const QString &text)
{
    setYtDlpStatus(text);
    m_ytStatusClear->start(kStatusClearMs);
    m_ytUpdateBtn->setEnabled(true);
}
