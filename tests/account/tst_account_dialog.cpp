#include "account_config.h"
#include "account_dialog.h"
#include "google_auth.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The account dialog on the offscreen platform with a real sign-in service whose session can
// only live in memory (no session bus): both looks, the offline notice, the logout question,
// the sign-in button with and without its picture, plain-text names, and placement.
class TstAccountDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void signedOutLook_data();
    void signedOutLook();
    void signedInFields_data();
    void signedInFields();
    void offlineNotice_data();
    void offlineNotice();
    void logoutQuestion_data();
    void logoutQuestion();
    void signInButtonClosesAndStartsSignIn();
    void withoutClientIdASentenceStandsInForTheButton_data();
    void withoutClientIdASentenceStandsInForTheButton();
    void withoutPicture();
    void placement_data();
    void placement();

private:
    std::unique_ptr<GoogleAuth> signedInAuth();
    static QStringList valuesOf(const QDialog &dialog);
    // Answers the next message box with the given button, remembering its title and text.
    void answerNextBox(QMessageBox::StandardButton button);

    QString boxTitle;
    QString boxText;
};

void TstAccountDialog::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Veltrane", "Tandemvue").clear();
    boxTitle.clear();
    boxText.clear();
}

std::unique_ptr<GoogleAuth> TstAccountDialog::signedInAuth()
{
    // A token from an older version, taken over at construction; it cannot be sealed here.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Veltrane", "Tandemvue")
        .setValue("auth/access_token", "tvb-dialog");
    AccountConfig config;
    config.clientId = QStringLiteral("test-client");
    auto auth = std::make_unique<GoogleAuth>(config);
    return auth;
}

QStringList TstAccountDialog::valuesOf(const QDialog &dialog)
{
    QStringList values;
    for (const QLabel *label : dialog.findChildren<QLabel *>("fieldValue")) {
        if (label->isHidden() && label->parentWidget()->isHidden())
            continue;
        values << label->text();
    }
    return values;
}

void TstAccountDialog::answerNextBox(QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, this, [this, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerNextBox(button);
            return;
        }
        boxTitle = box->windowTitle();
        boxText = box->text();
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        box->button(button)->click();
    });
}

void TstAccountDialog::signedOutLook_data()
{
    QTest::addColumn<bool>("withService");
    QTest::newRow("no service") << false;
    QTest::newRow("service without a token") << true;
}

void TstAccountDialog::signedOutLook()
{
    QFETCH(bool, withService);
    std::unique_ptr<GoogleAuth> auth;
    AccountConfig config;
    config.clientId = QStringLiteral("test-client");
    if (withService)
        auth = std::make_unique<GoogleAuth>(config);
    AccountDialog dialog(nullptr, auth.get(), QJsonObject{{"name", "Ignored"}}, false);
    QCOMPARE(dialog.objectName(), QStringLiteral("accountDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Veltrane Account"));
    QVERIFY(dialog.isModal());
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dialog.minimumSize(), QSize(780, 480));
    QVERIFY(dialog.findChild<QWidget *>("accountRoot"));
    QCOMPARE(dialog.findChild<QLabel *>("dialogTitle")->text(),
             QStringLiteral("Your Veltrane account"));
    QCOMPARE(dialog.findChild<QLabel *>("cardTitle")->text(), QStringLiteral("ACCOUNT"));
    QCOMPARE(dialog.findChild<QFrame *>("cardDivider")->height(), 1);
    QVERIFY(dialog.findChildren<QLabel *>("fieldName").isEmpty());
    QVERIFY(!dialog.findChild<QPushButton *>("primaryAccountButton"));
    QVERIFY(!dialog.findChild<QLabel *>("offlineNotice"));
    QVERIFY(!dialog.findChild<QLabel *>("signInUnavailable"));
    const auto *signIn = dialog.findChild<QPushButton *>("googleSignInButton");
    QVERIFY(signIn);
    QCOMPARE(signIn->size(), QSize(212, 48));
    QCOMPARE(signIn->iconSize(), QSize(212, 48));
    QVERIFY(!signIn->icon().isNull());
    QCOMPARE(signIn->toolTip(), QStringLiteral("Continue with Google"));
    QCOMPARE(signIn->accessibleName(), QStringLiteral("Continue with Google"));
    QVERIFY(signIn->isFlat());
    const auto *close = dialog.findChild<QPushButton *>("secondaryAccountButton");
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QVERIFY(close->minimumWidth() >= 100 && close->minimumHeight() >= 36);
    // Centred in the card.
    dialog.show();
    const QWidget *card = dialog.findChild<QWidget *>("accountCard");
    QVERIFY(qAbs(signIn->geometry().center().x() - card->rect().center().x()) <= 1);
}

