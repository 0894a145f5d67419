#include "present_statistics.h"

#include <algorithm>
#include <cmath>

void PresentCost::add(std::int64_t ns)
{
    if (m_samples.size() < kSamples) {
        m_samples.push_back(ns);
    } else {
        m_samples[m_next] = ns;
        m_next = (m_next + 1) % kSamples;
    }
}

void PresentCost::clear()
{
    m_samples.clear();
    m_next = 0;
}

std::int64_t PresentCost::quantile(double q) const
{
    if (m_samples.empty())
        return 0;
    std::vector<std::int64_t> sorted = m_samples;
    const double clamped = std::clamp(q, 0.0, 1.0);
    // Nearest rank: the smallest sample with at least q of all samples at or below it.
    const auto rank = static_cast<std::size_t>(std::ceil(clamped * sorted.size()));
    const std::size_t index = rank == 0 ? 0 : rank - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index),
                     sorted.end());
    return sorted[index];
}

namespace {

QString milliseconds(std::int64_t ns)
{
    return QString::number(double(ns) / 1e6, 'f', 2) + QStringLiteral(" ms");
}

QString orNone(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("none") : text;
}

QString rate(double hz)
{
    return hz > 0 ? QString::number(hz, 'f', 2) + QStringLiteral(" Hz") : QStringLiteral("—");
}

} // namespace

QStringList presentFigureLines(const PresentFigures &f)
{
    const PresentFeedback::Counters &c = f.counters;
    QString refresh;
    if (f.refreshHz > 0)
        refresh = QStringLiteral("Screen refresh rate: %1").arg(rate(f.refreshHz));
    else if (f.blankSource.isEmpty())
        refresh = QStringLiteral("Screen refresh rate: measured while a video plays");
    else
        refresh = QStringLiteral("Screen refresh rate: cannot be measured on this system");
    QString late = QStringLiteral("Pictures shown late: %1 of %2").arg(c.late).arg(c.presents);
    if (c.presents > 0)
        late += QStringLiteral(" (%1 %)").arg(QString::number(100.0 * c.late / c.presents, 'f', 1));
    return {
        refresh,
        late,
        f.presentsReported ? QStringLiteral("How late: as the screen reports it")
                           : QStringLiteral("How late: estimated (the screen does not report it)"),
        QStringLiteral("Eye order corrected: %1 times").arg(c.corrections),
        QStringLiteral("Video frames: %1 decoded, %2 dropped")
            .arg(f.decodedFrames)
            .arg(f.droppedFrames),
        QStringLiteral("Time to draw a picture: %1 usually, %2 at the slowest")
            .arg(milliseconds(f.costMedianNs), milliseconds(f.costP99Ns)),
    };
}

QString presentFigureLogLine(const PresentFigures &f)
{
    const PresentFeedback::Counters &c = f.counters;
    return QStringLiteral("blank source %1, present times %2, refresh %3, presents %4, late %5, "
                          "eye corrections %6, rejected reports %7, decoded %8, dropped %9, "
                          "present cost median %10 p99 %11")
        .arg(orNone(f.blankSource), orNone(f.presentSource), rate(f.refreshHz))
        .arg(c.presents)
        .arg(c.late)
        .arg(c.corrections)
        .arg(c.rejectedReports)
        .arg(f.decodedFrames)
        .arg(f.droppedFrames)
        .arg(milliseconds(f.costMedianNs), milliseconds(f.costP99Ns));
}
