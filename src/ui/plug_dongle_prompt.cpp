#include "plug_dongle_prompt.h"

#include "plug_prompt_animator.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#ifndef TANDEMVUE_WEB_ORIGIN
#error "TANDEMVUE_WEB_ORIGIN must name the maker's web origin"
#endif

namespace {

const char kPromptProperty[] = "vt_plug_dongle_dialog_obj";

const char kRootStyleSheet[] = "QWidget#plugDongleRoot {"
                               " background-color: #00101E;"
                               " border: 1px solid #888;"
                               " border-radius: 10px; }"
                               "QLabel { color: #ddd; }"
                               "QPushButton#plugCloseBtn {"
                               " border: none;"
                               " background: transparent;"
                               " color: #ddd;"
                               " font-size: 18px;"
                               " font-weight: bold; }"
                               "QPushButton#plugCloseBtn:hover { color: #fff; }"
                               "QPushButton#plugInfoBtn {"
                               " background:#00202E;"
                               " border:1px solid #888;"
                               " border-radius:4px;"
                               " padding:7px 14px;"
                               " color:#ddd; }"
                               "QPushButton#plugInfoBtn:hover {"
                               " border-color:#aaa;"
                               " color:#fff; }";

QHBoxLayout *row(int left, int top, int right, int bottom)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

QLabel *titleLabel(QWidget *parent)
{
    auto *title = new QLabel(QStringLiteral("Please, plug in 3D Dongle"), parent);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    return title;
}

void placeOnScreen(QDialog *dialog, QWidget *parent)
{
    QScreen *screen = parent->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint centre = area.center();
    const int x = std::max(centre.x() - dialog->width() / 2, area.left());
    const int y = std::max(centre.y() - dialog->height() / 2, area.top());
    dialog->move(x, y);
}

} // namespace

QPointer<QDialog> plugDonglePromptOf(const QObject *parent)
{
    if (!parent)
        return nullptr;
    return parent->property(kPromptProperty).value<QPointer<QDialog>>();
}

QUrl hardwareInfoUrl()
{
    QString origin = QStringLiteral(TANDEMVUE_WEB_ORIGIN);
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return QUrl(origin + QStringLiteral("/hardware"));
}

void showPlugDonglePrompt(QWidget *parent)
{
    if (!parent)
        return;
    if (QPointer<QDialog> open = plugDonglePromptOf(parent); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }

    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: transparent; }"));
    // The guarded pointer forgets the dialog by itself when it closes; nothing may look at the
    // dialog while it is being destroyed (it is no QDialog by then).
    parent->setProperty(kPromptProperty, QVariant::fromValue(QPointer<QDialog>(dialog)));

    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *root = new QWidget(dialog);
    root->setObjectName(QStringLiteral("plugDongleRoot"));
    root->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    root->setStyleSheet(QLatin1String(kRootStyleSheet));
    outer->addWidget(root);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(16, 10, 16, 14);
    layout->setSpacing(10);

    QHBoxLayout *top = row(0, 0, 0, 0);
    top->setSpacing(0);
    top->addStretch();
    auto *closeBtn = new QPushButton(QStringLiteral("\u2715"), root);
    closeBtn->setObjectName(QStringLiteral("plugCloseBtn"));
    closeBtn->setFixedSize(28, 28);
    closeBtn->setCursor(Qt::PointingHandCursor);
    closeBtn->setToolTip(QStringLiteral("Close"));
    QObject::connect(closeBtn, &QPushButton::clicked, dialog, &QDialog::close);
    top->addWidget(closeBtn, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(top);

    layout->addWidget(titleLabel(root));
    layout->addSpacing(14);

    QHBoxLayout *pictures = row(0, 0, 0, 0);
    pictures->setSpacing(0);
    // The device picture moves freely inside its area, so the area has no layout.
    auto *logoArea = new QWidget(root);
    logoArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    logoArea->setMinimumSize(180, 60);
    auto *logoLabel = new QLabel(QStringLiteral("logo_dongle.png"), logoArea);
    logoLabel->setAlignment(Qt::AlignCenter);
    logoLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    pictures->addWidget(logoArea, 1);
    auto *laptopLabel = new QLabel(QStringLiteral("laptop.png"), root);
    laptopLabel->setAlignment(Qt::AlignCenter);
    laptopLabel->setFixedSize(360, 360);
    pictures->addWidget(laptopLabel, 4);
    layout->addLayout(pictures, 1);

    QHBoxLayout *bottom = row(0, 6, 0, 0);
    bottom->addStretch();
    auto *infoBtn = new QPushButton(QStringLiteral("Get more info"), root);
    infoBtn->setObjectName(QStringLiteral("plugInfoBtn"));
    infoBtn->setCursor(Qt::PointingHandCursor);
    infoBtn->setFixedWidth(140);
    // A browser that does not start is not reported; the prompt has done its job either way.
    QObject::connect(infoBtn, &QPushButton::clicked, dialog, [dialog] {
        QDesktopServices::openUrl(hardwareInfoUrl());
        dialog->close();
    });
    bottom->addWidget(infoBtn);
    layout->addLayout(bottom);

    dialog->setMinimumSize(560, 420);
    dialog->adjustSize();
    placeOnScreen(dialog, parent);
    dialog->show();

    QPointer<QWidget> area(logoArea);
    QPointer<QLabel> logo(logoLabel);
    QPointer<QLabel> laptop(laptopLabel);
    QTimer::singleShot(0, dialog, [dialog, area, logo, laptop] {
        PlugPromptAnimator::start(dialog, area, logo, laptop);
    });
}

void closePlugDonglePrompt(QWidget *parent)
{
    if (QPointer<QDialog> open = plugDonglePromptOf(parent))
        open->close();
}
