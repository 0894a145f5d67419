/*
 * Splits both versions into number lists and lets the first unequal position decide.
 */
#include "version_compare.h"

#include <QList>
#include <QRegularExpression>

namespace {

QList<int> versionNumbers(const QString &version)
{
    static const QRegularExpression separators(QStringLiteral("[^0-9]+"));
    QList<int> numbers;
    for (const QString &part : version.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = part.toInt(&ok);
        // A number too large for int becomes 0 but keeps its place in the list.
        numbers.append(ok ? number : 0);
    }
    return numbers;
}

} // namespace

bool isNewerVersion(const QString &local, const QString &remote)
{
    const QList<int> mine = versionNumbers(local);
    const QList<int> theirs = versionNumbers(remote);
    const qsizetype length = qMax(mine.size(), theirs.size());
    for (qsizetype i = 0; i < length; ++i) {
        const int a = i < mine.size() ? mine[i] : 0;
        const int b = i < theirs.size() ? theirs[i] : 0;
        // "0.9" against "0.14" first differs at 9 and 14, so 0.14 is newer, unlike in a text
        // comparison.
        if (a != b)
            return b > a;
    }
    return false;
}
