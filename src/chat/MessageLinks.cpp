#include "MessageLinks.h"

#include <algorithm>

namespace zefamo {

namespace {

bool endsAddress(QChar c)
{
    if (c.isSpace() || c.category() == QChar::Other_Control)
        return true;
    // Direction marks and other invisible format characters never belong to an address (they are
    // how a link is made to read as another); the zero-width non-joiner of a Persian word does.
    if (c.category() == QChar::Other_Format && c.unicode() != 0x200C)
        return true;
    if (c.isSurrogate())
        return false;
    switch (c.unicode()) {
    case u'<':
    case u'>':
    case u'"':
    case u'`':
    case u'{':
    case u'}':
    case u'|':
    case u'\\':
    case u'^':
    case 0x00AB: // «
    case 0x00BB: // »
    case 0x060C: // ،
    case 0x061B: // ؛
    case 0x061F: // ؟
    case 0x2026: // …
    case 0x201C:
    case 0x201D:
        return true;
    default:
        return false;
    }
}

// Punctuation that ends a sentence rather than the address it follows.
bool trailing(QChar c)
{
    static const QString marks = QStringLiteral(".,:;!?'*");
    return marks.contains(c);
}

// The end of an address once the punctuation after it is left out. The brackets are counted once,
// and kept up to date as the end moves back, so that a long run of them costs no more than its length.
qsizetype trimEnd(const QString &text, qsizetype start, qsizetype end)
{
    const QStringView part = QStringView(text).mid(start, end - start);
    qsizetype round = part.count(u'(') - part.count(u')');
    qsizetype square = part.count(u'[') - part.count(u']');
    while (end > start) {
        const QChar last = text.at(end - 1);
        if (trailing(last)) {
            --end;
            continue;
        }
        // A closing bracket belongs to the address only when the address opened it.
        if (last == u')' && round < 0) {
            ++round;
            --end;
            continue;
        }
        if (last == u']' && square < 0) {
            ++square;
            --end;
            continue;
        }
        break;
    }
    return end;
}

// Characters that change the direction of the text around them.
bool directionControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
           u == 0x061C;
}

bool startsAddress(const QString &text, qsizetype at, qsizetype *schemeLength)
{
    static const QString http = QStringLiteral("http://");
    static const QString https = QStringLiteral("https://");
    if (at > 0 && (text.at(at - 1).isLetterOrNumber() || text.at(at - 1) == u'/'))
        return false;
    if (QStringView(text).mid(at).startsWith(https, Qt::CaseInsensitive)) {
        *schemeLength = https.size();
        return true;
    }
    if (QStringView(text).mid(at).startsWith(http, Qt::CaseInsensitive)) {
        *schemeLength = http.size();
        return true;
    }
    return false;
}

} // namespace

bool MessageLinks::openable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QList<MessageLinks::Link> MessageLinks::find(const QString &text)
{
    QList<Link> links;
    qsizetype at = 0;
    while (at < text.size() && links.size() < kMaxLinks) {
        const qsizetype next = text.indexOf(QLatin1String("http"), at, Qt::CaseInsensitive);
        if (next < 0)
            break;
        qsizetype schemeLength = 0;
        if (!startsAddress(text, next, &schemeLength)) {
            at = next + 4;
            continue;
        }
        qsizetype end = next + schemeLength;
        while (end < text.size() && !endsAddress(text.at(end)))
            ++end;
        at = end;
        // A run longer than an address may be is left as text, unexamined.
        if (end - next > kMaxAddress + 16)
            continue;
        end = trimEnd(text, next + schemeLength, end);
        const qsizetype length = end - next;
        if (end == next + schemeLength || length > kMaxAddress)
            continue;
        const QString shown = text.mid(next, length);
        const QUrl url(shown, QUrl::StrictMode);
        if (!openable(url))
            continue;
        Link link;
        link.start = next;
        link.length = length;
        link.url = url;
        link.address = QString::fromLatin1(url.toEncoded());
        // A host in another script can pass for a known one, and a name before "@" reads as the
        // host while it is not: these are shown in full first. Encoded characters of a path are
        // the same address, and open at once.
        const QString host = url.host(QUrl::FullyDecoded);
        const bool plainHost =
            std::all_of(host.cbegin(), host.cend(), [](QChar c) { return c.unicode() < 0x80; }) &&
            !host.startsWith(QLatin1String("xn--")) && !host.contains(QLatin1String(".xn--"));
        link.confirm = !plainHost || !url.userInfo().isEmpty();
        links.append(link);
    }
    // A message that turns the direction of its text can make one address read as another: each of
    // its addresses is shown in full first.
    if (!links.isEmpty() && std::any_of(text.cbegin(), text.cend(), directionControl)) {
        for (Link &link : links)
            link.confirm = true;
    }
    return links;
}

QString MessageLinks::richText(const QString &text, const QList<Link> &links, bool rightToLeft)
{
    const auto escaped = [](QStringView part) {
        QString out = part.toString().toHtmlEscaped();
        out.replace(u'\n', QStringLiteral("<br/>"));
        return out;
    };
    QString html = rightToLeft ? QStringLiteral("<div dir=\"rtl\" style=\"white-space: pre-wrap\">")
                               : QStringLiteral("<div dir=\"ltr\" style=\"white-space: pre-wrap\">");
    qsizetype at = 0;
    for (const Link &link : links) {
        html += escaped(QStringView(text).mid(at, link.start - at));
        // Each address reads left to right, isolated from the text around it: neither the letters of
        // a path nor a direction mark before it can reorder it into another address.
        html += QStringLiteral("<a href=\"") + link.address.toHtmlEscaped() + QStringLiteral("\">") +
                QChar(0x2066) + escaped(QStringView(text).mid(link.start, link.length)) + QChar(0x2069) +
                QStringLiteral("</a>");
        at = link.start + link.length;
    }
    html += escaped(QStringView(text).mid(at));
    html += QStringLiteral("</div>");
    return html;
}

} // namespace zefamo
