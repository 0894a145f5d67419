// The control window's entries for opening media (the URL field, paste, drops) handed to the
// media opener.

#include "main_window.h"

#include "cast_controller.h"
#include "file_stereo.h"
#include "media_input.h"
#include "media_opener.h"
#include "online_streams.h"
#include "opening_status.h"
#include "playback_model.h"
#include "player_settings.h"
#include "status_line.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

// ---- Opening media --------------------------------------------------------------------------

void MainWindow::setUpOpening()
{
    MediaOpener::Hooks hooks;
    hooks.showAddress = [this](const QString &text) {
        ui.urlEdit->setText(text);
    };
    hooks.showProblem = [this](const QString &sentence) {
        showProblem(sentence);
    };
    hooks.showStatus = [this](const QString &sentence) {
        ui.statusLabel->setStatus(sentence);
    };
    hooks.castItemOpening = [this] {
        return cast && cast->isOpeningItem();
    };
    hooks.forgetCastPlaylist = [this] {
        if (cast)
            cast->forgetPlaylist();
    };
    hooks.castReplyLater = [this] {
        return cast ? cast->laterReplyToSender() : std::function<void(const QJsonObject &)>();
    };
    hooks.loadStarting = [this](const QString &input) {
        if (fileStereo)
            fileStereo->opening(input);
    };
    opener = new MediaOpener(playback, onlineStreamSupport, std::move(hooks), this);
    connect(ui.openFileBtn, &QPushButton::clicked, opener, &MediaOpener::chooseFile);
}

void MainWindow::openMedia(const QString &input)
{
    opener->open(input);
}

QString MainWindow::openOutsideMedia(const QString &address, AddressSource source,
                                     const MediaStart &start)
{
    return opener->openOutside(address, source, start);
}

void MainWindow::followOpening(const QString &file)
{
    if (!playback)
        return;
    opener->follow(file);
    // The statuses sent before this window existed.
    if (!playback->statusText().isEmpty())
        openingStatus->show(playback->status(), playback->statusText());
}

void MainWindow::onUrlEditingFinished()
{
    const QString t = cleanInput(ui.urlEdit->text());
    ui.urlEdit->setText(t);
    PlayerSettings::setLastUrl(t);
}

void MainWindow::openWithTextFromField(const QString &text)
{
    // The keys go back to playback once the field has done its job.
    if (opener->openTyped(text))
        setFocus(Qt::OtherFocusReason);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()) {
        QMainWindow::dragEnterEvent(event);
        return;
    }
    if (droppedText(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString text = droppedText(event->mimeData());
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    openMedia(text);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
