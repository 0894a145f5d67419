#include "stereo_probe.h"

#include "stereo_container_tags.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/stereo3d.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>
#include <vector>

static_assert(stereo3d::k2D == AV_STEREO3D_2D, "stereo3d numbers follow libavutil");
static_assert(stereo3d::kSideBySide == AV_STEREO3D_SIDEBYSIDE, "stereo3d numbers follow libavutil");
static_assert(stereo3d::kTopBottom == AV_STEREO3D_TOPBOTTOM, "stereo3d numbers follow libavutil");
static_assert(stereo3d::kFlagInvert == AV_STEREO3D_FLAG_INVERT,
              "stereo3d numbers follow libavutil");

namespace {

using Clock = std::chrono::steady_clock;

// The picture is looked at this small: the halves' likeness needs no more, and it keeps each
// look to a fraction of a millisecond.
constexpr int kLookWidth = 192;
constexpr int kLookHeight = 128;
constexpr int kPictures = 3;

struct FormatCloser {
    void operator()(AVFormatContext *f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

int interruptWhenLate(void *opaque)
{
    return Clock::now() > *static_cast<Clock::time_point *>(opaque) ? 1 : 0;
}

std::optional<StereoLayout> fromSideData(const AVStereo3D *stereo)
{
    return stereo ? layoutFromStereo3D(stereo->type, stereo->flags) : std::nullopt;
}

// The stream's own side data moved into its codec parameters with libavformat 61 (FFmpeg 7).
const AVPacketSideData *streamSideData(const AVStream *stream, AVPacketSideDataType type)
{
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    return av_packet_side_data_get(stream->codecpar->coded_side_data,
                                   stream->codecpar->nb_coded_side_data, type);
#else
    for (int i = 0; i < stream->nb_side_data; ++i)
        if (stream->side_data[i].type == type)
            return &stream->side_data[i];
    return nullptr;
#endif
}

std::optional<StereoLayout> containerLayout(const AVStream *stream)
{
    const AVPacketSideData *data = streamSideData(stream, AV_PKT_DATA_STEREO3D);
    if (data && data->size >= sizeof(AVStereo3D))
        if (auto layout = fromSideData(reinterpret_cast<const AVStereo3D *>(data->data)))
            return layout;
    // Not every demuxer turns its tag into side data.
    if (const AVDictionaryEntry *tag = av_dict_get(stream->metadata, "stereo_mode", nullptr, 0))
        return layoutFromMatroskaStereoMode(tag->value ? tag->value : "");
    return std::nullopt;
}

// The file's video tracks as the engine numbers them (every video stream, cover art included).
std::vector<VideoTrackShape> videoTracksOf(const AVFormatContext *format)
{
    std::vector<VideoTrackShape> tracks;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        VideoTrackShape track;
        track.track = int(tracks.size()) + 1;
        track.width = stream->codecpar->width;
        track.height = stream->codecpar->height;
        const AVRational rate =
            stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        track.framesPerSecond = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
        if (const AVDictionaryEntry *title = av_dict_get(stream->metadata, "title", nullptr, 0))
            track.title = title->value ? title->value : "";
        if (const AVDictionaryEntry *mode =
                av_dict_get(stream->metadata, "stereo_mode", nullptr, 0))
            track.stereoFlag = mode->value && std::string(mode->value) != "mono";
        track.attachedPicture = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        tracks.push_back(track);
    }
    return tracks;
}

// Packets read for the layers: the first instant's, with a margin for streams that put their
// parameter sets in packets of their own.
constexpr int kLayerPackets = 8;

std::vector<int> optionNumbers(void *object, const char *name)
{
    uint8_t *text = nullptr;
    if (av_opt_get(object, name, AV_OPT_SEARCH_CHILDREN, &text) < 0 || !text)
        return {};
    std::vector<int> numbers = numbersOfOptionText(reinterpret_cast<const char *>(text));
    av_free(text);
    return numbers;
}

// The layers of an HEVC stream's first packets and, with a decoder that knows views, the views
// it lists and the pictures of the first instant. Leaves the file at its start again.
TwoViewStream viewsOf(AVFormatContext *format, int index, const AVCodec *codec,
                      Clock::time_point deadline)
{
    TwoViewStream views;
    const AVStream *stream = format->streams[index];
    int lengthSize = 0;
    if (const std::optional<HevcConfig> config = hevcConfigOf(
            stream->codecpar->extradata, std::size_t(stream->codecpar->extradata_size))) {
        views.containerLayers = config->layers;
        lengthSize = config->lengthSize;
    } else if (stream->codecpar->extradata_size > 0) {
        views.containerLayers = hevcLayersOfPacket(
            stream->codecpar->extradata, std::size_t(stream->codecpar->extradata_size), 0);
    }
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (decoder && avcodec_parameters_to_context(decoder.get(), stream->codecpar) >= 0) {
        // One thread: the first instant's pictures come out with its packet.
        decoder->thread_count = 1;
        AVDictionary *options = nullptr;
        av_dict_set(&options, "view_ids", "-1", 0);
        if (avcodec_open2(decoder.get(), codec, &options) < 0)
            decoder.reset();
        // A decoder without views leaves the option unused.
        views.decoderKnowsViews = decoder && !av_dict_get(options, "view_ids", nullptr, 0);
        av_dict_free(&options);
    }
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    int packets = 0;
    bool firstInstantDone = false;
    int64_t firstPts = AV_NOPTS_VALUE;
    while (packet && frame && packets < kLayerPackets && Clock::now() < deadline &&
           av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            ++packets;
            views.packetLayers.add(
                hevcLayersOfPacket(packet->data, std::size_t(packet->size), lengthSize));
            if (decoder && views.decoderKnowsViews && !firstInstantDone &&
                avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
                while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
                    if (firstPts == AV_NOPTS_VALUE)
                        firstPts = frame->pts;
                    if (frame->pts == firstPts)
                        views.firstPictures.push_back({frame->width, frame->height});
                    else
                        firstInstantDone = true;
                    av_frame_unref(frame.get());
                }
                if (!views.firstPictures.empty())
                    firstInstantDone = true;
            }
        }
        av_packet_unref(packet.get());
    }
    if (decoder && views.decoderKnowsViews) {
        views.viewIds = optionNumbers(decoder.get(), "view_ids_available");
        views.viewPositions = optionNumbers(decoder.get(), "view_pos_available");
    }
    av_seek_frame(format, index, stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                  AVSEEK_FLAG_BACKWARD);
    return views;
}

