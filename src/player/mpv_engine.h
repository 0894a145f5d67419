#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;

// One libmpv player instance and, once a presenter has made one, its OpenGL render context.
// Every string and node libmpv hands out is released here. Not thread-safe: the GUI thread owns
// it; libmpv's own threads only call the wakeup and render-update callbacks.
//
// The playback model owns the engine; the video window creates and frees the render context
// (with its OpenGL context current) and must free it before the engine is destroyed.
class MpvEngine {
public:
    using Callback = void (*)(void *context);
    using ProcAddressResolver = void *(*)(void *context, const char *name);

    // Creates, configures and initialises an engine; null when libmpv refuses.
    static std::unique_ptr<MpvEngine> create();
    ~MpvEngine();

    MpvEngine(const MpvEngine &) = delete;
    MpvEngine &operator=(const MpvEngine &) = delete;

    // Needs the OpenGL context current that the engine will render with.
    bool createRenderContext(ProcAddressResolver resolver);
    // Must run with the same OpenGL context current, before the engine is destroyed.
    void freeRenderContext();
    bool hasRenderContext() const { return m_render != nullptr; }
    // A null callback removes it.
    void setWakeupCallback(Callback wakeup, void *context);
    void setRenderUpdateCallback(Callback renderUpdate, void *context);
    void renderInto(unsigned framebuffer, int width, int height);
    // On the render (GUI) thread after an update callback: whether a new frame waits to be drawn.
    bool takeFrameUpdate();
    // Whether the next render draws a decoded video frame (rather than black for no video).
    // The next frame is a newly decoded one (not a redraw of the last).
    bool nextFrameIsNew() const;
    bool nextFrameIsVideo() const;

    // Commands and settings are queued for the engine without waiting for it: the GUI thread
    // renders the picture and the engine's core may be waiting for that render, so a call that
    // waited for the core here could hold both (0.2 s at a file's first frame). Calls reach the
    // core in the order they were made. Each answer comes back as a reply event (takeReply);
    // a refusal is logged once for each name and error, and handed to `done` when one is given.
    // False when the engine refused to queue it at all (then `done` is not called).
    using Reply = std::function<void(int error)>;
    bool command(std::initializer_list<const char *> words, Reply done = {});
    // "loadfile ADDRESS replace" with per-file options ("start"), by named arguments so that no
    // option value needs escaping.
    bool loadFile(const QByteArray &address, const QMap<QByteArray, QByteArray> &options,
                  Reply done = {});
    void setDouble(const char *name, double value);
    void setFlag(const char *name, bool value);
    void setString(const char *name, const QString &value);
    // Sets a list option as a whole list, so no item needs escaping.
    void setStringList(const char *name, const QStringList &values);
    // Sets a key-value option as a whole map, so no value needs escaping.
    void setStringMap(const char *name, const QMap<QString, QString> &values);
    // Synchronous reads, for what nothing observes (diagnostics, the engine's version). Not on
    // a path that runs while a file opens: see command().
    std::optional<double> readDouble(const char *name) const;
    QString readString(const char *name) const;
    // How many synchronous reads were made so far: none may be made while a file opens.
    int synchronousReads() const { return m_synchronousReads; }
    mpv_event *nextEvent();
    // The engine's answer to a queued command or setting (its reply event).
    void takeReply(const mpv_event &reply);
    // Options the engine refused at its creation, by name; empty when it took them all.
    const std::vector<QByteArray> &refusedOptions() const { return m_refusedOptions; }
    // An engine node (a property's value) as Qt values: maps, lists, texts, numbers, flags.
    static QVariant nodeToVariant(const void *mpvNode);
    static QString errorText(int code);

private:
    explicit MpvEngine(mpv_handle *handle) : m_handle(handle) {}

    mpv_handle *m_handle = nullptr;
    mpv_render_context *m_render = nullptr;
    struct Pending {
        QByteArray what;
        Reply done;
    };
    // Takes a reply number for a queued call, or refuses it (logged) when rc says so.
    bool queued(quint64 reply, int rc, QByteArray what, Reply done);
    void refused(const QByteArray &what, int error);

    // The calls whose reply has not come yet, by reply number.
    std::map<quint64, Pending> m_pending;
    quint64 m_lastReply = 0;
    // The refusals already logged: a call refused again says nothing new.
    std::set<std::pair<QByteArray, int>> m_loggedRefusals;
    std::vector<QByteArray> m_refusedOptions;
    mutable int m_synchronousReads = 0;
};
