#include "account_dialog.h"

#include "google_auth.h"
#include "screen_fit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char kStyleSheet[] = R"CSS(
QDialog#accountDialog { background: transparent; border: none; }
QWidget#accountRoot { background-color: #00101E; border: 1px solid #888; border-radius: 10px; }
QLabel { color: #E7F0F7; }
QLabel#dialogTitle { color: #FFFFFF; font-size: 23px; font-weight: 700; }
QLabel#dialogSubtitle { color: #9FB4C4; font-size: 12px; }
QFrame#accountCard { background: #071C2B; border: 1px solid #244255; border-radius: 13px; }
QLabel#cardTitle { color: #FFFFFF; font-size: 15px; font-weight: 700; }
QLabel#fieldName { color: #8FA8BA; font-size: 11px; }
QLabel#fieldValue { color: #F0F6FA; font-size: 13px; font-weight: 600; }
QFrame#cardDivider { background: #244255; max-height: 1px; }
QPushButton { border-radius: 7px; padding: 8px 13px; font-size: 12px; font-weight: 600; }
QPushButton#primaryAccountButton { color: #FFE8A3; background: #493514; border: 1px solid #8A6425; }
QPushButton#primaryAccountButton:hover { color: #FFF0C2; background: #60471B; border-color: #B88736; }
QPushButton#primaryAccountButton:pressed { background: #38280F; border-color: #76531D; }
QPushButton#primaryAccountButton:disabled { color: #8D7955; background: #292319; border-color: #49402D; }
QPushButton#secondaryAccountButton { color: #DDEAF2; background: #102D40; border: 1px solid #36566A; }
QPushButton#secondaryAccountButton:hover { background: #173B52; border-color: #5C879F; }
QPushButton#googleSignInButton { background: transparent; border: none; padding: 0; margin: 0; }
QPushButton#googleSignInButton:hover, QPushButton#googleSignInButton:pressed { background: transparent; border: none; }
QLabel#signInUnavailable { color: #F4D35E; font-size: 13px; }
QLabel#offlineNotice { color: #F4D35E; background: #2B281A; border: 1px solid #65552A; border-radius: 6px; padding: 8px 10px; font-size: 11px; }
)CSS";

const QString kSignInText = QStringLiteral("Continue with Google");

// Names, e-mail addresses and server texts are data, never markup.
QLabel *plainLabel(const QString &text, const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

struct Card {
    QFrame *frame;
    QVBoxLayout *layout;
};

Card makeCard(const QString &title, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("accountCard"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 17, 18, 17);
    layout->setSpacing(10);
    layout->addWidget(plainLabel(title, "cardTitle", frame));
    auto *divider = new QFrame(frame);
    divider->setObjectName(QStringLiteral("cardDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    return {frame, layout};
}

QWidget *addField(QVBoxLayout *cardLayout, const QString &caption, const QString &value,
                  QWidget *card)
{
    auto *row = new QWidget(card);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(plainLabel(caption, "fieldName", row));
    QLabel *valueLabel =
        plainLabel(value.isEmpty() ? QStringLiteral("\u2014") : value, "fieldValue", row);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueLabel->setWordWrap(true);
    layout->addWidget(valueLabel);
    cardLayout->addWidget(row);
    return row;
}

QPushButton *makeActionButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(38);
    button->setMinimumWidth(0);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

QPixmap loadGoogleButtonPicture()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        QStringLiteral(":/icons/google_auth_dark.png"),
        QStringLiteral(":/google_auth_dark.png"),
        QDir(appDir).filePath(QStringLiteral("icons/google_auth_dark.png")),
        QDir(appDir).filePath(QStringLiteral("google_auth_dark.png")),
    };
    for (const QString &path : candidates) {
        QImageReader reader(path);
        if (!reader.canRead())
            continue;
        const QImage image = reader.read();
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    return {};
}

int roundedHalfAway(double value)
{
    return int(std::lround(value));
}

QPushButton *makeGoogleSignInButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("googleSignInButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(kSignInText);
    button->setAccessibleName(kSignInText);
    button->setFlat(true);
    const QPixmap picture = loadGoogleButtonPicture();
    if (picture.isNull()) {
        button->setText(kSignInText);
        button->setMinimumSize(190, 44);
        return button;
    }
    const double ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
    const int width = roundedHalfAway(picture.width() / ratio);
    const int height = roundedHalfAway(picture.height() / ratio);
    button->setIcon(QIcon(picture));
    const QSize iconSize(roundedHalfAway(0.6 * width), roundedHalfAway(0.6 * height));
    button->setIconSize(iconSize);
    button->setFixedSize(iconSize);
    return button;
}

void connectSignIn(QPushButton *button, QDialog *dialog, QPointer<GoogleAuth> auth)
{
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, auth] {
        dialog->accept();
        if (auth)
            auth->login();
    });
}

