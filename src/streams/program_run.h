#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

class QTimer;

// How a short outside program run ended.
struct ProgramRunResult {
    enum class Outcome { Exited, Crashed, FailedToStart, TimedOut };
    Outcome outcome = Outcome::FailedToStart;
    int exitCode = -1;
    // The process facility's description, for a program that could not be started.
    QString startError;
    // What it printed, each channel cut at a bound; the rest is read and dropped.
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs one outside program without blocking the caller, reads its two channels apart, and gives
// up after a time limit. Reports once through finished(); destroying the run ends the program
// and reports nothing.
class ProgramRun : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kOutputLimit = 64 * 1024;

    ProgramRun(const QString &program, const QStringList &arguments, QObject *parent);
    ~ProgramRun() override;

    void setWorkingDirectory(const QString &folder);
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }
    void start();

signals:
    void finished(const ProgramRunResult &result);

private:
    void finish(ProgramRunResult::Outcome outcome, int exitCode);
    void drain();

    QString m_program;
    QStringList m_arguments;
    QProcess *m_process = nullptr;
    QTimer *m_limit = nullptr;
    int m_timeLimitMs = 20000;
    bool m_done = false;
    ProgramRunResult m_result;
};
