#pragma once

#include "vblank_source.h"

#include <cstdint>
#include <string>

// Blanks of one CRTC from the kernel's DRM vblank events, for console (KMS) sessions without
// an X server. The CRTC is the one driving the connector named like the window's screen, or the
// first one when no connector matches.
class DrmVblankSource : public VblankSource {
public:
    explicit DrmVblankSource(std::string screenName, std::string cardPath = "/dev/dri/card0");
    ~DrmVblankSource() override;

    const char *name() const override { return "DRM vblank"; }
    bool open() override;
    Wait waitForBlank() override;
    void close() override;
    void interrupt() override;

private:
    int findCrtcIndex() const;

    std::string m_screenName;
    std::string m_cardPath;
    int m_fd = -1;
    int m_wakeFd = -1;
    unsigned m_crtcBits = 0;
    bool m_haveSequence = false;
    unsigned m_lastSequence = 0;
};
