#include "error_sentences.h"
#include "media_tracks.h"
#include "test_file.h"

#include <QTemporaryDir>
#include <QtTest>

// The playback model's rules that need no engine: the sentences of what went wrong, and the
// track labels and order.
class TestPlaybackRules : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void sentences_data();
    void sentences();
    void failuresClassified_data();
    void failuresClassified();
    void tracksFromTheEngine();
};

void TestPlaybackRules::sentences_data()
{
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("sentence");
    using P = PlaybackProblem;
    auto row = [](const char *name, P problem, const char *detail, const char *sentence) {
        QTest::newRow(name) << int(problem) << QString::fromUtf8(detail)
                            << QString::fromUtf8(sentence);
    };
    row("missing file", P::MissingFile, "holiday.mkv", "File not found: holiday.mkv");
    row("unreadable file", P::UnreadableFile, "notes.txt",
        "Cannot play notes.txt: the file is damaged or not a video");
    row("network", P::NetworkFailure, "Connection refused", "Network error: Connection refused");
    row("refused", P::RefusedAddress, "av://lavfi:x", "Refused address: av://lavfi:x");
    row("no yt-dlp", P::NoYtDlp, "", "yt-dlp is missing: online videos cannot be opened");
    row("stream not found", P::StreamNotFound, "https://example.com/v",
        "Stream not found: https://example.com/v");
    row("subtitle", P::SubtitleUnreadable, "bad.srt", "Cannot read the subtitle file bad.srt");
    row("no audio", P::NoAudioDevice, "", "No sound device could be opened: the picture plays on");
    row("other", P::Other, "loading failed", "Playback error: loading failed");
    // A site's words stay as they are, also where they look like a place for an argument.
    row("detail with a percent sign", P::HttpForbidden, "50%2.example",
        "50%2.example refuses access to this video (HTTP 403)");
}

void TestPlaybackRules::sentences()
{
    QFETCH(int, problem);
    QFETCH(QString, detail);
    QFETCH(QString, sentence);
    QCOMPARE(problemSentence(PlaybackProblem(problem), detail), sentence);
}

void TestPlaybackRules::failuresClassified_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("sentence");
    // The engine's lines as libmpv 0.35 and yt-dlp 2023.03 log them for each case, in their
    // order: the reason is rarely the last line.
    const QString ytdlFailed = "ytdl_hook: youtube-dl failed: unexpected error occurred";
    const QString report = "; please report this issue on  https://github.com/yt-dlp/yt-dlp/"
                           "issues?q= , filling out the appropriate issue template.";
    auto row = [](const char *name, const QString &input, bool local, const QStringList &log,
                  const QString &sentence) {
        QTest::newRow(name) << input << local << log << sentence;
    };
    row("missing local", "/nowhere/at all/trip.mkv", true,
        {"file: Cannot open file '/nowhere/at all/trip.mkv': No such file or directory",
         "cplayer: Failed to open /nowhere/at all/trip.mkv."},
        "File not found: trip.mkv");
    row("missing file url", "file:///nowhere/trip%20two.mkv", true, {},
        "File not found: trip two.mkv");
    row("present but not a video", "EXISTING", true, {"ffmpeg: Failed to recognize file format."},
        "Cannot play notes.txt: the file is damaged or not a video");
    row("present but not readable", "EXISTING", true,
        {"file: Cannot open file 'notes.txt': Permission denied"},
        "Cannot open notes.txt: you have no permission to read it");
    row("unknown host", "http://nothere.example.invalid/movie.mp4", false,
        {"ffmpeg: tcp: Failed to resolve hostname nothere.example.invalid: Temporary failure in "
         "name resolution",
         "cplayer: Failed to open http://nothere.example.invalid/movie.mp4.",
         "ytdl_hook: ERROR: [generic] None: Unable to download webpage: <urlopen error [Errno -3] "
         "Temporary failure in name resolution>",
         ytdlFailed},
        "Cannot find the server nothere.example.invalid: check the address and the network "
        "connection");
    row("offline YouTube", "https://www.youtube.com/watch?v=dQw4w9WgXcQ", false,
        {"ffmpeg: tcp: Failed to resolve hostname www.youtube.com: Temporary failure in name "
         "resolution",
         ytdlFailed},
        "Cannot find the server youtube.com: check the address and the network connection");
    row("refused", "http://127.0.0.1:9/movie.mp4", false,
        {"ffmpeg: tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused",
         "cplayer: Failed to open http://127.0.0.1:9/movie.mp4.",
         "ytdl_hook: ERROR: [generic] None: Unable to download webpage: <urlopen error [Errno "
         "111] Connection refused>",
         ytdlFailed},
        "The server 127.0.0.1 refused the connection");
    row("timed out", "https://cdn.example.org/a.mp4", false,
        {"ffmpeg: tcp: Connection to tcp://cdn.example.org:443 failed: Connection timed out"},
        "The server cdn.example.org did not answer in time");
    row("TLS", "https://self-signed.example.org/a.mp4", false,
        {"ffmpeg: tls: The certificate is NOT trusted.", "cplayer: Failed to open x."},
        "The secure connection to self-signed.example.org failed");
    row("HTTP 403", "https://video.example.org/a.mp4", false,
        {"ffmpeg: http: HTTP error 403 Forbidden", "cplayer: Failed to open x.",
         "ytdl_hook: ERROR: [generic] None: Unable to download webpage: HTTP Error 403: "
         "Forbidden (caused by <HTTPError 403: 'Forbidden'>)" +
             report,
         ytdlFailed},
        "video.example.org refuses access to this video (HTTP 403)");
    row("HTTP 404 from yt-dlp alone", "https://www.example.com/watch?v=1", false,
        {"ytdl_hook: ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found",
         ytdlFailed},
        "example.com has no video at this address (HTTP 404)");
    row("HTTP 410", "http://old.example.net/clip.mkv", false, {"ffmpeg: http: HTTP error 410 Gone"},
        "old.example.net no longer has this video (HTTP 410)");
    row("HTTP 500", "http://busy.example.net/clip.mkv", false,
        {"ffmpeg: http: Server returned 500 Internal Server Error"},
        "busy.example.net answered with an error (HTTP 500)");
    row("no yt-dlp", "https://example.com/watch?v=1", false,
        {"ffmpeg: Failed to recognize file format.",
         "ytdl_hook: youtube-dl failed: not found or not enough permissions"},
        "yt-dlp is missing: online videos cannot be opened");
    row("yt-dlp's own line", "https://www.youtube.com/watch?v=abc", false,
        {"ytdl_hook: ERROR: [youtube:truncated_id] abc: Incomplete YouTube ID abc. URL "
         "https://www.youtube.com/watch?v=abc looks truncated.",
         ytdlFailed},
        "yt-dlp cannot read this page: Incomplete YouTube ID abc. URL "
        "https://www.youtube.com/watch?v=abc looks truncated.");
    row("yt-dlp's line with a bug report tail", "https://www.youtube.com/watch?v=private1", false,
        {"ytdl_hook: ERROR: [youtube] private1: Private video. Sign in if you've been granted "
         "access to this video" +
             report,
         ytdlFailed},
        "yt-dlp cannot read this page: Private video. Sign in if you've been granted access to "
        "this video");
    row("unreachable", "rtsp://10.1.2.3/cam", false,
        {"ffmpeg: tcp: Connection to tcp://10.1.2.3:554 failed: Network is unreachable"},
        "Network error: ffmpeg: tcp: Connection to tcp://10.1.2.3:554 failed: Network is "
        "unreachable");
    row("the telling line, not the last", "rtsp://camera.local/x", false,
        {"ffmpeg: rtsp: method DESCRIBE failed: 454 Session Not Found",
         "cplayer: Failed to open rtsp://camera.local/x."},
        "Playback error: ffmpeg: rtsp: method DESCRIBE failed: 454 Session Not Found");
    row("online without a reason", "rtsp://camera.local/x", false, {},
        "Playback error: loading failed");
}

