#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace zefamo {

// The desktop's notifications: on Linux the notification service of the session bus
// (org.freedesktop.Notifications); elsewhere what the tray icon offers, through a sink the
// application sets. A click on a notification comes back as `activated` with the key it was shown with.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxOpen = 64;

    static DesktopNotifier &instance();

    // Shows a notification; texts are plain. `key` names what a click opens.
    void show(const QString &title, const QString &body, const QString &key);

    // Where notifications go when the desktop has no notification service (the tray icon's
    // messages on Windows); nullptr for none.
    using Sink = std::function<void(const QString &title, const QString &body, const QString &key)>;
    void setSink(Sink sink) { m_sink = std::move(sink); }
    // The tray icon's message was clicked: the last key shown through the sink.
    void sinkActivated();

    // Text for a service that reads markup in a body: &, < and > written as entities.
    static QString escapedBody(const QString &body);

Q_SIGNALS:
    void activated(const QString &key);

private:
    explicit DesktopNotifier(QObject *parent = nullptr);
    void listen();
    bool showOnBus(const QString &title, const QString &body, const QString &key);

private Q_SLOTS:
    void actionInvoked(uint id, const QString &action);
    void closed(uint id, uint reason);

private:
    // Notification id given by the service → key.
    QHash<uint, QString> m_open;
    QList<uint> m_order;
    bool m_markup = true;
    bool m_listening = false;
    Sink m_sink;
    QString m_sinkKey;
};

} // namespace zefamo
