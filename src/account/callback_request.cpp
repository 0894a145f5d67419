#include "callback_request.h"

#include <QHash>
#include <QList>

namespace {

constexpr char kCallbackPath[] = "/callback";

// Form-style query decoding, done once: "+" is a space, then percent escapes. A name that
// appears twice makes the whole query unusable, so nobody can smuggle a second state or code.
bool parseQuery(const QByteArray &query, QHash<QString, QString> *out)
{
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const int equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        name.replace('+', ' ');
        value.replace('+', ' ');
        const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(name));
        if (out->contains(key))
            return false;
        out->insert(key, QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return true;
}

// Compares in time that does not depend on where the texts differ.
bool sameText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    ushort difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= a.at(i).unicode() ^ b.at(i).unicode();
    return difference == 0;
}

CallbackRequest answer(int status)
{
    CallbackRequest request;
    request.status = status;
    return request;
}

} // namespace

CallbackRequest readCallbackRequest(const QByteArray &request, const QString &expectedState)
{
    const int end = request.indexOf("\r\n\r\n");
    if (end < 0)
        return answer(request.size() > kMaxCallbackRequestBytes ? 431 : 0);
    const QByteArray requestLine = request.left(request.indexOf("\r\n"));
    const QList<QByteArray> words = requestLine.split(' ');
    if (words.size() != 3 || !words.at(2).startsWith("HTTP/1."))
        return answer(400);
    const QByteArray &method = words.at(0);
    const QByteArray &target = words.at(1);
    const int questionMark = target.indexOf('?');
    const QByteArray path = questionMark < 0 ? target : target.left(questionMark);
    if (path != kCallbackPath || expectedState.isEmpty())
        return answer(404);
    if (method != "GET")
        return answer(405);
    QHash<QString, QString> query;
    if (questionMark < 0 || !parseQuery(target.mid(questionMark + 1), &query) ||
        !sameText(query.value(QStringLiteral("state")), expectedState))
        return answer(400);
    CallbackRequest result = answer(200);
    result.error = query.value(QStringLiteral("error"));
    if (!result.error.isEmpty()) {
        result.errorDescription = query.value(QStringLiteral("error_description"));
        return result;
    }
    result.code = query.value(QStringLiteral("code"));
    if (result.code.isEmpty())
        return answer(400);
    return result;
}
