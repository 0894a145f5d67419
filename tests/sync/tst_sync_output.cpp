#include "dongle_transport.h"
#include "memory_dongle_backend.h"
#include "scripted_vblank_source.h"
#include "sync_output.h"
#include "vblank_monitor.h"
#include "wait_limits.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <thread>

using namespace std::chrono_literals;

namespace {
const std::string kDongle = "usb:1:4:vid_2611&pid_1985:if0";
const std::string kOtherVendor = "usb:1:5:vid_046d&pid_c52b:if0";
const std::string kHidDongle = "hidraw:/dev/hidraw3:vid_2611&pid_1985";
const std::string kHidMouse = "hidraw:/dev/hidraw1:vid_046d&pid_c077";

DeviceNotice notice(DeviceNotice::Kind kind, DeviceNotice::DeviceClass cls, std::string path)
{
    DeviceNotice n;
    n.kind = kind;
    n.deviceClass = cls;
    n.path = std::move(path);
    return n;
}
constexpr auto Arrival = DeviceNotice::Kind::Arrival;
constexpr auto Removal = DeviceNotice::Kind::Removal;
constexpr auto PacketLink = DeviceNotice::DeviceClass::PacketLink;
constexpr auto Hid = DeviceNotice::DeviceClass::Hid;
} // namespace

// A window with the sync output wired the way the video window wires it, on fakes.
struct Fixture {
    QWindow window;
    MemoryDongleBackend *backend = nullptr;
    std::shared_ptr<ScriptedVblankScript> script;
    std::uint64_t monitorHandle = 0x1000;
    int stereoMode = 0;
    bool mediaLoaded = true;
    int sourcesMade = 0;
    std::unique_ptr<SyncOutput> sync;

    // Chooses "winusb" as the video window does, unless told not to.
    explicit Fixture(bool chooseTransport = true)
    {
        window.create();
        ScriptedVblankScript::Options options;
        script = std::make_shared<ScriptedVblankScript>(options);
        auto memory = std::make_unique<MemoryDongleBackend>();
        backend = memory.get();
        SyncOutput::Platform platform;
        platform.backend = std::move(memory);
        platform.locateMonitor = [this](QWindow *) {
            MonitorTarget target;
            target.handle = monitorHandle;
            return std::optional<MonitorTarget>(target);
        };
        platform.createSource = [this](const MonitorTarget &) -> std::unique_ptr<VblankSource> {
            ++sourcesMade;
            return std::make_unique<ScriptedVblankSource>(script);
        };
        SyncOutput::WindowHooks hooks;
        hooks.mediaLoaded = [this] {
            return mediaLoaded;
        };
        hooks.stereoMode = [this] {
            return stereoMode;
        };
        // The 3D controller's answer for a file of no known packing: side by side.
        hooks.requestStereoOutput = [this] {
            stereoMode = 1;
        };
        sync = std::make_unique<SyncOutput>(&window, hooks, std::move(platform));
        if (chooseTransport)
            sync->setTransportMode(QStringLiteral("winusb"));
    }

    void blank()
    {
        script->release();
        QVERIFY(script->waitUntilWaiting(2s));
    }
};

class TestSyncOutput : public QObject {
    Q_OBJECT

private slots:
    void transportModeWords_data();
    void transportModeWords();
    void initializeKeepsAChosenMode();

    void scan_data();
    void scan();
    void winUsbNotices();
    void hidNotices_data();
    void hidNotices();
    void noticeFromAnotherThreadReachesTheGuiThread();

    void monitorFollowsPlayback();
    void moveToAnotherMonitorRestartsCounter();
    void baseAdvanceIsClamped();
    void realPlatformWithoutDongleOrDisplayEvents();
};

void TestSyncOutput::transportModeWords_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("winusb") << "winusb"
                            << "winusb";
    QTest::newRow("padded, upper case") << "  WinUSB \t"
                                        << "winusb";
    QTest::newRow("hid") << "HID"
                         << "hid";
    QTest::newRow("auto") << "auto"
                          << "auto";
    QTest::newRow("unknown word") << "usb"
                                  << "auto";
    QTest::newRow("empty") << ""
                           << "auto";
}

void TestSyncOutput::transportModeWords()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    Fixture f;
    f.sync->setTransportMode(given);
    QCOMPARE(f.sync->transportMode(), stored);
    QVERIFY(f.sync->transportModeChosen());
}

