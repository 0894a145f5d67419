#include "cast_info_dialog.h"

#include "cast_info_rules.h"
#include "screen_fit.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char playerPicture[] = ":/icons/tandemvue.webp";
const char phonePicture[] = ":/icons/quillora.png";
const char chevronPicture[] = ":/icons/cast_chevron.png";

constexpr int chevronCount = 3;
constexpr QSize emptyChevronSize(36, 30);
constexpr int chevronStaggerMs = 200;
constexpr int chevronFadeMs = 350;
constexpr int cyclePauseMs = 250;

// Id selectors of the labels carry the type too: "#castInfoRoot QLabel" would otherwise outrank
// a plain "#castTitle" and paint every label the same grey.
const char rootStyle[] = R"(
#castInfoRoot { background: #00101E; border: 1px solid #888; border-radius: 10px; }
#castInfoRoot QLabel { color: #ddd; }
QLabel#castTitle { color: #E6B84A; font-size: 15px; font-weight: bold; }
QLabel#deviceCaption { color: #aaa; font-size: 12px; }
QLabel#wifiLabel { color: #E6B84A; font-size: 12px; font-weight: bold; }
QLabel#castConnection { color: #ddd; font-size: 12px; }
QLabel#castDiscoveryFailed { color: #E6B84A; font-size: 12px; }
QPushButton#castCloseBtn { border: none; background: transparent; color: #ddd; font-size: 18px;
                           font-weight: bold; }
QPushButton#castCloseBtn:hover { color: #fff; }
)";

QRect availableArea()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return castInfoFallbackArea();
}

} // namespace

CastInfoDialog::CastInfoDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName("castInfoDialog");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet("QDialog { background: transparent; }");

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *root = new QFrame(this);
    root->setObjectName("castInfoRoot");
    root->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    root->setStyleSheet(rootStyle);
    outer->addWidget(root);

    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(18, 12, 18, 16);
    rootLayout->setSpacing(4);
    rootLayout->addWidget(buildHeader());

    // The pictures keep their natural size: on a short (or highly scaled) screen the column
    // scrolls rather than squeezing them over one another.
    auto *body = new QWidget;
    m_content = new QVBoxLayout(body);
    m_content->setContentsMargins(0, 5, 0, 0);
    m_content->setSpacing(0);
    rootLayout->addWidget(scrollableBody(body, root), 1);

    QList<QGraphicsOpacityEffect *> chevronEffects;
    buildContent(chevronEffects);
    // Bottom first: the light travels from the phone towards the player.
    std::reverse(chevronEffects.begin(), chevronEffects.end());
    startChevronAnimation(chevronEffects);

    const CastInfoGeometry geometry = castInfoGeometry(availableArea());
    setMinimumSize(geometry.minimum);
    resize(geometry.frame.size());
    move(geometry.frame.topLeft());
    // The frame never beyond the screen, whatever the column needs.
    setMaximumSize(availableArea().size());
}

QWidget *CastInfoDialog::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    auto *title =
        new QLabel(QStringLiteral("Cast from \"Quillora\" to \"Tandemvue\" (this device)"));
    title->setObjectName("castTitle");
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(title, 1);

    auto *close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName("castCloseBtn");
    close->setFixedSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip("Close");
    // Not the default button: Enter must not close the dialog by surprise.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

void CastInfoDialog::buildContent(QList<QGraphicsOpacityEffect *> &chevronEffects)
{
    addPicture(playerPicture, "Tandemvue");
    m_content->addSpacing(7);
    addCentredText("Tandemvue", "deviceCaption");
    m_content->addSpacing(5);
    addCentredText("Wi-Fi", "wifiLabel");
    m_content->addSpacing(2);

    const QImage chevron = castCropToVisible(QImage(chevronPicture));
    auto *chevrons = new QVBoxLayout;
    chevrons->setContentsMargins(0, 0, 0, 0);
    chevrons->setSpacing(0);
    for (int i = 0; i < chevronCount; ++i) {
        auto *label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (chevron.isNull()) {
            label->setFixedSize(emptyChevronSize);
        } else {
            label->setPixmap(QPixmap::fromImage(chevron));
            label->setFixedSize(chevron.size());
        }
        auto *effect = new QGraphicsOpacityEffect(label);
        effect->setOpacity(0.0);
        label->setGraphicsEffect(effect);
        chevronEffects.append(effect);
        chevrons->addWidget(label, 0, Qt::AlignHCenter);
    }
    m_content->addLayout(chevrons);

    m_content->addSpacing(2);
    m_content->addSpacing(3);
    addPicture(phonePicture, "Quillora");
    m_content->addSpacing(7);
    addCentredText("Quillora", "deviceCaption");
    m_content->addStretch(1);
}

CastInfoDialog::CastInfoDialog(const CastConnectionInfo &connection, QWidget *parent)
    : CastInfoDialog(parent)
{
    addConnectionLines(connection);
}

void CastInfoDialog::addConnectionLines(const CastConnectionInfo &connection)
{
    const bool noNetwork = castHasNoNetwork(connection);
    if (noNetwork) {
        if (auto *network = findChild<QLabel *>(QStringLiteral("wifiLabel")))
            network->setText(QStringLiteral("No network"));
    }
    m_content->addSpacing(10);
    const QStringList lines = castConnectionLines(connection);
    for (int i = 0; i < lines.size(); ++i) {
        // Everything after the computer's name is the trouble when something is wrong.
        const bool failure = i > 0 && (noNetwork || connection.port == 0 ||
                                       (!connection.advertised && i == lines.size() - 1));
        auto *label = new QLabel(lines[i]);
        label->setObjectName(failure ? "castDiscoveryFailed" : "castConnection");
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_content->addWidget(label);
    }
    m_content->addStretch(1);
}

void CastInfoDialog::addPicture(const QString &resource, const QString &fallbackText)
{
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    const QPixmap picture(resource);
    if (picture.isNull()) {
        label->setText(fallbackText);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        label->setPixmap(picture);
        label->setFixedSize(picture.deviceIndependentSize().toSize());
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    m_content->addWidget(label, 0, Qt::AlignHCenter);
}

void CastInfoDialog::addCentredText(const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_content->addWidget(label);
}

void CastInfoDialog::startChevronAnimation(const QList<QGraphicsOpacityEffect *> &bottomToTop)
{
    auto *cycle = new QSequentialAnimationGroup(this);
    for (const auto &[from, to] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}}) {
        auto *phase = new QParallelAnimationGroup;
        for (int k = 0; k < bottomToTop.size(); ++k) {
            auto *staggered = new QSequentialAnimationGroup;
            staggered->addPause(chevronStaggerMs * k);
            auto *fade = new QPropertyAnimation(bottomToTop[k], "opacity");
            fade->setStartValue(from);
            fade->setEndValue(to);
            fade->setDuration(chevronFadeMs);
            fade->setEasingCurve(QEasingCurve::InOutSine);
            staggered->addAnimation(fade);
            phase->addAnimation(staggered);
        }
        cycle->addAnimation(phase);
    }
    cycle->addPause(cyclePauseMs);
    cycle->setLoopCount(-1);
    cycle->start();
}
