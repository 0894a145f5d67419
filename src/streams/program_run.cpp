#include "program_run.h"

#include <QTimer>

namespace {

void appendBounded(QByteArray &to, const QByteArray &data)
{
    const qsizetype room = ProgramRun::kOutputLimit - to.size();
    if (room > 0)
        to.append(data.left(room));
}

} // namespace

ProgramRun::ProgramRun(const QString &program, const QStringList &arguments, QObject *parent)
    : QObject(parent), m_program(program), m_arguments(arguments), m_process(new QProcess(this)),
      m_limit(new QTimer(this))
{
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setInputChannelMode(QProcess::ManagedInputChannel);
    m_limit->setSingleShot(true);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ProgramRun::drain);
    connect(m_process, &QProcess::readyReadStandardError, this, &ProgramRun::drain);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Crashes and the rest end in finished(); only a failed start ends here.
        if (error != QProcess::FailedToStart)
            return;
        m_result.startError = m_process->errorString();
        finish(ProgramRunResult::Outcome::FailedToStart, -1);
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        drain();
        finish(status == QProcess::CrashExit ? ProgramRunResult::Outcome::Crashed
                                             : ProgramRunResult::Outcome::Exited,
               code);
    });
    connect(m_limit, &QTimer::timeout, this, [this] {
        // Reported first: the kill below makes the process report a crash.
        finish(ProgramRunResult::Outcome::TimedOut, -1);
        m_process->kill();
    });
}

ProgramRun::~ProgramRun()
{
    // QProcess's destructor kills the program and waits for it; nothing may report from there.
    m_process->disconnect(this);
}

void ProgramRun::setWorkingDirectory(const QString &folder)
{
    m_process->setWorkingDirectory(folder);
}

void ProgramRun::start()
{
    m_limit->start(m_timeLimitMs);
    m_process->start(m_program, m_arguments, QIODevice::ReadWrite);
    // Nothing is asked of the program; an open input could keep it waiting.
    m_process->closeWriteChannel();
}

void ProgramRun::drain()
{
    appendBounded(m_result.standardOutput, m_process->readAllStandardOutput());
    appendBounded(m_result.standardError, m_process->readAllStandardError());
}

void ProgramRun::finish(ProgramRunResult::Outcome outcome, int exitCode)
{
    if (m_done)
        return;
    m_done = true;
    m_limit->stop();
    m_result.outcome = outcome;
    m_result.exitCode = exitCode;
    emit finished(m_result);
}
