#include "screen_fit.h"

#include "dialog_placement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

const QScreen *screenOf(const QDialog *dialog)
{
    const QWidget *parent = dialog->parentWidget();
    const QScreen *screen = parent ? parent->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

// What the dialog would like to be with its scroll areas as tall as their contents: a scroll
// area's own size hint stops at a few hundred pixels.
QSize contentsSize(QDialog *dialog)
{
    QSize size = dialog->sizeHint();
    for (QScrollArea *area : dialog->findChildren<QScrollArea *>()) {
        const QWidget *body = area->widget();
        if (!body)
            continue;
        const QSize viewport = area->sizeHint();
        const QSize inside = body->sizeHint().expandedTo(body->minimumSizeHint());
        size.rwidth() += std::max(0, inside.width() - viewport.width());
        size.rheight() += std::max(0, inside.height() - viewport.height());
    }
    return size;
}

} // namespace

QScrollArea *scrollableBody(QWidget *body, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("dialogScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    // Transparent, so the rounded panel behind shows through.
    area->setStyleSheet(QStringLiteral(
        "QScrollArea#dialogScrollArea, QScrollArea#dialogScrollArea > QWidget > QWidget "
        "{ background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #556; border-radius: 4px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    body->setAutoFillBackground(false);
    area->setWidget(body);
    // However tall the body, the area may be short; at least a few lines stay in view.
    area->setMinimumHeight(std::min(body->minimumSizeHint().height(), 120));
    return area;
}

void fitDialogToScreen(QDialog *dialog, QSize wanted)
{
    const QScreen *screen = screenOf(dialog);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (QLayout *layout = dialog->layout())
        layout->activate();
    QSize size = contentsSize(dialog);
    if (wanted.isValid())
        size = size.expandedTo(wanted);
    const QSize room = area.size();
    dialog->setMinimumSize(dialog->minimumSize().boundedTo(room));
    dialog->setMaximumSize(room);
    size = size.boundedTo(room).expandedTo(dialog->minimumSize());
    dialog->resize(size);
    dialog->move(centredDialogPosition(size, area));
}
