// The single-instance socket: bytes from another process, arriving in pieces.
#include "fuzz_check.h"

#include "handoff_message.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzBytes(data, size);

    // The first byte chooses how the rest is cut into reads; the texts must not depend on it.
    const int step = input.isEmpty() ? 1 : 1 + uchar(input.at(0)) % 17;
    const QByteArray stream = input.mid(1);
    QByteArray buffer;
    QStringList pieced;
    for (qsizetype at = 0; at < stream.size(); at += step) {
        buffer += stream.mid(at, step);
        pieced += takeHandoffTexts(buffer);
        FUZZ_CHECK(!buffer.contains('\n'));
    }
    QByteArray whole = stream;
    const QStringList atOnce = takeHandoffTexts(whole);
    FUZZ_CHECK(pieced == atOnce);
    FUZZ_CHECK(whole == buffer);
    for (const QString &text : atOnce)
        FUZZ_CHECK(text == text.trimmed());

    // What one start sends, the other reads back: any one-line text survives the trip.
    const QString text = QString::fromUtf8(stream).split(QLatin1Char('\n')).value(0).trimmed();
    // (A start with nothing to forward sends nothing, so the empty text never travels.)
    if (!text.isEmpty()) {
        QByteArray message = handoffMessage(text);
        const QStringList back = takeHandoffTexts(message);
        FUZZ_CHECK(message.isEmpty());
        FUZZ_CHECK(back == QStringList{text});
    }
    return 0;
}
