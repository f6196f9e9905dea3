#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "Tray.h"

class QWindow;

namespace zefamo {

struct Activity;

// The client as a companion kept open all day: the unread total in the window's title, new
// messages and portal notifications announced on the desktop while the window is not in front,
// and a click on one bringing the window forward on what it announced.
class Companion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int unreadTotal READ unreadTotal NOTIFY unreadTotalChanged)
    Q_PROPERTY(QString title READ title NOTIFY unreadTotalChanged)
public:
    static Companion &instance();
    static Companion *create(QQmlEngine *, QJSEngine *);

    int unreadTotal() const;
    QString title() const { return titleFor(unreadTotal()); }
    // «زفامو», or «(۳) زفامو» with three unread messages.
    static QString titleFor(int unread);

    // The window announcements are for, and that a click brings forward.
    void setWindow(QWindow *window);
    void setTray(Tray *tray) { m_tray = tray; }
    // The student closes the window: where a tray holds the client it hides there (true), else the
    // client ends (false).
    Q_INVOKABLE bool hideOnClose();
    bool notificationsEnabled() const;

    // Announces `activity` unless the student is looking at the window or turned announcements off.
    void announce(const Activity &activity);
    // Brings the window forward on what `key` names.
    void open(const QString &key);
    // Brings the window forward: shown, not minimised, raised and active.
    void showWindow();

Q_SIGNALS:
    void unreadTotalChanged();

private:
    explicit Companion(QObject *parent = nullptr);
    bool windowInFront() const;

    QPointer<QWindow> m_window;
    QPointer<Tray> m_tray;
    // Class names of the classes announced, for the conversation a click opens.
    QHash<qint64, QString> m_classNames;
    // Names of the people whose direct messages were announced, by "type:id".
    QHash<QString, QString> m_directNames;
};

} // namespace zefamo
