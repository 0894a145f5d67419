#include "plug_prompt_animator.h"

#include <QDialog>
#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

const char PlugPromptAnimator::kDevicePicture[] = ":/icons/logo_dongle.png";
const char PlugPromptAnimator::kLaptopPicture[] = ":/icons/laptop.png";

namespace {

QString missingText(const char *path)
{
    return QStringLiteral("\u274C Missing: %1").arg(QLatin1String(path));
}

bool isLayoutEvent(const QEvent *event)
{
    return event->type() == QEvent::Resize || event->type() == QEvent::Show;
}

} // namespace

PlugPromptAnimator::PlugPromptAnimator(QDialog *dialog, QLabel *logoLabel, QWidget *logoArea,
                                       QLabel *laptopLabel, const QPixmap &devicePicture,
                                       const QPixmap &laptopPicture)
    : QObject(dialog), m_logoLabel(logoLabel), m_logoArea(logoArea), m_laptopLabel(laptopLabel),
      m_devicePicture(devicePicture), m_laptopPicture(laptopPicture)
{}

PlugPromptAnimator *PlugPromptAnimator::start(QDialog *dialog, QWidget *logoArea, QLabel *logoLabel,
                                              QLabel *laptopLabel)
{
    if (!dialog)
        return nullptr;
    QPixmap device{QString::fromLatin1(kDevicePicture)};
    QPixmap laptop{QString::fromLatin1(kLaptopPicture)};
    QWindow *window = dialog->windowHandle();
    const qreal ratio = window ? window->devicePixelRatio() : qApp->devicePixelRatio();
    if (!device.isNull())
        device.setDevicePixelRatio(ratio);
    if (!laptop.isNull())
        laptop.setDevicePixelRatio(ratio);

    auto *animator =
        new PlugPromptAnimator(dialog, logoLabel, logoArea, laptopLabel, device, laptop);
    if (device.isNull() && logoLabel)
        logoLabel->setText(missingText(kDevicePicture));
    if (laptop.isNull() && laptopLabel)
        laptopLabel->setText(missingText(kLaptopPicture));
    if (logoArea)
        logoArea->installEventFilter(animator);
    if (laptopLabel)
        laptopLabel->installEventFilter(animator);
    animator->fitLaptopPicture();
    animator->placeDevicePicture();
    animator->startSwing(dialog);
    return animator;
}

void PlugPromptAnimator::startSwing(QDialog *dialog)
{
    m_swing = new QVariantAnimation(dialog);
    // Connected first: setting the start value already reports it, and the picture must start
    // at the left end rather than in the middle.
    connect(m_swing, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toInt();
        placeDevicePicture();
    });
    // Back and forth for as long as the prompt lives; the animation dies with the dialog.
    connect(m_swing, &QVariantAnimation::finished, this, [this] {
        m_swing->setDirection(m_swing->direction() == QAbstractAnimation::Forward
                                  ? QAbstractAnimation::Backward
                                  : QAbstractAnimation::Forward);
        m_swing->start();
    });
    m_swing->setStartValue(-m_amplitude);
    m_swing->setEndValue(m_amplitude);
    m_swing->setDuration(kSwingMs);
    m_swing->setEasingCurve(QEasingCurve::InOutSine);
    m_swing->start();
}

void PlugPromptAnimator::fitLaptopPicture()
{
    if (!m_laptopLabel || m_laptopPicture.isNull())
        return;
    const QSize area = m_laptopLabel->contentsRect().size();
    if (area.width() <= 0 || area.height() <= 0) {
        m_laptopLabel->setPixmap(m_laptopPicture);
        return;
    }
    const qreal ratio = m_laptopPicture.devicePixelRatio();
    QPixmap fitted =
        m_laptopPicture.scaled(QSize(int(area.width() * ratio), int(area.height() * ratio)),
                               Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(ratio);
    m_laptopLabel->setPixmap(fitted);
}

void PlugPromptAnimator::placeDevicePicture()
{
    if (!m_logoLabel || !m_logoArea || m_devicePicture.isNull())
        return;
    const QRect r = m_logoArea->contentsRect();
    const qreal ratio = m_devicePicture.devicePixelRatio();
    const QSize box(int(int(r.width() * 0.9) * ratio), int(int(r.height() * 0.7) * ratio));
    QPixmap scaled = m_devicePicture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    m_logoLabel->setPixmap(scaled);
    m_logoLabel->resize(qRound(scaled.width() / ratio), qRound(scaled.height() / ratio));
    const int x = (r.width() - m_logoLabel->width()) / 2 + r.x() + m_offset;
    const int y = (r.height() - m_logoLabel->height()) / 2 + r.y();
    m_logoLabel->move(x, y);
}

bool PlugPromptAnimator::eventFilter(QObject *watched, QEvent *event)
{
    if (isLayoutEvent(event)) {
        if (watched == m_laptopLabel)
            fitLaptopPicture();
        else if (watched == m_logoArea)
            placeDevicePicture();
    }
    return false;
}
