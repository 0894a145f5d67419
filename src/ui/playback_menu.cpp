/*
 * Builds a popup menu under a button and turns the user's choices into calls of the hooks or, for
 * the play-next entry, into a write to the settings. A click pops the menu up; its aboutToShow
 * signal runs rebuild(), which throws the old entries away and fills in new ones from the model,
 * the settings and the hooks. The entries are thus a snapshot of the moment of filling. Check
 * marks are set before the toggled signals are connected, so filling the menu runs no handler.
 */
#include "playback_menu.h"

#include "playback_model.h"
#include "playback_settings.h"
#include "recent_files.h"
#include "word_elision.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>

namespace {

// About sixty letters of the menu's font, in logical pixels (so it keeps its share of the screen
// at any scale).
constexpr int kRecentNameWidth = 420;

// Lets an unset hook count as "do nothing": calling an empty std::function would throw
// std::bad_function_call.
void call(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

} // namespace

// The button is the QObject parent of both this object and the menu, so deleting the button
// deletes them too. The hooks are kept as long as this object lives, so what they capture must
// stay valid for as long as an entry can be picked.
PlaybackMenu::PlaybackMenu(QPushButton *button, PlaybackModel *playback, Hooks hooks)
    : QObject(button), m_button(button), m_playback(playback), m_hooks(std::move(hooks))
{
    m_menu = new QMenu(button);
    m_menu->setObjectName(QStringLiteral("playbackMenu"));
    m_menu->setToolTipsVisible(true);
    // The signal comes just before the menu appears, so the new entries are in place when it is
    // drawn.
    connect(m_menu, &QMenu::aboutToShow, this, &PlaybackMenu::rebuild);
    // popup() returns at once, without waiting for a choice. The point is the button's lower left
    // corner in screen coordinates: (0, 30) within a button 30 pixels high, so the menu hangs
    // beneath it.
    connect(button, &QPushButton::clicked, this, [this] {
        if (m_button)
            m_menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height())));
    });
    // Filled once already, so that menu() gives a complete menu before the first click.
    rebuild();
}

