#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A broken promise of the code under test is a finding like a crash: libFuzzer saves the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Splits the input at its first NUL byte: the harnesses that need two texts take them so.
inline void fuzzSplit(const QByteArray &input, QByteArray *first, QByteArray *second)
{
    const qsizetype nul = input.indexOf('\0');
    *first = nul < 0 ? input : input.left(nul);
    *second = nul < 0 ? QByteArray() : input.mid(nul + 1);
}
