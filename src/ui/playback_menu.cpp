#include "playback_menu.h"

#include "key_routing.h"
#include "playback_model.h"

#include <QMenu>
#include <QPushButton>

PlaybackMenu::PlaybackMenu(QPushButton *button, PlaybackModel *playback, Hooks hooks)
    : QObject(button), m_button(button), m_playback(playback), m_hooks(std::move(hooks))
{
    m_menu = new QMenu(button);
    m_menu->setObjectName(QStringLiteral("playbackMenu"));
    m_menu->setToolTipsVisible(true);
    connect(m_menu, &QMenu::aboutToShow, this, &PlaybackMenu::rebuild);
    connect(button, &QPushButton::clicked, this, [this] {
        if (!m_button)
            return;
        m_menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height())));
    });
    rebuild();
}

void PlaybackMenu::rebuild()
{
    m_menu->clear();
    QAction *keys = m_menu->addAction(QStringLiteral("Keyboard shortcuts"));
    keys->setObjectName(QStringLiteral("shortcutsAction"));
    keys->setShortcutVisibleInContextMenu(true);
    keys->setToolTip(QString::fromLatin1(actionInfo(PairKeyAction::ShowShortcuts).help));
    connect(keys, &QAction::triggered, this, [this] {
        if (m_hooks.showShortcuts)
            m_hooks.showShortcuts();
    });
    addPresentEntries();
}

void PlaybackMenu::addPresentEntries()
{
    if (!m_hooks.toggleStatistics || !m_hooks.showDisplayCheck)
        return;
    m_menu->addSeparator();
    QAction *statistics = m_menu->addAction(QStringLiteral("Statistics"));
    statistics->setObjectName(QStringLiteral("statisticsAction"));
    statistics->setCheckable(true);
    statistics->setChecked(m_hooks.statisticsVisible && m_hooks.statisticsVisible());
    // Named here; the key itself is routed with the other keys of the window pair.
    statistics->setShortcut(QKeySequence(Qt::Key_I));
    statistics->setShortcutContext(Qt::WidgetShortcut);
    statistics->setShortcutVisibleInContextMenu(true);
    statistics->setToolTip(QString::fromLatin1(actionInfo(PairKeyAction::ToggleStatistics).help));
    connect(statistics, &QAction::triggered, this, [this] { m_hooks.toggleStatistics(); });
    QAction *check = m_menu->addAction(QStringLiteral("3D display check…"));
    check->setObjectName(QStringLiteral("displayCheckAction"));
    check->setToolTip(QStringLiteral("Ten seconds of frame-sequential presents on a grey field, "
                                     "then whether the display keeps shutter glasses in step"));
    connect(check, &QAction::triggered, this, [this] { m_hooks.showDisplayCheck(); });
}