void PlaybackMenu::rebuild()
{
    // clear() deletes the plain actions the menu owns, but a submenu is a child widget with its
    // own menu action and survives it. Without the loop below, each opening would leave another
    // set of submenus behind.
    m_menu->clear();
    // The submenus of the last filling; none of them is open while the menu is being shown.
    for (QMenu *old : m_menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        delete old;

    addTracks(QStringLiteral("audio"), QStringLiteral("Audio track"), false);
    addTracks(QStringLiteral("sub"), QStringLiteral("Subtitles"), true);
    QAction *load = m_menu->addAction(QStringLiteral("Load subtitle file…"));
    load->setObjectName(QStringLiteral("loadSubtitleAction"));
    load->setToolTip(QStringLiteral("Show the subtitles of a .srt, .ass or .vtt file (or drop "
                                    "the file on either window)"));
    // Greyed out as well when there is no model, or when it has been destroyed and the QPointer
    // reads null.
    load->setEnabled(m_playback && m_playback->mediaLoaded());
    connect(load, &QAction::triggered, this, [this] { perform(PlayerAction::LoadSubtitleFile); });

    m_menu->addSeparator();
    addRecent();
    QAction *playNext =
        m_menu->addAction(QStringLiteral("Play the folder's next video at the end"));
    playNext->setObjectName(QStringLiteral("playNextAction"));
    playNext->setCheckable(true);
    // Must come before the connect below: with a stored true, the change from unchecked would
    // otherwise write the setting back at each filling.
    playNext->setChecked(PlaybackSettings::playNextInFolder());
    playNext->setToolTip(QStringLiteral("When a local video ends, open the next one of its "
                                        "folder in name order"));
    connect(playNext, &QAction::toggled, this,
            [](bool enabled) { PlaybackSettings::setPlayNextInFolder(enabled); });

    m_menu->addSeparator();
    QAction *keys = m_menu->addAction(QStringLiteral("Keyboard shortcuts"));
    keys->setObjectName(QStringLiteral("shortcutsAction"));
    // The help text comes from the action table, but the key in brackets is written out here and
    // has to be kept in step by hand.
    keys->setToolTip(QString::fromLatin1(actionInfo(PlayerAction::ShowShortcuts).help) +
                     QStringLiteral(" (K)"));
    connect(keys, &QAction::triggered, this, [this] { perform(PlayerAction::ShowShortcuts); });
    QAction *settings = m_menu->addAction(QStringLiteral("Settings…"));
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setToolTip(QString::fromLatin1(actionInfo(PlayerAction::ShowSettings).help) +
                         QStringLiteral(" (Ctrl+,)"));
    connect(settings, &QAction::triggered, this, [this] { perform(PlayerAction::ShowSettings); });
    // Both add nothing, not even their separator, when the hooks they need are unset.
    addStereoEntries();
    addPresentEntries();
}

// Adds one submenu with a checkable entry for each track whose type equals the given one. The type
// also decides the object name, the key in the tooltip and which action a choice performs;
// anything but "audio" is handled as subtitles.
void PlaybackMenu::addTracks(const QString &type, const QString &title, bool withNone)
{
    QMenu *sub = m_menu->addMenu(title);
    sub->setObjectName(type == QLatin1String("audio") ? QStringLiteral("audioTrackMenu")
                                                      : QStringLiteral("subtitleTrackMenu"));
    sub->setToolTipsVisible(true);
    // An action group is exclusive by default, so checking one track unchecks the one before. As a
    // child of the submenu it is deleted with it at the next filling.
    auto *group = new QActionGroup(sub);
    const QList<MediaTrack> tracks = m_playback ? m_playback->tracks() : QList<MediaTrack>();
    // This lambda may capture by reference because it is used only during this call; the handler
    // inside it runs later and so copies the type and the id.
    auto addChoice = [&](const QString &label, int id, bool checked) {
        QAction *action = sub->addAction(label);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setData(id);
        group->addAction(action);
        // triggered comes from a user's pick and not from setChecked(); picking the entry already
        // checked sends it again. The id travels as the double argument, so track 2 arrives as
        // 2.0.
        connect(action, &QAction::triggered, this, [this, type, id] {
            perform(type == QLatin1String("audio") ? PlayerAction::SelectAudioTrack
                                                   : PlayerAction::SelectSubtitleTrack,
                    id);
        });
    };
    const int selected = selectedTrackId(tracks, type);
    // 0 is the id for no track: the entry is checked when no track is selected, and picking it
    // sends 0.
    if (withNone)
        addChoice(QStringLiteral("None"), 0, selected == 0);
    // "None" is not counted, so a file without subtitles still gets that entry but has the whole
    // submenu greyed out.
    int count = 0;
    for (const MediaTrack &track : tracks) {
        if (track.type != type)
            continue;
        addChoice(trackLabel(track), track.id, track.selected);
        ++count;
    }
    if (count == 0)
        sub->setEnabled(false);
    // Set on the action that stands for the submenu in the parent menu; it reads, for example,
    // "Audio track (key A)".
    sub->menuAction()->setToolTip(count == 0 ? QStringLiteral("This video has none")
                                             : QStringLiteral("%1 (key %2)")
                                                   .arg(title, type == QLatin1String("audio")
                                                                   ? QStringLiteral("A")
                                                                   : QStringLiteral("S")));
}

void PlaybackMenu::addRecent()
{
    QMenu *recent = m_menu->addMenu(QStringLiteral("Recent files"));
    recent->setObjectName(QStringLiteral("recentMenu"));
    recent->setToolTipsVisible(true);
    const QStringList entries = m_hooks.recentEntries ? m_hooks.recentEntries() : QStringList();
    for (const QString &entry : entries) {
        // Looked up at each filling, so a file that has come back can be picked again at the next
        // opening.
        const bool missing = RecentFiles::isMissingLocalFile(entry);
        // A long name or address ends at a word, the whole of it in the tooltip.
        const QString name =
            elideAtWordEnd(QDir::isAbsolutePath(entry) ? QFileInfo(entry).fileName() : entry,
                           QFontMetrics(recent->font()), kRecentNameWidth);
        // The mark is added after the name was shortened, so it is not cut off itself, though the
        // line may then be wider than kRecentNameWidth.
        QAction *action =
            recent->addAction(missing ? QStringLiteral("%1 (missing)").arg(name) : name);
        action->setToolTip(QDir::toNativeSeparators(entry));
        action->setEnabled(!missing);
        // The entry is copied into the handler, since the list it comes from ends with this
        // method.
        connect(action, &QAction::triggered, this, [this, entry] {
            if (m_hooks.openRecent)
                m_hooks.openRecent(QDir::toNativeSeparators(entry));
        });
    }
    // An empty list shows one disabled line and returns early, so there is no "Clear the list"
    // with nothing to clear.
    if (entries.isEmpty()) {
        recent->addAction(QStringLiteral("Nothing opened yet"))->setEnabled(false);
        return;
    }
    recent->addSeparator();
    QAction *clear = recent->addAction(QStringLiteral("Clear the list"));
    connect(clear, &QAction::triggered, this, [this] { call(m_hooks.clearRecent); });
}

// The one way from the entries to the action hook; actions without a value send the default 0.
void PlaybackMenu::perform(PlayerAction action, double argument)
{
    if (m_hooks.perform)
        m_hooks.perform(action, argument);
}

void PlaybackMenu::addStereoEntries()
{
    // Both hooks are needed, as each gives the check mark of one entry; with only one set, neither
    // entry is added.
    if (!m_hooks.storedFrameShown || !m_hooks.rightEyeOnEvenLines)
        return;
    m_menu->addSeparator();
    QAction *stored = m_menu->addAction(QStringLiteral("Show 3D files as stored"));
    stored->setObjectName(QStringLiteral("storedFrameAction"));
    stored->setCheckable(true);
    stored->setChecked(m_hooks.storedFrameShown());
    stored->setToolTip(QStringLiteral("With 3D MODE at OFF, show both eyes of a 3D file as they "
                                      "are packed in it instead of the left eye alone"));
    // The new state is sent as 1 or 0, so the receiver sets a value and need not know the one
    // before.
    connect(stored, &QAction::toggled, this,
            [this](bool on) { perform(PlayerAction::SetShowStoredFrame, on ? 1 : 0); });
    QAction *parity =
        m_menu->addAction(QStringLiteral("Passive 3D screen: right eye on even lines"));
    parity->setObjectName(QStringLiteral("rightEyeOnEvenLinesAction"));
    parity->setCheckable(true);
    parity->setChecked(m_hooks.rightEyeOnEvenLines());
    parity->setToolTip(QStringLiteral("For ROWS, COLS and CHECK: the screen shows the right eye on "
                                      "its even rows or columns (panels differ); try it when the "
                                      "depth looks inside out"));
    connect(parity, &QAction::toggled, this,
            [this](bool on) { perform(PlayerAction::SetRightEyeOnEvenLines, on ? 1 : 0); });
}

void PlaybackMenu::addPresentEntries()
{
    if (!m_hooks.statisticsVisible)
        return;
    m_menu->addSeparator();
    QAction *statistics = m_menu->addAction(QStringLiteral("Statistics"));
    statistics->setObjectName(QStringLiteral("statisticsAction"));
    statistics->setCheckable(true);
    statistics->setChecked(m_hooks.statisticsVisible());
    // Named here; the key itself is routed with the other keys of the window pair.
    statistics->setShortcut(QKeySequence(Qt::Key_I));
    // Limits the shortcut to the menu itself, so it does not compete with the window's own
    // handling of the same key.
    statistics->setShortcutContext(Qt::WidgetShortcut);
    // Asks for the key to be shown beside the entry even where the platform hides shortcuts in
    // context menus.
    statistics->setShortcutVisibleInContextMenu(true);
    statistics->setToolTip(QString::fromLatin1(actionInfo(PlayerAction::ToggleStatistics).help));
    // Unlike the 3D entries this sends a plain toggle without the new state; the check mark is
    // read afresh from the hook at the next filling.
    connect(statistics, &QAction::triggered, this,
            [this] { perform(PlayerAction::ToggleStatistics); });
    QAction *check = m_menu->addAction(QStringLiteral("3D display check…"));
    check->setObjectName(QStringLiteral("displayCheckAction"));
    check->setToolTip(QStringLiteral("Ten seconds of frame-sequential presents on a grey field, "
                                     "then whether the display keeps shutter glasses in step"));
    connect(check, &QAction::triggered, this, [this] { perform(PlayerAction::ShowDisplayCheck); });
}
