#include "playback_model.h"
#include "playback_settings.h"
#include "player_status.h"
#include "playlist_controller.h"
#include "recent_files.h"
#include "settings_home.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The folder's next and previous video, the end of a file moving on only when chosen, and the
// recent files that follow what opened. A real model that is told to load (it shows nothing);
// the engine's reports of an open and of an end are the model's own signals.
class TstPlaylistController : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip[3];
    std::unique_ptr<PlaybackModel> m_model;
    std::unique_ptr<PlaylistController> m_playlist;
    QStringList m_opened;

    void load(const QString &path)
    {
        m_model->loadMedia(path);
        QCOMPARE(m_model->lastInput(), path);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const char *names[] = {"part 1.mkv", "part 2.mkv", "part 10.mkv"};
        for (int i = 0; i < 3; ++i) {
            m_clip[i] = m_dir.filePath(names[i]);
            QFile file(m_clip[i]);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFile notes(m_dir.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        m_model = std::make_unique<PlaybackModel>();
        QVERIFY(m_model->engine());
        m_model->setVideoOutputReady(true);
    }

    void init()
    {
        clearSettings();
        m_opened.clear();
        m_playlist = std::make_unique<PlaylistController>(
            m_model.get(), std::make_unique<RecentFiles>(m_dir.filePath("recent.json")),
            [this](const QString &input) { m_opened << input; });
    }

    void cleanup() { m_playlist.reset(); }

    // The steps follow the file in the folder's name order (numbers as numbers).
    void stepsFollowTheFolder()
    {
        QSignalSpy steps(m_playlist.get(), &PlaylistController::stepsChanged);
        load(m_clip[0]);
        QCOMPARE(steps.last(), QVariantList({false, true}));
        load(m_clip[1]);
        QCOMPARE(steps.last(), QVariantList({true, true}));
        load(m_clip[2]);
        QCOMPARE(steps.last(), QVariantList({true, false}));
        QVERIFY(m_playlist->hasPrevious() && !m_playlist->hasNext());
    }

    // At the end the next video opens only when the user chose so, and never past the last.
    void endMovesOnWhenChosen()
    {
        load(m_clip[0]);
        emit m_model->endReached();
        QVERIFY(m_opened.isEmpty());
        PlaybackSettings::setPlayNextInFolder(true);
        emit m_model->endReached();
        QCOMPARE(m_opened, QStringList{QDir::toNativeSeparators(m_clip[1])});
        load(m_clip[2]);
        emit m_model->endReached();
        QCOMPARE(m_opened.size(), 1);
        PlaybackSettings::setPlayNextInFolder(false);
    }

    // What opened becomes the newest recent entry, once (the title after it is the same file);
    // a failed open is none. The menu's entry opens as any open does, and the list clears.
    void recentFollowsWhatOpened()
    {
        load(m_clip[1]);
        emit m_model->statusChanged(PlayerStatus::Opened, "File opened");
        emit m_model->statusChanged(PlayerStatus::Opened, "part 2");
        load(m_clip[2]);
        emit m_model->statusChanged(PlayerStatus::Failed, "Cannot play part 10.mkv");
        QCOMPARE(m_playlist->recentEntries(), QStringList{m_clip[1]});
        load(m_clip[0]);
        emit m_model->statusChanged(PlayerStatus::Opened, "File opened");
        QCOMPARE(m_playlist->recentEntries(), QStringList({m_clip[0], m_clip[1]}));
        m_playlist->openRecent(m_clip[1]);
        QCOMPARE(m_opened, QStringList{m_clip[1]});
        m_playlist->clearRecent();
        QVERIFY(m_playlist->recentEntries().isEmpty());
    }
};

TV_UI_TEST_MAIN(TstPlaylistController, )
#include "tst_playlist_controller.moc"
