#include "sync_packet.h"

#include <QTest>

class TestSyncPacket : public QObject {
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void clamping_data();
    void clamping();
    void buildOverwritesEveryByte();
};

static QByteArray toBytes(const SyncPacket &packet)
{
    return QByteArray(reinterpret_cast<const char *>(packet.data()), int(packet.size()));
}

void TestSyncPacket::bytes_data()
{
    QTest::addColumn<quint32>("counter");
    QTest::addColumn<int>("advance");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("tenth blank, advance 7")
        << quint32(10) << 7 << QByteArray::fromHex("393A0A00000000000000070000 00");
    QTest::newRow("first blank, never set (500)")
        << quint32(1) << 500 << QByteArray::fromHex("393A01000000000000000F000000");
    QTest::newRow("little-endian counter")
        << quint32(0x12345678) << 3 << QByteArray::fromHex("393A78563412000000000300 0000");
    QTest::newRow("last value before the wrap")
        << quint32(0xFFFFFFFF) << 0 << QByteArray::fromHex("393AFFFFFFFF0000000000000000");
    QTest::newRow("wrapped to zero") << quint32(quint32(0xFFFFFFFF) + 1u) << 15
                                     << QByteArray::fromHex("393A00000000000000000F000000");
}

void TestSyncPacket::bytes()
{
    QFETCH(quint32, counter);
    QFETCH(int, advance);
    QFETCH(QByteArray, expected);
    QCOMPARE(expected.size(), kSyncPacketSize);
    QCOMPARE(toBytes(makeSyncPacket(counter, advance)).toHex(' '), expected.toHex(' '));
}

void TestSyncPacket::clamping_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("clamped");
    QTest::newRow("-4") << -4 << 0;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("7") << 7 << 7;
    QTest::newRow("15") << 15 << 15;
    QTest::newRow("16") << 16 << 15;
    QTest::newRow("99") << 99 << 15;
    QTest::newRow("initial 500") << 500 << 15;
    QTest::newRow("INT_MIN") << std::numeric_limits<int>::min() << 0;
}

void TestSyncPacket::clamping()
{
    QFETCH(int, value);
    QFETCH(int, clamped);
    QCOMPARE(clampBaseAdvance(value), clamped);
    QCOMPARE(int(makeSyncPacket(1, value)[10]), clamped);
}

void TestSyncPacket::buildOverwritesEveryByte()
{
    // The monitor reuses one packet for every blank: nothing of the last one may survive.
    SyncPacket packet;
    packet.fill(0xAA);
    buildSyncPacket(packet, 2, 1);
    QCOMPARE(toBytes(packet).toHex(), QByteArray("393a0200000000000000010000 00").replace(' ', ""));
}

QTEST_APPLESS_MAIN(TestSyncPacket)
#include "tst_sync_packet.moc"
