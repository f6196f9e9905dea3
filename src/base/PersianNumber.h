#pragma once

#include <QString>

namespace zefamo {

// A whole number as the student reads it: in Persian digits (a minus sign stays in front).
inline QString persianNumber(qint64 value)
{
    QString text = QString::number(value);
    for (QChar &c : text) {
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(0x06F0 + (c.unicode() - u'0')));
    }
    return text;
}

} // namespace zefamo
