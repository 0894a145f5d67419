#include "present_vblank_source.h"

#include "present_events_x11.h"

#include <xcb/present.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

PresentVblankSource::PresentVblankSource(std::uint32_t window) : m_window(window)
{
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PresentVblankSource::~PresentVblankSource()
{
    close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool PresentVblankSource::open()
{
    if (m_wakeFd < 0)
        return false;
    X11PresentEvents events;
    if (!openPresentEvents(m_window, events))
        return false;
    m_connection = events.connection;
    m_presentOpcode = events.presentOpcode;
    m_eventId = events.eventId;
    m_haveMsc = false;
    m_notifyPending = false;
    return requestNotify();
}

bool PresentVblankSource::requestNotify()
{
    // Divisor 1, remainder 0, target 0: "the next MSC", whatever the current one is.
    xcb_present_notify_msc(m_connection, m_window, ++m_serial, 0, 1, 0);
    m_notifyPending = xcb_flush(m_connection) > 0;
    return m_notifyPending;
}

int PresentVblankSource::takeEvents(std::uint64_t *msc, std::int64_t *ustNs)
{
    int result = 0;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == 0) {
            result = -1; // an X error: the window was destroyed under us
        } else if (type == XCB_GE_GENERIC) {
            auto *ge = reinterpret_cast<xcb_ge_generic_event_t *>(event);
            if (ge->extension == m_presentOpcode &&
                ge->event_type == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
                auto *complete = reinterpret_cast<xcb_present_complete_notify_event_t *>(event);
                if (complete->kind == XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC &&
                    complete->serial == m_serial && result >= 0) {
                    *msc = complete->msc;
                    *ustNs = static_cast<std::int64_t>(complete->ust) * 1000;
                    result = 1;
                }
            }
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection))
        return -1;
    return result;
}

bool PresentVblankSource::windowExists()
{
    xcb_generic_error_t *error = nullptr;
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_window), &error);
    std::free(error);
    const bool exists = geometry != nullptr;
    std::free(geometry);
    return exists;
}

VblankSource::Wait PresentVblankSource::waitForBlank()
{
    if (!m_connection)
        return {WaitStatus::Failed, 0};
    if (!m_notifyPending && !requestNotify())
        return {WaitStatus::Failed, 0};
    pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        std::uint64_t msc = 0;
        std::int64_t ustNs = 0;
        const int taken = takeEvents(&msc, &ustNs);
        if (taken < 0)
            return {WaitStatus::Failed, 0};
        if (taken > 0) {
            m_notifyPending = false;
            std::uint32_t blanks = 1;
            if (m_haveMsc && msc > m_lastMsc)
                blanks = static_cast<std::uint32_t>(msc - m_lastMsc);
            m_lastMsc = msc;
            m_haveMsc = true;
            requestNotify();
            Wait wait{WaitStatus::Blank, blanks};
            wait.hasMsc = true;
            wait.msc = msc;
            // The server stamps the blank on its monotonic clock, the steady clock here when it
            // runs on this machine (the monitor checks the stamp is believable).
            wait.time = ustNs;
            return wait;
        }
        // A window that is not shown may get no notifies at all; returning now and then lets
        // the monitor loop look at its stop flag.
        const int ready = poll(fds, 2, 500);
        if (ready < 0 && errno != EINTR)
            return {WaitStatus::Failed, 0};
        if (ready == 0) {
            // The server silently drops the notify of a window that was destroyed: make sure
            // the window is still there, and ask again in case the request was lost with it.
            if (!windowExists())
                return {WaitStatus::Failed, 0};
            m_notifyPending = false;
            return {WaitStatus::Interrupted, 0};
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t value = 0;
            (void)!read(m_wakeFd, &value, sizeof value);
            return {WaitStatus::Interrupted, 0};
        }
        if (fds[0].revents & (POLLERR | POLLHUP))
            return {WaitStatus::Failed, 0};
    }
}

void PresentVblankSource::close()
{
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
    m_notifyPending = false;
}

void PresentVblankSource::interrupt()
{
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
    }
}
