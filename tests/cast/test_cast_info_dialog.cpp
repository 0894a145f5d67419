#include "cast_info_dialog.h"
#include "cast_info_rules.h"
#include "wait_limits.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSequentialAnimationGroup>
#include <QtTest>

#include <algorithm>

namespace {

struct Chevrons {
    QList<QLabel *> topToBottom;
    double opacity(int fromTop) const
    {
        return static_cast<QGraphicsOpacityEffect *>(topToBottom[fromTop]->graphicsEffect())
            ->opacity();
    }
    double top() const { return opacity(0); }
    double middle() const { return opacity(1); }
    double bottom() const { return opacity(2); }
};

int yIn(const QWidget *widget, const QWidget *dialog)
{
    return widget->mapTo(dialog, QPoint(0, 0)).y();
}

Chevrons chevronsOf(const QDialog &dialog)
{
    Chevrons chevrons;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (qobject_cast<QGraphicsOpacityEffect *>(label->graphicsEffect()))
            chevrons.topToBottom.append(label);
    std::sort(chevrons.topToBottom.begin(), chevrons.topToBottom.end(),
              [&](QLabel *a, QLabel *b) { return yIn(a, &dialog) < yIn(b, &dialog); });
    return chevrons;
}

// The labels of the content column without an object name and without an opacity effect: the
// two pictures (or their texts), top first.
QList<QLabel *> picturesOf(const QDialog &dialog)
{
    QList<QLabel *> pictures;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (label->objectName().isEmpty() && !label->graphicsEffect())
            pictures.append(label);
    std::sort(pictures.begin(), pictures.end(),
              [&](QLabel *a, QLabel *b) { return yIn(a, &dialog) < yIn(b, &dialog); });
    return pictures;
}

QSequentialAnimationGroup *loopOf(const QDialog &dialog)
{
    const auto loops =
        dialog.findChildren<QSequentialAnimationGroup *>(QString(), Qt::FindDirectChildrenOnly);
    return loops.size() == 1 ? loops.first() : nullptr;
}

// How many pixels of the image are within a few steps of the colour.
int pixelsNear(const QImage &image, QColor colour, int tolerance = 24)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            if (c.alpha() > 200 && qAbs(c.red() - colour.red()) <= tolerance &&
                qAbs(c.green() - colour.green()) <= tolerance &&
                qAbs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

} // namespace

class TestCastInfoDialog : public QObject {
    Q_OBJECT

private slots:
    void geometryFollowsTheScreen_data();
    void geometryFollowsTheScreen();
    void cropKeepsTheVisiblePixels_data();
    void cropKeepsTheVisiblePixels();
    void buildsTheWidgetTree();
    void closesWithTheButtonAndEscape();
    void paintsWithItsColours();
    void chevronsLightFromThePhoneUpwards_data();
    void chevronsLightFromThePhoneUpwards();
    void animationLoopsWhileOpen();
    void missingPicturesFallBackToTexts();
    void showsHowToConnect_data();
    void showsHowToConnect();
};

void TestCastInfoDialog::showsHowToConnect_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("advertised");
    QTest::addColumn<QStringList>("lines");
    const QString host = "This computer: studio";
    const QString byHand = "The phone cannot find this player by itself: enter this address and "
                           "port in the Quillora app by hand.";
    const QStringList noNetwork{
        host, "This computer is not connected to a network, so the phone cannot reach it.",
        "Connect it to the same Wi-Fi or home network as your phone, then open this window "
        "again."};
    QTest::newRow("advertised") << QStringList{"192.168.1.20"} << 8887 << true
                                << QStringList{host, "Address: 192.168.1.20, port 8887"};
    QTest::newRow("not advertised, two networks")
        << QStringList{"192.168.1.20", "10.0.0.7"} << 8887 << false
        << QStringList{host, "Address: 192.168.1.20 or 10.0.0.7, port 8887", byHand};
    // No network: no address that does not exist, no announcement failure that follows from it.
    QTest::newRow("no network, not advertised") << QStringList{} << 8887 << false << noNetwork;
    QTest::newRow("no network, advertised on loopback")
        << QStringList{} << 8887 << true << noNetwork;
    QTest::newRow("not listening")
        << QStringList{"192.168.1.20"} << 0 << false
        << QStringList{host, "The cast receiver is not running: its port could not be opened."};
}

