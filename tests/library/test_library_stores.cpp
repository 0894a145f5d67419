#include "bounded_json_file.h"
#include "folder_playlist.h"
#include "recent_files.h"
#include "resume_store.h"
#include "test_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// What the player remembers per file, without an engine: the folder's playlist, and the resume
// and recent-files stores with bad files.
class TestLibraryStores : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void folderPlaylist();
    void resumeRules();
    void resumeStoreIsBoundedAndSurvivesBadFiles();
    void resumeStoreAtItsBoundTakesOneLongEntry();
    void resumeStoreSkipsBadEntries();
    void recentFiles();
};

void TestLibraryStores::folderPlaylist()
{
    const QString folder = m_dir.filePath("season");
    QVERIFY(QDir().mkpath(folder));
    for (const char *name : {"Episode 10.mkv", "episode 2.mp4", "Episode 1.webm", "notes.txt",
                             "cover.jpg", "episode 3.MKV"})
        writeTestFile(folder + "/" + name);
    const FolderPlaylist middle = FolderPlaylist::forFile(folder + "/episode 2.mp4");
    QStringList names;
    for (const QString &file : middle.files())
        names << QFileInfo(file).fileName();
    QCOMPARE(names,
             QStringList({"Episode 1.webm", "episode 2.mp4", "episode 3.MKV", "Episode 10.mkv"}));
    QCOMPARE(middle.index(), 1);
    QCOMPARE(QFileInfo(middle.next()).fileName(), QString("episode 3.MKV"));
    QCOMPARE(QFileInfo(middle.previous()).fileName(), QString("Episode 1.webm"));
    const FolderPlaylist last = FolderPlaylist::forFile(folder + "/Episode 10.mkv");
    QVERIFY(!last.hasNext() && last.next().isEmpty() && last.hasPrevious());
    QVERIFY(!FolderPlaylist::forFile(folder + "/Episode 1.webm").hasPrevious());
    // A file of another kind still finds its place; a stream or a missing file has none.
    QCOMPARE(FolderPlaylist::forFile(folder + "/notes.txt").files().size(), 5);
    QVERIFY(FolderPlaylist::forFile(folder + "/gone.mkv").files().isEmpty());
    QVERIFY(FolderPlaylist::forFile("https://example.com/a.mkv").files().isEmpty());
}

void TestLibraryStores::resumeRules()
{
    QVERIFY(!ResumeStore::worthKeeping(9.9, 600));
    QVERIFY(ResumeStore::worthKeeping(10, 600));
    QVERIFY(ResumeStore::worthKeeping(570, 600));
    QVERIFY(!ResumeStore::worthKeeping(571, 600));
    QVERIFY(!ResumeStore::worthKeeping(30, 0));
    QVERIFY(!ResumeStore::worthKeeping(qQNaN(), 600));

    ResumeStore store(m_dir.filePath("rules/resume.json"));
    const QString film = m_dir.filePath("film.mkv");
    writeTestFile(film);
    store.remember(film, 125.5, 600);
    QCOMPARE(store.placeOf(film).value_or(-1), 125.5);
    // The same file by a file: URL is the same entry.
    QCOMPARE(store.placeOf(QUrl::fromLocalFile(film).toString()).value_or(-1), 125.5);
    store.remember(film, 3, 600);
    QVERIFY(!store.placeOf(film));
    store.remember(film, 200, 600);
    store.remember(film, 599, 600);
    QVERIFY(!store.placeOf(film));
}

void TestLibraryStores::resumeStoreIsBoundedAndSurvivesBadFiles()
{
    const QString path = m_dir.filePath("bounded/resume.json");
    ResumeStore store(path);
    for (int i = 0; i < ResumeStore::kMostEntries + 20; ++i)
        store.remember(QString("/videos/film%1.mkv").arg(i), 60 + i, 6000);
    QCOMPARE(BoundedJsonFile::read(path, "resume").size(), ResumeStore::kMostEntries);
    QVERIFY(!store.placeOf("/videos/film0.mkv"));
    QCOMPARE(store.placeOf("/videos/film219.mkv").value_or(-1), 279.0);

    // Damaged: kept aside before anything replaces it, then read as empty.
    const QByteArray damaged = "{\"not\": \"an array\"";
    writeTestFile(path, damaged);
    QVERIFY(!store.placeOf("/videos/film219.mkv"));
    store.remember("/videos/new.mkv", 42, 600);
    QCOMPARE(BoundedJsonFile::read(path, "resume").size(), 1);
    QFile aside(path + ".damaged");
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), damaged);
    // Far past anything written: not one of ours, kept aside too.
    writeTestFile(path, "[" + QByteArray(BoundedJsonFile::kMostBytesRead + 10, ' ') + "]");
    QVERIFY(!store.placeOf("/videos/new.mkv"));
    store.remember("/videos/new.mkv", 43, 600);
    QVERIFY(QFileInfo(path).size() < 1000);
    QCOMPARE(store.placeOf("/videos/new.mkv").value_or(-1), 43.0);
    QCOMPARE(QFileInfo(path + ".damaged").size(), BoundedJsonFile::kMostBytesRead + 12);
}

