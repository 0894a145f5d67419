// The Origin header of a WebSocket upgrade, against a list of allowed origins from the settings.
#include "fuzz_check.h"

#include "cast_origin_rule.h"

#include <QStringList>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray origin, rest, allowed, peer;
    fuzzSplit(fuzzBytes(data, size), &origin, &rest);
    fuzzSplit(rest, &allowed, &peer);

    // Who asks: a peer address against this machine's own (lines after the second NUL).
    const QStringList peerLines = QString::fromUtf8(peer).split(QLatin1Char('\n'));
    const QHostAddress peerAddress(peerLines.value(0));
    QList<QHostAddress> own;
    for (const QString &line : peerLines.mid(1, 8))
        own.append(QHostAddress(line));
    const bool local = castPeerIsThisMachine(peerAddress, own);
    if (peerAddress.isLoopback())
        FUZZ_CHECK(local);
    if (peerAddress.isNull())
        FUZZ_CHECK(!local);
    const QString originText = QString::fromUtf8(origin);
    const QStringList allowedList = QString::fromUtf8(allowed).split(QLatin1Char('\n'));

    const QString normalized = normalizedWebOrigin(originText);
    if (!normalized.isEmpty()) {
        FUZZ_CHECK(normalized.startsWith(QLatin1String("http://")) ||
                   normalized.startsWith(QLatin1String("https://")));
        FUZZ_CHECK(normalized == normalized.toLower());
        // Normalising is idempotent: an allowed list written in normalised form matches.
        FUZZ_CHECK(normalizedWebOrigin(normalized) == normalized);
    }
    for (const bool local : {false, true}) {
        const bool accepted = castOriginAccepted(originText, allowedList, local);
        // A web page's origin is served only when the user listed it.
        if (accepted && !normalized.isEmpty())
            FUZZ_CHECK(std::any_of(allowedList.cbegin(), allowedList.cend(), [&](const QString &a) {
                return normalizedWebOrigin(a) == normalized;
            }));
        // From this machine, only a listed origin (such as "null") or none at all.
        if (accepted && local && !originText.trimmed().isEmpty() && normalized.isEmpty())
            FUZZ_CHECK(std::any_of(allowedList.cbegin(), allowedList.cend(), [&](const QString &a) {
                return a.trimmed().compare(originText.trimmed(), Qt::CaseInsensitive) == 0;
            }));
        // From another host, only a web page's origin may be refused.
        if (!accepted && !local)
            FUZZ_CHECK(originText.trimmed().startsWith(QLatin1String("http"), Qt::CaseInsensitive));
    }
    return 0;
}
