/*
 * Runs one player update as a chain of asynchronous steps: fetch the description, compare
 * versions, download the installer, check it on a worker thread, launch it and quit. The finished
 * handler of one step starts the next, and a failure ends the chain with a status line and an
 * enabled button. The replies, m_check and m_folder record how far the chain has come:
 * startPlayerUpdate() does nothing while a reply or check is live, and discardDownload() clears
 * what a download left. The finished handlers null their reply pointer first, so a repeated signal
 * does nothing.
 */
#include "player_update.h"

#include "installer_check.h"
#include "installer_launcher.h"
#include "player_version.h"
#include "update_log.h"
#include "version_compare.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The installer keeps one local name whatever the site calls it.
QString localInstallerName(InstallerKind kind)
{
    return kind == InstallerKind::WindowsExecutable ? QStringLiteral("Tandemvue_setup.exe")
                                                    : QStringLiteral("Tandemvue_setup.deb");
}

} // namespace

PlayerUpdate::PlayerUpdate(QWidget *dialog, QNetworkAccessManager *network, QAbstractButton *button,
                           QLabel *statusLabel)
    : QObject(dialog), m_network(network), m_button(button), m_label(statusLabel),
      m_config(defaultPlayerUpdateConfig())
{
    m_clearTimer.setSingleShot(true);
    connect(&m_clearTimer, &QTimer::timeout, this, [this] {
        if (m_label)
            m_label->clear();
    });
}

PlayerUpdate::~PlayerUpdate()
{
    // The dialog closed: end whatever runs without a word, and leave no partial download.
    if (m_descriptionReply) {
        // abort() emits finished() before it returns, so the connections go first; otherwise
        // onDescriptionFinished() would run inside the destructor and write to the label.
        m_descriptionReply->disconnect(this);
        m_descriptionReply->abort();
        m_descriptionReply->deleteLater();
    }
    // The check reads the installer; let it end before the folder goes (an open file cannot be
    // removed everywhere).
    m_check.waitForFinished();
    discardDownload();
}

QString PlayerUpdate::releasePage() const
{
    return m_config.webOrigin + QStringLiteral("/tandemvue");
}

QNetworkRequest PlayerUpdate::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TandemvueUpdater"));
    // Redirects are followed, but not from https to http. The timeout below counts time without
    // any data moving, so a slow but steady download is not cut off.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_config.transferTimeoutMs);
    return request;
}

void PlayerUpdate::startPlayerUpdate()
{
    // One run at a time: a second call during the description, the download or the check is
    // ignored, so the shared members belong to one chain.
    if (m_descriptionReply || m_installerReply || m_check.isRunning() || !m_network)
        return;
    m_clearTimer.stop();
    if (m_button)
        m_button->setEnabled(false);
    showStatus(QStringLiteral("Checking..."));
    m_description.clear();
    m_descriptionTooLarge = false;
    m_descriptionReply = m_network->get(
        request(QUrl(m_config.webOrigin + QStringLiteral("/tandemvue/check_updates.json"))));
    connect(m_descriptionReply, &QNetworkReply::readyRead, this, &PlayerUpdate::onDescriptionData);
    connect(m_descriptionReply, &QNetworkReply::finished, this,
            &PlayerUpdate::onDescriptionFinished);
}

void PlayerUpdate::onDescriptionData()
{
    if (!m_descriptionReply || m_descriptionTooLarge)
        return;
    m_description += m_descriptionReply->readAll();
    if (m_description.size() > maxDescriptionBytes) {
        // Set before abort(), which calls onDescriptionFinished() from inside this function;
        // m_descriptionReply is null when it returns.
        m_descriptionTooLarge = true;
        m_description.clear();
        m_descriptionReply->abort(); // finishes the reply
    }
}

