#include "mpv_engine.h"

#include "hardware_decoding.h"
#include "player_log.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QLoggingCategory>

#include <clocale>
#include <cstring>
#include <vector>

namespace {

struct Option {
    const char *name;
    const char *value;
};

// Order matters only for readability. Every one of them is one the engine takes: a refusal is
// logged, so a misspelt name shows at the first start.
const Option kOptions[] = {
    {"volume", "50"},
    {"vo", "libmpv"},
    {"video-sync", "audio"},
    {"osc", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"interpolation", "no"},
    {"tscale", "linear"},
    {"scale", "bilinear"},
    {"cscale", "bilinear"},
    {"deband", "no"},
    {"dither", "no"},
    {"sigmoid-upscaling", "no"},
    {"correct-downscaling", "no"},
    {"keep-open", "yes"},
    {"pause", "yes"},
    {"icc-profile-auto", "no"},
    {"target-colorspace-hint", "no"},
    {"osd-color", "1.0/1.0/0.0"},
    {"ytdl", "yes"},
    // The default, said out loud: a playlist that came over the network may name only other
    // network addresses, never a local file or one of the engine's own protocols.
    {"load-unsafe-playlists", "no"},
    // The engine's statistics page and console are scripts bound to keys it never gets here
    // (no default bindings, no keyboard): each would only keep a Lua thread and its heap.
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
};

} // namespace

