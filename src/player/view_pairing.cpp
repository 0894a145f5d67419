#include "view_pairing.h"

#include "mpv_engine.h"

#include <QMap>
#include <QString>

#include <algorithm>

namespace {

// A seek to this close to the start lands on the first picture.
constexpr double kStartSeconds = 0.001;

// The graph in the engine's length quoting, so that no character of it needs escaping there.
QByteArray lavfi(const QByteArray &graph)
{
    return QByteArray("@tvviews:lavfi=graph=%") + QByteArray::number(graph.size()) + "%" + graph;
}

} // namespace

QByteArray ViewPairing::pairFilter(int leftView, int rightView)
{
    // select sends a frame to output ceil(e) - 1: the left view's to the first, the right one's
    // to the second, whatever their numbers. At the end a view without its partner is dropped,
    // not paired with the other view's last picture.
    return lavfi(QByteArray("select=n=2:e=1+(view-") + QByteArray::number(leftView) + ")/(" +
                 QByteArray::number(rightView - leftView) +
                 ")[l][r];[l][r]hstack=inputs=2:shortest=1");
}

QByteArray ViewPairing::baseFilter(int baseView)
{
    return lavfi(QByteArray("select=e='eq(view,") + QByteArray::number(baseView) + ")'");
}

bool ViewPairing::pair(int leftView, int rightView, bool seekKeepsViews, bool atStart)
{
    if (!m_engine || leftView == rightView || leftView < 0 || rightView < 0)
        return false;
    m_left = leftView;
    m_right = rightView;
    m_seekKeepsViews = seekKeepsViews;
    m_active = true;
    m_lost = false;
    m_engine->setStringMap("vd-lavc-o", {{QStringLiteral("view_ids"), QStringLiteral("-1")}});
    show(seekKeepsViews || atStart, true);
    return m_both;
}

void ViewPairing::clear()
{
    if (!m_active || !m_engine)
        return;
    m_active = false;
    m_both = false;
    m_engine->setStringMap("vd-lavc-o", {});
    m_engine->command({"set", "vf", ""});
}

bool ViewPairing::beforeSeek(double target)
{
    if (m_active && (!m_seekKeepsViews || m_lost))
        show(m_seekKeepsViews || target <= kStartSeconds);
    m_lost = false;
    return bothShown();
}

void ViewPairing::lostWhilePlaying()
{
    if (!bothShown())
        return;
    m_lost = true;
    show(false);
}

void ViewPairing::show(bool both, bool force)
{
    if (m_engine && (force || both != m_both))
        m_engine->command({"set", "vf",
                           both ? pairFilter(m_left, m_right).constData()
                                : baseFilter(std::min(m_left, m_right)).constData()});
    m_both = both;
}
