#pragma once

#include "base/JsonText.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QSettings;

namespace zefamo {

// Something new for the student, worth a desktop notification.
struct Activity
{
    enum Kind
    {
        ClassMessage,
        PortalNotification
    };
    Kind kind = ClassMessage;
    // Names the item once, across restarts ("class:5:812", "notification:44").
    QString key;
    QString title;
    QString body;
    qint64 classId = 0;
    QString className;
};

// What is new since the student last heard of it, read from the answers the shell's poll already
// fetches: the class conversations with their unread counts, a class's newest messages when its
// count grows, and the portal's notifications. What was there when the account was first watched
// (at sign-in) is taken as known; what has been announced is remembered with the account, so a
// restart announces nothing twice; the student's own messages are never announced.
class ActivityWatch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int unreadTotal READ unreadTotal NOTIFY unreadTotalChanged)
public:
    static inline const QString stateKey = QStringLiteral("activity_v1_state");
    static constexpr int kMaxRemembered = 500;
    static constexpr int kMaxBody = 140;

    // `store` gives the account's preferences each time they are read or written.
    explicit ActivityWatch(std::function<QSettings &()> store, QObject *parent = nullptr);
    // The watch of the running client, over the account's preferences.
    static ActivityWatch &instance();

    // The sum of the class conversations' unread counts, as last polled.
    int unreadTotal() const { return m_unreadTotal; }

    struct Grown
    {
        qint64 classId;
        QString className;
        // By how much its unread count grew.
        qint64 growth;
    };
    // The conversation list; returns the classes whose unread count grew since the last poll.
    QList<Grown> takeConversations(const Json &items);
    // The newest page of a class whose count grew by `growth`.
    void takeClassMessages(qint64 classId, const QString &className, const Json &items, qint64 growth);
    // The portal's notifications answer.
    void takeNotifications(const Json &answer);

    // The start of a text for a notification: one line, plain, at most kMaxBody characters.
    static QString excerpt(const QString &text);

Q_SIGNALS:
    void unreadTotalChanged();
    void arrived(const zefamo::Activity &activity);

private:
    void load();
    void save();
    // Reads the state again from the account's preferences, which a sign-out clears.
    void followStore();

    std::function<QSettings &()> m_store;
    bool m_known = false;
    int m_unreadTotal = 0;
    // Per class: the unread count last seen and the newest message id announced or known.
    QHash<qint64, qint64> m_unread;
    QHash<qint64, qint64> m_lastMessage;
    // Announced or known notification ids, oldest first.
    QList<qint64> m_notifications;
    bool m_notificationsKnown = false;
};

} // namespace zefamo

Q_DECLARE_METATYPE(zefamo::Activity)
