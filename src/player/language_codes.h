#pragma once

#include <QString>
#include <QStringList>

// The languages the engine picks a file's audio and subtitle tracks by, as the user writes them:
// codes such as "en", "eng" or "pt-BR", in order of preference, parted by commas or spaces.
struct LanguageCodes {
    // The sound codes, in the order given, each once; at most kMostLanguageCodes.
    QStringList codes;
    // What was left out: text that is no language code, a repeat past the limit.
    QStringList refused;
};

constexpr int kMostLanguageCodes = 10;

// A code is two or three letters, then parts of one to eight letters or digits after a hyphen,
// 35 characters at most (the longest tags in use are shorter). Anything else is refused, so the
// engine never sees a value it would take apart on its own separators.
LanguageCodes parseLanguageCodes(const QString &text);

// The codes as the settings field shows them: "en, de".
QString languageCodesText(const QStringList &codes);