std::string fileNameOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

GreyPicture greyOf(const AVFrame *frame, SwsContext *&scale)
{
    GreyPicture grey;
    scale = sws_getCachedContext(scale, frame->width, frame->height,
                                 static_cast<AVPixelFormat>(frame->format), kLookWidth, kLookHeight,
                                 AV_PIX_FMT_GRAY8, SWS_AREA, nullptr, nullptr, nullptr);
    if (!scale)
        return grey;
    grey.width = kLookWidth;
    grey.height = kLookHeight;
    grey.pixels.resize(std::size_t(kLookWidth) * kLookHeight);
    uint8_t *planes[4] = {grey.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {kLookWidth, 0, 0, 0};
    if (sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
        grey = GreyPicture{};
    return grey;
}

} // namespace

StereoProbe probeStereoFile(const std::string &utf8Path, bool wantPicture,
                            Clock::time_point deadline)
{
    StereoProbe probe;
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw) {
        probe.failure = "out of memory";
        return probe;
    }
    raw->interrupt_callback.callback = &interruptWhenLate;
    raw->interrupt_callback.opaque = &deadline;
    AVDictionary *options = nullptr;
    // A local file only: no name can make libavformat reach another protocol.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + utf8Path;
    const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        probe.failure = "not readable as media";
        return probe; // avformat_open_input frees the context on failure
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    format->max_analyze_duration = 2 * AV_TIME_BASE;
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        probe.failure = "no stream information";
        return probe;
    }
    probe.twoStream = twoStreamChoiceFor(videoTracksOf(format.get()), fileNameOf(utf8Path));
    if (probe.twoStream.kind == TwoStreamChoice::Kind::Pair) {
        // The engine stacks the two tracks side by side, each eye at its full size.
        probe.container = StereoLayout{StereoPacking::SideBySide, EyeSqueeze::Full, false};
        return probe;
    }
    const AVCodec *codec = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        probe.failure = "no video stream";
        return probe;
    }
    AVStream *stream = format->streams[index];
    if (stream->codecpar->codec_id == AV_CODEC_ID_HEVC) {
        probe.views = viewsOf(format.get(), index, codec, deadline);
        // The views are the eyes; what the base view's own signalling says does not apply.
        if (twoViewChoiceFor(probe.views, true).kind != TwoViewChoice::Kind::None)
            return probe;
    }
    probe.container = containerLayout(stream);
    if (probe.container)
        return probe;

    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        probe.failure = "no decoder";
        return probe;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    SwsContext *scaleRaw = nullptr;
    LikenessScores sum;
    // Where to look: the first picture, then a third and two thirds into the file, past the
    // titles and fades of its start.
    const int64_t duration = format->duration > 0 ? format->duration : 0;
    for (int look = 0; look < kPictures && Clock::now() < deadline; ++look) {
        if (look > 0) {
            if (!wantPicture || duration < 3 * AV_TIME_BASE)
                break;
            const int64_t target = duration * look / kPictures;
            if (av_seek_frame(format.get(), -1, target + std::max<int64_t>(format->start_time, 0),
                              AVSEEK_FLAG_BACKWARD) < 0)
                break;
            avcodec_flush_buffers(decoder.get());
        }
        bool got = false;
        int packets = 0;
        while (!got && Clock::now() < deadline && packets < 2000 &&
               av_read_frame(format.get(), packet.get()) >= 0) {
            ++packets;
            if (packet->stream_index == index &&
                avcodec_send_packet(decoder.get(), packet.get()) >= 0)
                got = avcodec_receive_frame(decoder.get(), frame.get()) >= 0;
            av_packet_unref(packet.get());
        }
        if (!got && avcodec_send_packet(decoder.get(), nullptr) >= 0)
            got = avcodec_receive_frame(decoder.get(), frame.get()) >= 0;
        if (!got)
            break;
        if (look == 0) {
            if (const AVFrameSideData *side =
                    av_frame_get_side_data(frame.get(), AV_FRAME_DATA_STEREO3D))
                if (side->size >= int(sizeof(AVStereo3D)))
                    probe.container =
                        fromSideData(reinterpret_cast<const AVStereo3D *>(side->data));
            if (probe.container || !wantPicture)
                break;
        }
        const LikenessScores scores = likenessOf(greyOf(frame.get(), scaleRaw));
        av_frame_unref(frame.get());
        // A black or faded picture says nothing; it must not dilute the others.
        if (scores.detail < 1.0)
            continue;
        sum.sideBySide += scores.sideBySide;
        sum.topBottom += scores.topBottom;
        sum.detail += scores.detail;
        ++probe.picturesLooked;
    }
    sws_freeContext(scaleRaw);
    if (probe.picturesLooked > 0 && !probe.container) {
        const double n = probe.picturesLooked;
        probe.picture = LikenessScores{sum.sideBySide / n, sum.topBottom / n, sum.detail / n};
    }
    return probe;
}
