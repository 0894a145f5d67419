#pragma once

#include <QStringList>

// Keeps the given values out of every log line while it lives. Qt's desktop services print a
// URL they cannot open, and the sign-in URL carries the sign-in's state and nonce.
class ScopedLogRedaction {
public:
    explicit ScopedLogRedaction(const QStringList &values);
    ~ScopedLogRedaction();
    ScopedLogRedaction(const ScopedLogRedaction &) = delete;
    ScopedLogRedaction &operator=(const ScopedLogRedaction &) = delete;

private:
    QStringList values;
};
