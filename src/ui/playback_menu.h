#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class PlaybackModel;
class QMenu;
class QPushButton;

// The control window's menu button: the audio and subtitle tracks, loading a subtitle file,
// the recent files, the folder's playlist and the list of keys. The menu is filled afresh each
// time it opens, so it always shows the model's present state.
class PlaybackMenu : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> showShortcuts;
    };

    PlaybackMenu(QPushButton *button, PlaybackModel *playback, Hooks hooks);

    QMenu *menu() const { return m_menu; }
    // Fills the menu as it would be shown now (also for tests).
    void rebuild();

private:
    QPointer<QPushButton> m_button;
    QPointer<PlaybackModel> m_playback;
    Hooks m_hooks;
    QMenu *m_menu = nullptr;
};
