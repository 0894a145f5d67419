#include "action_table.h"
#include "shortcuts_dialog.h"

#include <QLabel>
#include <QSet>
#include <QtTest>

// The one table of keys: how it routes the keys of the window pair, and the list of keys made
// from it.
class TstKeyTable : public QObject {
    Q_OBJECT

private slots:
    void routes_data();
    void routes();
    void modifiersOfAKey();
    void everyBindingIsExplained();
    void shortcutListMergesKeysOfOneAction();
    void dialogShowsTheList();
};

Q_DECLARE_METATYPE(PlayerAction)

void TstKeyTable::routes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("typing");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<PlayerAction>("filtered");
    QTest::addColumn<PlayerAction>("control");
    using A = PlayerAction;
    auto row = [](const char *name, int key, bool typing, bool video, bool fullScreen, A filtered,
                  A control) {
        QTest::newRow(name) << key << typing << video << fullScreen << filtered << control;
    };
    // One seek for both routes, worked out in one place.
    row("left", Qt::Key_Left, false, true, false, A::SeekBack, A::SeekBack);
    row("right", Qt::Key_Right, false, true, false, A::SeekForward, A::SeekForward);
    row("up", Qt::Key_Up, false, true, false, A::VolumeUp, A::VolumeUp);
    row("space", Qt::Key_Space, false, true, false, A::TogglePause, A::TogglePause);
    row("space while typing", Qt::Key_Space, true, true, false, A::None, A::TogglePause);
    // Over the windowed picture Escape brings the control window forward.
    row("escape windowed", Qt::Key_Escape, false, true, false, A::ShowControls, A::None);
    row("escape full screen", Qt::Key_Escape, false, true, true, A::LeaveFullScreen,
        A::LeaveFullScreen);
    row("f only over the pair", Qt::Key_F, false, true, false, A::ToggleFullScreen, A::None);
    row("m only over the pair", Qt::Key_M, false, true, false, A::ToggleMute, A::None);
    row("e", Qt::Key_E, false, true, false, A::SwapEyes, A::SwapEyes);
    row("f1 while typing", Qt::Key_F1, true, true, false, A::ShowAbout, A::ShowAbout);
    row("f1 without video", Qt::Key_F1, false, false, false, A::ShowAbout, A::ShowAbout);
    row("question mark", Qt::Key_Question, false, true, false, A::ShowAbout, A::None);
    row("question mark is text while typing", Qt::Key_Question, true, true, false, A::None,
        A::None);
    row("k", Qt::Key_K, false, true, false, A::ShowShortcuts, A::None);
    row("media play-pause while typing", Qt::Key_MediaTogglePlayPause, true, true, false,
        A::TogglePause, A::TogglePause);
    row("playback keys need the video", Qt::Key_Space, false, false, false, A::None, A::None);
    row("unbound key", Qt::Key_G, false, true, false, A::None, A::None);
    // The keys people know from other players, one row each.
    const int shift = int(Qt::ShiftModifier);
    const int ctrl = int(Qt::ControlModifier);
    row("ctrl+q quits from either route, also while typing", ctrl | Qt::Key_Q, true, true, false,
        A::Quit, A::Quit);
    row("ctrl+q without a video window", ctrl | Qt::Key_Q, false, false, false, A::Quit, A::Quit);
    row("q", Qt::Key_Q, false, true, false, A::Quit, A::None);
    row("q is text while typing", Qt::Key_Q, true, true, false, A::None, A::None);
    row("shift+left", shift | Qt::Key_Left, false, true, false, A::SeekBackFine, A::SeekBackFine);
    row("shift+right", shift | Qt::Key_Right, false, true, false, A::SeekForwardFine,
        A::SeekForwardFine);
    row("ctrl+left", ctrl | Qt::Key_Left, false, true, false, A::SeekBackLong, A::SeekBackLong);
    row("ctrl+right", ctrl | Qt::Key_Right, false, true, false, A::SeekForwardLong,
        A::SeekForwardLong);
    row("home", Qt::Key_Home, false, true, false, A::SeekToStart, A::None);
    row("end", Qt::Key_End, false, true, false, A::SeekToEnd, A::None);
    row("home is the field's while typing", Qt::Key_Home, true, true, false, A::None, A::None);
    row("period", Qt::Key_Period, false, true, false, A::FrameForward, A::None);
    row("comma", Qt::Key_Comma, false, true, false, A::FrameBack, A::None);
    row("left brace", Qt::Key_BraceLeft, false, true, false, A::SpeedDown, A::None);
    row("right brace", Qt::Key_BraceRight, false, true, false, A::SpeedUp, A::None);
    row("backspace", Qt::Key_Backspace, false, true, false, A::SpeedReset, A::None);
    row("z", Qt::Key_Z, false, true, false, A::SubtitleDelayLess, A::None);
    row("x", Qt::Key_X, false, true, false, A::SubtitleDelayMore, A::None);
    row("shift+x", shift | Qt::Key_X, false, true, false, A::SubtitleDelayReset, A::None);
    row("ctrl+minus", ctrl | Qt::Key_Minus, false, true, false, A::AudioDelayLess, A::None);
    row("ctrl+plus", ctrl | Qt::Key_Plus, false, true, false, A::AudioDelayMore, A::None);
    row("ctrl+equal, the plus key unshifted", ctrl | Qt::Key_Equal, false, true, false,
        A::AudioDelayMore, A::None);
    row("ctrl+0", ctrl | Qt::Key_0, false, true, false, A::AudioDelayReset, A::None);
    row("ctrl+s", ctrl | Qt::Key_S, false, true, false, A::Screenshot, A::None);
    row("ctrl+comma", ctrl | Qt::Key_Comma, false, true, false, A::ShowSettings, A::None);
    row("ctrl+comma without a video window", ctrl | Qt::Key_Comma, false, false, false,
        A::ShowSettings, A::None);
    row("ctrl+comma is the field's while typing", ctrl | Qt::Key_Comma, true, true, false, A::None,
        A::None);
    // [ and ] stay the convergence; S stays the subtitle track.
    row("left bracket", Qt::Key_BracketLeft, false, true, false, A::ConvergenceLess,
        A::ConvergenceLess);
    row("s", Qt::Key_S, false, true, false, A::CycleSubtitleTrack, A::None);
    // A modifier the table does not name is no binding: Alt+Left is not a seek.
    row("alt+left", int(Qt::AltModifier) | Qt::Key_Left, false, true, false, A::None, A::None);
}

