#include "present_feedback_x11.h"

#include <xcb/present.h>
#include <xcb/xcb.h>

#include <cstdlib>

X11PresentFeedback::~X11PresentFeedback()
{
    close();
}

void X11PresentFeedback::close()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

bool X11PresentFeedback::start(std::uintptr_t nativeWindow)
{
    close();
    if (nativeWindow == 0)
        return false;
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        close();
        return false;
    }
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(m_connection, &xcb_present_id);
    if (!ext || !ext->present) {
        close();
        return false;
    }
    m_presentOpcode = ext->major_opcode;
    if (auto *version = xcb_present_query_version_reply(
            m_connection, xcb_present_query_version(m_connection, 1, 0), nullptr)) {
        std::free(version);
    } else {
        close();
        return false;
    }
    // Complete events go to every client that selected them on the window, so ours arrive here
    // although another connection (the GL driver's) presents.
    const auto window = static_cast<xcb_window_t>(nativeWindow);
    const xcb_void_cookie_t cookie =
        xcb_present_select_input_checked(m_connection, xcb_generate_id(m_connection), window,
                                         XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
        std::free(error);
        close();
        return false;
    }
    return true;
}

void X11PresentFeedback::take(std::vector<PresentReport> &out)
{
    if (!m_connection)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            auto *ge = reinterpret_cast<xcb_ge_generic_event_t *>(event);
            if (ge->extension == m_presentOpcode &&
                ge->event_type == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
                auto *complete = reinterpret_cast<xcb_present_complete_notify_event_t *>(event);
                // Notify-MSC completions are the blank monitor's own requests, not presents.
                if (complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP) {
                    PresentReport report;
                    report.msc = complete->msc;
                    report.ustNs = static_cast<std::int64_t>(complete->ust) * 1000;
                    report.skipped = complete->mode == XCB_PRESENT_COMPLETE_MODE_SKIP;
                    out.push_back(report);
                }
            }
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection))
        close();
}
