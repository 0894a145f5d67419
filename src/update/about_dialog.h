#pragma once

#include "about_texts.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QTimer;
class YtDlpUpdater;
struct YtDlpProbeResult;

// The About dialog: what the player does, its version beside the version of the yt-dlp that
// plays online addresses, the components in use, and the two update rows. The yt-dlp update
// runs in an updater owned elsewhere, so closing the dialog neither stops nor waits for it.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    // Without an updater the "Update yt-dlp" button stays disabled.
    explicit AboutDialog(QWidget *parent = nullptr, YtDlpUpdater *updater = nullptr,
                         const AboutComponents &components = {});

    // For the player update: its network access, button and status label.
    QNetworkAccessManager *networkManager() const { return m_network; }
    QPushButton *playerUpdateButton() const { return m_playerUpdateBtn; }
    QLabel *playerUpdateStatusLabel() const { return m_playerUpdateStatus; }
    class PlayerUpdate *playerUpdate() const { return m_playerUpdate; }

private:
    void buildUpdateRows(class QVBoxLayout *layout, QWidget *root);
    void connectYtDlpUpdater();
    void showYtDlpVersion(const YtDlpProbeResult &result);
    void setYtDlpStatus(const QString &text);
    void showYtDlpProgress(const QString &text);
    void showYtDlpFinal(const QString &text);

    QPointer<YtDlpUpdater> m_updater;
    QNetworkAccessManager *m_network = nullptr;
    QLabel *m_versionLabel = nullptr;
    QPushButton *m_playerUpdateBtn = nullptr;
    QLabel *m_playerUpdateStatus = nullptr;
    class PlayerUpdate *m_playerUpdate = nullptr;
    QPushButton *m_ytUpdateBtn = nullptr;
    QLabel *m_ytUpdateStatus = nullptr;
    QTimer *m_ytStatusClear = nullptr;
};
