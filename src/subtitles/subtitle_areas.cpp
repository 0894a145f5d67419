#include "subtitle_areas.h"

QList<QRect> joinedSubtitleAreas(const QList<QRect> &pieces, int gap)
{
    QList<QRect> areas;
    for (const QRect &piece : pieces)
        if (!piece.isEmpty())
            areas.append(piece);
    // Join until nothing changes: a join can bring a block near one that was apart before.
    bool joined = true;
    while (joined) {
        joined = false;
        for (qsizetype i = 0; i < areas.size() && !joined; ++i)
            for (qsizetype j = i + 1; j < areas.size(); ++j) {
                if (!areas[i].adjusted(-gap, -gap, gap, gap).intersects(areas[j]))
                    continue;
                areas[i] = areas[i].united(areas[j]);
                areas.removeAt(j);
                joined = true;
                break;
            }
    }
    return areas;
}
