#include "hidraw_presence.h"

#include <QTest>

// The HID link proves presence only when the device has an output report; its length comes from
// the report descriptor, counted the way Windows counts it (one byte for the report id).
class TestHidReportLengths : public QObject {
    Q_OBJECT

private slots:
    void lengths_data();
    void lengths();
};

void TestHidReportLengths::lengths_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    // Vendor page, 64-byte input and output reports, no report ids.
    QTest::newRow("vendor 64/64") << QByteArray::fromHex("0600FF0901A101"
                                                         "150026FF007508954009018102"
                                                         "954009029102C0")
                                  << 65 << 65;
    // Report id 2 carries an 8-byte output; report id 1 a 4-byte input.
    QTest::newRow("report ids") << QByteArray::fromHex("0600FF0901A101"
                                                       "85017508950409018102"
                                                       "85027508950809029102C0")
                                << 5 << 9;
    // A three-button mouse: input only, so no presence through it.
    QTest::newRow("mouse") << QByteArray::fromHex("05010902A1010901A100050919012903150025019503"
                                                  "75018102950175058101050109300931150081257F"
                                                  "750895028106C0C0")
                           << 4 << 0;
    // Push/pop restore the report size, and a truncated item ends the walk without reading on.
    // 10 bytes, then 2 bytes inside push/pop, then 10 bytes again with the restored size.
    QTest::newRow("push pop") << QByteArray::fromHex("0600FF0901A1017508950A9102A4751095019102"
                                                     "B49102C0")
                              << 0 << 23;
    QTest::newRow("truncated") << QByteArray::fromHex("7508950291") << 0 << 0;
    QTest::newRow("empty") << QByteArray() << 0 << 0;
}

void TestHidReportLengths::lengths()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(int, input);
    QFETCH(int, output);
    const auto lengths = HidrawPresence::reportLengths(
        reinterpret_cast<const std::uint8_t *>(descriptor.constData()), int(descriptor.size()));
    QCOMPARE(int(lengths.input), input);
    QCOMPARE(int(lengths.output), output);
}

QTEST_APPLESS_MAIN(TestHidReportLengths)
#include "tst_hid_report_lengths.moc"
