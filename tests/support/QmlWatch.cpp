/*
 * Gathers what Qt logs as warnings or worse into one process-wide list, and walks an item tree for
 * texts that may read markup. The message handler filters each message into the list, then passes
 * it to the handler it replaced, so printing goes on as before.
 */
#include "QmlWatch.h"

#include <QByteArray>
#include <QQuickItem>
#include <QString>

namespace {
QtMessageHandler g_previous = nullptr;

void watch(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    // QtInfoMsg has the highest number of the message types though it is among the mildest, so the
    // types are compared by name, not by order.
    if (type != QtDebugMsg && type != QtInfoMsg && !category.startsWith("zefamo.") &&
        !message.contains(QLatin1String("XDG_RUNTIME_DIR")) &&
        !message.contains(QLatin1String("GL context")) &&
        // The offscreen platform has no window manager to tell a window's least size.
        !message.contains(QLatin1String("does not support propagateSizeHints")))
        QmlWatch::problems().append(message);
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

void QmlWatch::install()
{
    // Call once: a second call would save watch as its own predecessor, and the next message would
    // recurse without end.
    g_previous = qInstallMessageHandler(watch);
}

QStringList &QmlWatch::problems()
{
    static QStringList list;
    return list;
}

QStringList QmlWatch::nonPlainTexts(QQuickItem *root)
{
    QStringList found;
    if (!root)
        return found;
    if (root->inherits("QQuickText") || root->inherits("QQuickTextEdit")) {
        // Text.PlainText is 0 in both types.
        const int format = root->property("textFormat").toInt();
        // A Text that never sets textFormat has AutoText (2) and is reported too.
        if (format != 0) {
            found.append(QStringLiteral("%1 «%2» (format %3, parent %4)")
                             .arg(QString::fromLatin1(root->metaObject()->className()),
                                  root->property("text").toString().left(40))
                             .arg(format)
                             .arg(root->parentItem()
                                      ? QString::fromLatin1(root->parentItem()->metaObject()->className())
                                      : QString()));
        }
    }
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        found += nonPlainTexts(child);
    return found;
}