void PlayerUpdate::onDescriptionFinished()
{
    QNetworkReply *reply = m_descriptionReply;
    if (!reply)
        return;
    m_descriptionReply = nullptr;
    reply->deleteLater();
    // Asked before error(): the abort also leaves an error on the reply, which would give a
    // misleading network message.
    if (m_descriptionTooLarge) {
        finishCheck(QStringLiteral("Bad update JSON"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finishCheck(QStringLiteral("Update check failed: %1").arg(reply->errorString()));
        return;
    }
    m_description += reply->readAll();
    const UpdateDescription description =
        parseUpdateDescription(m_description, m_config.installerKind);
    m_description.clear();
    switch (description.status) {
    case UpdateDescription::Status::BadJson:
        finishCheck(QStringLiteral("Bad update JSON"));
        return;
    case UpdateDescription::Status::NoVersion:
        finishCheck(QStringLiteral("Update JSON has no version"));
        return;
    case UpdateDescription::Status::Ok:
        break;
    }
    if (!isNewerVersion(playerVersion(), description.version)) {
        finishCheck(QStringLiteral("Up to date."));
        return;
    }
    // Only an installer the maker signed is ever run; anything less is left to the user.
    if (m_config.publicKey.isEmpty() || !description.installer.complete() || !m_config.mayHandOff) {
        qCInfo(lcUpdate) << "a newer release is available; no checked installer to hand over to";
        showAvailable(description.version);
        return;
    }
    // Kept past this function: the download counts against its size, and the check compares its
    // hash and signature.
    m_installer = description.installer;
    startDownload(description.version);
}

void PlayerUpdate::startDownload(const QString &version)
{
    showStatus(QStringLiteral("Downloading update..."));
    qCInfo(lcUpdate) << "downloading the installer of" << version;
    const QString temp = QDir::tempPath();
    if (temp.isEmpty() || !QFileInfo(temp).isDir()) {
        finishCheck(QStringLiteral("Cannot access temporary directory"));
        return;
    }
    // A fresh folder only this user can enter, under a name nobody can guess beforehand: nothing
    // planted in the temporary directory can stand where the installer goes.
    QTemporaryDir folder(QDir(temp).filePath(
        QStringLiteral("Tandemvue_Update_%1_XXXXXX").arg(QCoreApplication::applicationPid())));
    if (!folder.isValid()) {
        finishCheck(QStringLiteral("Cannot create temporary directory"));
        return;
    }
    // folder is a local object and the download outlives this function, so automatic removal would
    // delete the directory on return. From here m_folder carries that duty, until
    // discardDownload() removes the directory or a successful hand-off gives it away.
    folder.setAutoRemove(false);
    m_folder = folder.path();
    m_installerPath = QDir(m_folder).filePath(localInstallerName(m_config.installerKind));
    // QSaveFile writes under a temporary name beside the target and renames it on commit(), so
    // m_installerPath exists only once the whole download is in.
    m_installerFile = std::make_unique<QSaveFile>(m_installerPath);
    if (!m_installerFile->open(QIODevice::WriteOnly | QIODevice::Truncate |
                               QIODevice::Unbuffered)) {
        discardDownload();
        finishCheck(QStringLiteral("Cannot create installer file"));
        return;
    }
    m_received = 0;
    m_downloadFailure.clear();
    m_installerReply = m_network->get(
        request(QUrl(m_config.webOrigin + QStringLiteral("/tandemvue/") + m_installer.fileName)));
    connect(m_installerReply, &QNetworkReply::readyRead, this, &PlayerUpdate::onInstallerData);
    connect(m_installerReply, &QNetworkReply::finished, this, &PlayerUpdate::onInstallerFinished);
}

// Counts before writing, so the excess of an oversized body is not stored: with a size of 1000 and
// 900 received, a piece of 200 makes 1100 and fails. A body that ends short passes here and is
// left to checkInstaller().
bool PlayerUpdate::writeInstallerData(const QByteArray &data)
{
    if (data.isEmpty())
        return true;
    m_received += data.size();
    if (m_received > m_installer.size) {
        m_downloadFailure = failedCheckText("size");
        return false;
    }
    if (m_installerFile->write(data) != data.size()) {
        m_downloadFailure = QStringLiteral("Could not write installer");
        return false;
    }
    return true;
}

void PlayerUpdate::onInstallerData()
{
    if (!m_installerReply || !m_downloadFailure.isEmpty())
        return;
    if (!writeInstallerData(m_installerReply->readAll()))
        m_installerReply->abort(); // finishes the reply, which reports m_downloadFailure
}

void PlayerUpdate::onInstallerFinished()
{
    QNetworkReply *reply = m_installerReply;
    if (!reply)
        return;
    // Cleared first, so that endDownload() does not abort or delete this reply a second time.
    m_installerReply = nullptr;
    reply->deleteLater();
    // The recorded reason comes before reply->error(), which after our own abort() would only say
    // that the operation was cancelled.
    if (!m_downloadFailure.isEmpty()) {
        endDownload(m_downloadFailure);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        endDownload(QStringLiteral("Download failed: %1").arg(reply->errorString()));
        return;
    }
    if (!writeInstallerData(reply->readAll())) {
        endDownload(m_downloadFailure);
        return;
    }
    const bool committed = m_installerFile->commit();
    m_installerFile.reset();
    if (!committed) {
        endDownload(QStringLiteral("Downloaded installer is empty or invalid"));
        return;
    }
    // Hashing and verifying a large installer takes a while: off the GUI thread.
    m_check = QtConcurrent::run(checkInstaller, m_installerPath, m_config.installerKind,
                                m_installer, m_config.publicKey);
    // The watcher is a child of this object: when the dialog closes during the check it goes too,
    // and handOff() is not called.
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QString failure = m_check.result();
        m_check = QFuture<QString>();
        if (!failure.isEmpty()) {
            qCWarning(lcUpdate) << "refused the downloaded installer:" << failure;
            endDownload(failure);
            return;
        }
        handOff();
    });
    watcher->setFuture(m_check);
}

