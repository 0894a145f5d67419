#include "file_stereo_memory.h"

#include "atomic_file.h"
#include "library_log.h"
#include "save_notice.h"
#include "stereo_mode_codes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace {

// What a save may write at most: the oldest files are left out until the store fits.
constexpr qint64 kMaxStoreBytes = 4 * 1024 * 1024;
// A store this large is not ours: reading it would only cost time.
constexpr qint64 kMaxReadBytes = 4 * kMaxStoreBytes;
constexpr int kSaveDelayMs = 1000;
const QString kStoreName = QStringLiteral("per-file 3D choices");

void keepAside(const QString &path)
{
    if (AtomicFile::keepAside(path))
        qCWarning(lcLibrary).noquote()
            << "the per-file 3D memory" << path << "is damaged: kept aside as" << path + ".damaged"
            << "and started afresh";
    else
        qCWarning(lcLibrary).noquote()
            << "the per-file 3D memory" << path << "is damaged and cannot be kept aside";
}

} // namespace

FileStereoMemory::FileStereoMemory(const QString &path) : m_path(path)
{
    if (m_path.isEmpty())
        m_path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                 QStringLiteral("/file-memory.json");
    // Many changes in a row (a phone's burst) make one write, off the caller's path.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    QObject::connect(&m_saveTimer, &QTimer::timeout, &m_saveTimer, [this] { save(); });
    load();
}

FileStereoMemory::~FileStereoMemory()
{
    flush();
}

void FileStereoMemory::flush()
{
    m_saveTimer.stop();
    if (m_dirty)
        save();
}

void FileStereoMemory::load()
{
    m_entries.clear();
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary) << "the per-file 3D memory cannot be read; starting afresh";
        return;
    }
    if (file.size() > kMaxReadBytes) {
        file.close();
        keepAside(m_path);
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    const QJsonArray files = document.object().value(QStringLiteral("files")).toArray();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        keepAside(m_path);
        return;
    }
    for (const QJsonValue &value : files) {
        const QJsonObject o = value.toObject();
        const QString id = o.value(QStringLiteral("id")).toString();
        Stored stored;
        stored.entry.mode = o.value(QStringLiteral("mode")).toString();
        stored.entry.swapEyes = o.value(QStringLiteral("swap")).toBool();
        stored.entry.subtitleDepth = std::clamp(o.value(QStringLiteral("depth")).toInt(), -40, 40);
        stored.entry.convergence =
            std::clamp(o.value(QStringLiteral("convergence")).toInt(), -40, 40);
        stored.used = qint64(o.value(QStringLiteral("used")).toDouble());
        // An entry that is not whole is dropped alone; the others still count.
        if (id.isEmpty() || id.size() > 8192 || stereoModeCodeNumber(stored.entry.mode) < 0)
            continue;
        m_entries.insert(id, stored);
        m_clock = std::max(m_clock, stored.used);
    }
    while (m_entries.size() > kCapacity) {
        auto oldest =
            std::min_element(m_entries.begin(), m_entries.end(),
                             [](const Stored &a, const Stored &b) { return a.used < b.used; });
        m_entries.erase(oldest);
    }
}

void FileStereoMemory::save()
{
    std::vector<std::pair<QString, Stored>> ordered;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        ordered.emplace_back(it.key(), it.value());
    std::sort(ordered.begin(), ordered.end(),
              [](const auto &a, const auto &b) { return a.second.used > b.second.used; });
    QJsonArray files;
    for (const auto &[id, stored] : ordered)
        files.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("mode"), stored.entry.mode},
                                 {QStringLiteral("swap"), stored.entry.swapEyes},
                                 {QStringLiteral("depth"), stored.entry.subtitleDepth},
                                 {QStringLiteral("convergence"), stored.entry.convergence},
                                 {QStringLiteral("used"), double(stored.used)}});
    auto document = [](const QJsonArray &kept) {
        return QJsonDocument(
                   QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("files"), kept}})
            .toJson(QJsonDocument::Compact);
    };
    QByteArray bytes = document(files);
    while (bytes.size() > kMaxStoreBytes && !files.isEmpty()) {
        // The least recently used go first, a tenth at a time.
        for (qsizetype i = std::max<qsizetype>(1, files.size() / 10); i > 0; --i)
            files.removeLast();
        bytes = document(files);
    }
    const AtomicFile::Result result = AtomicFile::write(m_path, bytes);
    m_dirty = !result.ok;
    SaveNotice *notice = SaveNotice::current();
    if (!result.ok && notice)
        notice->reportFailure(kStoreName, m_path, result.reason);
    else if (!result.ok)
        qCWarning(lcLibrary).noquote()
            << "the per-file 3D memory cannot be written:" << result.reason;
    else if (notice)
        notice->reportSuccess(kStoreName);
}

std::optional<FileStereoMemory::Entry> FileStereoMemory::recall(const QString &identity)
{
    const auto it = m_entries.constFind(identity);
    if (identity.isEmpty() || it == m_entries.constEnd())
        return std::nullopt;
    return it->entry;
}

void FileStereoMemory::remember(const QString &identity, const Entry &entry)
{
    if (identity.isEmpty() || stereoModeCodeNumber(entry.mode) < 0)
        return;
    Stored stored;
    stored.entry = entry;
    stored.used = ++m_clock;
    m_entries.insert(identity, stored);
    while (m_entries.size() > kCapacity) {
        auto oldest =
            std::min_element(m_entries.begin(), m_entries.end(),
                             [](const Stored &a, const Stored &b) { return a.used < b.used; });
        m_entries.erase(oldest);
    }
    m_dirty = true;
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}
