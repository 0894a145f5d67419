#include "account_entry.h"

#include "account_dialog.h"
#include "google_auth.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

void showAccountDialog(QWidget *window, GoogleAuth *auth, const QJsonObject &profile, bool stale)
{
    AccountDialog dialog(window, auth, profile, stale);
    dialog.exec();
}

} // namespace

GoogleAuth *setUpAccount(QWidget *controlWindow, QAbstractButton *accountButton)
{
    auto *auth = new GoogleAuth(controlWindow);
    // Boxes and dialogs open on the next turn, outside the service's own signal emission.
    QObject::connect(auth, &GoogleAuth::loginFailed, controlWindow,
                     [controlWindow](const QString &error) {
                         QTimer::singleShot(0, controlWindow, [controlWindow, error] {
                             QMessageBox box(QMessageBox::Warning, QStringLiteral("Account"),
                                             QString(), QMessageBox::Ok, controlWindow);
                             // Server texts are shown as they are, never as markup.
                             box.setTextFormat(Qt::PlainText);
                             box.setText(error);
                             box.exec();
                         });
                     });
    QObject::connect(auth, &GoogleAuth::profileLoaded, controlWindow,
                     [controlWindow, auth](const QJsonObject &profile, bool stale) {
                         QTimer::singleShot(0, controlWindow, [=] {
                             showAccountDialog(controlWindow, auth, profile, stale);
                         });
                     });
    if (accountButton) {
        QObject::connect(accountButton, &QAbstractButton::clicked, controlWindow,
                         [controlWindow, auth] {
                             if (auth->isAuthenticated())
                                 auth->loadProfile();
                             else
                                 showAccountDialog(controlWindow, auth, QJsonObject(), false);
                         });
    }
    return auth;
}
