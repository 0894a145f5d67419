#pragma once

#include "present_feedback_source.h"

struct xcb_connection_t;

// The Present extension's complete events for the video window's own presents (kind Pixmap):
// the MSC each one reached the screen at and its UST. A driver that presents through the server
// (DRI3) sends one per swap; a software renderer that puts its pictures with plain image
// requests sends none, and the feedback then falls back to its estimate. The events come on a
// connection of this object's own, read without blocking on the GUI thread.
class X11PresentFeedback : public PresentFeedbackSource {
public:
    X11PresentFeedback() = default;
    ~X11PresentFeedback() override;

    const char *name() const override { return "X11 Present complete events"; }
    bool start(std::uintptr_t nativeWindow) override;
    void take(std::vector<PresentReport> &out) override;

private:
    void close();

    xcb_connection_t *m_connection = nullptr;
    std::uint8_t m_presentOpcode = 0;
};