void TestPlaybackRules::failuresClassified()
{
    QFETCH(QString, input);
    QFETCH(bool, local);
    QFETCH(QStringList, log);
    QFETCH(QString, sentence);
    if (input == "EXISTING") {
        input = m_dir.filePath("notes.txt");
        writeTestFile(input, "not a video");
    }
    const FailureClue clue{input, local, QStringLiteral("loading failed"), log};
    QCOMPARE(failureSentence(clue), sentence);
}

void TestPlaybackRules::tracksFromTheEngine()
{
    auto track = [](int id, const char *type, const char *lang, const char *title, bool selected,
                    bool external = false) {
        QVariantMap map{{"id", id},
                        {"type", type},
                        {"selected", selected},
                        {"external", external},
                        {"codec", "subrip"}};
        if (*lang)
            map.insert("lang", lang);
        if (*title)
            map.insert("title", title);
        return QVariant(map);
    };
    const QVariantList list{
        track(1, "video", "", "", true),          track(1, "audio", "eng", "Main", false),
        track(2, "audio", "fra", "", true),       track(1, "sub", "eng", "English", false),
        track(2, "sub", "", "", false),           track(3, "sub", "deu", "", false, true),
        QVariant(QVariantMap{{"type", "audio"}}), QVariant("junk")};
    const QList<MediaTrack> tracks = mediaTracksFrom(list);
    QCOMPARE(tracks.size(), 6);
    QCOMPARE(trackLabel(tracks.at(1)), QString("1: eng, Main"));
    QCOMPARE(trackLabel(tracks.at(4)), QString("2"));
    QCOMPARE(trackLabel(tracks.at(5)), QString("3: deu (file)"));
    QCOMPARE(selectedTrackId(tracks, "audio"), 2);
    QCOMPARE(selectedTrackId(tracks, "sub"), 0);
    // Audio goes round; subtitles go round through none.
    QCOMPARE(nextTrackId(tracks, "audio", false), 1);
    QCOMPARE(nextTrackId(tracks, "sub", true), 1);
    QList<MediaTrack> lastSub = tracks;
    lastSub[5].selected = true;
    QCOMPARE(nextTrackId(lastSub, "sub", true), 0);
    QCOMPARE(nextTrackId({}, "sub", true), 0);
}

QTEST_GUILESS_MAIN(TestPlaybackRules)
#include "test_playback_rules.moc"
