#include "language_codes.h"

#include <QRegularExpression>

namespace {

constexpr int kLongestCode = 35;

} // namespace

LanguageCodes parseLanguageCodes(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$"));
    LanguageCodes result;
    for (const QString &word : text.split(separators, Qt::SkipEmptyParts)) {
        if (word.size() > kLongestCode || !code.match(word).hasMatch()) {
            result.refused.append(word);
            continue;
        }
        if (result.codes.contains(word, Qt::CaseInsensitive))
            continue;
        if (result.codes.size() == kMostLanguageCodes) {
            result.refused.append(word);
            continue;
        }
        result.codes.append(word);
    }
    return result;
}

QString languageCodesText(const QStringList &codes)
{
    return codes.join(QStringLiteral(", "));
}