void TstAccountDialog::signedInFields_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QStringList>("values");
    const QString dash = QStringLiteral("\u2014");
    QTest::newRow("name and e-mail")
        << QJsonObject{{"name", "Ada Example"}, {"email", "ada@example.org"}, {"id", 3}}
        << QStringList{"Ada Example", "ada@example.org"};
    QTest::newRow("empty profile") << QJsonObject() << QStringList{dash, dash};
    QTest::newRow("name that is HTML")
        << QJsonObject{{"name", "<b>Ada</b><img src=x>"}, {"email", "<a href=x>m</a>"}}
        << QStringList{"<b>Ada</b><img src=x>", "<a href=x>m</a>"};
    QTest::newRow("values that are not text")
        << QJsonObject{{"name", QJsonObject{{"first", "Ada"}}}, {"email", 5}}
        << QStringList{dash, dash};
}

void TstAccountDialog::signedInFields()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QStringList, values);
    auto auth = signedInAuth();
    QVERIFY(auth->isAuthenticated());
    AccountDialog dialog(nullptr, auth.get(), profile, false);
    QStringList captions;
    for (const QLabel *label : dialog.findChildren<QLabel *>("fieldName"))
        captions << label->text();
    QCOMPARE(captions, QStringList({"NAME", "EMAIL"}));
    QCOMPARE(valuesOf(dialog), values);
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        if (label->objectName() == QLatin1String("fieldValue")) {
            QVERIFY(label->wordWrap());
            QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
    }
    QCOMPARE(dialog.findChild<QPushButton *>("primaryAccountButton")->text(),
             QStringLiteral("Log out"));
    QVERIFY(!dialog.findChild<QPushButton *>("googleSignInButton"));
}

void TstAccountDialog::offlineNotice_data()
{
    QTest::addColumn<bool>("stale");
    QTest::newRow("stored copy") << true;
    QTest::newRow("fresh") << false;
}

void TstAccountDialog::offlineNotice()
{
    QFETCH(bool, stale);
    auto auth = signedInAuth();
    AccountDialog dialog(nullptr, auth.get(), QJsonObject{{"name", "Ada"}}, stale);
    const auto *notice = dialog.findChild<QLabel *>("offlineNotice");
    QCOMPARE(notice != nullptr, stale);
    if (notice) {
        QCOMPARE(notice->text(),
                 QStringLiteral("Offline mode: showing the last saved account information."));
        dialog.show();
        const QWidget *card = dialog.findChild<QWidget *>("accountCard");
        QVERIFY(notice->geometry().top() >= card->geometry().bottom());
    }
}

void TstAccountDialog::logoutQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("Yes") << int(QMessageBox::Yes);
}

