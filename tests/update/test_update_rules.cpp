#include "installer_launcher.h"
#include "update_description.h"
#include "version_compare.h"

#include <QTemporaryDir>
#include <QtTest>

// The pure rules of the update check: version order and reading the site's description.
class TestUpdateRules : public QObject {
    Q_OBJECT

private slots:
    void versionOrder_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << "0.14"
                              << "0.14" << false;
        QTest::newRow("trailing zero") << "0.14"
                                       << "0.14.0" << false;
        QTest::newRow("leading letter") << "0.14"
                                        << "v0.14" << false;
        QTest::newRow("minor up") << "0.14"
                                  << "0.15" << true;
        QTest::newRow("patch up") << "0.14"
                                  << "0.14.1" << true;
        QTest::newRow("numbers, not text") << "0.14"
                                           << "0.9" << false;
        QTest::newRow("major up") << "0.14"
                                  << "1" << true;
        QTest::newRow("both empty") << ""
                                    << "" << false;
        QTest::newRow("no digits remote") << "0.14"
                                          << "beta" << false;
        QTest::newRow("part too large counts as 0") << "0.14"
                                                    << "0.99999999999" << false;
        QTest::newRow("older with suffix") << "0.14"
                                           << "0.13-rc9" << false;
    }
    void versionOrder()
    {
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(local, remote), newer);
    }

    void description_data()
    {
        const QByteArray digest(64, 'a');
        const QByteArray signature = QByteArray(64, '\x01').toBase64();
        const QByteArray entry =
            "\"linux\": {\"file\": \"tv.deb\", \"size\": 1234, \"sha256\": \"" + digest +
            "\", \"signature\": \"" + signature + "\"}";
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("file");
        const int ok = int(UpdateDescription::Status::Ok);
        const int bad = int(UpdateDescription::Status::BadJson);
        const int none = int(UpdateDescription::Status::NoVersion);
        QTest::newRow("version only")
            << QByteArray("{\"version\": \" 0.15 \"}") << ok << "0.15" << false << "";
        QTest::newRow("full entry")
            << QByteArray("{\"version\": \"0.15\", \"extra\": [1], " + entry + "}") << ok << "0.15"
            << true << "tv.deb";
        QTest::newRow("fractional size")
            << QByteArray("{\"version\": \"0.15\", " + QByteArray(entry).replace("1234", "12.5") +
                          "}")
            << ok << "0.15" << false << "tv.deb";
        QTest::newRow("path as file name")
            << QByteArray("{\"version\": \"0.15\", " +
                          QByteArray(entry).replace("tv.deb", "../../etc/x") + "}")
            << ok << "0.15" << false << "";
        QTest::newRow("short signature")
            << QByteArray("{\"version\": \"0.15\", " +
                          QByteArray(entry).replace(signature, "AAAA") + "}")
            << ok << "0.15" << false << "tv.deb";
        QTest::newRow("number") << QByteArray("{\"version\": 0.15}") << none << "" << false << "";
        QTest::newRow("empty") << QByteArray("{\"version\": \"\"}") << none << "" << false << "";
        QTest::newRow("long") << QByteArray("{\"version\": \"" + QByteArray(65, '1') + "\"}")
                              << none << "" << false << "";
        QTest::newRow("array") << QByteArray("[{\"version\": \"0.15\"}]") << bad << "" << false
                               << "";
        QTest::newRow("truncated")
            << QByteArray("{\"version\": \"0.15\"") << bad << "" << false << "";
        QTest::newRow("too large")
            << QByteArray("{\"version\": \"0.15\", \"x\": \"" + QByteArray(70000, 'x') + "\"}")
            << bad << "" << false << "";
    }
    void description()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, version);
        QFETCH(bool, complete);
        QFETCH(QString, file);
        const UpdateDescription description =
            parseUpdateDescription(body, InstallerKind::DebianPackage);
        QCOMPARE(int(description.status), status);
        QCOMPARE(description.version, version);
        QCOMPARE(description.installer.complete(), complete);
        if (status == int(UpdateDescription::Status::Ok) && !file.isEmpty())
            QCOMPARE(description.installer.fileName, file);
        // The other platform's member is a different one.
        QVERIFY(
            !parseUpdateDescription(body, InstallerKind::WindowsExecutable).installer.complete());
    }

    // Only the program that our package put in place hands over to a newer package.
    void installedFromPackageList_data()
    {
        QTest::addColumn<QString>("listed"); // the program's line in the package's file list
        QTest::addColumn<bool>("installed");
        QTest::newRow("listed") << "%EXE%" << true;
        QTest::newRow("listed through a link") << "%LINK%" << true;
        QTest::newRow("another program") << "/usr/bin/true" << false;
        QTest::newRow("no list") << "" << false;
    }
    void installedFromPackageList()
    {
        QFETCH(QString, listed);
        QFETCH(bool, installed);
        QTemporaryDir dir;
        const QString exe = dir.filePath("usr/bin/tandemvue");
        QVERIFY(QDir().mkpath(dir.filePath("usr/bin")));
        QFile program(exe);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        QVERIFY(QFile::link(dir.filePath("usr/bin"), dir.filePath("bin")));
        const QString list = dir.filePath("tandemvue.list");
        if (!listed.isEmpty()) {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            listed.replace("%EXE%", exe).replace("%LINK%", dir.filePath("bin/tandemvue"));
            file.write("/.\n/usr\n" + listed.toUtf8() + "\n/usr/share/doc\n");
        }
        QCOMPARE(installedFromPackage(exe.toStdString(), list.toStdString()), installed);
    }
};

QTEST_APPLESS_MAIN(TestUpdateRules)
#include "test_update_rules.moc"
