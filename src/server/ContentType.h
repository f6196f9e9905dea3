#pragma once

#include <QByteArray>

namespace zefamo {

// Whether an answer's content type declares JSON ("application/json", or any "+json" type).
inline bool declaresJson(const QByteArray &contentType)
{
    const QByteArray type = contentType.split(';').constFirst().trimmed().toLower();
    return type == "application/json" || type.endsWith("+json");
}

} // namespace zefamo
