// The statistics overlay (also on key I) and the dongle panel's display self-check, in the menu
// button's menu and in the context menu of both windows.

#include "main_window.h"

#include "mpv_video_window.h"
#include "player_commands.h"
#include "stereo_controller.h"

#include <QAction>
#include <QMenu>

void MainWindow::setUpContextMenu()
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(mapToGlobal(pos)); });
    if (videoWindow)
        connect(videoWindow, &MpvVideoWindow::contextMenuRequested, this,
                &MainWindow::showContextMenu);
}

void MainWindow::addPresentMenuHooks(PlaybackMenu::Hooks &hooks)
{
    // The 3D controller holds both; the entries ask it through the commands.
    hooks.storedFrameShown = [this] {
        return stereo->settings().showStoredFrame;
    };
    hooks.rightEyeOnEvenLines = [this] {
        return stereo->settings().rightOnEvenLines;
    };
    if (!videoWindow)
        return;
    hooks.statisticsVisible = [this] {
        return videoWindow && videoWindow->statisticsVisible();
    };
}

void MainWindow::showContextMenu(const QPoint &globalPos)
{
    if (!videoWindow)
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *statistics = menu->addAction(tr("Statistics"));
    statistics->setObjectName(QStringLiteral("statisticsAction"));
    statistics->setCheckable(true);
    statistics->setChecked(videoWindow->statisticsVisible());
    statistics->setShortcut(QKeySequence(Qt::Key_I));
    // The key itself is routed with the other keys of the pair; the menu only names it.
    statistics->setShortcutContext(Qt::WidgetShortcut);
    connect(statistics, &QAction::triggered, this,
            [this] { commands->perform(PlayerAction::ToggleStatistics, CommandSource::Menu); });
    QAction *check = menu->addAction(tr("3D display check…"));
    check->setObjectName(QStringLiteral("displayCheckAction"));
    connect(check, &QAction::triggered, this,
            [this] { commands->perform(PlayerAction::ShowDisplayCheck, CommandSource::Menu); });
    menu->popup(globalPos);
}
