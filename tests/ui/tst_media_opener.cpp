#include "media_address.h"
#include "media_opener.h"
#include "playback_model.h"
#include "player_settings.h"
#include "settings_home.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

// What an open decides, whoever asked: a subtitle file goes to the video, a missing file is said
// so, an outside address is held to the rule, a phone's item keeps the phone's list, and what
// opens is remembered and reaches the model. A real model with an engine (nothing is shown).
class TstMediaOpener : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PlaybackModel> m_model;
    std::unique_ptr<QWidget> m_parent;
    MediaOpener *m_opener = nullptr;
    QStringList m_field, m_problems, m_statuses, m_loads;
    bool m_castItem = false;
    int m_playlistsForgotten = 0;

    QString file(const QString &name, const QByteArray &bytes = "x")
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_model = std::make_unique<PlaybackModel>();
        QVERIFY(m_model->engine());
        m_model->setVideoOutputReady(true);
    }

    void init()
    {
        clearSettings();
        m_field.clear();
        m_problems.clear();
        m_statuses.clear();
        m_loads.clear();
        m_castItem = false;
        m_playlistsForgotten = 0;
        MediaOpener::Hooks hooks;
        hooks.showAddress = [this](const QString &text) {
            m_field << text;
        };
        hooks.showProblem = [this](const QString &text) {
            m_problems << text;
        };
        hooks.showStatus = [this](const QString &text) {
            m_statuses << text;
        };
        hooks.castItemOpening = [this] {
            return m_castItem;
        };
        hooks.forgetCastPlaylist = [this] {
            ++m_playlistsForgotten;
        };
        hooks.loadStarting = [this](const QString &input) {
            m_loads << input;
        };
        m_parent = std::make_unique<QWidget>();
        m_opener = new MediaOpener(m_model.get(), nullptr, std::move(hooks), m_parent.get());
    }

    void cleanup() { m_parent.reset(); }

    // A file that is there opens on the next turn; the field, the last address and its folder
    // follow; an open from anywhere but the phone's list ends that list.
    void fileOpensAndIsRemembered()
    {
        const QString clip = file("clip.mkv");
        m_opener->open("  \"" + clip + "\"  ");
        QCOMPARE(m_field, QStringList{clip});
        QCOMPARE(PlayerSettings::lastUrl(), clip);
        QCOMPARE(PlayerSettings::lastOpenDir(), QDir(m_dir.path()).absolutePath());
        QCOMPARE(m_playlistsForgotten, 1);
        QVERIFY(m_loads.isEmpty());
        QTRY_COMPARE(m_loads, QStringList{clip});
        QCOMPARE(m_model->lastInput(), clip);
        QVERIFY(m_model->lastInputIsLocal());

        // The phone's own item keeps its list.
        m_castItem = true;
        m_opener->open(clip);
        QCOMPARE(m_playlistsForgotten, 1);
        QTRY_COMPARE(m_loads.size(), 2);
        // A local file is never reopened for a stream's quality.
        const int loads = m_loads.size();
        m_opener->reopenStream();
        QCOMPARE(m_model->lastInput(), clip);
        QCOMPARE(m_loads.size(), loads);
    }

    // A missing file is the model's failure, with the file's name; blank text does nothing.
    void missingOrBlank()
    {
        QSignalSpy status(m_model.get(), &PlaybackModel::statusChanged);
        m_opener->open(m_dir.filePath("gone.mkv"));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().at(1).toString(), QString("File not found: gone.mkv"));
        // Remembered all the same, so the field shows what was asked for.
        QCOMPARE(m_field, QStringList{m_dir.filePath("gone.mkv")});
        m_opener->open("   ");
        QCOMPARE(m_field.size(), 1);
        QCOMPARE(status.count(), 1);
        // Neither reaches the model: the next load is the first.
        const QString clip = file("after.mkv");
        m_opener->open(clip);
        QTRY_COMPARE(m_loads, QStringList{clip});
    }

    // Typed text opens only when it is loadable; what is not stays for correcting.
    void typedText()
    {
        QSignalSpy status(m_model.get(), &PlaybackModel::statusChanged);
        QVERIFY(!m_opener->openTyped("  a b  "));
        QCOMPARE(m_field, QStringList{"a b"});
        QCOMPARE(status.count(), 0);
        QVERIFY(!m_opener->openTyped(m_dir.filePath("typo.mkv")));
        QCOMPARE(status.last().at(1).toString(), QString("File not found: typo.mkv"));
        QVERIFY(!storedSettingExists("player/lastUrl"));
        const QString clip = file("typed.mkv");
        QVERIFY(m_opener->openTyped(clip));
        QCOMPARE(PlayerSettings::lastUrl(), clip);
        QTRY_COMPARE(m_loads, QStringList{clip});
    }

    // A subtitle file goes to the video that plays; with none it is one sentence, and neither
    // the field nor the phone's list nor the last address changes.
    void subtitleFileWithoutVideo()
    {
        const QString subs = file("clip.srt", "1\n00:00:00,000 --> 00:00:01,000\nHi\n");
        QVERIFY(!m_model->mediaLoaded());
        m_opener->open(subs);
        QCOMPARE(m_problems, QStringList{"Open a video first, then its subtitle file clip.srt"});
        QVERIFY(m_field.isEmpty());
        QCOMPARE(m_playlistsForgotten, 0);
        QVERIFY(!storedSettingExists("player/lastUrl"));
        QVERIFY(!m_opener->openSubtitleFile(file("notes.txt")));
    }

    // An outside address the rule refuses loads and stores nothing; the refusal is the
    // model's failure and the answer. One it lets through opens as the user's own would.
    void outsideAddresses()
    {
        QSignalSpy status(m_model.get(), &PlaybackModel::statusChanged);
        const QString unsafe = "av://lavfi:sine";
        const QString refusal = checkOutsideAddress(unsafe, AddressSource::Cast).refusal;
        QVERIFY(!refusal.isEmpty());
        QCOMPARE(m_opener->openOutside(unsafe, AddressSource::Cast), refusal);
        QCOMPARE(status.last().at(1).toString(), refusal);
        QVERIFY(m_field.isEmpty());
        QVERIFY(!storedSettingExists("player/lastUrl"));
        QCOMPARE(m_playlistsForgotten, 0);
        // A local file from a link is refused; from another start of the player it opens.
        const QString clip = file("linked.mkv");
        QVERIFY(!m_opener->openOutside(clip, AddressSource::DeepLink).isEmpty());
        QVERIFY(m_field.isEmpty());
        QCOMPARE(m_opener->openOutside(clip, AddressSource::HandOff), QString());
        QTRY_COMPARE(m_loads, QStringList{clip});

        // Without a model the refusal goes to the status line.
        MediaOpener::Hooks hooks;
        hooks.showStatus = [this](const QString &text) {
            m_statuses << text;
        };
        MediaOpener alone(nullptr, nullptr, std::move(hooks), nullptr);
        QCOMPARE(alone.openOutside(unsafe, AddressSource::DeepLink),
                 checkOutsideAddress(unsafe, AddressSource::DeepLink).refusal);
        QCOMPARE(m_statuses.size(), 1);
    }
};

TV_UI_TEST_MAIN(TstMediaOpener, )
#include "tst_media_opener.moc"