void TestSyncOutput::initializeKeepsAChosenMode()
{
    Fixture f;
    f.sync->initializeDongle();
    QCOMPARE(f.sync->transportMode(), QStringLiteral("winusb"));
    QVERIFY(f.backend->notificationsRegistered());

    Fixture unset(false);
    QVERIFY(!unset.sync->transportModeChosen());
    QCOMPARE(unset.sync->transportMode(), QStringLiteral("auto"));
    unset.sync->initializeDongle();
    QVERIFY(unset.sync->transportModeChosen());
    QCOMPARE(unset.sync->transportMode(), QStringLiteral("auto"));
}

void TestSyncOutput::scan_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("stereoBefore");
    QTest::addColumn<QStringList>("winUsb"); // present devices, in enumeration order
    QTest::addColumn<bool>("dongleHasBulkIn");
    QTest::addColumn<QStringList>("hid");
    QTest::addColumn<QVariantList>("expectedSignals"); // donglePluggedChanged arguments
    QTest::addColumn<bool>("linkOpen");
    QTest::addColumn<int>("stereoAfter");
    QTest::addColumn<bool>("syncAfter");

    const QString dongle = QString::fromStdString(kDongle);
    const QString other = QString::fromStdString(kOtherVendor);
    const QString hidDongle = QString::fromStdString(kHidDongle);
    QTest::newRow("dongle, mode off") << "winusb" << 0 << QStringList{dongle} << true
                                      << QStringList{} << QVariantList{true} << true << 1 << true;
    QTest::newRow("dongle, mode TB kept")
        << "winusb" << 2 << QStringList{dongle} << true << QStringList{} << QVariantList{true}
        << true << 2 << false;
    QTest::newRow("only the first device counts")
        << "winusb" << 0 << QStringList{other, dongle} << true << QStringList{} << QVariantList{}
        << false << 0 << false;
    QTest::newRow("no bulk IN: does not open")
        << "winusb" << 0 << QStringList{dongle} << false << QStringList{} << QVariantList{} << false
        << 0 << false;
    QTest::newRow("nothing present") << "auto" << 0 << QStringList{} << true << QStringList{}
                                     << QVariantList{} << false << 0 << false;
    QTest::newRow("winusb mode ignores HID")
        << "winusb" << 0 << QStringList{} << true << QStringList{hidDongle} << QVariantList{}
        << false << 0 << false;
    QTest::newRow("auto falls back to HID presence")
        << "auto" << 0 << QStringList{dongle} << false << QStringList{hidDongle}
        << QVariantList{true} << false << 1 << false;
    QTest::newRow("hid mode") << "hid" << 0 << QStringList{dongle} << true << QStringList{hidDongle}
                              << QVariantList{true} << false << 1 << false;
}

void TestSyncOutput::scan()
{
    QFETCH(QString, mode);
    QFETCH(int, stereoBefore);
    QFETCH(QStringList, winUsb);
    QFETCH(bool, dongleHasBulkIn);
    QFETCH(QStringList, hid);
    QFETCH(QVariantList, expectedSignals);
    QFETCH(bool, linkOpen);
    QFETCH(int, stereoAfter);
    QFETCH(bool, syncAfter);

    Fixture f;
    std::vector<MemoryDongleBackend::Device> devices;
    for (const QString &path : winUsb)
        devices.push_back({path.toStdString(), dongleHasBulkIn, true});
    f.backend->setPacketLinkDevices(devices);
    std::vector<MemoryDongleBackend::Device> hidDevices;
    for (const QString &path : hid)
        hidDevices.push_back({path.toStdString()});
    f.backend->setHidDevices(hidDevices);
    f.sync->setTransportMode(mode);
    f.stereoMode = stereoBefore;

    QSignalSpy plugged(f.sync.get(), &SyncOutput::donglePluggedChanged);
    f.sync->initializeDongle();
    QCOMPARE(plugged.count(), 0); // the scan is queued, not run inside the GL set-up
    QTRY_COMPARE(plugged.count(), expectedSignals.size());
    QTest::qWait(5);
    QCOMPARE(plugged.count(), expectedSignals.size());
    for (int i = 0; i < expectedSignals.size(); ++i)
        QCOMPARE(plugged.at(i).at(0), expectedSignals.at(i));
    QCOMPARE(f.backend->isReady(), linkOpen);
    QCOMPARE(f.sync->transport()->packetLinkPath().isEmpty(), !linkOpen);
    QCOMPARE(f.stereoMode, stereoAfter);
    QCOMPARE(f.sync->syncEnabled(), syncAfter);
}