void TstAccountDialog::logoutQuestion()
{
    QFETCH(int, answer);
    const bool yes = answer == QMessageBox::Yes;
    auto auth = signedInAuth();
    QSignalSpy loggedOut(auth.get(), &GoogleAuth::loggedOut);
    AccountDialog dialog(nullptr, auth.get(), QJsonObject{{"name", "Ada"}, {"email", "a@x"}}, true);
    dialog.show();
    answerNextBox(QMessageBox::StandardButton(answer));
    dialog.findChild<QPushButton *>("primaryAccountButton")->click();
    QCOMPARE(boxTitle, QStringLiteral("Log out"));
    QCOMPARE(boxText, QStringLiteral("Are you sure you want to log out?"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(auth->isAuthenticated(), !yes);
    QCOMPARE(loggedOut.size(), yes ? 1 : 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(valuesOf(dialog), yes ? QStringList() : QStringList({"Ada", "a@x"}));
    QCOMPARE(dialog.findChild<QPushButton *>("primaryAccountButton") != nullptr, !yes);
    QCOMPARE(dialog.findChild<QPushButton *>("googleSignInButton") != nullptr, yes);
    QVERIFY(dialog.findChild<QLabel *>("offlineNotice"));
    if (yes) {
        // The new button signs in like the first one.
        QSignalSpy failed(auth.get(), &GoogleAuth::loginFailed);
        dialog.findChild<QPushButton *>("googleSignInButton")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(failed.size(), 1);
    }
}

void TstAccountDialog::signInButtonClosesAndStartsSignIn()
{
    AccountConfig config;
    config.clientId = QStringLiteral("test-client");
    GoogleAuth auth{config};
    QSignalSpy failed(&auth, &GoogleAuth::loginFailed);
    AccountDialog dialog(nullptr, &auth, QJsonObject(), false);
    dialog.show();
    dialog.findChild<QPushButton *>("googleSignInButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // login() ran: with no endpoints configured it says so at once.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), untrustedEndpointText());
}

void TstAccountDialog::withoutClientIdASentenceStandsInForTheButton_data()
{
    QTest::addColumn<bool>("afterLogout");
    QTest::newRow("signed out") << false;
    QTest::newRow("just logged out") << true;
}

void TstAccountDialog::withoutClientIdASentenceStandsInForTheButton()
{
    QFETCH(bool, afterLogout);
    if (afterLogout)
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Veltrane", "Tandemvue")
            .setValue("auth/access_token", "tvb-dialog");
    GoogleAuth auth{AccountConfig()};
    QCOMPARE(auth.isAuthenticated(), afterLogout);
    QSignalSpy failed(&auth, &GoogleAuth::loginFailed);
    AccountDialog dialog(nullptr, &auth, QJsonObject(), false);
    dialog.show();
    if (afterLogout) {
        answerNextBox(QMessageBox::Yes);
        dialog.findChild<QPushButton *>("primaryAccountButton")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!auth.isAuthenticated());
    }
    QVERIFY(!dialog.findChild<QPushButton *>("googleSignInButton"));
    const auto *sentence = dialog.findChild<QLabel *>("signInUnavailable");
    QVERIFY(sentence);
    // A widget added to a shown layout shows on the next turn of the event loop.
    QTRY_VERIFY(sentence->isVisible());
    QCOMPARE(sentence->textFormat(), Qt::PlainText);
    QCOMPARE(sentence->text(),
             QStringLiteral("Signing in is not available in this build of Tandemvue."));
    // Inside the card, not cut.
    const QWidget *card = dialog.findChild<QWidget *>("accountCard");
    QVERIFY(card->rect().contains(QRect(sentence->mapTo(card, QPoint(0, 0)), sentence->size())));
    QVERIFY(sentence->width() >= sentence->fontMetrics().horizontalAdvance("Signing in is"));
    QCOMPARE(failed.size(), 0);
    QVERIFY(dialog.isVisible());
}

void TstAccountDialog::withoutPicture()
{
    Q_CLEANUP_RESOURCE(account_pictures);
    AccountDialog dialog(nullptr, nullptr, QJsonObject(), false);
    Q_INIT_RESOURCE(account_pictures);
    const auto *signIn = dialog.findChild<QPushButton *>("googleSignInButton");
    QCOMPARE(signIn->text(), QStringLiteral("Continue with Google"));
    QVERIFY(signIn->icon().isNull());
    QVERIFY(signIn->minimumWidth() >= 190 && signIn->minimumHeight() >= 44);
}

void TstAccountDialog::placement_data()
{
    QTest::addColumn<int>("screenIndex");
    QTest::newRow("fits: centred") << 0;
    QTest::newRow("screen smaller than the dialog: shrunk to it") << 1;
}

void TstAccountDialog::placement()
{
    QFETCH(int, screenIndex);
    const QList<QScreen *> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QScreen *screen = screens.at(screenIndex);
    QWidget parent;
    parent.setScreen(screen);
    auto auth = signedInAuth();
    AccountDialog dialog(&parent, auth.get(), QJsonObject{{"name", "Ada"}}, false);
    const QRect area = screen->availableGeometry();
    // Never beyond the screen.
    QVERIFY(area.contains(dialog.geometry()));
    if (screenIndex == 1) {
        QCOMPARE(dialog.geometry(), area);
    } else {
        QCOMPARE(dialog.x(), area.center().x() - dialog.width() / 2);
        QCOMPARE(dialog.y(), area.center().y() - dialog.height() / 2);
    }
}

int main(int argc, char **argv)
{
    QTemporaryDir configHome;
    if (!configHome.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    // A large screen and, to its right, one smaller than the dialog's minimum size.
    const QString screens = configHome.filePath("screens.json");
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens": [
        {"name": "large", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96,
         "logicalBaseDpi": 96, "dpr": 1},
        {"name": "small", "x": 1600, "y": 0, "width": 640, "height": 400, "logicalDpi": 96,
         "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toUtf8());
    QApplication app(argc, argv);
    TstAccountDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_dialog.moc"
