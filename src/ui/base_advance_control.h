#pragma once

#include <QObject>
#include <QPointer>

class PlayerCommands;
class QGroupBox;
class QPushButton;
class QSlider;
class SyncOutput;

// The BASE ADVANCE box: its slider and its two buttons ask the commands for a value; the value
// the commands set is shown (slider and title), stored for the next start and put into every
// sync packet. Without a sync output (no video window) it is shown and stored only.
class BaseAdvanceControl : public QObject {
    Q_OBJECT

public:
    struct Widgets {
        QGroupBox *box = nullptr;
        QSlider *slider = nullptr;
        QPushButton *less = nullptr;
        QPushButton *more = nullptr;
    };

    BaseAdvanceControl(Widgets widgets, SyncOutput *sync, PlayerCommands *commands,
                       QObject *parent);

    // Clamps to 0..15, shows, stores and sends it.
    void apply(int value);
    // The stored value, as the start applies it.
    void restore();

private:
    Widgets m_widgets;
    QPointer<SyncOutput> m_sync;
    QPointer<PlayerCommands> m_commands;
};
