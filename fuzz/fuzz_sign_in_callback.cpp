// What reaches the sign-in from outside: the browser's request on the loopback listener, the
// ID token the token endpoint returns, and the sealed session read back from the store.
//
// Input: the request bytes, a NUL byte, then the ID token / session text.
#include "fuzz_check.h"

#include "callback_request.h"
#include "id_token.h"
#include "session_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray request, token;
    fuzzSplit(fuzzBytes(data, size), &request, &token);

    const QString state = QStringLiteral("s7Xq-state");
    const CallbackRequest read = readCallbackRequest(request, state);
    if (!request.contains("\r\n\r\n"))
        FUZZ_CHECK(read.status == (request.size() > kMaxCallbackRequestBytes ? 431 : 0));
    if (read.status == 200) {
        // Only a redirect that carries this sign-in's state gets through, with an answer.
        FUZZ_CHECK(request.startsWith("GET /callback?"));
        FUZZ_CHECK(read.code.isEmpty() != read.error.isEmpty() || !read.error.isEmpty());
    } else {
        FUZZ_CHECK(read.code.isEmpty() && read.error.isEmpty());
    }
    // No sign-in waiting: nothing is a redirect.
    FUZZ_CHECK(readCallbackRequest(request, QString()).status != 200);

    idTokenNonce(QString::fromUtf8(token));
    SessionState session;
    session.token = QStringLiteral("untouched");
    if (!session.readJson(token))
        FUZZ_CHECK(session.token == QLatin1String("untouched"));
    else
        session.toJson();
    return 0;
}