std::unique_ptr<MpvEngine> MpvEngine::create()
{
    // libmpv refuses to start under a locale whose decimal separator is not a dot.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *handle = mpv_create();
    if (!handle) {
        qCWarning(lcPlayer) << "libmpv could not be created";
        return nullptr;
    }
    std::vector<QByteArray> refusedOptions;
    const auto setOption = [&](const char *name, const char *value) {
        const int rc = mpv_set_option_string(handle, name, value);
        if (rc < 0) {
            qCWarning(lcPlayer) << "engine option" << name << "refused:" << mpv_error_string(rc);
            refusedOptions.emplace_back(name);
        }
    };
    for (const Option &option : kOptions)
        setOption(option.name, option.value);
    const char *hwdec = hardwareDecodingChoice();
    setOption("hwdec", hwdec);
    // Without hardware decoding the renderer needs no interop with it either; loading the
    // interops probes CUDA and VDPAU libraries at the creation of the render context.
    if (std::strcmp(hwdec, "no") == 0)
        setOption("gpu-hwdec-interop", "no");
    if (mpv_initialize(handle) < 0) {
        qCWarning(lcPlayer) << "libmpv could not be initialised";
        mpv_terminate_destroy(handle);
        return nullptr;
    }
    mpv_observe_property(handle, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(handle, 1, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(handle, 2, "idle-active", MPV_FORMAT_FLAG);
    // The frame's shape and the subtitle line, for the presenting pass of the 3D modes.
    mpv_observe_property(handle, 3, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(handle, 4, "dheight", MPV_FORMAT_INT64);
    mpv_observe_property(handle, 5, "sub-text", MPV_FORMAT_STRING);
    mpv_observe_property(handle, 6, "sub-visibility", MPV_FORMAT_FLAG);
    // The subtitle track and its clock, for the styled subtitles drawn into each eye. The path
    // is observed first, so a file's new track list never arrives before its path.
    mpv_observe_property(handle, 10, "path", MPV_FORMAT_STRING);
    mpv_observe_property(handle, 7, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(handle, 8, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, 9, "sub-delay", MPV_FORMAT_DOUBLE);
    // The end of a file (kept open there), for resume and the folder's next file.
    mpv_observe_property(handle, 20, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(handle, 21, "duration", MPV_FORMAT_DOUBLE);
    // What the model reports without asking the engine while it may be busy.
    mpv_observe_property(handle, 22, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, 23, "media-title", MPV_FORMAT_STRING);
    mpv_observe_property(handle, 24, "frame-drop-count", MPV_FORMAT_INT64);
    mpv_observe_property(handle, 25, "decoder-frame-drop-count", MPV_FORMAT_INT64);
    // The engine's own lines say why an address failed (the network, yt-dlp); some reasons,
    // an HTTP status or an unknown host, come as warnings only.
    mpv_request_log_messages(handle, "warn");
    std::unique_ptr<MpvEngine> engine(new MpvEngine(handle));
    engine->m_refusedOptions = std::move(refusedOptions);
    return engine;
}

MpvEngine::~MpvEngine()
{
    if (m_render) {
        // The owner should have freed it with the GL context current; better late than leaked.
        qCWarning(lcPlayer) << "render context freed without its OpenGL context";
        mpv_render_context_free(m_render);
    }
    mpv_terminate_destroy(m_handle);
}

bool MpvEngine::createRenderContext(ProcAddressResolver resolver)
{
    mpv_opengl_init_params glInit{resolver, nullptr};
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context *render = nullptr;
    if (mpv_render_context_create(&render, m_handle, params) < 0 || !render) {
        qCWarning(lcPlayer) << "libmpv render context could not be created";
        return false;
    }
    m_render = render;
    return true;
}

void MpvEngine::freeRenderContext()
{
    if (m_render) {
        mpv_render_context_free(m_render);
        m_render = nullptr;
    }
}

void MpvEngine::setWakeupCallback(Callback wakeup, void *context)
{
    mpv_set_wakeup_callback(m_handle, wakeup, context);
}

void MpvEngine::setRenderUpdateCallback(Callback renderUpdate, void *context)
{
    if (m_render)
        mpv_render_context_set_update_callback(m_render, renderUpdate, context);
}

void MpvEngine::renderInto(unsigned framebuffer, int width, int height)
{
    if (!m_render)
        return;
    mpv_opengl_fbo fbo{static_cast<int>(framebuffer), width, height, 0};
    int flipY = 1;
    int blockForTargetTime = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_render, params);
}

bool MpvEngine::takeFrameUpdate()
{
    return m_render && (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME);
}

bool MpvEngine::nextFrameIsNew() const
{
    if (!m_render)
        return false;
    mpv_render_frame_info info{};
    mpv_render_param param{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    return mpv_render_context_get_info(m_render, param) >= 0 &&
           (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
           !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
}

bool MpvEngine::nextFrameIsVideo() const
{
    if (!m_render)
        return false;
    mpv_render_frame_info info{};
    mpv_render_param param{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    return mpv_render_context_get_info(m_render, param) >= 0 &&
           (info.flags & MPV_RENDER_FRAME_INFO_PRESENT);
}

bool MpvEngine::command(std::initializer_list<const char *> words, Reply done)
{
    std::vector<const char *> args(words);
    args.push_back(nullptr);
    // Named in the log by the command and, for a property's, the property; never by an
    // argument (an address may carry a key).
    QByteArray what = args.front() ? QByteArray(args.front()) : QByteArray();
    if ((what == "set" || what == "cycle" || what == "add") && args.size() > 2 && args[1])
        what += ' ' + QByteArray(args[1]);
    const quint64 reply = ++m_lastReply;
    return queued(reply, mpv_command_async(m_handle, reply, args.data()), std::move(what),
                  std::move(done));
}

bool MpvEngine::loadFile(const QByteArray &address, const QMap<QByteArray, QByteArray> &options,
                         Reply done)
{
    std::vector<char *> optionKeys;
    std::vector<mpv_node> optionValues;
    QList<QByteArray> keys = options.keys();
    QList<QByteArray> values = options.values();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        optionKeys.push_back(keys[i].data());
        mpv_node value;
        value.format = MPV_FORMAT_STRING;
        value.u.string = values[i].data();
        optionValues.push_back(value);
    }
    mpv_node_list optionList{static_cast<int>(optionValues.size()), optionValues.data(),
                             optionKeys.data()};
    QByteArray url = address;
    char nameKey[] = "name", urlKey[] = "url", flagsKey[] = "flags", optionsKey[] = "options";
    char name[] = "loadfile", flags[] = "replace";
    char *argKeys[] = {nameKey, urlKey, flagsKey, optionsKey};
    mpv_node argValues[4];
    argValues[0].format = MPV_FORMAT_STRING;
    argValues[0].u.string = name;
    argValues[1].format = MPV_FORMAT_STRING;
    argValues[1].u.string = url.data();
    argValues[2].format = MPV_FORMAT_STRING;
    argValues[2].u.string = flags;
    argValues[3].format = MPV_FORMAT_NODE_MAP;
    argValues[3].u.list = &optionList;
    mpv_node_list argList{4, argValues, argKeys};
    mpv_node command;
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &argList;
    const quint64 reply = ++m_lastReply;
    // The engine copies the command before this returns.
    return queued(reply, mpv_command_node_async(m_handle, reply, &command), "loadfile",
                  std::move(done));
}

void MpvEngine::setDouble(const char *name, double value)
{
    const quint64 reply = ++m_lastReply;
    queued(reply, mpv_set_property_async(m_handle, reply, name, MPV_FORMAT_DOUBLE, &value), name,
           {});
}

void MpvEngine::setFlag(const char *name, bool value)
{
    int flag = value ? 1 : 0;
    const quint64 reply = ++m_lastReply;
    queued(reply, mpv_set_property_async(m_handle, reply, name, MPV_FORMAT_FLAG, &flag), name, {});
}

void MpvEngine::setString(const char *name, const QString &value)
{
    QByteArray text = value.toUtf8();
    char *data = text.data();
    const quint64 reply = ++m_lastReply;
    queued(reply, mpv_set_property_async(m_handle, reply, name, MPV_FORMAT_STRING, &data), name,
           {});
}

void MpvEngine::setStringList(const char *name, const QStringList &values)
{
    std::vector<QByteArray> texts;
    for (const QString &value : values)
        texts.push_back(value.toUtf8());
    std::vector<mpv_node> nodes(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        nodes[i].format = MPV_FORMAT_STRING;
        nodes[i].u.string = texts[i].data();
    }
    mpv_node_list list{static_cast<int>(nodes.size()), nodes.data(), nullptr};
    mpv_node array;
    array.format = MPV_FORMAT_NODE_ARRAY;
    array.u.list = &list;
    const quint64 reply = ++m_lastReply;
    // The engine copies the value before this returns.
    queued(reply, mpv_set_property_async(m_handle, reply, name, MPV_FORMAT_NODE, &array), name, {});
}

bool MpvEngine::queued(quint64 reply, int rc, QByteArray what, Reply done)
{
    if (rc < 0) {
        refused(what, rc);
        return false;
    }
    m_pending.emplace(reply, Pending{std::move(what), std::move(done)});
    return true;
}

void MpvEngine::refused(const QByteArray &what, int error)
{
    if (m_loggedRefusals.insert({what, error}).second)
        qCWarning(lcPlayer) << "the engine refused" << what.constData() << "-"
                            << mpv_error_string(error);
}

void MpvEngine::takeReply(const mpv_event &reply)
{
    const auto it = m_pending.find(reply.reply_userdata);
    if (it == m_pending.end())
        return;
    // Taken out first: the reply's handler may queue the next call.
    Pending pending = std::move(it->second);
    m_pending.erase(it);
    if (reply.error < 0)
        refused(pending.what, reply.error);
    if (pending.done)
        pending.done(reply.error);
}

std::optional<double> MpvEngine::readDouble(const char *name) const
{
    ++m_synchronousReads;
    double value = 0.0;
    if (mpv_get_property(m_handle, name, MPV_FORMAT_DOUBLE, &value) < 0)
        return std::nullopt;
    return value;
}

QString MpvEngine::readString(const char *name) const
{
    ++m_synchronousReads;
    std::unique_ptr<char, decltype(&mpv_free)> text(mpv_get_property_string(m_handle, name),
                                                    &mpv_free);
    return text ? QString::fromUtf8(text.get()).trimmed() : QString();
}

mpv_event *MpvEngine::nextEvent()
{
    return mpv_wait_event(m_handle, 0);
}

QString MpvEngine::errorText(int code)
{
    const char *text = mpv_error_string(code);
    return text ? QString::fromUtf8(text) : QString();
}

void MpvEngine::setStringMap(const char *name, const QMap<QString, QString> &values)
{
    std::vector<QByteArray> keys;
    std::vector<QByteArray> texts;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        keys.push_back(it.key().toUtf8());
        texts.push_back(it.value().toUtf8());
    }
    std::vector<char *> keyPointers;
    std::vector<mpv_node> nodes(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        keyPointers.push_back(keys[i].data());
        nodes[i].format = MPV_FORMAT_STRING;
        nodes[i].u.string = texts[i].data();
    }
    mpv_node_list list{static_cast<int>(nodes.size()), nodes.data(), keyPointers.data()};
    mpv_node map;
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    const quint64 reply = ++m_lastReply;
    // The engine copies the value before this returns.
    queued(reply, mpv_set_property_async(m_handle, reply, name, MPV_FORMAT_NODE, &map), name, {});
}

QVariant MpvEngine::nodeToVariant(const void *mpvNode)
{
    const auto *node = static_cast<const mpv_node *>(mpvNode);
    if (!node)
        return QVariant();
    switch (node->format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node->u.string ? node->u.string : "");
    case MPV_FORMAT_FLAG:
        return node->u.flag != 0;
    case MPV_FORMAT_INT64:
        return QVariant::fromValue<qlonglong>(node->u.int64);
    case MPV_FORMAT_DOUBLE:
        return node->u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        if (node->u.list)
            for (int i = 0; i < node->u.list->num; ++i)
                list.append(nodeToVariant(&node->u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        if (node->u.list)
            for (int i = 0; i < node->u.list->num; ++i)
                map.insert(QString::fromUtf8(node->u.list->keys[i] ? node->u.list->keys[i] : ""),
                           nodeToVariant(&node->u.list->values[i]));
        return map;
    }
    default:
        return QVariant();
    }
}
