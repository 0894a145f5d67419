#include "app_setup.h"
#include "main_window.h"
#include "settings_home.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The control window's menu in the player's own style and palette: an entry that cannot be used
// now is drawn grey, once, and does nothing when clicked; one that can is drawn bright.
class TstMenuLook : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;
    QMenu *m_menu = nullptr;

    struct Ink {
        int pixels = 0; // pixels that differ from the menu's background
        int brightest = 0;
    };

    // The text's pixels in an entry's row, from a picture of the menu as it is on the screen.
    Ink inkOf(const QImage &shot, QAction *action) const
    {
        const QRect row = m_menu->actionGeometry(action);
        const QRgb background = shot.pixel(row.left() + 2, row.top() + 1);
        Ink ink;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                if (qAbs(qGray(c) - qGray(background)) < 24)
                    continue;
                ++ink.pixels;
                ink.brightest = std::max(ink.brightest, qGray(c));
            }
        return ink;
    }

    QAction *entry(const QString &name) const { return m_menu->findChild<QAction *>(name); }

private slots:
    void init()
    {
        clearSettings();
        m_window = std::make_unique<MainWindow>(nullptr);
        m_window->show();
        m_menu = m_window->findChild<QMenu *>("playbackMenu");
        QVERIFY(m_menu);
        m_menu->popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(m_menu));
    }

    void cleanup()
    {
        m_menu = nullptr;
        m_window.reset();
    }

    void disabledEntriesAreGreyOnce()
    {
        // Nothing is open: no subtitle file can be loaded.
        QAction *load = entry("loadSubtitleAction");
        QAction *keys = entry("shortcutsAction");
        QVERIFY(load && keys);
        QVERIFY(!load->isEnabled());
        QVERIFY(keys->isEnabled());
        const QImage shot = m_menu->grab().toImage();
        const Ink grey = inkOf(shot, load);
        const Ink bright = inkOf(shot, keys);
        QVERIFY2(grey.pixels > 20 && bright.pixels > 20,
                 qPrintable(QString("%1 %2").arg(grey.pixels).arg(bright.pixels)));
        QVERIFY2(bright.brightest >= 190, qPrintable(QString::number(bright.brightest)));
        // Grey, not the bright text and not a light copy of it beside the grey one.
        QVERIFY2(grey.brightest <= 150, qPrintable(QString::number(grey.brightest)));
    }

    void disabledEntriesDoNothing()
    {
        QAction *load = entry("loadSubtitleAction");
        QSignalSpy triggered(load, &QAction::triggered);
        QTest::mouseClick(m_menu, Qt::LeftButton, {}, m_menu->actionGeometry(load).center());
        QTest::keyClick(m_menu, Qt::Key_Return);
        QCOMPARE(triggered.size(), 0);
        // The menu stays open: the click was on nothing that can act.
        QVERIFY(m_menu->isVisible());
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir configHome;
    if (!configHome.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    qputenv("XDG_DATA_HOME", configHome.path().toUtf8());
    QApplication app(argc, argv);
    // The player's own style and palette, as start-up sets them.
    applyApplicationIdentity(app);
    TstMenuLook test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_menu_look.moc"
