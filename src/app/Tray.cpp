/*
 * Builds the tray icon and its menu, and keeps both in step with Companion's unread total. While
 * the icon exists it also serves as the sink for DesktopNotifier, and clicks on its messages go
 * back there. If the constructor finds no usable tray it returns early and m_icon stays null, so
 * the other methods test it before relying on the icon.
 */
#include "Tray.h"

#include "Companion.h"
#include "Taskbar.h"
#include "base/DesktopNotifier.h"
#include "base/DesktopTray.h"
#include "persian/DateHelper.h"
#include "server/AppPreferences.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QSystemTrayIcon>

namespace zefamo {

namespace {
QIcon iconWith(int unread)
{
    QPixmap logo(QStringLiteral(":/assets/images/zefa_logo.png"));
    // Scaling keeps the logo's proportions, so the result can be narrower or lower than 64 pixels.
    QPixmap pixmap =
        logo.isNull() ? QPixmap(64, 64) : logo.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (logo.isNull())
        pixmap.fill(QColor(0x5B, 0x3F, 0xD6));
    if (unread > 0) {
        QPainter painter(&pixmap);
        // Placed from the right edge because the width can vary: a 64-pixel-wide icon gets the
        // 36-pixel badge at x = 28.
        painter.drawImage(QPoint(pixmap.width() - 36, 0), Taskbar::badge(unread, 36));
    }
    return QIcon(pixmap);
}
} // namespace

Tray::Tray(QObject *parent) : QObject(parent)
{
    // The tray needs the widgets' application object; the tools and tests that run without one
    // have no tray.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The tray icon does not take ownership of its context menu, so m_menu holds it for as long as
    // the Tray lives.
    m_menu = std::make_unique<QMenu>();
    m_menu->setLayoutDirection(Qt::RightToLeft);
    connect(m_menu->addAction(QStringLiteral("باز کردن زفامو")), &QAction::triggered, this,
            &Tray::showWindow);
    // A disabled row that only shows the count; update() fills in its text.
    m_unread = m_menu->addAction(QString());
    m_unread->setEnabled(false);
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("خروج"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(quit, &QAction::triggered, QCoreApplication::instance(), &QCoreApplication::quit);

    m_icon = new QSystemTrayIcon(this);
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the request for the context menu, must not open the window.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            showWindow();
    });
    // Where the desktop has no notification service (Windows), the tray's messages carry them.
    DesktopNotifier::instance().setSink([this](const QString &title, const QString &body, const QString &) {
        m_icon->showMessage(title, body, QSystemTrayIcon::Information, 8000);
    });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this,
            [] { DesktopNotifier::instance().sinkActivated(); });
    connect(&Companion::instance(), &Companion::unreadTotalChanged, this, &Tray::update);
    // Sets the icon, tooltip and menu text before the icon is first shown; the signal alone would
    // leave them blank until the total next changed.
    update();
    m_icon->show();
    DesktopTray::setAvailable(true);
}

Tray::~Tray()
{
    // The sink captures this Tray, so it is removed before the icon goes; a later notification
    // would otherwise call into a destroyed object. A Tray that never got an icon set neither of
    // these and leaves them alone.
    if (m_icon) {
        DesktopNotifier::instance().setSink(nullptr);
        DesktopTray::setAvailable(false);
    }
}

bool Tray::available() const
{
    return m_icon && m_icon->isVisible();
}

bool Tray::closesToTray() const
{
    // With no stored choice, closing hides the window, but only while the icon is visible, so that
    // there is a way back to it.
    return available() && AppPreferences::store().value(AppPreferences::closeToTrayKey, true).toBool();
}

void Tray::update()
{
    if (!m_icon)
        return;
    const int unread = Companion::instance().unreadTotal();
    m_icon->setIcon(iconWith(unread));
    m_icon->setToolTip(Companion::titleFor(unread));
    m_unread->setText(unread > 0 ? QStringLiteral("پیام‌های خوانده‌نشده: ") +
                                       DateHelper::persianDigits(QString::number(unread))
                                 : QStringLiteral("پیام خوانده‌نشده‌ای ندارید"));
}

void Tray::windowHidden()
{
    QSettings &store = AppPreferences::store();
    // The flag is kept in the preferences, so the notice is not repeated after a restart.
    if (!m_icon || store.value(toldKey).toBool())
        return;
    store.setValue(toldKey, true);
    DesktopNotifier::instance().show(
        QStringLiteral("زفامو باز می‌ماند"),
        QStringLiteral(
            "زفامو در سینی سیستم کار می‌کند و پیام‌های تازه را خبر می‌دهد. برای خروج، از منوی آن «خروج» را بزنید."),
        QStringLiteral("window"));
}

void Tray::showWindow()
{
    Companion::instance().showWindow();
}

} // namespace zefamo
