/*
 * Draws the unread badge, puts it into words, and gives the non-Windows versions of the identity
 * and unread calls. On Linux the unread total travels as a D-Bus signal that carries the number
 * itself, so the drawn badge is not used there.
 */
#include "Taskbar.h"

#include "base/AppConfig.h"
#include "persian/DateHelper.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace zefamo {

QImage Taskbar::badge(int unread, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Zero or less gives a fully transparent image of the requested size, not a null one.
    if (unread <= 0)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The white ring is a twelfth of the size but at least 1 pixel: 36 gives 3.
    const qreal ring = qMax(1.0, size / 12.0);
    // The pen is centred on the outline, so the circle is inset by half the ring to keep the
    // stroke inside the image: at size 36 it starts at 1.5 and is 33 wide.
    const QRectF circle(ring / 2, ring / 2, size - ring, size - ring);
    painter.setBrush(QColor(0xD3, 0x2F, 0x2F));
    painter.setPen(QPen(Qt::white, ring));
    painter.drawEllipse(circle);
    QFont font(QStringLiteral("Vazirmatn"));
    // Longer text gets a smaller font: at size 36, 5 is drawn at 21 pixels and 12 at 15, never
    // below 6.
    font.setPixelSize(qMax(6, int(size * (unread > 9 ? 0.44 : 0.6))));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter,
                     unread > 99 ? QStringLiteral("۹۹+")
                                 : DateHelper::persianDigits(QString::number(unread)));
    return image;
}

QString Taskbar::badgeDescription(int unread)
{
    // Empty when nothing is unread. Above 99 the words still give the full number, where the badge
    // stops at «۹۹+».
    if (unread <= 0)
        return QString();
    return DateHelper::persianDigits(QString::number(unread)) +
           QStringLiteral(" پیام خوانده‌نشده");
}

#if !defined(Q_OS_WIN)
void Taskbar::setIdentity()
{
    // Wayland compositors and notification services match the window to the installed desktop file.
    QGuiApplication::setDesktopFileName(AppConfig::applicationId());
}

void Taskbar::setUnread(QWindow *window, int unread)
{
    Q_UNUSED(window)
#if defined(Q_OS_LINUX)
    // Docks that read launcher counts (Plasma's task manager, Dash to Dock, Plank) show it on the
    // entry of the installed desktop file; where none listens the signal goes nowhere.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/ir/zefa/student/launcher"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    // The desktop file's name is built from the same id that setIdentity() sets, so the two must
    // stay in step. A count of 0 or less is sent as 0 with count-visible false, which clears an
    // earlier number.
    update << QStringLiteral("application://") + AppConfig::applicationId() + QStringLiteral(".desktop")
           << QVariantMap{{QStringLiteral("count"), qint64(qMax(0, unread))},
                          {QStringLiteral("count-visible"), unread > 0}};
    bus.send(update);
#else
    Q_UNUSED(unread)
#endif
}
#endif

} // namespace zefamo
