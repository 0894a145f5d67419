#pragma once

#include <QDialog>
#include <QPointer>

class MpvVideoWindow;
class QLabel;
class QPushButton;

// The dongle panel's self-check: runs the video window's ten-second frame-sequential check on a
// grey field and shows its one-sentence verdict. Non-modal, frameless, in the dongle panel's
// colours; deleted on close.
class DisplayCheckPanel : public QDialog {
    Q_OBJECT

public:
    DisplayCheckPanel(MpvVideoWindow *video, QWidget *parent);

    // Shows the panel for this video window, or raises the one already open.
    static DisplayCheckPanel *open(MpvVideoWindow *video, QWidget *parent);

    QString verdictText() const;
    void runCheck();

private:
    void showVerdict(const QString &verdict);

    QPointer<MpvVideoWindow> m_video;
    QLabel *m_verdict;
    QPushButton *m_run;
};
