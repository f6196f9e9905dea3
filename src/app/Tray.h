#pragma once

#include <QObject>
#include <memory>

class QMenu;
class QAction;
class QSystemTrayIcon;

namespace zefamo {

// The client's icon in the system tray, where the desktop has one: the unread total in its tooltip
// and on its icon, a menu to open the window or quit, and the window closing into it rather than
// ending the client (a choice of this computer). Without a tray, closing the window quits as before.
class Tray : public QObject
{
    Q_OBJECT
public:
    static inline const QString toldKey = QStringLiteral("computer_v1_tray_told");

    explicit Tray(QObject *parent = nullptr);
    ~Tray() override;

    // Whether the desktop shows a tray and the icon is there.
    bool available() const;
    // Whether closing the window hides it in the tray.
    bool closesToTray() const;
    // The window went to the tray; the first time, a notification says where it is.
    void windowHidden();
    // Brings the window forward.
    void showWindow();

private:
    void update();

    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
    QAction *m_unread = nullptr;
};

} // namespace zefamo