void PlayerUpdate::handOff()
{
    showStatus(QStringLiteral("Launching installer..."));
    InstallerLaunch launch;
    launch.installerPath = QDir::toNativeSeparators(m_installerPath).toStdString();
    launch.folder = QDir::toNativeSeparators(m_folder).toStdString();
    launch.elevationProgram = m_config.elevationProgram.toStdString();
    if (!launchInstaller(launch)) {
        endDownload(QStringLiteral("Could not launch installer"));
        return;
    }
    // The folder now belongs to the installer; the player steps aside.
    m_folder.clear();
    // The timer hangs on the application rather than on this object, so the player still quits
    // when the dialog is closed during the delay. The button stays disabled until then.
    QTimer::singleShot(m_config.quitDelayMs, QCoreApplication::instance(), &QCoreApplication::quit);
}

void PlayerUpdate::showStatus(const QString &text)
{
    if (m_label) {
        m_label->setTextFormat(Qt::RichText);
        // Escaped because the label is set to rich text and messages can carry outside text, such
        // as a network error; statusLine gets the text as it is.
        m_label->setText(text.toHtmlEscaped());
    }
    emit statusLine(text);
}

void PlayerUpdate::showAvailable(const QString &version)
{
    const QString text = QStringLiteral("Version %1 is available").arg(version);
    const QString page = releasePage();
    if (m_label) {
        m_label->setTextFormat(Qt::RichText);
        m_label->setText(
            QStringLiteral("%1: <a href=\"%2\">%3</a>")
                .arg(text.toHtmlEscaped(), page.toHtmlEscaped(), page.toHtmlEscaped()));
        m_label->setOpenExternalLinks(true);
        m_label->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                         Qt::LinksAccessibleByKeyboard);
    }
    emit statusLine(text + QStringLiteral(": ") + page);
    // Stays until the next check, so that the link can be followed.
    if (m_button)
        m_button->setEnabled(true);
}

// Ends a run that has no download left to discard. An empty message leaves nothing to clear, so no
// countdown starts.
void PlayerUpdate::finishCheck(const QString &message)
{
    showStatus(message);
    if (m_button)
        m_button->setEnabled(true);
    if (!message.isEmpty())
        m_clearTimer.start(m_config.clearDelayMs);
}

void PlayerUpdate::finishDownload(const QString &message)
{
    showStatus(message);
    if (m_button)
        m_button->setEnabled(true);
    m_clearTimer.start(m_config.clearDelayMs);
}

// Discards first: the folder is dealt with by the time the button is enabled and a new run can set
// m_folder.
void PlayerUpdate::endDownload(const QString &message)
{
    discardDownload();
    finishDownload(message);
}

// Handles a download at whatever stage it stopped, since each part is checked before use and
// cleared after; a second call finds nothing to do.
void PlayerUpdate::discardDownload()
{
    if (m_installerReply) {
        // Disconnected first, as abort() would call onInstallerFinished(), which would come back
        // here through endDownload().
        m_installerReply->disconnect(this);
        m_installerReply->abort();
        m_installerReply->deleteLater();
        m_installerReply = nullptr;
    }
    if (m_installerFile) {
        m_installerFile->cancelWriting();
        m_installerFile.reset(); // never committed: the partial file goes with it
    }
    if (!m_folder.isEmpty()) {
        // Done after the writer is gone, since an open file can keep a folder from being removed;
        // a committed installer goes with it.
        QDir(m_folder).removeRecursively();
        m_folder.clear();
    }
}
