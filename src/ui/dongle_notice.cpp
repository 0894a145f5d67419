#include "dongle_notice.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr int kToastLifeMs = 2000;

const char kPanelStyleSheet[] = "QWidget#vtDonglePanel {"
                                " background:#00101E;"
                                " border:1px solid #888;"
                                " border-radius:10px; }"
                                "QLabel {"
                                " color:#ddd;"
                                " padding:14px 18px;"
                                " font-size:14px; }";

QScreen *screenOf(QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

void showDonglePanel(QWidget *parent, const QString &text)
{
    auto *toast = new QDialog(parent);
    toast->setAttribute(Qt::WA_DeleteOnClose);
    toast->setModal(false);
    toast->setAttribute(Qt::WA_TranslucentBackground);
    // A tool-tip window, not a popup: a popup grabs the keyboard and mouse, so keys typed in the
    // control window while the toast shows would be lost, and any change of the active window
    // (the plug-in prompt closing as the dongle arrives) would close the toast at once.
    toast->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
    toast->setStyleSheet(QStringLiteral("QDialog { background: transparent; }"));

    auto *outer = new QVBoxLayout(toast);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget(toast);
    panel->setObjectName(QStringLiteral("vtDonglePanel"));
    panel->setStyleSheet(QLatin1String(kPanelStyleSheet));
    outer->addWidget(panel);

    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(text, panel);
    label->setAlignment(Qt::AlignCenter);
    inner->addWidget(label);

    toast->adjustSize();
    if (QScreen *screen = screenOf(parent)) {
        const QRect area = screen->availableGeometry();
        const QPoint centre = area.center();
        toast->move(centre.x() - toast->width() / 2, centre.y() - toast->height() / 2);
    }
    toast->show();
    QTimer::singleShot(kToastLifeMs, toast, &QDialog::close);
}
