#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PlaybackModel;
class RecentFiles;

// What comes before and after the file that plays: the folder's next and previous video, the
// end of a file moving on to the next one when the user chose so, and the recent files (each
// file or stream that opened, newest first). The model keeps the folder's list; this decides
// what opens from it and keeps the recent list. GUI thread only.
class PlaylistController : public QObject {
    Q_OBJECT

public:
    // Opens a path or address as the user's own open does.
    using Open = std::function<void(const QString &input)>;

    PlaylistController(PlaybackModel *playback, std::unique_ptr<RecentFiles> recent, Open open,
                       QObject *parent = nullptr);
    ~PlaylistController() override;

    bool hasNext() const;
    bool hasPrevious() const;

    QStringList recentEntries() const;
    // Opened as any other open (a file gone since is said so there).
    void openRecent(const QString &entry);
    void clearRecent();

signals:
    // Whether there is a next and a previous video now.
    void stepsChanged(bool hasPrevious, bool hasNext);

private:
    void onEndReached();

    QPointer<PlaybackModel> m_playback;
    std::unique_ptr<RecentFiles> m_recent;
    Open m_open;
};
