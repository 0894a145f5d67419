// The settings dialog's values without the dialog: what a stored value reads as when it is
// damaged or out of range, what typed text is taken as, which screenshot folders are refused and
// why, and the output a 3D file opens in.

#include "file_stereo_rule.h"
#include "hardware_decoding.h"
#include "language_codes.h"
#include "playback_settings.h"
#include "player_preferences.h"
#include "player_settings.h"
#include "settings_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>

namespace {

// What each reader gives, as text, the way the dialog's fields show it.
QString readBack(const QString &reader)
{
    const PlayerPreferences preferences(nullptr, nullptr, nullptr);
    const std::map<QString, std::function<QString()>> readers = {
        {"audio",
         [&] {
             return preferences.audioLanguages();
         }},
        {"subtitles",
         [&] {
             return preferences.subtitleLanguages();
         }},
        {"hwdec",
         [&] {
             return QString(preferences.hardwareDecoding() ? "on" : "off");
         }},
        {"output",
         [&] {
             return preferences.outputFor3DFiles();
         }},
        {"anaglyph",
         [&] {
             return QString::number(preferences.anaglyph());
         }},
        {"folder",
         [&] {
             return preferences.screenshotFolder();
         }},
        {"next",
         [&] {
             return QString(preferences.playNextInFolder() ? "on" : "off");
         }},
    };
    return readers.at(reader)();
}

StereoDetection detected(StereoPacking packing)
{
    StereoDetection detection;
    detection.layout = StereoLayout{packing};
    detection.source = LayoutSource::Container;
    return detection;
}

} // namespace

