#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace zefamo {

// The web addresses in a message's text (http and https only), and the text drawn with them as
// links. Everything else of the text stays text: what the message holds never becomes markup.
class MessageLinks
{
public:
    struct Link
    {
        // Where in the text the address stands, as the student reads it.
        qsizetype start = 0;
        qsizetype length = 0;
        QUrl url;
        // The address as it will be opened (percent-encoded, the host in its ASCII form).
        QString address;
        // Whether what is read may differ from what opens (a host in another script or in its
        // encoded form, a user name before the host): the full address is shown first.
        bool confirm = false;
    };

    // Longer addresses are left as text.
    static constexpr qsizetype kMaxAddress = 2048;
    // A message's first links only are drawn as links.
    static constexpr int kMaxLinks = 50;

    static QList<Link> find(const QString &text);
    // The text as rich text: every character escaped, line breaks and spaces kept, the links as
    // anchors to their addresses, read right to left or left to right as the message reads.
    static QString richText(const QString &text, const QList<Link> &links, bool rightToLeft);
    // Whether `address` may be handed to the browser: an absolute http or https address with a host.
    static bool openable(const QUrl &url);
};

} // namespace zefamo
