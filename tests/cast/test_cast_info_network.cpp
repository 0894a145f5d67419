#include "cast_connection_info.h"
#include "cast_info_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

// The cast dialog as the control window builds it, from this computer's real interfaces, in a
// network namespace of the test's own: one with only its loopback (nothing a phone could be on)
// and one with a LAN address.
class TestCastInfoNetwork : public QObject {
    Q_OBJECT

private slots:
    void saysWhatTheNetworkIs();
};

void TestCastInfoNetwork::saysWhatTheNetworkIs()
{
    const QString lanAddress = qEnvironmentVariable("TV_LAN_ADDRESS");
    const bool loopbackOnly = qEnvironmentVariable("TV_IN_OWN_NETWORK") == QLatin1String("1");
    if (lanAddress.isEmpty() && !loopbackOnly)
        QSKIP("needs a network namespace of its own (root or user namespaces)");

    // Announced or not: on loopback alone avahi-daemon can still announce, and neither helps.
    for (const bool advertised : {true, false}) {
        const CastConnectionInfo info = thisComputerCastConnection(8887, advertised);
        CastInfoDialog dialog(info, nullptr);
        QStringList shown;
        QStringList failures;
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->objectName() == QLatin1String("castConnection") ||
                label->objectName() == QLatin1String("castDiscoveryFailed"))
                shown.append(label->text());
            if (label->objectName() == QLatin1String("castDiscoveryFailed"))
                failures.append(label->text());
        }
        const QString network = dialog.findChild<QLabel *>("wifiLabel")->text();
        const QString all = shown.join('\n');
        QVERIFY2(!all.contains("127.0.0.1") && !all.contains("DNS-SD"), qPrintable(all));
        if (loopbackOnly) {
            QCOMPARE(network, QString("No network"));
            QCOMPARE(
                shown.mid(1),
                QStringList(
                    {"This computer is not connected to a network, so the phone cannot reach it.",
                     "Connect it to the same Wi-Fi or home network as your phone, then open this "
                     "window again."}));
            QCOMPARE(failures, shown.mid(1));
        } else {
            QCOMPARE(network, QString("Wi-Fi"));
            const QString address = shown.value(1);
            QVERIFY2(address.startsWith("Address: ") && address.endsWith(", port 8887") &&
                         address.contains(lanAddress),
                     qPrintable(address));
            QCOMPARE(failures.size(), advertised ? 0 : 1);
        }
    }
}

QTEST_MAIN(TestCastInfoNetwork)
#include "test_cast_info_network.moc"
