#pragma once

#include <QByteArray>
#include <QString>
#include <QtTest>

// Stand-ins for yt-dlp beside the program and what the version check answers for each: columns
// script, mode, isVersion and text (the whole answer, or with a trailing "*" its start).
inline void addYtDlpVersionCases()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("isVersion");
    QTest::addColumn<QString>("text");

    QTest::newRow("version") << QByteArray("echo 2025.01.15") << 0755 << true << "2025.01.15";
    QTest::newRow("nightly build number")
        << QByteArray("echo 2025.11.12.232842") << 0755 << true << "2025.11.12.232842";
    QTest::newRow("warning on standard error")
        << QByteArray("echo 'WARNING: config ignored' >&2; echo 2025.01.15") << 0755 << true
        << "2025.01.15";
    QTest::newRow("second line dropped")
        << QByteArray("printf '\\r\\n2025.01.15\\r\\nextra line\\n'") << 0755 << true
        << "2025.01.15";
    QTest::newRow("white space only")
        << QByteArray("printf '  \\n\\t\\r\\n'") << 0755 << false << "yt-dlp returned no output";
    QTest::newRow("only standard error")
        << QByteArray("echo 2025.01.15 >&2") << 0755 << false << "yt-dlp returned no output";
    QTest::newRow("exit 2") << QByteArray("echo 2025.01.15; exit 2") << 0755 << false
                            << "yt-dlp failed (exit 2)";
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << 0755 << false << "yt-dlp crashed";
    QTest::newRow("not executable")
        << QByteArray("echo 2025.01.15") << 0644 << false << "failed to start yt-dlp: *";
    QTest::newRow("bad interpreter")
        << QByteArray("#!/nonexistent/interpreter\nprint('2025.01.15')\n") << 0755 << false
        << "failed to start yt-dlp: *";
    QTest::newRow("Failed in the version line")
        << QByteArray("echo '2025.01.15 FAILED to load plugins'") << 0755 << false
        << "yt-dlp returned no version: 2025.01.15 FAILED to load plugins";
    QTest::newRow("markup") << QByteArray("echo '<b>2025</b>&amp;'") << 0755 << false
                            << "yt-dlp returned no version: <b>2025</b>&amp;";
    QTest::newRow("invalid UTF-8") << QByteArray("printf '\\377\\376\\375\\n'") << 0755 << false
                                   << "yt-dlp returned no version: *";
    QTest::newRow("megabytes on one line") << QByteArray("head -c 4000000 /dev/zero | tr '\\0' 7")
                                           << 0755 << false << "yt-dlp returned no version: 7777*";
    QTest::newRow("megabytes after the version")
        << QByteArray(
               "echo 2025.01.15; head -c 4000000 /dev/urandom; head -c 4000000 /dev/urandom >&2")
        << 0755 << true << "2025.01.15";
}

// A probe answer against the table's expectation.
inline bool matchesExpectedAnswer(const QString &answer, const QString &expected)
{
    if (!expected.endsWith(QLatin1Char('*')))
        return answer == expected;
    const QString start = expected.chopped(1);
    return answer.startsWith(start) && answer.size() > start.size() && answer.size() < 200;
}
