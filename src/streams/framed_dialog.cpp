/*
 * Builds the shell that the frameless dialogs share and hands back its panel and layout, so that a
 * caller can add its own widgets below the title. The dialog window itself is transparent and the
 * panel draws the visible shape. The style rules find the panel and the close button by the object
 * names set here, so names and rules have to change together.
 */
#include "framed_dialog.h"

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kPanelStyle[] = R"(
#aboutRoot { background: #00101E; border: 1px solid #888; border-radius: 10px; }
#aboutRoot QLabel { color: #ddd; }
QPushButton#aboutCloseBtn { border: none; background: transparent; color: #ddd; font-size: 18px;
                            font-weight: bold; }
QPushButton#aboutCloseBtn:hover { color: #fff; }
)";

} // namespace

FramedDialogParts buildFramedDialog(QDialog *dialog, const QString &rootStyle,
                                    const QMargins &margins, const QString &title, qreal titleScale)
{
    dialog->setModal(true);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without this the window's corners outside the panel's rounded border would be painted as
    // well.
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: transparent; }"));

    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    FramedDialogParts parts;
    parts.root = new QFrame(dialog);
    parts.root->setObjectName(QStringLiteral("aboutRoot"));
    // rootStyle comes last, so its rules win over equally specific ones in the panel style.
    parts.root->setStyleSheet(QLatin1String(kPanelStyle) + rootStyle);
    outer->addWidget(parts.root);
    parts.layout = new QVBoxLayout(parts.root);
    parts.layout->setContentsMargins(margins);
    parts.layout->setSpacing(10);

    auto *closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->setSpacing(0);
    closeRow->addStretch();
    auto *closeBtn = new QPushButton(QStringLiteral("✕"), parts.root);
    closeBtn->setObjectName(QStringLiteral("aboutCloseBtn"));
    closeBtn->setFixedSize(28, 28);
    closeBtn->setCursor(Qt::PointingHandCursor);
    closeBtn->setToolTip(QStringLiteral("Close"));
    QObject::connect(closeBtn, &QPushButton::clicked, dialog, &QDialog::accept);
    closeRow->addWidget(closeBtn);
    parts.layout->addLayout(closeRow);

    auto *titleLabel = new QLabel(title, parts.root);
    // Markup in a title is shown as typed instead of being interpreted.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = titleLabel->font();
    titleFont.setWeight(QFont::Bold);
    // A default of 10 pt with a titleScale of 1.4 gives 14 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * titleScale);
    titleLabel->setFont(titleFont);
    parts.layout->addWidget(titleLabel);
    return parts;
}