void TestSyncOutput::winUsbNotices()
{
    Fixture f;
    f.backend->setPacketLinkDevices({{kOtherVendor}, {kDongle}});
    QSignalSpy plugged(f.sync.get(), &SyncOutput::donglePluggedChanged);
    DongleTransport *transport = f.sync->transport();

    transport->handleNotice(notice(Arrival, PacketLink, kDongle));
    QCOMPARE(plugged.count(), 1);
    QCOMPARE(plugged.last().at(0).toBool(), true);
    QVERIFY(f.backend->isReady());
    QCOMPARE(f.stereoMode, 1);
    QVERIFY(f.sync->syncEnabled());

    // Another vendor's device: reported as not plugged, the dongle link stays open.
    transport->handleNotice(notice(Arrival, PacketLink, kOtherVendor));
    QCOMPARE(plugged.last().at(0).toBool(), false);
    QVERIFY(f.backend->isReady());
    transport->handleNotice(notice(Removal, PacketLink, kOtherVendor));
    QCOMPARE(plugged.last().at(0).toBool(), false);
    QVERIFY(f.backend->isReady());
    QCOMPARE(f.backend->openPacketLinkPath(), kDongle);
    // A Windows notice whose record cuts the name short (as the decoder leaves it) names no
    // dongle either.
    const std::string cut = "\\\\?\\usb#vid_2611&pid_19";
    transport->handleNotice(notice(Arrival, PacketLink, cut));
    QCOMPARE(plugged.last().at(0).toBool(), false);
    transport->handleNotice(notice(Removal, PacketLink, cut));
    QCOMPARE(plugged.last().at(0).toBool(), false);
    QVERIFY(f.backend->isReady());
    QCOMPARE(f.backend->openPacketLinkPath(), kDongle);

    // Pulling the dongle closes the link before anyone hears of it.
    bool readyWhenSignalled = true;
    connect(f.sync.get(), &SyncOutput::donglePluggedChanged, this,
            [&](bool) { readyWhenSignalled = f.backend->isReady(); });
    transport->handleNotice(notice(Removal, PacketLink, kDongle));
    QCOMPARE(plugged.last().at(0).toBool(), false);
    QVERIFY(!readyWhenSignalled);
    QVERIFY(transport->packetLinkPath().isEmpty());

    // A notice without a path looks the device up; here the first one is another vendor's.
    const int before = plugged.count();
    transport->handleNotice(notice(Arrival, PacketLink, ""));
    QCOMPARE(plugged.count(), before + 1);
    QCOMPARE(plugged.last().at(0).toBool(), false);
    QVERIFY(!f.backend->isReady());

    // A dongle that refuses to open is reported as not plugged.
    f.backend->setPacketLinkDevices({{kDongle, true, false}});
    transport->handleNotice(notice(Arrival, PacketLink, kDongle));
    QCOMPARE(plugged.last().at(0).toBool(), false);
    QVERIFY(!f.backend->isReady());

    // HID notices mean nothing in "winusb" mode.
    const int count = plugged.count();
    transport->handleNotice(notice(Arrival, Hid, kHidDongle));
    transport->handleNotice(notice(Removal, Hid, kHidMouse));
    QCOMPARE(plugged.count(), count);
}

void TestSyncOutput::hidNotices_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("auto") << "auto";
    QTest::newRow("hid") << "hid";
}

void TestSyncOutput::hidNotices()
{
    QFETCH(QString, mode);
    Fixture f;
    f.sync->setTransportMode(mode);
    f.backend->setHidDevices({{kHidMouse}, {kHidDongle}});
    QSignalSpy plugged(f.sync.get(), &SyncOutput::donglePluggedChanged);
    DongleTransport *transport = f.sync->transport();

    transport->handleNotice(notice(Arrival, Hid, kHidDongle));
    QCOMPARE(plugged.last().at(0).toBool(), true);
    QCOMPARE(f.backend->openHidPath(), kHidDongle);
    QCOMPARE(f.stereoMode, 1);
    QVERIFY(!f.sync->syncEnabled()); // presence only: no packets through HID

    transport->handleNotice(notice(Arrival, Hid, kHidMouse));
    QCOMPARE(plugged.last().at(0).toBool(), false);
    QCOMPARE(f.backend->openHidPath(), kHidDongle);

    // Any HID removal closes the presence link.
    transport->handleNotice(notice(Removal, Hid, kHidMouse));
    QCOMPARE(plugged.last().at(0).toBool(), false);
    QVERIFY(f.backend->openHidPath().empty());
}

void TestSyncOutput::noticeFromAnotherThreadReachesTheGuiThread()
{
    Fixture f;
    f.backend->setPacketLinkDevices({{kDongle}});
    f.sync->initializeDongle();
    QThread *guiThread = QThread::currentThread();
    QThread *signalledOn = nullptr;
    connect(
        f.sync.get(), &SyncOutput::donglePluggedChanged, f.sync.get(),
        [&](bool) { signalledOn = QThread::currentThread(); }, Qt::DirectConnection);
    QSignalSpy plugged(f.sync.get(), &SyncOutput::donglePluggedChanged);
    QTRY_COMPARE(plugged.count(), 1); // the start-up scan
    plugged.clear();
    signalledOn = nullptr;
    std::thread platformThread([&] { f.backend->inject(notice(Removal, PacketLink, kDongle)); });
    platformThread.join();
    QVERIFY(plugged.wait(kEventWaitMs));
    QCOMPARE(plugged.last().at(0).toBool(), false);
    QCOMPARE(signalledOn, guiThread);
}