void TestCastInfoDialog::showsHowToConnect()
{
    QFETCH(QStringList, addresses);
    QFETCH(int, port);
    QFETCH(bool, advertised);
    QFETCH(QStringList, lines);
    CastConnectionInfo info{"studio", addresses, quint16(port), advertised};
    QCOMPARE(castConnectionLines(info), lines);
    CastInfoDialog dialog(info, nullptr);
    QStringList shown;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (label->objectName() == "castConnection" || label->objectName() == "castDiscoveryFailed")
            shown.append(label->text());
    QCOMPARE(shown, lines);
    const bool noNetwork = addresses.isEmpty() && port != 0;
    QCOMPARE(dialog.findChild<QLabel *>("wifiLabel")->text(),
             noNetwork ? QString("No network") : QString("Wi-Fi"));
    // Without a network the loopback address would mislead the user: it is never offered.
    QVERIFY(!localNetworkAddresses().contains("127.0.0.1"));
}

void TestCastInfoDialog::geometryFollowsTheScreen_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("minimum");
    QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << QRect(620, 104, 680, 832)
                               << QSize(420, 360);
    QTest::newRow("700x500") << QRect(0, 0, 700, 500) << QRect(52, 50, 595, 400) << QSize(420, 360);
    QTest::newRow("no screen") << castInfoFallbackArea() << QRect(300, 80, 680, 640)
                               << QSize(420, 360);
    QTest::newRow("tiny, minimum follows")
        << QRect(100, 50, 400, 300) << QRect(130, 80, 340, 240) << QSize(340, 240);
    QTest::newRow("second screen")
        << QRect(1920, 0, 2560, 1400) << QRect(2860, 140, 680, 1120) << QSize(420, 360);
    // 0.85 * 703 = 597.55 and 0.8 * 501 = 400.8: both round up.
    QTest::newRow("rounding") << QRect(0, 0, 703, 501) << QRect(52, 50, 598, 401)
                              << QSize(420, 360);
    QTest::newRow("width capped") << QRect(0, 0, 801, 600) << QRect(60, 60, 680, 480)
                                  << QSize(420, 360);
}

void TestCastInfoDialog::geometryFollowsTheScreen()
{
    QFETCH(QRect, area);
    QFETCH(QRect, frame);
    QFETCH(QSize, minimum);
    const CastInfoGeometry geometry = castInfoGeometry(area);
    QCOMPARE(geometry.frame, frame);
    QCOMPARE(geometry.minimum, minimum);
}

void TestCastInfoDialog::cropKeepsTheVisiblePixels_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QRect>("box"); // null: nothing visible

    QImage blank(40, 30, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);

    QImage single = blank;
    single.setPixelColor(7, 11, QColor(255, 0, 0, 9));
    QImage faint = blank;
    faint.setPixelColor(7, 11, QColor(255, 0, 0, 8));
    faint.setPixelColor(30, 25, QColor(0, 255, 0, 3));
    QImage spread = blank;
    spread.setPixelColor(3, 20, QColor(230, 184, 74, 255));
    spread.setPixelColor(35, 4, QColor(230, 184, 74, 100));
    spread.setPixelColor(20, 15, QColor(230, 184, 74, 8)); // ignored, inside anyway
    QImage edge = blank;
    edge.setPixelColor(39, 29, QColor(255, 255, 255, 255));
    QImage premultiplied = spread.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage opaque(12, 9, QImage::Format_RGB32);
    opaque.fill(Qt::darkBlue);

    QTest::newRow("single pixel") << single << QRect(7, 11, 1, 1);
    QTest::newRow("alpha 8 or less only") << faint << QRect();
    QTest::newRow("spread") << spread << QRect(QPoint(3, 4), QPoint(35, 20));
    QTest::newRow("last pixel") << edge << QRect(39, 29, 1, 1);
    QTest::newRow("premultiplied") << premultiplied << QRect(QPoint(3, 4), QPoint(35, 20));
    QTest::newRow("opaque") << opaque << QRect(0, 0, 12, 9);
    QTest::newRow("transparent") << blank << QRect();
    QTest::newRow("null") << QImage() << QRect();
}

