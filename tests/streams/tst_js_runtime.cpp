#include "js_runtime.h"

#include <QtTest>

// The runtime rules on their own: which yt-dlp needs one, which deno and Node.js versions do.
class TstJsRuntime : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
};

void TstJsRuntime::choice_data()
{
    QTest::addColumn<QString>("ytDlp"); // "" for a failed check
    QTest::addColumn<QString>("deno");
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("kind");
    using K = JsRuntimeChoice::Kind;
    const QString denoLine = "deno 2.3.0 (stable, release, x86_64-unknown-linux-gnu)\nv8 13.5";
    QTest::newRow("release before runtimes") << "2025.11.11"
                                             << ""
                                             << "" << int(K::NotNeeded);
    QTest::newRow("Debian's release") << "2023.03.04"
                                      << ""
                                      << "" << int(K::NotNeeded);
    QTest::newRow("failed check") << ""
                                  << ""
                                  << "" << int(K::NotNeeded);
    QTest::newRow("first release with runtimes") << "2025.11.12"
                                                 << ""
                                                 << "" << int(K::Missing);
    QTest::newRow("nightly") << "2025.12.01.004512" << denoLine << "" << int(K::Deno);
    QTest::newRow("deno 2.3") << "2026.01.05" << denoLine << "v22.0.0" << int(K::Deno);
    QTest::newRow("deno 10") << "2026.01.05"
                             << "deno 10.0.1"
                             << "" << int(K::Deno);
    QTest::newRow("deno 2.2, node 22") << "2026.01.05"
                                       << "deno 2.2.12"
                                       << "v22.0.0" << int(K::Node);
    QTest::newRow("deno 1.46") << "2026.01.05"
                               << "deno 1.46.3"
                               << "" << int(K::Missing);
    QTest::newRow("node 21") << "2026.01.05"
                             << ""
                             << "v21.7.3" << int(K::Missing);
    QTest::newRow("node 100") << "2026.01.05"
                              << ""
                              << "v100.2.0\n"
                              << int(K::Node);
    QTest::newRow("node garbage") << "2026.01.05"
                                  << ""
                                  << "v<22>" << int(K::Missing);
    QTest::newRow("deno garbage") << "2026.01.05"
                                  << "deno x.y"
                                  << "" << int(K::Missing);
}

void TstJsRuntime::choice()
{
    QFETCH(QString, ytDlp);
    QFETCH(QString, deno);
    QFETCH(QString, node);
    QFETCH(int, kind);
    const YtDlpProbeResult probe = ytDlp.isEmpty() ? YtDlpProbeResult::error("yt-dlp crashed")
                                                   : YtDlpProbeResult::version(ytDlp);
    const JsRuntimeChoice c = chooseJsRuntime(probe, deno, node, "/opt/node/bin/node");
    QCOMPARE(int(c.kind), kind);
    QCOMPARE(c.nodePath,
             kind == int(JsRuntimeChoice::Kind::Node) ? QString("/opt/node/bin/node") : QString());
}

QTEST_GUILESS_MAIN(TstJsRuntime)
#include "tst_js_runtime.moc"
