// The video window's statistics overlay, its log of the presents at the end of playback and the
// display self-check.

#include "mpv_video_window.h"

#include "display_check.h"
#include "present_log.h"
#include "present_scheduler.h"
#include "present_tracker.h"
#include "sync_output.h"
#include "vblank_monitor.h"

#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kDisplayCheckMs = 10000;
constexpr int kStatisticsRefreshMs = 1000;

// The lines broken at spaces to fit width pixels; the rest of a broken line is indented.
QStringList wrappedStatisticsLines(const QStringList &lines, const QFontMetrics &metrics, int width)
{
    const QString indent = QStringLiteral("  ");
    QStringList wrapped;
    for (const QString &line : lines) {
        QString current;
        for (const QString &word : line.split(QLatin1Char(' '))) {
            const QString longer = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && current != indent &&
                metrics.horizontalAdvance(longer) > width) {
                wrapped.append(current);
                current = indent + word;
            } else {
                current = current == indent ? indent + word : longer;
            }
        }
        wrapped.append(current);
    }
    return wrapped;
}

} // namespace

PresentFigures MpvVideoWindow::presentFigures() const
{
    PresentFigures figures = m_tracker->figures();
    const VblankMonitor *monitor = m_sync->monitor();
    figures.blankSource = QString::fromUtf8(monitor->sourceName());
    const BlankStamp blank = monitor->latestBlank();
    figures.blanksFromDisplay = monitor->rateFromDisplay();
    if (blank.valid && blank.periodNs > 0 && figures.blanksFromDisplay)
        figures.refreshHz = 1e9 / double(blank.periodNs);
    if (m_playback)
        figures.droppedFrames = m_playback->droppedFrames();
    return figures;
}

void MpvVideoWindow::toggleStatistics()
{
    m_statisticsVisible = !m_statisticsVisible;
    if (!m_statisticsTimer) {
        m_statisticsTimer = new QTimer(this);
        m_statisticsTimer->setInterval(kStatisticsRefreshMs);
        connect(m_statisticsTimer, &QTimer::timeout, this, [this] {
            m_statisticsLines = presentFigureLines(presentFigures());
            m_presents->requestPresent();
        });
    }
    if (m_statisticsVisible) {
        const PresentFigures figures = presentFigures();
        m_statisticsLines = presentFigureLines(figures);
        // The overlay speaks the user's words; where the figures come from goes to the log.
        qCInfo(lcPresent).noquote() << "statistics shown:" << presentFigureLogLine(figures);
        m_statisticsTimer->start();
    } else {
        m_statisticsTimer->stop();
    }
    m_presents->requestPresent();
}

void MpvVideoWindow::paintStatistics()
{
    QPainter painter(this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int margin = 10;
    const int pad = 8;
    // Never wider than the window: a line that does not fit goes on below, at a word.
    const QStringList lines =
        wrappedStatisticsLines(m_statisticsLines, metrics, width() - 2 * margin - 2 * pad);
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    m_statisticsBox =
        QRect(margin, margin, widest + 2 * pad, lineHeight * int(lines.size()) + 2 * pad);
    painter.fillRect(m_statisticsBox, QColor(0x00, 0x10, 0x1e, 210));
    painter.setPen(QColor(0xdd, 0xdd, 0xdd));
    int y = m_statisticsBox.top() + pad + metrics.ascent();
    for (const QString &line : lines) {
        painter.drawText(m_statisticsBox.left() + pad, y, line);
        y += lineHeight;
    }
}

void MpvVideoWindow::logPresentFigures()
{
    if (m_tracker->feedback().counters().presents == 0)
        return;
    qCInfo(lcPresent).noquote() << "presents at the end of playback:"
                                << presentFigureLogLine(presentFigures());
}

bool MpvVideoWindow::displayCheckRunning() const
{
    return m_checkRecorder != nullptr;
}

void MpvVideoWindow::startDisplayCheck()
{
    if (m_checkRecorder)
        return;
    m_checkRecorder = std::make_unique<DisplayCheckRecorder>();
    const PresentFeedback::Counters &counters = m_tracker->feedback().counters();
    m_checkPresentsAtStart = counters.presents;
    m_checkLateAtStart = counters.late;
    // With nothing loaded the monitor is not running yet; the check starts it for itself.
    m_sync->startVblankMonitor();
    updatePresentPace();
    m_presents->requestPresent();
    QTimer::singleShot(kDisplayCheckMs, this, &MpvVideoWindow::finishDisplayCheck);
}

void MpvVideoWindow::finishDisplayCheck()
{
    if (!m_checkRecorder)
        return;
    const VblankMonitor *monitor = m_sync->monitor();
    DisplayCheckResult result;
    result.blankSource = QString::fromUtf8(monitor->sourceName());
    result.sourceFollowsDisplay = monitor->rateFromDisplay();
    result.intervalsNs = m_checkRecorder->intervals();
    result.nominalHz = screen() ? screen()->refreshRate() : 0.0;
    const PresentFeedback::Counters &counters = m_tracker->feedback().counters();
    result.presents = counters.presents - m_checkPresentsAtStart;
    result.latePresents = counters.late - m_checkLateAtStart;
    m_checkRecorder.reset();
    if (!mediaLoaded())
        m_sync->stopVblankMonitor();
    updatePresentPace();
    redraw();
    const QString verdict = displayCheckVerdict(result);
    qCInfo(lcPresent).noquote() << "display check:" << verdict;
    emit displayCheckFinished(verdict);
}

void MpvVideoWindow::paintDisplayCheckField()
{
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    glDisable(GL_SCISSOR_TEST);
    const qreal ratio = devicePixelRatio();
    glViewport(0, 0, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
    glClearColor(0.5f, 0.5f, 0.5f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
}
