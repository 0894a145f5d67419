#include "about_dialog.h"
#include "account_dialog.h"
#include "cast_info_dialog.h"
#include "google_auth.h"
#include "main_window.h"
#include "node_js_required_dialog.h"
#include "player_preferences.h"
#include "plug_dongle_prompt.h"
#include "settings_dialog.h"
#include "settings_home.h"
#include "shortcuts_dialog.h"
#include "wait_limits.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// Every dialog on a 1600×1000 screen under a real window manager, at the scale the test runs
// with (QT_SCALE_FACTOR 1, 1.5 and 2 in three runs): its frame inside the screen, nothing
// squeezed below the least size its layout needs (so nothing overlaps), and what is taller than
// the screen scrolls. Also the dongle prompt's "Don't show again" and its "Get more info" with
// no way to open a browser.
class TstDialogsFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void dialogInsideTheScreen_data();
    void dialogInsideTheScreen();
    void promptRemembersDontShowAgain();
    void moreInfoWithoutABrowserShowsTheAddress();

private:
    static void checkFits(QDialog *dialog);

    QProcess m_openbox;
    std::unique_ptr<MainWindow> m_window;
};

void TstDialogsFit::initTestCase()
{
    m_openbox.start("openbox", {"--sm-disable"});
    QVERIFY2(m_openbox.waitForStarted(kEventWaitMs), "openbox did not start");
    QVERIFY(QTest::qWaitFor(
        [] {
            QProcess xprop;
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            xprop.waitForFinished(kEventWaitMs);
            return xprop.readAllStandardOutput().contains("window id");
        },
        kEventWaitMs));
    qInfo("scale %s, screen %dx%d logical", qgetenv("QT_SCALE_FACTOR").constData(),
          QGuiApplication::primaryScreen()->geometry().width(),
          QGuiApplication::primaryScreen()->geometry().height());
}

void TstDialogsFit::cleanupTestCase()
{
    if (m_openbox.state() != QProcess::NotRunning) {
        m_openbox.terminate();
        if (!m_openbox.waitForFinished(3000))
            m_openbox.kill();
    }
}

