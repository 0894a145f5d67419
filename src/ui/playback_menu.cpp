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
}
