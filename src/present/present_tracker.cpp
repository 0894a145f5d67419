#include "present_tracker.h"

#include "present_feedback_source.h"

PresentTracker::PresentTracker(std::unique_ptr<PresentFeedbackSource> source)
    : m_source(std::move(source))
{}

PresentTracker::~PresentTracker() = default;

void PresentTracker::attachWindow(std::uintptr_t nativeWindow)
{
    m_sourceStarted = m_source && m_source->start(nativeWindow);
    m_feedback.setPlatformSource(m_sourceStarted);
}

int PresentTracker::passStarting(const BlankStamp &stamp, std::int64_t nowNs)
{
    if (m_sourceStarted) {
        m_reports.clear();
        m_source->take(m_reports);
        for (const PresentReport &report : m_reports)
            m_feedback.reported(report, stamp);
    }
    m_passStartNs = nowNs;
    m_passOpen = true;
    m_target.reset();
    return m_feedback.refreshOffset();
}

void PresentTracker::swapped(const BlankStamp &stamp, std::int64_t nowNs)
{
    // Qt swaps on expose as well, without a pass of ours; such swaps carry no target.
    if (m_passOpen)
        m_cost.add(nowNs - m_passStartNs);
    m_feedback.submitted(m_passOpen ? m_target : std::nullopt, nowNs, stamp);
    m_passOpen = false;
    m_target.reset();
}

void PresentTracker::reset()
{
    m_feedback.resetCounters();
    m_cost.clear();
    m_decoded = 0;
}

QString PresentTracker::presentSource() const
{
    if (m_feedback.usingPlatform())
        return QString::fromUtf8(m_source->name());
    const QString estimate = QStringLiteral("estimate, swap time + blanks");
    if (m_sourceStarted && m_feedback.platformDistrusted())
        return estimate + QStringLiteral(" (%1 unusable)").arg(m_source->name());
    if (m_sourceStarted && m_feedback.platformSilent())
        return estimate + QStringLiteral(" (no %1)").arg(m_source->name());
    return estimate;
}

PresentFigures PresentTracker::figures() const
{
    PresentFigures figures;
    figures.presentSource = presentSource();
    figures.presentsReported = m_feedback.usingPlatform();
    figures.counters = m_feedback.counters();
    figures.decodedFrames = m_decoded;
    figures.costMedianNs = m_cost.quantile(0.5);
    figures.costP99Ns = m_cost.quantile(0.99);
    return figures;
}
