#pragma once

class GoogleAuth;
class QAbstractButton;
class QWidget;

// The control window's way into the account: creates the one sign-in service as the window's
// child, shows each sign-in failure in a warning box titled "Account", opens the account dialog
// for each profile, and makes the account button ask for the profile (signed in) or open the
// dialog at once (signed out).
GoogleAuth *setUpAccount(QWidget *controlWindow, QAbstractButton *accountButton);
