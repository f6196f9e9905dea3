#include "QmlWatch.h"

#include <QByteArray>
#include <QString>

namespace {
QtMessageHandler g_previous = nullptr;

void watch(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    if (type != QtDebugMsg && type != QtInfoMsg && !category.startsWith("zefamo.")
        && !message.contains(QLatin1String("XDG_RUNTIME_DIR")) && !message.contains(QLatin1String("GL context")))
        QmlWatch::problems().append(message);
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

void QmlWatch::install()
{
    g_previous = qInstallMessageHandler(watch);
}

QStringList &QmlWatch::problems()
{
    static QStringList list;
    return list;
}
