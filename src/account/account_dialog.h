#pragma once

#include <QDialog>
#include <QJsonObject>

class GoogleAuth;

// The account window: the signed-in user's name and e-mail with "Log out", or a button that
// starts the browser sign-in. Opened modally by the control window, once per profile.
class AccountDialog : public QDialog {
public:
    // auth may be null, which shows the signed-out look; it is not owned. stale marks a profile
    // that is the stored copy because the backend could not be reached.
    AccountDialog(QWidget *parent, GoogleAuth *auth, const QJsonObject &profile, bool stale);
};
