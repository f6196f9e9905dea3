/*
 * Folds text into one spelling so that a search can compare it character by character. The text is
 * decomposed, filtered and mapped one character at a time, then case-folded and its spaces tidied.
 */
#include "SearchFold.h"

namespace zefamo {

QString SearchFold::fold(QStringView text)
{
    // Decomposing first splits آ into ا and a separate mark, which the category test below can
    // then drop.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const char16_t u = c.unicode();
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing)
            continue;
        if (u == 0x200C || u == 0x200D || u == 0x0640 || u == 0x200E || u == 0x200F)
            continue;
        if (u == 0x064A || u == 0x0649)
            out += QChar(0x06CC);
        else if (u == 0x0643)
            out += QChar(0x06A9);
        else if (u >= 0x06F0 && u <= 0x06F9)
            out += QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            out += QChar(u'0' + (u - 0x0660));
        else if (c.isSpace())
            out += u' ';
        else
            out += c;
    }
    return out.toCaseFolded().simplified();
}

// Folds only the text; the caller passes a query already put through fold, so one query can serve
// many texts without being folded again.
bool SearchFold::contains(QStringView text, const QString &foldedQuery)
{
    return !foldedQuery.isEmpty() && fold(text).contains(foldedQuery);
}

} // namespace zefamo
