#pragma once

#include "action_table.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class PlaybackModel;
class QMenu;
class QPushButton;

// The control window's menu button: the audio and subtitle tracks (with "None"), loading a
// subtitle file, the recent files (a missing file shown as such), whether the end of a file
// moves on to the folder's next one, and the list of keys. The menu is filled afresh each time
// it opens, so it always shows the model's present state.
class PlaybackMenu : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The entries that are actions of the table (tracks, a subtitle file, the list of keys,
        // the 3D entries, the statistics and the display check).
        std::function<void(PlayerAction action, double argument)> perform;
        std::function<QStringList()> recentEntries;
        std::function<void(const QString &)> openRecent;
        std::function<void()> clearRecent;
        // Whether the statistics of the presents (key I) show; without it the statistics and the
        // display self-check are left out (there is no picture to check).
        std::function<bool()> statisticsVisible;
        // Whether a 3D file in mode off shows as stored (both eyes packed) rather than one eye,
        // and which eye a passive screen's even lines show; the entries set them through
        // perform, and are left out without these.
        std::function<bool()> storedFrameShown;
        std::function<bool()> rightEyeOnEvenLines;
    };

    PlaybackMenu(QPushButton *button, PlaybackModel *playback, Hooks hooks);

    QMenu *menu() const { return m_menu; }
    // Fills the menu as it would be shown now (also for tests).
    void rebuild();

private:
    void addTracks(const QString &type, const QString &title, bool withNone);
    void addRecent();
    void addPresentEntries();
    void addStereoEntries();
    void perform(PlayerAction action, double argument = 0.0);

    QPointer<QPushButton> m_button;
    QPointer<PlaybackModel> m_playback;
    Hooks m_hooks;
    QMenu *m_menu = nullptr;
};