// The sign-in button, or, in a build without sign-in, a sentence in its place: a button that
// can only say "no" after the click is no button at all.
void addSignIn(QVBoxLayout *column, QDialog *dialog, QPointer<GoogleAuth> auth, QWidget *card)
{
    if (auth && !auth->signInConfigured()) {
        QLabel *sentence = plainLabel(QStringLiteral("Signing in is not available in this build "
                                                     "of Tandemvue."),
                                      "signInUnavailable", card);
        sentence->setWordWrap(true);
        sentence->setAlignment(Qt::AlignCenter);
        column->addWidget(sentence);
        return;
    }
    QPushButton *signIn = makeGoogleSignInButton(card);
    column->addWidget(signIn, 0, Qt::AlignHCenter);
    connectSignIn(signIn, dialog, auth);
}

// Centred on the screen, but never off its top-left corner, and pulled back inside where it
// would reach past the right or bottom edge.
void placeOnScreen(QDialog *dialog, QWidget *parent)
{
    QScreen *screen =
        parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    int x = area.center().x() - dialog->width() / 2;
    int y = area.center().y() - dialog->height() / 2;
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    if (x + dialog->width() > area.left() + area.width())
        x = std::max(area.left(), area.left() + area.width() - dialog->width());
    if (y + dialog->height() > area.top() + area.height())
        y = std::max(area.top(), area.top() + area.height() - dialog->height());
    dialog->move(x, y);
}

} // namespace

AccountDialog::AccountDialog(QWidget *parent, GoogleAuth *auth, const QJsonObject &profile,
                             bool stale)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("accountDialog"));
    const bool signedIn = auth && auth->isAuthenticated();
    const QPointer<GoogleAuth> service(auth);

    setWindowTitle(QStringLiteral("Veltrane Account"));
    setModal(true);
    setMinimumSize(780, 480);
    resize(860, 520);
    setStyleSheet(QLatin1String(kStyleSheet));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *root = new QWidget(this);
    root->setObjectName(QStringLiteral("accountRoot"));
    outer->addWidget(root);
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(24, 22, 24, 20);
    rootLayout->setSpacing(8);

    rootLayout->addWidget(plainLabel(QStringLiteral("Your Veltrane account"), "dialogTitle", root));
    rootLayout->addWidget(plainLabel(QStringLiteral("Your account for the Tandemvue 3D player."),
                                     "dialogSubtitle", root));
    rootLayout->addSpacing(8);
    auto *cardRow = new QHBoxLayout;
    cardRow->setSpacing(16);
    rootLayout->addLayout(cardRow, 1);

    const Card card = makeCard(QStringLiteral("ACCOUNT"), root);
    cardRow->addWidget(card.frame, 1);

    QWidget *nameRow = nullptr;
    QWidget *emailRow = nullptr;
    if (signedIn) {
        nameRow = addField(card.layout, QStringLiteral("NAME"),
                           profile.value(QLatin1String("name")).toString(), card.frame);
        emailRow = addField(card.layout, QStringLiteral("EMAIL"),
                            profile.value(QLatin1String("email")).toString(), card.frame);
    }
    card.layout->addStretch(1);

    auto *buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(7);
    if (signedIn) {
        QPushButton *logoutButton =
            makeActionButton(QStringLiteral("Log out"), "primaryAccountButton", card.frame);
        buttonColumn->addWidget(logoutButton);
        connect(logoutButton, &QPushButton::clicked, this,
                [this, service, card, buttonColumn, logoutButton, nameRow, emailRow] {
                    const auto answer =
                        QMessageBox::question(this, QStringLiteral("Log out"),
                                              QStringLiteral("Are you sure you want to log out?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
                    if (answer != QMessageBox::Yes || !service)
                        return;
                    service->logout();
                    for (QWidget *row : {nameRow, emailRow}) {
                        card.layout->removeWidget(row);
                        row->hide();
                        row->deleteLater();
                    }
                    buttonColumn->removeWidget(logoutButton);
                    logoutButton->hide();
                    logoutButton->deleteLater();
                    addSignIn(buttonColumn, this, service, card.frame);
                    card.layout->addStretch(1);
                });
    } else {
        addSignIn(buttonColumn, this, service, card.frame);
    }
    card.layout->addLayout(buttonColumn);
    if (!signedIn)
        card.layout->addStretch(1);

    if (stale)
        rootLayout->addWidget(
            plainLabel(QStringLiteral("Offline mode: showing the last saved account information."),
                       "offlineNotice", root));

    auto *bottomRow = new QHBoxLayout;
    bottomRow->addStretch(1);
    auto *closeButton = new QPushButton(QStringLiteral("Close"), root);
    closeButton->setObjectName(QStringLiteral("secondaryAccountButton"));
    closeButton->setMinimumSize(100, 36);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    bottomRow->addWidget(closeButton);
    rootLayout->addLayout(bottomRow);

    ensurePolished();
    adjustSize();
    // Never beyond the screen, at any scale.
    fitDialogToScreen(this, QSize(860, 520));
    placeOnScreen(this, parent);
}
