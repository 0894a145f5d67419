#include "handoff_message.h"

#include <QStringDecoder>

namespace {
const QByteArray kPrefix = QByteArrayLiteral("MEDIA\t");
}

QByteArray handoffMessage(const QString &text)
{
    return kPrefix + text.toUtf8() + '\n';
}

QStringList takeHandoffTexts(QByteArray &buffer)
{
    QStringList texts;
    qsizetype end;
    while ((end = buffer.indexOf('\n')) >= 0) {
        const QByteArray line = buffer.left(end).trimmed();
        buffer.remove(0, end + 1);
        if (!line.startsWith(kPrefix))
            continue;
        // A byte-order mark is a character of the text like any other: dropping it would open
        // another text than the one sent.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder.decode(line.mid(kPrefix.size()));
        if (decoder.hasError())
            continue;
        texts.append(text.trimmed());
    }
    return texts;
}