void TestLibraryStores::resumeStoreAtItsBoundTakesOneLongEntry()
{
    // Places just under the byte bound, then a file opened through a very long path: the
    // oldest places make room, the others and the new one stay.
    const QString path = m_dir.filePath("long/resume.json");
    // Each entry takes the padding and 66 or 67 bytes more.
    const QString padding(
        int(BoundedJsonFile::kMostBytes - 1500) / (ResumeStore::kMostEntries - 1) - 67,
        QLatin1Char('p'));
    QJsonArray items;
    for (int i = 0; i < ResumeStore::kMostEntries - 1; ++i)
        items.append(QJsonObject{{"key", QString("/videos/%1/%2.mkv").arg(padding).arg(i)},
                                 {"position", 60.0},
                                 {"duration", 600.0},
                                 {"left", 0}});
    const QByteArray full = QJsonDocument(items).toJson(QJsonDocument::Compact);
    QVERIFY(full.size() < BoundedJsonFile::kMostBytes);
    QVERIFY(full.size() > BoundedJsonFile::kMostBytes - 3000);
    writeTestFile(path, full);
    ResumeStore store(path);
    const QString longPath = "/videos/" + QString(2845, QLatin1Char('l')) + ".mkv";
    store.remember(longPath, 120, 600);
    QVERIFY(QFileInfo(path).size() <= BoundedJsonFile::kMostBytes);
    QCOMPARE(store.placeOf(longPath).value_or(-1), 120.0);
    const int kept = int(BoundedJsonFile::read(path, "resume").size());
    QVERIFY2(kept >= ResumeStore::kMostEntries - 3, qPrintable(QString::number(kept)));
    QCOMPARE(store.placeOf(QString("/videos/%1/0.mkv").arg(padding)).value_or(-1), 60.0);
    QVERIFY(!store.placeOf(
        QString("/videos/%1/%2.mkv").arg(padding).arg(ResumeStore::kMostEntries - 2)));
    QVERIFY(!QFile::exists(path + ".damaged"));
}

void TestLibraryStores::resumeStoreSkipsBadEntries()
{
    const QString path = m_dir.filePath("shapes/resume.json");
    ResumeStore store(path);
    // Entries of the wrong shape are skipped, not trusted.
    writeTestFile(path,
                  R"([{"key": "/videos/x.mkv", "position": "soon", "duration": 600}, 7, null])");
    QVERIFY(!store.placeOf("/videos/x.mkv"));
}

void TestLibraryStores::recentFiles()
{
    const QString path = m_dir.filePath("recent/recent.json");
    RecentFiles recent(path);
    QVERIFY(recent.entries().isEmpty());
    const QString kept = m_dir.filePath("kept.mkv");
    writeTestFile(kept);
    for (int i = 0; i < 20; ++i)
        recent.add(QString("https://example.com/v%1").arg(i));
    recent.add(kept);
    recent.add("https://example.com/v5");
    const QStringList entries = recent.entries();
    QCOMPARE(entries.size(), RecentFiles::kMostEntries);
    QCOMPARE(entries.at(0), QString("https://example.com/v5"));
    QCOMPARE(entries.at(1), kept);
    QCOMPARE(entries.count("https://example.com/v5"), 1);
    QVERIFY(!RecentFiles::isMissingLocalFile(kept));
    QVERIFY(RecentFiles::isMissingLocalFile(m_dir.filePath("gone.mkv")));
    QVERIFY(!RecentFiles::isMissingLocalFile("https://example.com/v5"));
    writeTestFile(path, "\x00\x01garbage");
    QVERIFY(recent.entries().isEmpty());
    recent.add(kept);
    QCOMPARE(recent.entries(), QStringList{kept});
}

QTEST_GUILESS_MAIN(TestLibraryStores)
#include "test_library_stores.moc"
