#include "account_config.h"
#include "account_store.h"
#include "google_auth.h"
#include "main_window.h"
#include "wait_limits.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

// The control window's account wiring with the build's own sign-in service, under a real
// keyring: one service, the crown opening the dialog (signed out at once, signed in through the
// profile), failures in a plain-text "Account" box, and each profile opening the dialog.
class TstAccountButton : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneServiceAsChild();
    void crownWhileSignedOut();
    void crownWhileSignedIn();
    void failureShowsAccountBox();
    void profileOpensDialog();

private:
    // Runs check on the next modal window that opens, then closes it.
    void onNextModal(std::function<void(QWidget *)> check);
    GoogleAuth *service() const { return window->findChild<GoogleAuth *>(); }

    std::unique_ptr<MainWindow> window;
    int modalsSeen = 0;
};

void TstAccountButton::init()
{
    accountStoreForTest().clear();
    modalsSeen = 0;
}

void TstAccountButton::cleanup()
{
    window.reset();
}

void TstAccountButton::onNextModal(std::function<void(QWidget *)> check)
{
    QTimer::singleShot(10, this, [this, check] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            onNextModal(check);
            return;
        }
        ++modalsSeen;
        check(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
}

void TstAccountButton::oneServiceAsChild()
{
    window = std::make_unique<MainWindow>(nullptr);
    QCOMPARE(window->findChildren<GoogleAuth *>().size(), 1);
    QCOMPARE(service()->parent(), window.get());
    QVERIFY(!service()->isAuthenticated());
}

void TstAccountButton::crownWhileSignedOut()
{
    window = std::make_unique<MainWindow>(nullptr);
    QString shown;
    onNextModal([&shown](QWidget *modal) {
        shown = modal->objectName();
        // The build's own sign-in: a button where it has a client, else a sentence.
        const bool configured = !AccountConfig::fromBuild().clientId.isEmpty();
        QCOMPARE(modal->findChild<QPushButton *>("googleSignInButton") != nullptr, configured);
        QCOMPARE(modal->findChild<QLabel *>("signInUnavailable") != nullptr, !configured);
        QVERIFY(modal->findChildren<QLabel *>("fieldValue").isEmpty());
    });
    window->findChild<QPushButton *>("accountBtn")->click();
    QCOMPARE(modalsSeen, 1);
    QCOMPARE(shown, QStringLiteral("accountDialog"));
}

void TstAccountButton::crownWhileSignedIn()
{
    // A profile fetched a moment ago: the crown's profile request is answered from memory.
    QVERIFY(storeSealedState({QStringLiteral("tvb-crown"),
                              QJsonObject{{"name", "Crown User"}, {"email", "crown@example.org"}},
                              QDateTime::currentSecsSinceEpoch()}));
    window = std::make_unique<MainWindow>(nullptr);
    QVERIFY(service()->isAuthenticated());
    QStringList values;
    QWidget *parent = nullptr;
    onNextModal([&](QWidget *modal) {
        parent = modal->parentWidget();
        for (const QLabel *label : modal->findChildren<QLabel *>("fieldValue"))
            values << label->text();
        QVERIFY(!modal->findChild<QLabel *>("offlineNotice"));
    });
    window->findChild<QPushButton *>("accountBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(modalsSeen, 1, kEventWaitMs);
    QCOMPARE(values, QStringList({"Crown User", "crown@example.org"}));
    QCOMPARE(parent, window.get());
}

void TstAccountButton::failureShowsAccountBox()
{
    window = std::make_unique<MainWindow>(nullptr);
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    });
    emit service()->loginFailed(QStringLiteral("Account <b>blocked</b>"));
    QTRY_COMPARE_WITH_TIMEOUT(modalsSeen, 1, kEventWaitMs);
    QCOMPARE(title, QStringLiteral("Account"));
    QCOMPARE(text, QStringLiteral("Account <b>blocked</b>"));
    QCOMPARE(format, Qt::PlainText);
    // The service's own failure takes the same way: no client identifier in this build.
    onNextModal([&](QWidget *modal) { text = qobject_cast<QMessageBox *>(modal)->text(); });
    service()->login();
    QTRY_COMPARE_WITH_TIMEOUT(modalsSeen, 2, kEventWaitMs);
    QCOMPARE(text, QStringLiteral("Google Client ID is not configured."));
}

void TstAccountButton::profileOpensDialog()
{
    window = std::make_unique<MainWindow>(nullptr);
    QStringList values;
    bool notice = false;
    onNextModal([&](QWidget *modal) {
        for (const QLabel *label : modal->findChildren<QLabel *>("fieldValue"))
            values << label->text();
        notice = modal->findChild<QLabel *>("offlineNotice") != nullptr;
    });
    emit service()->profileLoaded(QJsonObject{{"name", "Stored"}, {"email", "s@example.org"}},
                                  true);
    QTRY_COMPARE_WITH_TIMEOUT(modalsSeen, 1, kEventWaitMs);
    // Signed out, so the dialog shows the sign-in look; the notice follows the flag.
    QVERIFY(values.isEmpty());
    QVERIFY(notice);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setOrganizationName("Veltrane Tech");
    app.setApplicationName("Tandemvue");
    TstAccountButton test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_button.moc"
