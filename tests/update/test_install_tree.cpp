/*
 * Installs the built program into a temporary root and inspects the result, then builds a Debian
 * package from the same build directory and inspects that. initTestCase() does the install, and
 * the later tests read its tree through installed(); debianPackage() looks at the package instead.
 * External tools go through run(), which turns a failed run into an exit code the comparisons
 * reject. Environment variables name the tools and directories and say whether the engine is
 * bundled, which changes the files and dependencies expected.
 */
#include "wait_limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// What `cmake --install` puts in place, checked with the desktop's own tools, the Debian package
// made from it, and the installed program registering itself for corvalis: links.
class TestInstallTree : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;
    // Set in initTestCase() and lies inside m_work, so it disappears with the temporary directory.
    QString m_root; // the DESTDIR

    // Takes a path relative to the prefix: "bin/tandemvue" becomes m_root + "/usr/bin/tandemvue",
    // matching the --prefix given to the install.
    QString installed(const QString &path) const { return m_root + "/usr/" + path; }

    // The bundled engine's libraries (their versioned names), empty with the system's engine.
    static QStringList engineLibraries()
    {
        if (qEnvironmentVariable("TANDEMVUE_ENGINE") != "bundled")
            return {};
        // The pattern needs something after ".so.", so "libmpv.so.2" is listed and a bare
        // "libmpv.so" is not.
        return QDir(qEnvironmentVariable("TANDEMVUE_ENGINE_DIR") + "/lib")
            .entryList({"lib*.so.*"}, QDir::Files | QDir::System, QDir::Name);
    }

    // Returns the program's exit code, or -1 when it did not start, ran out of time or crashed, so
    // comparing with 0 catches each of these. Standard error is merged into the output, which
    // stays untouched on a timeout; pass null to ignore it.
    static int
    run(const QString &program, const QStringList &arguments, QByteArray *output,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 60000)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            // Waits for the killed process to be gone before its QProcess is destroyed.
            process.waitForFinished();
            return -1;
        }
        if (output)
            *output = process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Reads the first MimeType line of a desktop entry as a list: "MimeType=video/mp4;video/webm;"
    // gives two types, the closing semicolon adding no empty one. An unreadable file or a missing
    // line gives an empty list.
    static QStringList mimeTypes(const QString &desktopFile)
    {
        QFile file(desktopFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        // Multiline mode lets ^ and $ match at each line, since the whole file is searched as one
        // string.
        static const QRegularExpression line("^MimeType=(.*)$",
                                             QRegularExpression::MultilineOption);
        return line.match(QString::fromUtf8(file.readAll()))
            .captured(1)
            .split(';', Qt::SkipEmptyParts);
    }

private slots:
    // QtTest runs this before the other tests and skips them if it fails, so they can rely on the
    // tree being there.
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        m_root = m_work.filePath("root");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DESTDIR is put in front of the prefix, so files land in m_root/usr while the install
        // itself still works with /usr as its prefix.
        environment.insert("DESTDIR", m_root);
        QByteArray output;
        QCOMPARE(run(qEnvironmentVariable("TANDEMVUE_CMAKE"),
                     {"--install", qEnvironmentVariable("TANDEMVUE_BUILD_DIR"), "--prefix", "/usr"},
                     &output, environment),
                 0);
    }

    // The second column selects the branch in installedFiles(); a new kind of check needs a branch
    // there, or the row only proves that the file exists.
    void installedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("check");
        QTest::newRow("program") << "bin/tandemvue"
                                 << "program";
        QTest::newRow("desktop entry") << "share/applications/tandemvue.desktop"
                                       << "desktop-file-validate";
        QTest::newRow("metainfo") << "share/metainfo/tech.veltrane.Tandemvue.metainfo.xml"
                                  << "appstreamcli";
        QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/tandemvue.svg"
                                       << "svg";
        // Size 48 gives the path "share/icons/hicolor/48x48/apps/tandemvue.png" and the check "png
        // 48".
        for (int size : {48, 128, 256})
            QTest::addRow("%dpx icon", size)
                << QString("share/icons/hicolor/%1x%1/apps/tandemvue.png").arg(size)
                << QString("png %1").arg(size);
        QTest::newRow("dongle rule") << "lib/udev/rules.d/70-tandemvue-dongle.rules"
                                     << "udev";
    }
    void installedFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, check);
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile(), qPrintable(file.filePath()));
        QByteArray output;
        if (check == "program") {
            QVERIFY(file.isExecutable());
        } else if (check == "desktop-file-validate") {
            QCOMPARE(run("desktop-file-validate", {file.filePath()}, &output), 0);
            // The validator can print warnings and still exit with 0, so any output fails the test
            // too.
            QVERIFY2(output.trimmed().isEmpty(), output.constData());
            QFile entry(file.filePath());
            QVERIFY(entry.open(QIODevice::ReadOnly));
            // The newlines on both sides make this match the whole line, so extra arguments would
            // fail.
            QVERIFY(entry.readAll().contains("\nExec=tandemvue %U\n"));
        } else if (check == "appstreamcli") {
            // Without network access the result does not depend on whether the metainfo's links
            // can be reached.
            QCOMPARE(run("appstreamcli", {"validate", "--no-net", file.filePath()}, &output), 0);
            QFile metainfo(file.filePath());
            QVERIFY(metainfo.open(QIODevice::ReadOnly));
            const QByteArray xml = metainfo.readAll();
            QVERIFY(xml.contains("<caption>"));
            QVERIFY(xml.contains("<release version=\"0.14\""));
            QVERIFY(xml.contains("<launchable type=\"desktop-id\">tandemvue.desktop<"));
        } else if (check == "svg") {
            QFile svg(file.filePath());
            QVERIFY(svg.open(QIODevice::ReadOnly));
            QVERIFY(svg.readAll().contains("<svg"));
        } else if (check.startsWith("png ")) {
            // Skips the four characters of "png ", leaving the number: "png 48" gives 48.
            const int size = check.mid(4).toInt();
            const QImage image(file.filePath(), "PNG");
            // An image that could not be read has size 0x0, so this comparison also catches a
            // broken file.
            QCOMPARE(image.size(), QSize(size, size));
            QVERIFY(image.hasAlphaChannel());
        } else if (check == "udev") {
            QFile rule(file.filePath());
            QVERIFY(rule.open(QIODevice::ReadOnly));
            QVERIFY(rule.readAll().contains("ATTR{idVendor}==\"2611\", ATTR{idProduct}==\"1985\""));
        }
    }

    // The program finds the bundled engine in its own library folder, and nothing else of it is
    // installed with the system's engine.
    void installedEngine()
    {
        const QStringList libraries = engineLibraries();
        // With the system's engine even the folder must be absent, not merely empty.
        if (libraries.isEmpty()) {
            QVERIFY(!QFileInfo::exists(installed("lib/tandemvue")));
            return;
        }
        QVERIFY(libraries.contains("libmpv.so.2"));
        for (const QString &library : libraries)
            QVERIFY2(QFileInfo::exists(installed("lib/tandemvue/" + library)), qPrintable(library));
        QByteArray output;
        QCOMPARE(
            run("bash",
                {qEnvironmentVariable("TANDEMVUE_SOURCE_DIR") + "/tests/app/engine_libraries.sh",
                 installed("bin/tandemvue"), installed("lib/tandemvue")},
                &output),
            0);
    }

    void desktopEntryOpensVideosAndLinks()
    {
        const QStringList types = mimeTypes(installed("share/applications/tandemvue.desktop"));
        QVERIFY(types.contains("x-scheme-handler/corvalis"));
        QVERIFY(types.contains("video/x-matroska"));
        const QString mpv = "/usr/share/applications/mpv.desktop";
        // The checks above need only the installed entry, so they have already run when a machine
        // without mpv skips the rest.
        if (!QFile::exists(mpv))
            QSKIP("mpv's desktop entry is not installed (install-deps.sh --test installs mpv)");
        QStringList missing;
        // Only the video types of mpv's entry must be covered; its other types are ignored.
        for (const QString &type : mimeTypes(mpv))
            if (type.startsWith("video/") && !types.contains(type))
                missing.append(type);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
    }

    // The installed program, started in a home of its own, makes its installed entry the handler
    // of corvalis: links instead of writing one of its own.
    void installedProgramHandlesLinks()
    {
        const QString home = m_work.filePath("home");
        QVERIFY(QDir().mkpath(home + "/runtime"));
        // A runtime directory has to be accessible to its owner alone, and mkpath() does not
        // guarantee that.
        QFile::setPermissions(home + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Everything the program and xdg-mime look up is pointed into the temporary tree, so the
        // tester's own link handlers are neither read nor changed. XDG_DATA_DIRS is replaced,
        // leaving the installed share folder as the only system-wide place for desktop entries,
        // while PATH is extended because the tools are still needed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", home + "/data");
        environment.insert("XDG_CONFIG_HOME", home + "/config");
        environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
        environment.insert("XDG_DATA_DIRS", installed("share"));
        environment.insert("PATH", installed("bin") + ":" + environment.value("PATH"));
        environment.insert("TANDEMVUE_CAST_PORT", "0");
        // No socket exists at this path, so connecting to the system bus fails.
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tandemvue-test-bus");

        QProcess player;
        player.setProcessEnvironment(environment);
        player.setProcessChannelMode(QProcess::ForwardedChannels);
        player.start(installed("bin/tandemvue"), {});
        QVERIFY(player.waitForStarted(kEventWaitMs));
        const QString list = home + "/config/mimeapps.list";
        // The lambda is called again on each try and reopens the file, which may not exist at
        // first; a file that can't be opened counts as not yet.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QFile file(list);
                return file.open(QIODevice::ReadOnly) &&
                       file.readAll().contains("x-scheme-handler/corvalis=tandemvue.desktop");
            }(),
            30000);
        // Asks the program to quit and kills it only after ten seconds, so it is gone before the
        // association is queried.
        player.terminate();
        if (!player.waitForFinished(10000)) {
            player.kill();
            player.waitForFinished(kEventWaitMs);
        }

        QByteArray answer;
        // Run with the player's environment, so the answer comes from the mimeapps.list just
        // written and not from the desktop of whoever runs the test.
        QCOMPARE(run("xdg-mime", {"query", "default", "x-scheme-handler/corvalis"}, &answer,
                     environment),
                 0);
        QCOMPARE(answer.trimmed(), QByteArray("tandemvue.desktop"));
        QVERIFY(!QFile::exists(home + "/data/applications/tandemvue-corvalis.desktop"));
    }

    void debianPackage()
    {
        const QString out = m_work.filePath("package");
        QByteArray output;
        // Packing gets twice run()'s usual minute.
        QCOMPARE(run(qEnvironmentVariable("TANDEMVUE_CPACK"),
                     {"-G", "DEB", "-B", out, "--config",
                      qEnvironmentVariable("TANDEMVUE_BUILD_DIR") + "/CPackConfig.cmake"},
                     &output, QProcessEnvironment::systemEnvironment(), 120000),
                 0);
        // The version is also spelled out in the control fields below and, as 0.14, in the
        // metainfo check; a new release has to change them together.
        const QString deb = out + "/tandemvue_0.14.0_amd64.deb";
        QVERIFY2(QFile::exists(deb), output.constData());

        QByteArray listing;
        QCOMPARE(run("dpkg-deb", {"--contents", deb}, &listing), 0);
        QSet<QString> files;
        // A copy, because the line is shortened below. Directories end with a slash and are
        // skipped, so only files and links are compared.
        for (QByteArray line : listing.split('\n')) {
            if (line.isEmpty() || line.endsWith('/'))
                continue;
            // A link is listed as "./usr/lib/tandemvue/libmpv.so.2 -> target"; the target is cut
            // off so that the link counts under its own name.
            if (const int arrow = line.indexOf(" -> "); arrow > 0)
                line.truncate(arrow);
            // Drops the columns before the path and the leading dot: "... ./usr/bin/tandemvue"
            // becomes "/usr/bin/tandemvue".
            files.insert(QString::fromUtf8(line.mid(line.indexOf("./") + 1)));
        }
        QSet<QString> expected({"/usr/bin/tandemvue", "/usr/share/applications/tandemvue.desktop",
                                "/usr/share/metainfo/tech.veltrane.Tandemvue.metainfo.xml",
                                "/usr/share/icons/hicolor/scalable/apps/tandemvue.svg",
                                "/usr/share/icons/hicolor/48x48/apps/tandemvue.png",
                                "/usr/share/icons/hicolor/128x128/apps/tandemvue.png",
                                "/usr/share/icons/hicolor/256x256/apps/tandemvue.png",
                                "/usr/lib/udev/rules.d/70-tandemvue-dongle.rules"});
        const QStringList engine = engineLibraries();
        for (const QString &library : engine)
            expected.insert("/usr/lib/tandemvue/" + library);
        // The sets must be equal, so a stray extra file in the package fails just as a missing one
        // does.
        QCOMPARE(files, expected);

        // Dependencies read from the program's libraries, plus the plug-ins it loads; the bundled
        // engine's own libraries come with the package, what they link does not.
        QByteArray depends;
        QCOMPARE(run("dpkg-deb", {"--field", deb, "Depends"}, &depends), 0);
        // Matches a whole package name, followed by a space, a comma or the end: "libc6 (>= 2)"
        // counts as libc6, while "libc6-dev" does not.
        const auto depends_on = [&](const QString &package) {
            return QRegularExpression(QString("(^|, )%1( |,|$)").arg(package))
                .match(QString::fromUtf8(depends.trimmed()))
                .hasMatch();
        };
        for (const char *package : {"libqt6gui6", "libqt6widgets6", "libqt6svg6",
                                    "qt6-image-formats-plugins", "libc6", "libass9"})
            QVERIFY2(depends_on(package), depends.constData());
        // True in exactly two cases: the system's engine with libmpv2 required, or the bundled
        // engine without it.
        QVERIFY2(depends_on("libmpv2") == engine.isEmpty(), depends.constData());
        QVERIFY2(!depends_on("libavcodec61") && !depends_on("libplacebo349"), depends.constData());
        QByteArray name;
        // Asked for several fields, dpkg-deb prints each with its name, unlike the bare value it
        // gives for Depends above.
        QCOMPARE(run("dpkg-deb", {"--field", deb, "Package", "Version", "Architecture"}, &name), 0);
        QCOMPARE(name, QByteArray("Package: tandemvue\nVersion: 0.14.0\nArchitecture: amd64\n"));
    }
};

QTEST_MAIN(TestInstallTree)
#include "test_install_tree.moc"
