#include "drm_vblank_source.h"

#include <xf86drm.h>
#include <xf86drmMode.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
struct VblankReply {
    bool arrived = false;
    unsigned sequence = 0;
    std::int64_t timeNs = 0;
};

void onVblank(int, unsigned sequence, unsigned seconds, unsigned microseconds, void *data)
{
    auto *reply = static_cast<VblankReply *>(data);
    reply->arrived = true;
    reply->sequence = sequence;
    // The kernel stamps vertical blanks on the monotonic clock, the steady clock here.
    reply->timeNs = std::int64_t(seconds) * 1000000000 + std::int64_t(microseconds) * 1000;
}
} // namespace

DrmVblankSource::DrmVblankSource(std::string screenName, std::string cardPath)
    : m_screenName(std::move(screenName)), m_cardPath(std::move(cardPath))
{
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

DrmVblankSource::~DrmVblankSource()
{
    close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

int DrmVblankSource::findCrtcIndex() const
{
    drmModeRes *resources = drmModeGetResources(m_fd);
    if (!resources)
        return 0;
    int index = 0;
    for (int i = 0; i < resources->count_connectors; ++i) {
        drmModeConnector *connector = drmModeGetConnector(m_fd, resources->connectors[i]);
        if (!connector)
            continue;
        const char *typeName = drmModeGetConnectorTypeName(connector->connector_type);
        const std::string name = std::string(typeName ? typeName : "Unknown") + "-" +
                                 std::to_string(connector->connector_type_id);
        if (name == m_screenName && connector->encoder_id) {
            if (drmModeEncoder *encoder = drmModeGetEncoder(m_fd, connector->encoder_id)) {
                for (int c = 0; c < resources->count_crtcs; ++c) {
                    if (resources->crtcs[c] == encoder->crtc_id)
                        index = c;
                }
                drmModeFreeEncoder(encoder);
            }
        }
        drmModeFreeConnector(connector);
    }
    drmModeFreeResources(resources);
    return index;
}

bool DrmVblankSource::open()
{
    if (m_wakeFd < 0)
        return false;
    m_fd = ::open(m_cardPath.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    const int crtc = findCrtcIndex();
    if (crtc == 1)
        m_crtcBits = DRM_VBLANK_SECONDARY;
    else if (crtc > 1)
        m_crtcBits =
            (static_cast<unsigned>(crtc) << DRM_VBLANK_HIGH_CRTC_SHIFT) & DRM_VBLANK_HIGH_CRTC_MASK;
    // One blocking query proves that this CRTC delivers vblanks at all.
    drmVBlank query{};
    query.request.type = static_cast<drmVBlankSeqType>(DRM_VBLANK_RELATIVE | m_crtcBits);
    query.request.sequence = 0;
    if (drmWaitVBlank(m_fd, &query) != 0) {
        close();
        return false;
    }
    m_lastSequence = query.reply.sequence;
    m_haveSequence = true;
    return true;
}

VblankSource::Wait DrmVblankSource::waitForBlank()
{
    if (m_fd < 0)
        return {WaitStatus::Failed, 0};
    drmVBlank request{};
    request.request.type =
        static_cast<drmVBlankSeqType>(DRM_VBLANK_RELATIVE | DRM_VBLANK_EVENT | m_crtcBits);
    request.request.sequence = 1;
    VblankReply reply;
    request.request.signal = reinterpret_cast<unsigned long>(&reply);
    if (drmWaitVBlank(m_fd, &request) != 0)
        return {WaitStatus::Failed, 0};
    drmEventContext context{};
    context.version = 2;
    context.vblank_handler = onVblank;
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    while (!reply.arrived) {
        const int ready = poll(fds, 2, 1000);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return {WaitStatus::Failed, 0};
        }
        if (ready == 0)
            return {WaitStatus::Failed, 0};
        if (fds[0].revents & POLLIN) {
            if (drmHandleEvent(m_fd, &context) != 0)
                return {WaitStatus::Failed, 0};
        } else if (fds[1].revents & POLLIN) {
            // The queued event still names reply; it must be drained before reply goes away,
            // so wait for it (it is at most one refresh away) and then report the stop.
            std::uint64_t value = 0;
            (void)!read(m_wakeFd, &value, sizeof value);
            fds[1].events = 0;
        } else if (fds[0].revents & (POLLERR | POLLHUP)) {
            return {WaitStatus::Failed, 0};
        }
    }
    std::uint32_t blanks = 1;
    if (m_haveSequence && reply.sequence - m_lastSequence > 0)
        blanks = reply.sequence - m_lastSequence;
    m_lastSequence = reply.sequence;
    m_haveSequence = true;
    if (fds[1].events == 0)
        return {WaitStatus::Interrupted, 0};
    Wait wait{WaitStatus::Blank, blanks};
    wait.time = reply.timeNs;
    return wait;
}

void DrmVblankSource::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void DrmVblankSource::interrupt()
{
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
    }
}
