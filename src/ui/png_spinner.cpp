#include "png_spinner.h"

#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace {

// Read as PNG and nothing else: a reader left to detect the format asks every image plug-in
// whether it reads "png", loading all of them (TIFF, WebP, MNG... with their libraries) while
// the control window is built at start-up.
QPixmap pngPicture(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

PngSpinner::PngSpinner(const QString &picturePath, QWidget *parent)
    : QWidget(parent), m_picture(pngPicture(picturePath))
{
    setFixedSize(17, 17);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_timer, &QTimer::timeout, this, &PngSpinner::advance);
}

void PngSpinner::start()
{
    show();
    m_timer.start(16);
}

void PngSpinner::stop()
{
    m_timer.stop();
    hide();
}

void PngSpinner::advance()
{
    m_angle += 6.0;
    if (m_angle >= 360.0)
        m_angle -= 360.0;
    update();
}

QPixmap PngSpinner::scaledPicture(const QPixmap &picture, const QSize &logicalSize,
                                  qreal pixelRatio)
{
    if (picture.isNull())
        return QPixmap();
    const QSize target(static_cast<int>(std::round(logicalSize.width() * pixelRatio)),
                       static_cast<int>(std::round(logicalSize.height() * pixelRatio)));
    QPixmap scaled = picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(pixelRatio);
    return scaled;
}

void PngSpinner::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(width() * 0.5, height() * 0.5);
    const qreal ratio = devicePixelRatioF();
    const QPixmap scaled = scaledPicture(m_picture, size(), ratio);
    const QSizeF logical = QSizeF(scaled.size()) / scaled.devicePixelRatio();
    painter.translate(centre);
    painter.rotate(m_angle);
    painter.drawPixmap(QRectF(QPointF(-logical.width() / 2, -logical.height() / 2), logical),
                       scaled, QRectF(scaled.rect()));
}