class TstSettingsValues : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init() { clearSettings(); }

    void storedValueReadsAsTheDefaultOrItsSoundPart_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const char *key, const QVariant &stored,
                            const char *reader, const QString &expected) {
            QTest::newRow(name) << QString(key) << stored << QString(reader) << expected;
        };
        const QString machine = std::strcmp(hardwareDecodingChoice(), "no") ? "on" : "off";
        row("languages", "player/audioLanguages", "ger,eng", "audio", "ger, eng");
        // As a file edited by hand has them, unquoted.
        row("languages as a list", "player/audioLanguages", QStringList{"ger", "eng"}, "audio",
            "ger, eng");
        row("a code of 4,000 letters", "player/audioLanguages", QString(4000, QChar('a')), "audio",
            "");
        row("codes among junk", "player/subtitleLanguages", "en,<b>x</b>,pt-BR,,;de", "subtitles",
            "en, pt-BR, de");
        row("repeats, any case", "player/subtitleLanguages", "en,EN,en", "subtitles", "en");
        row("eleven codes", "player/audioLanguages", "aa,ab,ac,ad,ae,af,ag,ah,ai,aj,ak", "audio",
            "aa, ab, ac, ad, ae, af, ag, ah, ai, aj");
        row("hardware decoding off", "player/hardwareDecoding", "false", "hwdec", "off");
        row("hardware decoding damaged", "player/hardwareDecoding", "perhaps", "hwdec", machine);
        row("3D output", "player/outputFor3DFiles", "gm", "output", "gm");
        row("3D output unknown", "player/outputFor3DFiles", "hologram", "output", "");
        row("anaglyph damaged", "player/anaglyph", "purple", "anaglyph", "0");
        row("screenshot folder relative", "player/screenshotFolder", "shots/here", "folder", "");
        row("screenshot folder longer than a path", "player/screenshotFolder",
            "/" + QString(5000, QChar('d')), "folder", "");
        row("next video damaged", "player/playNextInFolder", "yes please", "next", "off");
    }

    void storedValueReadsAsTheDefaultOrItsSoundPart()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, reader);
        QFETCH(QString, expected);
        storeSetting(key, stored);
        QCOMPARE(readBack(reader), expected);
    }

    void typedLanguagesKeepTheSoundCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("holds");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("commas and spaces") << " ger,  eng fre "
                                           << "ger, eng, fre"
                                           << "";
        QTest::newRow("regional tags") << "pt-BR, zh-Hant-TW"
                                       << "pt-BR, zh-Hant-TW"
                                       << "";
        QTest::newRow("empty: the file's own") << ""
                                               << ""
                                               << "";
        QTest::newRow("one word wrong") << "en, english, de"
                                        << "en, de"
                                        << "Left out “english”: a language is a code such as "
                                           "en, eng or pt-BR, at most 10 of them";
        // Nothing sound at all: a slip, so what was chosen before stays.
        QTest::newRow("4,000 characters")
            << QString(4000, QChar('x')) << "jpn"
            << "Left out “xxxxxxxxxxxxxxxxxxx…”: a language is a code such as en, eng or pt-BR, "
               "at most 10 of them; the languages before stay";
        QTest::newRow("an engine separator smuggled in")
            << "en:de=1"
            << "jpn"
            << "Left out “en:de=1”: a language is a code such as en, eng "
               "or pt-BR, at most 10 of them; the languages before stay";
    }

    void typedLanguagesKeepTheSoundCodes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, holds);
        QFETCH(QString, sentence);
        PlayerPreferences preferences(nullptr, nullptr, nullptr);
        QCOMPARE(preferences.setAudioLanguages("jpn"), QString());
        QCOMPARE(preferences.setAudioLanguages(typed), sentence);
        QCOMPARE(preferences.audioLanguages(), holds);
        QCOMPARE(storedSetting("player/audioLanguages").toString(), holds.remove(QChar(' ')));
    }

    void unwritableScreenshotFolderIsRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("why");
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath("notes.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QTest::newRow("a new folder") << m_dir.filePath("shots/2027") << "";
        QTest::newRow("the Pictures folder again") << ""
                                                   << "";
        QTest::newRow("relative") << "shots"
                                  << "it is not a full path (such as " +
                                         QDir::toNativeSeparators(QDir::homePath() + "/Pictures") +
                                         ")";
        QTest::newRow("a file") << file.fileName() << "it is a file, not a folder";
        QTest::newRow("under a file")
            << file.fileName() + "/shots"
            << QDir::toNativeSeparators(file.fileName()) + " is a file, not a folder";
        // Not even an administrator can write there (the tests may run as root).
        QTest::newRow("cannot be written") << "/proc/tandemvue-shots"
                                           << "/proc cannot be written";
        QTest::newRow("longer than a path")
            << "/" + QString(5000, QChar('d')) << "the name is longer than a folder's can be";
    }

    void unwritableScreenshotFolderIsRefused()
    {
        QFETCH(QString, folder);
        QFETCH(QString, why);
        PlayerPreferences preferences(nullptr, nullptr, nullptr);
        const QString before = m_dir.filePath("before");
        QCOMPARE(preferences.setScreenshotFolder(before), QString());
        const QString sentence = preferences.setScreenshotFolder(folder);
        if (why.isEmpty()) {
            QCOMPARE(sentence, QString());
            QCOMPARE(preferences.screenshotFolder(), folder);
            return;
        }
        QVERIFY2(sentence.startsWith("Screenshots cannot be saved in ") && sentence.endsWith(why),
                 qPrintable(sentence));
        QVERIFY(sentence.size() < 300);
        QCOMPARE(preferences.screenshotFolder(), before);
    }

    void outputFor3DFiles_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<int>("packing"); // -1: nothing detected
        QTest::addColumn<QString>("storedMode");
        QTest::addColumn<QString>("outputFor3D");
        QTest::addColumn<QString>("opensIn");
        const int tb = int(StereoPacking::TopBottom);
        const int sbs = int(StereoPacking::SideBySide);
        const int flat = int(StereoPacking::Mono);
        QTest::newRow("last chosen") << "" << tb << "rows"
                                     << ""
                                     << "rows";
        QTest::newRow("anaglyph for 3D, flat chosen last") << "" << tb << "off"
                                                           << "rb"
                                                           << "rb";
        QTest::newRow("flat for 3D, shutter chosen last") << "" << sbs << "sbs"
                                                          << "off"
                                                          << "off";
        QTest::newRow("shutter takes the file's packing") << "" << tb << "off"
                                                          << "sbs"
                                                          << "tb";
        QTest::newRow("a 2D file stays flat") << "" << flat << "rb"
                                              << "rb"
                                              << "off";
        QTest::newRow("an undecided file keeps the mode") << "" << -1 << "tb"
                                                          << "rb"
                                                          << "tb";
        QTest::newRow("the file's own choice wins") << "gm" << tb << "off"
                                                    << "rb"
                                                    << "gm";
        QTest::newRow("unknown output: last chosen") << "" << sbs << "tb"
                                                     << "x"
                                                     << "sbs";
    }

    void outputFor3DFiles()
    {
        QFETCH(QString, remembered);
        QFETCH(int, packing);
        QFETCH(QString, storedMode);
        QFETCH(QString, outputFor3D);
        QFETCH(QString, opensIn);
        const StereoDetection detection =
            packing < 0 ? StereoDetection{} : detected(StereoPacking(packing));
        QCOMPARE(modeCodeForFile(remembered.isEmpty() ? std::nullopt
                                                      : std::optional<QString>(remembered),
                                 detection, storedMode, outputFor3D),
                 opensIn);
    }
};

TV_UI_TEST_MAIN(TstSettingsValues, )
#include "tst_settings_values.moc"