void TestCastInfoDialog::cropKeepsTheVisiblePixels()
{
    QFETCH(QImage, picture);
    QFETCH(QRect, box);
    const QImage cropped = castCropToVisible(picture);
    if (box.isNull()) {
        QVERIFY(cropped.isNull());
        return;
    }
    QCOMPARE(cropped.size(), box.size());
    QCOMPARE(cropped.format(), QImage::Format_ARGB32);
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            QCOMPARE(cropped.pixel(x, y), source.pixel(box.x() + x, box.y() + y));
}

void TestCastInfoDialog::buildsTheWidgetTree()
{
    CastInfoDialog dialog;
    QCOMPARE(dialog.objectName(), QString("castInfoDialog"));
    QVERIFY(dialog.isModal());
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dialog.styleSheet(), QString("QDialog { background: transparent; }"));

    const CastInfoGeometry expected =
        castInfoGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    QCOMPARE(dialog.size(), expected.frame.size());
    QCOMPARE(dialog.pos(), expected.frame.topLeft());
    QCOMPARE(dialog.minimumSize(), expected.minimum);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
    // Showing must not re-centre it on a parent or move it elsewhere.
    QCOMPARE(dialog.geometry(), expected.frame);

    auto *root = dialog.findChild<QWidget *>("castInfoRoot");
    QVERIFY(root);
    QCOMPARE(root->geometry(), dialog.rect());
    QCOMPARE(root->layout()->contentsMargins(), QMargins(18, 12, 18, 16));

    auto *title = dialog.findChild<QLabel *>("castTitle");
    QVERIFY(title);
    QCOMPARE(title->text(), QString("Cast from \"Quillora\" to \"Tandemvue\" (this device)"));
    QVERIFY(title->wordWrap());
    QCOMPARE(title->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

    auto *close = dialog.findChild<QPushButton *>("castCloseBtn");
    QVERIFY(close);
    QCOMPARE(close->text(), QString::fromUtf8("✕"));
    QCOMPARE(close->size(), QSize(28, 28));
    QCOMPARE(close->minimumSize(), close->maximumSize());
    QCOMPARE(close->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(close->toolTip(), QString("Close"));
    QCOMPARE(close->y(), 0); // aligned to the top of the header row
    QCOMPARE(close->parentWidget(), title->parentWidget());
    QVERIFY(close->mapTo(&dialog, QPoint(0, 0)).x() > title->mapTo(&dialog, QPoint(0, 0)).x());

    const QList<QLabel *> pictures = picturesOf(dialog);
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(pictures[0]->pixmap().size(), QSize(160, 100));
    QCOMPARE(pictures[0]->size(), QSize(160, 100));
    QCOMPARE(pictures[1]->pixmap().size(), QSize(60, 104));
    QCOMPARE(pictures[1]->size(), QSize(60, 104));

    QList<QLabel *> captions = dialog.findChildren<QLabel *>("deviceCaption");
    std::sort(captions.begin(), captions.end(),
              [&](QLabel *a, QLabel *b) { return yIn(a, &dialog) < yIn(b, &dialog); });
    QCOMPARE(captions.size(), 2);
    QCOMPARE(captions[0]->text(), QString("Tandemvue"));
    QCOMPARE(captions[1]->text(), QString("Quillora"));
    auto *wifi = dialog.findChild<QLabel *>("wifiLabel");
    QVERIFY(wifi);
    QCOMPARE(wifi->text(), QString("Wi-Fi"));
    for (QLabel *label : {captions[0], captions[1], wifi}) {
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }

    const Chevrons chevrons = chevronsOf(dialog);
    QCOMPARE(chevrons.topToBottom.size(), 3);
    const QImage trimmed = castCropToVisible(QImage(":/icons/cast_chevron.png"));
    QVERIFY(!trimmed.isNull());
    QVERIFY(trimmed.width() < 48 && trimmed.height() < 32); // the margins are gone
    for (QLabel *chevron : chevrons.topToBottom) {
        QCOMPARE(chevron->pixmap().size(), trimmed.size());
        QCOMPARE(chevron->size(), trimmed.size());
    }

    // Top to bottom: player, its caption, Wi-Fi, the chevrons, the phone, its caption; all
    // centred horizontally in the panel.
    const QList<QWidget *> column{
        pictures[0], captions[0], wifi, chevrons.topToBottom[0], chevrons.topToBottom[2],
        pictures[1], captions[1]};
    for (int i = 1; i < column.size(); ++i)
        QVERIFY2(yIn(column[i - 1], &dialog) < yIn(column[i], &dialog),
                 qPrintable(QString::number(i)));
    const int centre = root->width() / 2;
    for (QWidget *widget :
         {static_cast<QWidget *>(pictures[0]), static_cast<QWidget *>(pictures[1]),
          static_cast<QWidget *>(chevrons.topToBottom[1])}) {
        const int middle = widget->mapTo(root, QPoint(widget->width() / 2, 0)).x();
        QVERIFY2(qAbs(middle - centre) <= 1,
                 qPrintable(QString("%1 vs %2").arg(middle).arg(centre)));
    }
    QCOMPARE(yIn(chevrons.topToBottom[1], &dialog),
             yIn(chevrons.topToBottom[0], &dialog) + trimmed.height());
    QCOMPARE(yIn(captions[0], &dialog), yIn(pictures[0], &dialog) + pictures[0]->height() + 7);
}

void TestCastInfoDialog::closesWithTheButtonAndEscape()
{
    {
        CastInfoDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
        QTest::mouseClick(dialog.findChild<QPushButton *>("castCloseBtn"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        CastInfoDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    {
        // Enter must not close it by way of a default button.
        CastInfoDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
    }
}

void TestCastInfoDialog::paintsWithItsColours()
{
    CastInfoDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
    auto *root = dialog.findChild<QWidget *>("castInfoRoot");
    // The dialog itself is transparent, so its picture shows the panel as it is composed.
    const QImage panel = dialog.grab().toImage();
    QCOMPARE(root->geometry(), dialog.rect());
    const QColor background(0x00, 0x10, 0x1E);
    QCOMPARE(panel.pixelColor(panel.width() / 2, panel.height() - 8), background);
    QVERIFY(pixelsNear(panel, QColor(0x88, 0x88, 0x88), 6) > 2 * panel.height()); // border
    // The rounded corners leave the very corner pixels unpainted.
    QCOMPARE(panel.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(panel.pixelColor(panel.width() - 1, panel.height() - 1).alpha(), 0);

    const auto gold = QColor(0xE6, 0xB8, 0x4A);
    auto *title = dialog.findChild<QLabel *>("castTitle");
    const QImage titleImage = title->grab().toImage();
    QVERIFY(pixelsNear(titleImage, gold) > 20);
    auto *wifi = dialog.findChild<QLabel *>("wifiLabel");
    QVERIFY(pixelsNear(wifi->grab().toImage(), gold) > 5);
    QCOMPARE(wifi->font().pixelSize(), 12);
    QVERIFY(wifi->font().bold());
    QCOMPARE(title->font().pixelSize(), 15);
    QVERIFY(title->font().bold());
    auto *caption = dialog.findChild<QLabel *>("deviceCaption");
    const QImage captionImage = caption->grab().toImage();
    QVERIFY(pixelsNear(captionImage, QColor(0xaa, 0xaa, 0xaa), 10) > 5);
    QCOMPARE(pixelsNear(captionImage, gold), 0);
    QCOMPARE(caption->font().pixelSize(), 12);
    auto *close = dialog.findChild<QPushButton *>("castCloseBtn");
    QCOMPARE(close->font().pixelSize(), 18);
    QVERIFY(pixelsNear(close->grab().toImage(), QColor(0xdd, 0xdd, 0xdd), 10) > 5);
}

void TestCastInfoDialog::chevronsLightFromThePhoneUpwards_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("middle");
    QTest::addColumn<double>("top");
    // -1: somewhere strictly between 0 and 1.
    QTest::newRow("start") << 0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("bottom rising") << 100 << -1.0 << 0.0 << 0.0;
    QTest::newRow("bottom half way") << 175 << 0.5 << 0.0 << 0.0;
    QTest::newRow("top still dark") << 400 << 1.0 << -1.0 << 0.0;
    QTest::newRow("bottom lit, top half") << 575 << 1.0 << 1.0 << 0.5;
    QTest::newRow("all lit") << 750 << 1.0 << 1.0 << 1.0;
    QTest::newRow("bottom fading first") << 925 << 0.5 << 1.0 << 1.0;
    QTest::newRow("all dark") << 1500 << 0.0 << 0.0 << 0.0;
    QTest::newRow("pause") << 1700 << 0.0 << 0.0 << 0.0;
    QTest::newRow("second cycle") << 1750 + 175 << 0.5 << 0.0 << 0.0;
}

void TestCastInfoDialog::chevronsLightFromThePhoneUpwards()
{
    QFETCH(int, time);
    QFETCH(double, bottom);
    QFETCH(double, middle);
    QFETCH(double, top);
    CastInfoDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
    QSequentialAnimationGroup *loop = loopOf(dialog);
    QVERIFY(loop);
    QCOMPARE(loop->loopCount(), -1);
    QCOMPARE(loop->duration(), 1750);
    loop->pause();
    loop->setCurrentTime(time);
    const Chevrons chevrons = chevronsOf(dialog);
    const auto check = [](double actual, double expected, const char *which) {
        if (expected < 0)
            return actual > 0.0 && actual < 1.0;
        if (qAbs(actual - expected) < 1e-6)
            return true;
        qWarning("%s chevron: %f, expected %f", which, actual, expected);
        return false;
    };
    QVERIFY(check(chevrons.bottom(), bottom, "bottom"));
    QVERIFY(check(chevrons.middle(), middle, "middle"));
    QVERIFY(check(chevrons.top(), top, "top"));
}

void TestCastInfoDialog::animationLoopsWhileOpen()
{
    auto *dialog = new CastInfoDialog;
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog, kEventWaitMs));
    QSequentialAnimationGroup *loop = loopOf(*dialog);
    QVERIFY(loop);
    QCOMPARE(loop->state(), QAbstractAnimation::Running);
    const Chevrons chevrons = chevronsOf(*dialog);
    QVERIFY(QTest::qWaitFor([&] { return chevrons.bottom() > 0.0; }, kEventWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return chevrons.top() > 0.99; }, kEventWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return loop->currentLoop() >= 1; }, kEventWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return chevrons.top() > 0.0; }, kEventWaitMs));
    // Destroying the dialog mid-cycle ends the animation with it.
    QPointer<QSequentialAnimationGroup> guard(loop);
    delete dialog;
    QVERIFY(guard.isNull());
}