void TstKeyTable::routes()
{
    QFETCH(int, key);
    QFETCH(bool, typing);
    QFETCH(bool, video);
    QFETCH(bool, fullScreen);
    QFETCH(PlayerAction, filtered);
    QFETCH(PlayerAction, control);
    QCOMPARE(filteredKeyAction(key, typing, video, fullScreen), filtered);
    // The control window's own handler only sees keys its children (the URL field) left.
    if (!typing)
        QCOMPARE(controlKeyAction(key, video, fullScreen), control);
}

// A key event's modifiers as the table reads them.
void TstKeyTable::modifiersOfAKey()
{
    const int shift = int(Qt::ShiftModifier);
    const int keypad = int(Qt::KeypadModifier);
    // "{" and "?" come with Shift held: the character is the key.
    QCOMPARE(keyWithModifiers(Qt::Key_BraceLeft, shift), int(Qt::Key_BraceLeft));
    QCOMPARE(keyWithModifiers(Qt::Key_Question, shift), int(Qt::Key_Question));
    // Shift with a letter or a named key is a key of its own.
    QCOMPARE(keyWithModifiers(Qt::Key_X, shift), shift | Qt::Key_X);
    QCOMPARE(keyWithModifiers(Qt::Key_Left, shift | keypad), shift | Qt::Key_Left);
    QCOMPARE(filteredKeyAction(keyWithModifiers(Qt::Key_Period, keypad), false, true, false),
             PlayerAction::FrameForward);
}

void TstKeyTable::everyBindingIsExplained()
{
    QSet<QString> names;
    for (const KeyBinding &binding : keyBindings()) {
        const ActionInfo info = actionInfo(binding.action);
        QVERIFY2(info.action == binding.action && *info.help && *info.name, binding.keyText);
        names.insert(QString::fromLatin1(info.name));
    }
    QVERIFY(names.contains("play-pause"));
}

void TstKeyTable::shortcutListMergesKeysOfOneAction()
{
    const QList<ShortcutLine> lines = shortcutLines();
    auto keysFor = [&](const QString &help) {
        for (const ShortcutLine &line : lines)
            if (line.help == help)
                return line.keys;
        return QString();
    };
    QCOMPARE(keysFor("About Tandemvue"), QString("F1, ?"));
    QCOMPARE(keysFor("Play or pause"), QString("Space, Play/Pause key"));
    // The two routes of Left do the same for the user: one line, one key.
    QCOMPARE(keysFor("Seek back 10 s"), QString("Left"));
    QSet<QString> helps;
    for (const ShortcutLine &line : lines)
        helps.insert(line.help);
    QCOMPARE(helps.size(), lines.size());
}

void TstKeyTable::dialogShowsTheList()
{
    ShortcutsDialog dialog;
    QStringList keys;
    QStringList helps;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->objectName() == "shortcutKeys")
            keys << label->text();
        if (label->objectName() == "shortcutHelp")
            helps << label->text();
    }
    QCOMPARE(keys.size(), shortcutLines().size());
    QCOMPARE(helps.size(), shortcutLines().size());
    QVERIFY(helps.contains("Show this list of keys"));
    // K again closes it, as Escape does.
    dialog.show();
    QSignalSpy done(&dialog, &QDialog::accepted);
    QTest::keyClick(&dialog, Qt::Key_K);
    QCOMPARE(done.count(), 1);
}

QTEST_MAIN(TstKeyTable)
#include "tst_key_table.moc"
