#include "ass_subtitles.h"

#include "subtitle_areas.h"
#include "subtitles_log.h"

extern "C" {
#include <ass/ass.h>
}

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void quietLibass(int level, const char *, va_list, void *)
{
    // Font matching chatter of every line; only what libass calls errors is worth a look, and
    // the engine logs its own.
    (void)level;
}

QByteArray plainLine(const QString &text)
{
    QString escaped = text;
    // The engine's text is plain: braces would start override tags, line breaks are \N.
    escaped.replace(QLatin1Char('{'), QStringLiteral("\\{"));
    escaped.replace(QLatin1Char('}'), QStringLiteral("\\}"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\N"));
    return QByteArrayLiteral("0,0,Default,,0,0,0,,") + escaped.left(4000).toUtf8();
}

} // namespace

AssSubtitles::AssSubtitles()
{
    m_library = ass_library_init();
    if (m_library) {
        ass_set_message_cb(m_library, &quietLibass, nullptr);
        ass_set_extract_fonts(m_library, 1);
    }
}

AssSubtitles::~AssSubtitles()
{
    m_feed.reset();
    if (m_track)
        ass_free_track(m_track);
    if (m_fallbackTrack)
        ass_free_track(m_fallbackTrack);
    if (m_renderer)
        ass_renderer_done(m_renderer);
    if (m_library)
        ass_library_done(m_library);
}

void AssSubtitles::setTrack(const SubtitleTrack &track)
{
    if (track == m_source)
        return;
    m_source = track;
    m_trackIsPlain = false;
    m_feed.reset();
    if (m_track) {
        ass_free_track(m_track);
        m_track = nullptr;
    }
    if (track.readable())
        m_feed = std::make_unique<SubtitleFeed>(track.file, track.streamIndex, m_news);
    m_forceChange = true;
}

void AssSubtitles::setFallbackText(const QString &text)
{
    if (text == m_fallbackText)
        return;
    m_fallbackText = text;
    m_fallbackDirty = true;
}

void AssSubtitles::setPlainClearance(int pixels)
{
    pixels = std::max(0, pixels);
    if (pixels == m_clearance)
        return;
    m_clearance = pixels;
    applyClearance();
    m_forceChange = true;
}

void AssSubtitles::applyClearance()
{
    // The plain look's bottom margin, in its script's 720 lines, as the engine's sub-margin-y.
    const int lines = m_lastFrame.height() > 0 ? m_lastFrame.height() : 720;
    const int margin = 22 + int(std::lround(m_clearance * 720.0 / lines));
    bool moved = false;
    for (ass_track *track : {m_trackIsPlain ? m_track : nullptr, m_fallbackTrack}) {
        if (!track)
            continue;
        for (int i = 0; i < track->n_styles; ++i)
            if (track->styles[i].Name && std::strcmp(track->styles[i].Name, "Default") == 0 &&
                track->styles[i].MarginV != margin) {
                track->styles[i].MarginV = margin;
                moved = true;
            }
    }
    // libass keeps a line that is already showing where it was; a change of its settings makes
    // it lay the lines out afresh. The nudge is far below a pixel.
    if (moved && m_renderer) {
        m_lineNudge = !m_lineNudge;
        ass_set_line_position(m_renderer, m_lineNudge ? 1e-9 : 0.0);
    }
}

bool AssSubtitles::hasNews() const
{
    return m_forceChange || m_fallbackDirty || (m_feed && m_feed->hasNews());
}

bool AssSubtitles::readsTrack() const
{
    return m_feed && !m_feed->failed();
}

void AssSubtitles::ensureRenderer()
{
    if (m_renderer || !m_library)
        return;
    m_renderer = ass_renderer_init(m_library);
    if (!m_renderer)
        return;
    // The system's fonts (fontconfig here, DirectWrite on Windows) and sans-serif by default,
    // as the engine has it.
    ass_set_fonts(m_renderer, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
    m_fontsDirty = false;
}

void AssSubtitles::makeTrack(const QByteArray &header)
{
    if (m_track)
        ass_free_track(m_track);
    m_track = ass_new_track(m_library);
    if (!m_track)
        return;
    QByteArray copy = header;
    ass_process_codec_private(m_track, copy.data(), int(copy.size()));
}

void AssSubtitles::drain()
{
    if (!m_feed)
        return;
    SubtitleFeed::Batch batch = m_feed->take();
    if (batch.headerReady) {
        for (const SubtitleFeed::Font &font : batch.fonts) {
            QByteArray name = font.name;
            QByteArray data = font.data;
            ass_add_font(m_library, name.data(), data.data(), int(data.size()));
        }
        if (!batch.fonts.isEmpty())
            m_fontsDirty = true;
        makeTrack(batch.header);
        m_trackIsPlain = batch.plain;
        applyClearance();
        m_forceChange = true;
    }
    if (!m_track)
        return;
    for (SubtitleFeed::Event &event : batch.events)
        ass_process_chunk(m_track, event.line.data(), int(event.line.size()), event.startMs,
                          event.durationMs);
    if (!batch.events.empty())
        m_forceChange = true;
}

AssSubtitles::Picture AssSubtitles::compose(const void *assImages)
{
    Picture picture;
    const auto *first = static_cast<const ASS_Image *>(assImages);
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    QList<QRect> pieces;
    for (const ASS_Image *i = first; i; i = i->next) {
        if (i->w <= 0 || i->h <= 0)
            continue;
        pieces.append(QRect(i->dst_x, i->dst_y, i->w, i->h));
        left = std::min(left, i->dst_x);
        top = std::min(top, i->dst_y);
        right = std::max(right, i->dst_x + i->w);
        bottom = std::max(bottom, i->dst_y + i->h);
    }
    if (left >= right || top >= bottom)
        return picture;
    QImage image(right - left, bottom - top, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    for (const ASS_Image *i = first; i; i = i->next) {
        if (i->w <= 0 || i->h <= 0)
            continue;
        const unsigned r = (i->color >> 24) & 0xff, g = (i->color >> 16) & 0xff,
                       b = (i->color >> 8) & 0xff;
        // libass's alpha is a transparency: 0 opaque, 255 clear.
        const unsigned opacity = 255 - (i->color & 0xff);
        for (int y = 0; y < i->h; ++y) {
            const unsigned char *src = i->bitmap + std::ptrdiff_t(y) * i->stride;
            uchar *dst = image.scanLine(i->dst_y - top + y) + 4 * (i->dst_x - left);
            for (int x = 0; x < i->w; ++x, dst += 4) {
                const unsigned a = (src[x] * opacity + 127) / 255;
                if (!a)
                    continue;
                const unsigned keep = 255 - a;
                dst[0] = uchar((r * a + dst[0] * keep + 127) / 255);
                dst[1] = uchar((g * a + dst[1] * keep + 127) / 255);
                dst[2] = uchar((b * a + dst[2] * keep + 127) / 255);
                dst[3] = uchar(a + (dst[3] * keep + 127) / 255);
            }
        }
    }
    picture.image = image;
    picture.at = QPoint(left, top);
    // Glyphs of one line lie a few pixels apart; two lines of one event touch.
    picture.areas = joinedSubtitleAreas(pieces, 6);
    return picture;
}

AssSubtitles::Picture AssSubtitles::render(QSize frame, qint64 timeMs, bool *changed)
{
    *changed = false;
    if (!m_library || frame.width() < 8 || frame.height() < 8)
        return Picture{};
    ensureRenderer();
    if (!m_renderer)
        return Picture{};
    if (m_feed)
        m_feed->setHint(timeMs);
    drain();
    if (m_fontsDirty) {
        ass_set_fonts(m_renderer, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 0);
        m_fontsDirty = false;
        m_forceChange = true;
    }
    ass_track *track = m_track;
    if (!readsTrack()) {
        // The engine's own line in its plain look.
        if (m_fallbackDirty || !m_fallbackTrack) {
            if (!m_fallbackTrack) {
                m_fallbackTrack = ass_new_track(m_library);
                if (m_fallbackTrack) {
                    QByteArray header = SubtitleFeed::plainHeader();
                    ass_process_codec_private(m_fallbackTrack, header.data(), int(header.size()));
                    applyClearance();
                }
            }
            if (m_fallbackTrack) {
                ass_flush_events(m_fallbackTrack);
                if (!m_fallbackText.isEmpty()) {
                    QByteArray line = plainLine(m_fallbackText);
                    ass_process_chunk(m_fallbackTrack, line.data(), int(line.size()), 0,
                                      qint64(1) << 40);
                }
            }
            m_fallbackDirty = false;
            m_forceChange = true;
        }
        track = m_fallbackTrack;
        timeMs = 1;
    }
    if (!track || (!m_source.isSet() && m_fallbackText.isEmpty())) {
        *changed = m_forceChange;
        m_forceChange = false;
        return Picture{};
    }
    if (frame != m_lastFrame) {
        ass_set_frame_size(m_renderer, frame.width(), frame.height());
        m_lastFrame = frame;
        applyClearance();
        m_forceChange = true;
    }
    int detect = 0;
    ASS_Image *images = ass_render_frame(m_renderer, track, timeMs, &detect);
    *changed = m_forceChange || detect != 0;
    m_forceChange = false;
    if (!*changed)
        return Picture{};
    return compose(images);
}
