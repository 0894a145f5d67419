/*
 * Builds a notice in the shared frame: a rich-text message with links, and an OK button that
 * accepts the dialog just as the close button does. Only the message sits in a scroll area, so the
 * title and the buttons stay in view on a small screen. The constructor does all the work, from
 * top to bottom.
 */
#include "node_js_required_dialog.h"

#include "framed_dialog.h"
#include "screen_fit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Added to the panel's own rules.
const char kRootStyle[] = R"(
QPushButton#vtOkBtn { background: #00202E; border: 1px solid #888; border-radius: 4px;
                      padding: 7px 14px; color: #ddd; }
QPushButton#vtOkBtn:hover { border: 1px solid #aaa; color: #fff; }
)";

const char kNodeDownload[] = "https://nodejs.org/en/download";
const char kDenoInstall[] = "https://deno.com/";

QString bodyText()
{
    // Each address appears twice, as link target and as visible text; arg() fills both places of a
    // marker.
    return QStringLiteral(
               "<p>For correct video URL resolving, <b>Tandemvue</b> requires <b>Node.js</b> "
               "22 or later, or <b>deno</b> 2.3 or later, to be installed on your system.</p>"
               "<p>Some websites rely on JavaScript processing, which is provided by Node.js "
               "or deno.</p>"
               "<p>You can download and install Node.js from the official website:<br>"
               "<a href=\"%1\" style=\"color:#6cc8ff;\">%1</a><br>or deno from "
               "<a href=\"%2\" style=\"color:#6cc8ff;\">%2</a></p>"
               "<p>After installation, please restart the application.</p>")
        .arg(QLatin1String(kNodeDownload), QLatin1String(kDenoInstall));
}

} // namespace

NodeJsRequiredDialog::NodeJsRequiredDialog(QWidget *parent) : QDialog(parent)
{
    // This is a preference: fitDialogToScreen() lowers it when the available area is smaller.
    setMinimumSize(500, 300);
    const FramedDialogParts frame =
        buildFramedDialog(this, QLatin1String(kRootStyle), QMargins(16, 10, 16, 16),
                          QStringLiteral("Node.js Required"), 1.4);
    QFrame *root = frame.root;
    root->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QVBoxLayout *layout = frame.layout;

    auto *body = new QLabel(bodyText(), root);
    body->setObjectName(QStringLiteral("nodeJsBody"));
    body->setTextFormat(Qt::RichText);
    body->setWordWrap(true);
    body->setOpenExternalLinks(true);
    // This call replaces the label's whole set of flags, so both link flags must be named for the
    // links to work by mouse and by keyboard.
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                  Qt::LinksAccessibleByKeyboard);
    // The stretch of 1 gives spare height to the message and not to the button row.
    layout->addWidget(scrollableBody(body, root), 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 6, 0, 0);
    buttonRow->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), root);
    ok->setObjectName(QStringLiteral("vtOkBtn"));
    ok->setFixedWidth(100);
    ok->setCursor(Qt::PointingHandCursor);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttonRow->addWidget(ok);
    layout->addLayout(buttonRow);

    // This must come last, since it measures the finished layout and the message inside the scroll
    // area.
    fitDialogToScreen(this);
}