void TestCastInfoDialog::missingPicturesFallBackToTexts()
{
    QVERIFY(QFile::exists(":/icons/quillora.png"));
    Q_CLEANUP_RESOURCE(cast_pictures);
    const auto restore = qScopeGuard([] { Q_INIT_RESOURCE(cast_pictures); });
    QVERIFY(!QFile::exists(":/icons/tandemvue.webp"));
    QVERIFY(!QFile::exists(":/icons/quillora.png"));
    QVERIFY(!QFile::exists(":/icons/cast_chevron.png"));

    CastInfoDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
    const QList<QLabel *> pictures = picturesOf(dialog);
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(pictures[0]->text(), QString("Tandemvue"));
    QCOMPARE(pictures[1]->text(), QString("Quillora"));
    QVERIFY(pictures[0]->pixmap().isNull());
    QVERIFY(pictures[0]->height() > 0);
    QVERIFY(yIn(pictures[1], &dialog) > yIn(pictures[0], &dialog));

    const Chevrons chevrons = chevronsOf(dialog);
    QCOMPARE(chevrons.topToBottom.size(), 3);
    for (QLabel *chevron : chevrons.topToBottom) {
        QVERIFY(chevron->pixmap().isNull());
        QCOMPARE(chevron->size(), QSize(36, 30));
    }
    QSequentialAnimationGroup *loop = loopOf(dialog);
    QVERIFY(loop);
    loop->pause();
    loop->setCurrentTime(175);
    QCOMPARE(chevrons.bottom(), 0.5);
    QCOMPARE(chevrons.top(), 0.0);
}

QTEST_MAIN(TestCastInfoDialog)
#include "test_cast_info_dialog.moc"
