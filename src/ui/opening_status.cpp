#include "opening_status.h"

#include "playback_model.h"
#include "png_spinner.h"
#include "status_line.h"
#include "ui_log.h"

#include <QTimer>

OpeningStatus::OpeningStatus(StatusLine *line, PngSpinner *spinner, PlaybackModel *playback,
                             QObject *parent)
    : QObject(parent), m_line(line), m_spinner(spinner), m_playback(playback)
{
    m_spinnerStop = new QTimer(this);
    m_spinnerStop->setSingleShot(true);
    m_spinnerStop->setInterval(kSpinnerLingerMs);
    connect(m_spinnerStop, &QTimer::timeout, this, [this] {
        if (m_spinner)
            m_spinner->stop();
    });
    if (playback)
        connect(playback, &PlaybackModel::statusChanged, this, &OpeningStatus::show);
}

void OpeningStatus::notice(const QString &text)
{
    m_notice = text;
    if (m_line)
        m_line->setStatus(text);
}

void OpeningStatus::show(PlayerStatus status, const QString &text)
{
    if (!m_line || !m_spinner)
        return;
    if (status == PlayerStatus::Failed && !text.isEmpty()) {
        qCInfo(lcUi).noquote() << "open failed:" << text;
        m_line->setStatus(text);
    } else if (!text.isEmpty()) {
        if (status == PlayerStatus::Opening)
            m_notice.clear();
        // A notice of this file (no sound device) stays under its title.
        m_line->setStatus(status == PlayerStatus::Opened && !m_notice.isEmpty()
                              ? text + QStringLiteral(" — ") + m_notice
                              : text);
        if (status == PlayerStatus::Opened && text != QLatin1String("File opened") &&
            text != QLatin1String("Stream opened") && m_playback)
            m_playback->setTitle(text);
    }
    switch (status) {
    case PlayerStatus::Opening:
        m_spinnerStop->stop();
        m_spinner->start();
        break;
    case PlayerStatus::Opened:
        if (!m_spinnerStop->isActive())
            m_spinnerStop->start();
        break;
    default:
        m_spinnerStop->stop();
        m_spinner->stop();
        break;
    }
    // The idle picture shows a failure in the hint's place until the next open; over a file
    // that plays on (the one asked for was not there) it comes and goes.
    if (status == PlayerStatus::Failed)
        emit openFailed(text, m_playback && m_playback->mediaLoaded());
}
