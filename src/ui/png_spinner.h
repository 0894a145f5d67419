#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

// A small picture turned around its centre while media is being opened. Stopped means hidden.
class PngSpinner : public QWidget {
    Q_OBJECT

public:
    PngSpinner(const QString &picturePath, QWidget *parent = nullptr);

    void start();
    void stop();

    // One rotation step (6 degrees); the timer calls it every 16 ms while running.
    void advance();
    double angle() const { return m_angle; }
    bool isRunning() const { return m_timer.isActive(); }
    bool hasPicture() const { return !m_picture.isNull(); }

    // The picture scaled for a widget of logicalSize on a screen of pixelRatio: the device
    // pixel target is rounded, so 17 px at 1.5 gives 26 px, and the result carries the ratio.
    static QPixmap scaledPicture(const QPixmap &picture, const QSize &logicalSize,
                                 qreal pixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QTimer m_timer;
    double m_angle = 0.0;
};
