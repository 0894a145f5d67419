/*
 * Produces blanks from a CLOCK_MONOTONIC timerfd and works out each deadline by arithmetic from
 * the first one. open() arms the timer, waitForBlank() polls it beside an eventfd that interrupt()
 * writes to, and close() drops only the timer. The eventfd lasts from constructor to destructor,
 * so a closed source can be opened again.
 */
#include "paced_vblank_source.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {
std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

timespec toTimespec(std::int64_t ns)
{
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    return ts;
}
} // namespace

PacedVblankSource::PacedVblankSource(double refreshHz)
{
    // Written as a negated range so that NaN, which fails every comparison, also falls back to 60.
    if (!(refreshHz >= 1.0 && refreshHz <= 1000.0))
        refreshHz = 60.0;
    // 60 Hz gives 16666667 ns after rounding.
    m_intervalNs = static_cast<std::int64_t>(std::llround(1e9 / refreshHz));
    // Made here, not in open(), so that a stop arriving before the thread opened still lands.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PacedVblankSource::~PacedVblankSource()
{
    close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool PacedVblankSource::open()
{
    if (m_wakeFd < 0)
        return false;
    m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (m_timerFd < 0)
        return false;
    m_firstDeadlineNs = monotonicNs() + m_intervalNs;
    itimerspec schedule{};
    schedule.it_value = toTimespec(m_firstDeadlineNs);
    schedule.it_interval = toTimespec(m_intervalNs);
    if (timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &schedule, nullptr) != 0) {
        close();
        return false;
    }
    m_expirations = 0;
    return true;
}

VblankSource::Wait PacedVblankSource::waitForBlank()
{
    if (m_timerFd < 0)
        return {WaitStatus::Failed, 0};
    pollfd fds[2] = {{m_timerFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        const int ready = poll(fds, 2, 1000);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return {WaitStatus::Failed, 0};
        }
        // Checked before the timer, so an interrupt wins when both are ready. The read resets the
        // eventfd to zero, which merges several interrupts into one.
        if (fds[1].revents & POLLIN) {
            std::uint64_t value = 0;
            (void)!read(m_wakeFd, &value, sizeof value);
            return {WaitStatus::Interrupted, 0};
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t expired = 0;
            if (read(m_timerFd, &expired, sizeof expired) != sizeof expired || expired == 0)
                continue;
            m_expirations += static_cast<std::int64_t>(expired);
            // The first expiration is the first deadline itself, hence the minus one: after three
            // expirations at 60 Hz the result is the first deadline plus 33333334 ns.
            m_lastDeadlineNs = m_firstDeadlineNs + (m_expirations - 1) * m_intervalNs;
            return {WaitStatus::Blank, static_cast<std::uint32_t>(expired)};
        }
        if (ready == 0)
            return {WaitStatus::Interrupted, 0};
    }
}

void PacedVblankSource::close()
{
    if (m_timerFd >= 0) {
        ::close(m_timerFd);
        m_timerFd = -1;
    }
}

void PacedVblankSource::interrupt()
{
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
    }
}