void TstDialogsFit::init()
{
    clearSettings();
    m_window = std::make_unique<MainWindow>(nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
}

void TstDialogsFit::cleanup()
{
    m_window.reset();
}

void TstDialogsFit::checkFits(QDialog *dialog)
{
    QVERIFY(QTest::qWaitForWindowExposed(dialog, kEventWaitMs));
    const QRect area = dialog->screen()->availableGeometry();
    // The window manager has its say about the frame soon after the dialog shows, later on a
    // loaded machine: a dialog it has not placed yet may be given the time.
    QTest::qWait(300);
    QTRY_VERIFY2(area.contains(dialog->frameGeometry()),
                 qPrintable(QString("frame %1,%2 %3x%4 on %5x%6")
                                .arg(dialog->frameGeometry().x())
                                .arg(dialog->frameGeometry().y())
                                .arg(dialog->frameGeometry().width())
                                .arg(dialog->frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->layout() || qobject_cast<QScrollBar *>(widget))
            continue;
        const QSize least = widget->layout()->minimumSize();
        const QString name = widget->objectName().isEmpty()
                                 ? QString::fromLatin1(widget->metaObject()->className())
                                 : widget->objectName();
        QVERIFY2(widget->width() >= least.width() && widget->height() >= least.height(),
                 qPrintable(QString("%1 is %2x%3, needs %4x%5")
                                .arg(name)
                                .arg(widget->width())
                                .arg(widget->height())
                                .arg(least.width())
                                .arg(least.height())));
    }
    // What does not fit can be reached.
    for (QScrollArea *scroll : dialog->findChildren<QScrollArea *>()) {
        if (!scroll->isVisible() || !scroll->widget())
            continue;
        const int hidden = scroll->widget()->height() - scroll->viewport()->height();
        QVERIFY(hidden <= 0 || scroll->verticalScrollBar()->maximum() >= hidden);
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    }
}

void TstDialogsFit::dialogInsideTheScreen_data()
{
    QTest::addColumn<QString>("which");
    for (const char *name :
         {"About", "Cast", "Account", "Node.js", "Shortcuts", "Settings", "Dongle prompt"})
        QTest::newRow(name) << QString(name);
}

void TstDialogsFit::dialogInsideTheScreen()
{
    QFETCH(QString, which);
    GoogleAuth auth{AccountConfig()};
    std::unique_ptr<QDialog> owned;
    QDialog *dialog = nullptr;
    if (which == "About")
        owned = std::make_unique<AboutDialog>(m_window.get());
    else if (which == "Cast")
        owned = std::make_unique<CastInfoDialog>(m_window.get());
    else if (which == "Account")
        owned = std::make_unique<AccountDialog>(m_window.get(), &auth, QJsonObject(), true);
    else if (which == "Node.js")
        owned = std::make_unique<NodeJsRequiredDialog>(m_window.get());
    else if (which == "Shortcuts")
        owned = std::make_unique<ShortcutsDialog>(m_window.get());
    else if (which == "Settings")
        owned = std::make_unique<SettingsDialog>(m_window->findChild<PlayerPreferences *>(),
                                                 m_window.get());
    if (owned) {
        dialog = owned.get();
        // Shown without a modal loop of its own, as exec() would show it.
        dialog->show();
    } else {
        showPlugDonglePrompt(m_window.get());
        dialog = plugDonglePromptOf(m_window.get());
    }
    QVERIFY(dialog);
    if (which == "Settings") {
        // At its tallest: a refusal said under the fields.
        auto *folder = dialog->findChild<QLineEdit *>("screenshotFolderEdit");
        QVERIFY(folder);
        folder->setText("/proc/tandemvue/screenshots/of/the/holidays");
        emit folder->editingFinished();
        QVERIFY(dialog->findChild<QLabel *>("settingsProblem")->isVisibleTo(dialog));
    }
    checkFits(dialog);
    // For a look as a user sees it: TANDEMVUE_SHOTS_DIR=folder keeps a picture of the screen.
    const QString shots = qEnvironmentVariable("TANDEMVUE_SHOTS_DIR");
    if (!shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(shots).filePath(QString("%1-%2.png")
                                     .arg(which.left(6).remove(' '))
                                     .arg(qEnvironmentVariable("QT_SCALE_FACTOR"))));
    if (!owned)
        closePlugDonglePrompt(m_window.get());
}

void TstDialogsFit::promptRemembersDontShowAgain()
{
    showPlugDonglePrompt(m_window.get());
    QPointer<QDialog> prompt = plugDonglePromptOf(m_window.get());
    QVERIFY(prompt);
    auto *box = prompt->findChild<QCheckBox *>("plugDontShowAgain");
    QVERIFY(box);
    QVERIFY(!box->isChecked());
    QVERIFY(!box->toolTip().isEmpty());
    box->click();
    prompt->close();
    QTRY_VERIFY(!prompt);
    QCOMPARE(storedSetting("player/hideDonglePrompt").toString(), QString("true"));
    // Not again in this run, nor in the next (the setting is read each time).
    showPlugDonglePrompt(m_window.get());
    QVERIFY(!plugDonglePromptOf(m_window.get()));
    storeSetting("player/hideDonglePrompt", false);
    showPlugDonglePrompt(m_window.get());
    QVERIFY(plugDonglePromptOf(m_window.get()));
    closePlugDonglePrompt(m_window.get());
}

void TstDialogsFit::moreInfoWithoutABrowserShowsTheAddress()
{
    // No program to hand the page to: opening it fails.
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    for (const char *name : {"BROWSER", "DE", "XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION"})
        qunsetenv(name);
    showPlugDonglePrompt(m_window.get());
    QPointer<QDialog> prompt = plugDonglePromptOf(m_window.get());
    QVERIFY(prompt);
    auto *failure = prompt->findChild<QLabel *>("plugInfoFailure");
    auto *address = prompt->findChild<QLineEdit *>("plugInfoAddress");
    QVERIFY(failure && address);
    QVERIFY(failure->isHidden() && address->isHidden());
    prompt->findChild<QPushButton *>("plugInfoBtn")->click();
    qputenv("PATH", path);
    QVERIFY(prompt);
    QVERIFY(prompt->isVisible());
    QVERIFY(failure->isVisible());
    QVERIFY(failure->text().contains("could not be opened"));
    QVERIFY(address->isVisible());
    QVERIFY(address->isReadOnly());
    QCOMPARE(address->text(), hardwareInfoUrl().toString());
    QCOMPARE(address->selectedText(), address->text());
    checkFits(prompt);
    closePlugDonglePrompt(m_window.get());
}

TV_UI_TEST_MAIN(TstDialogsFit, )
#include "tst_dialogs_fit.moc"