void TestSyncOutput::monitorFollowsPlayback()
{
    Fixture f;
    f.mediaLoaded = false;
    f.sync->startVblankMonitor();
    QVERIFY(!f.sync->monitorRunning());
    QCOMPARE(f.sync->monitorHandle(), std::uint64_t(0));

    f.mediaLoaded = true;
    f.sync->startVblankMonitor();
    QVERIFY(f.sync->monitorRunning());
    QCOMPARE(f.sync->monitorHandle(), std::uint64_t(0x1000));
    f.blank();
    f.blank();
    // A second file-loaded event while running changes nothing.
    f.sync->startVblankMonitor();
    f.blank();
    QCOMPARE(f.sourcesMade, 1);
    QCOMPARE(f.sync->monitor()->blankCounter(), 3u);

    // A move within the same monitor changes nothing either.
    f.sync->queueMonitorCheck();
    QTest::qWait(5);
    QCOMPARE(f.sourcesMade, 1);

    f.sync->stopVblankMonitor();
    QVERIFY(!f.sync->monitorRunning());
    QCOMPARE(f.sync->monitorHandle(), std::uint64_t(0));
    QCOMPARE(f.sync->refreshRate(), 0);
    // Stopped: a move check finds no monitor followed and starts nothing.
    f.monitorHandle = 0x2000;
    f.sync->checkMonitorAfterMove();
    QVERIFY(!f.sync->monitorRunning());
}

void TestSyncOutput::moveToAnotherMonitorRestartsCounter()
{
    Fixture f;
    f.backend->setPacketLinkDevices({{kDongle}});
    QVERIFY(f.backend->openPacketLink(kDongle));
    f.sync->setSyncEnabled(true);
    f.sync->startVblankMonitor();
    for (int i = 0; i < 70; ++i)
        f.blank();
    QCOMPARE(f.sync->refreshRate(), 60);

    f.monitorHandle = 0x2000;
    f.sync->queueMonitorCheck();
    QTRY_COMPARE(f.sourcesMade, 2);
    QVERIFY(f.sync->monitorRunning());
    QCOMPARE(f.sync->monitorHandle(), std::uint64_t(0x2000));
    QCOMPARE(f.sync->refreshRate(), 0);
    QVERIFY(f.script->waitUntilWaiting(2s));
    f.blank();
    const SyncPacket last = f.backend->packets().back();
    QCOMPARE(int(last[2]), 1);
    QCOMPARE(int(last[3]) | int(last[4]) | int(last[5]), 0);
}

void TestSyncOutput::baseAdvanceIsClamped()
{
    Fixture f;
    QCOMPARE(f.sync->baseAdvance(), 500); // above the range until the control window sets it
    f.sync->setBaseAdvance(-4);
    QCOMPARE(f.sync->baseAdvance(), 0);
    f.sync->setBaseAdvance(99);
    QCOMPARE(f.sync->baseAdvance(), 15);
    f.sync->setBaseAdvance(7);
    QCOMPARE(f.sync->baseAdvance(), 7);
}

void TestSyncOutput::realPlatformWithoutDongleOrDisplayEvents()
{
    // The real backends on a machine with no dongle and (offscreen) no vertical-blank events:
    // nothing is reported, the monitor runs on the timer, and everything shuts down cleanly.
    QWindow window;
    window.create();
    SyncOutput::WindowHooks hooks;
    hooks.mediaLoaded = [] {
        return true;
    };
    hooks.stereoMode = [] {
        return 0;
    };
    hooks.requestStereoOutput = [] {
    };
    SyncOutput sync(&window, hooks);
    QSignalSpy plugged(&sync, &SyncOutput::donglePluggedChanged);
    sync.initializeDongle();
    QTest::qWait(20);
    QCOMPARE(plugged.count(), 0);
    sync.startVblankMonitor();
    QVERIFY(sync.monitorRunning());
    QVERIFY(sync.monitorHandle() != 0);
    QTRY_VERIFY(sync.refreshRate() > 0);
    sync.stopVblankMonitor();
    QCOMPARE(sync.refreshRate(), 0);
    sync.closeDongle();
}

QTEST_MAIN(TestSyncOutput)
#include "tst_sync_output.moc"
