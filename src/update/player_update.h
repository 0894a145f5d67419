#pragma once

#include "player_update_config.h"
#include "update_description.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class QAbstractButton;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSaveFile;
class QUrl;
class QWidget;

// The "Update Player" operation of a dialog: reads the update site's description, and when a
// newer release offers a signed installer for this platform, downloads it into a private folder,
// checks it and hands over to it. Each outcome is one status line in the dialog's label.
//
// The dialog is the Qt parent: closing it destroys the operation, which then ends silently and
// leaves nothing on disk.
class PlayerUpdate : public QObject {
    Q_OBJECT
public:
    PlayerUpdate(QWidget *dialog, QNetworkAccessManager *network, QAbstractButton *button,
                 QLabel *statusLabel);
    ~PlayerUpdate() override;

    // Replaces the build's defaults (site, key, hand-off); for tests and special builds.
    void setConfig(const PlayerUpdateConfig &config) { m_config = config; }
    const PlayerUpdateConfig &config() const { return m_config; }

    // The page where the user can fetch a release by hand.
    QString releasePage() const;

public slots:
    void startPlayerUpdate();

signals:
    // Every status line the label shows, as plain text.
    void statusLine(const QString &text);

private:
    QNetworkRequest request(const QUrl &url) const;
    void onDescriptionData();
    void onDescriptionFinished();
    void startDownload(const QString &version);
    void onInstallerData();
    void onInstallerFinished();
    bool writeInstallerData(const QByteArray &data);
    void handOff();
    void showStatus(const QString &text);
    void showAvailable(const QString &version);
    void finishCheck(const QString &message);
    void finishDownload(const QString &message);
    void endDownload(const QString &message);
    void discardDownload();

    QPointer<QNetworkAccessManager> m_network;
    QPointer<QAbstractButton> m_button;
    QPointer<QLabel> m_label;
    PlayerUpdateConfig m_config;
    QTimer m_clearTimer;

    QPointer<QNetworkReply> m_descriptionReply;
    QByteArray m_description;
    bool m_descriptionTooLarge = false;

    QPointer<QNetworkReply> m_installerReply;
    std::unique_ptr<QSaveFile> m_installerFile;
    InstallerEntry m_installer;
    QString m_folder;
    QString m_installerPath;
    qint64 m_received = 0;
    QString m_downloadFailure; // why the reply was aborted, when the player aborted it
    QFuture<QString> m_check;  // the downloaded installer's check, while it runs
};
