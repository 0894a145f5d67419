#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>

class QDialog;
class QLabel;
class QVariantAnimation;
class QWidget;

// The moving picture of the plug-in prompt: the device swings from side to side in its area
// beside a laptop. It keeps both pictures fitted to their labels as the prompt is laid out and
// resized. A child of the prompt, so it ends with it.
class PlugPromptAnimator : public QObject {
    Q_OBJECT

public:
    static constexpr int kAmplitude = 12;
    static constexpr int kSwingMs = 1000;
    static const char kDevicePicture[];
    static const char kLaptopPicture[];

    // Loads the pictures, shows them (or what is missing), and starts the endless swing.
    static PlugPromptAnimator *start(QDialog *dialog, QWidget *logoArea, QLabel *logoLabel,
                                     QLabel *laptopLabel);

    int offset() const { return m_offset; }
    int amplitude() const { return m_amplitude; }
    QVariantAnimation *swing() const { return m_swing; }

    void fitLaptopPicture();
    void placeDevicePicture();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PlugPromptAnimator(QDialog *dialog, QLabel *logoLabel, QWidget *logoArea, QLabel *laptopLabel,
                       const QPixmap &devicePicture, const QPixmap &laptopPicture);
    void startSwing(QDialog *dialog);

    QPointer<QLabel> m_logoLabel;
    QPointer<QWidget> m_logoArea;
    QPointer<QLabel> m_laptopLabel;
    QPixmap m_devicePicture;
    QPixmap m_laptopPicture;
    int m_offset = 0;
    int m_amplitude = kAmplitude;
    QVariantAnimation *m_swing = nullptr;
};
