#pragma once

#include <QString>
#include <QStringView>

namespace zefamo {

// Text brought to the form a search compares: the Arabic forms of ی and ک as the Persian ones,
// Persian and Arabic digits as Latin ones, without the zero-width non-joiner, the kashida or any
// diacritic (آ, أ and إ read as ا), and Latin letters without case.
class SearchFold
{
public:
    static QString fold(QStringView text);
    // Whether `text` holds `query` once both are folded (an empty query holds nowhere).
    static bool contains(QStringView text, const QString &foldedQuery);
};

} // namespace zefamo
