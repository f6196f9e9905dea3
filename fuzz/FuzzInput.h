#pragma once

// The shape of one fuzz input for the answer readers, also the shape of the seed files:
//   2 bytes   the HTTP status, big-endian (taken modulo 600)
//   1 byte    the content type (an index into `contentTypes`)
//   1 byte    n, the length of the Retry-After header
//   n bytes   the Retry-After header
//   the rest  the body

#include "server/HttpExchange.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline const char *const contentTypes[] = {
    "application/json; charset=utf-8",
    "text/html; charset=utf-8",
    "",
    "application/problem+json",
    "text/plain",
    "APPLICATION/JSON",
    "application/jsonx",
    "application/json;;;",
};

inline zefamo::HttpResponse response(const uint8_t *data, size_t size)
{
    zefamo::HttpResponse r;
    if (size < 4)
        return r;
    r.status = ((data[0] << 8) | data[1]) % 600;
    r.contentType = contentTypes[data[2] % (sizeof contentTypes / sizeof *contentTypes)];
    const size_t headerLength = std::min<size_t>(data[3], size - 4);
    r.retryAfter = QByteArray(reinterpret_cast<const char *>(data + 4), qsizetype(headerLength));
    r.body = QByteArray(reinterpret_cast<const char *>(data + 4 + headerLength),
                        qsizetype(size - 4 - headerLength));
    return r;
}

// The input as UTF-8 text (malformed sequences become U+FFFD, as the client reads them).
inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A property that must hold: a failure is reported as a crash with the property's text.
inline void check(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

// A message the student reads: present, and well-formed text.
inline void checkMessage(const QString &message)
{
    check(!message.isEmpty(), "a failure message is never empty");
    check(QStringView(message).isValidUtf16(), "a failure message is valid UTF-16");
}

} // namespace fuzz
