// The phone's messages: one WebSocket text message, read as the server and the dispatcher do.
#include "fuzz_check.h"

#include "cast_protocol.h"
#include "media_address.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const CastMessage message = parseCastMessage(text);
    if (!message.valid) {
        const QJsonObject reply = castErrorReply(message.error);
        FUZZ_CHECK(reply.value(QLatin1String("action")).toString() == QLatin1String("error"));
        return 0;
    }
    FUZZ_CHECK(!message.action.isEmpty() && message.action == message.action.trimmed());

    const QJsonObject &command = message.object;
    const int mode = castMode3D(command);
    FUZZ_CHECK(mode >= 0 && mode <= 3);
    const int advance = castBaseAdvance(command);
    FUZZ_CHECK(advance >= 0 && advance <= 15);
    castSeekPosition(command);
    castStartPosition(command);
    const int start = castStartIndex(command);

    const QJsonArray items = command.value(QLatin1String("items")).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CastItem item = castItemFrom(items.at(i).toObject());
        FUZZ_CHECK(item.title == item.title.trimmed());
        // A phone's address reaches the engine only through the outside-address rule.
        const AddressCheck check = checkOutsideAddress(item.address, AddressSource::Cast);
        FUZZ_CHECK(check.allowed != check.address.isEmpty());
        if (!check.allowed)
            castRefusedAddressReply(check.refusal);
    }
    const int count = int(qMin<qsizetype>(items.size(), 1 << 20));
    if (castHasNext(start, count))
        FUZZ_CHECK(start >= 0 && start + 1 < count);
    if (castHasPrev(start, count))
        FUZZ_CHECK(start > 0 && start < count);

    // The report the player would send back stays compact JSON of one object.
    CastStatus status;
    status.positionSeconds = castInt64Member(command, QStringLiteral("position")) / 1000.0;
    status.durationSeconds = castInt32Member(command, QStringLiteral("startIndex"));
    status.title = command.value(QLatin1String("title")).toString();
    const QByteArray bytes = castMessageBytes(castStatusReport(status));
    FUZZ_CHECK(!bytes.contains('\n'));
    return 0;
}
