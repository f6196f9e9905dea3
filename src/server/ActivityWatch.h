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
        DirectMessage,
        PortalNotification
    };
    Kind kind = ClassMessage;
    // Names the item once, across restarts ("class:5:812", "notification:44").
    QString key;
    QString title;
    QString body;
    qint64 classId = 0;
    QString className;
    // A direct message: the person the conversation is with.
    QString recipientType;
    qint64 recipientId = 0;
    QString recipientName;
    // The item's id, for putting announcements in order.
    qint64 order = 0;
};

// What is new since the student last heard of it, read from the answers the shell's poll already
// fetches: the class conversations with their unread counts, a class's newest messages when its
// count grows, and the portal's notifications. Direct conversations have no unread counts: those the
// student opened lately are followed, one of them read per poll in turn. What was there when the account was
// first watched (at sign-in) is taken as known; what has been announced is remembered with the account, so a
// restart announces nothing twice; the student's own messages are never announced.
class ActivityWatch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int unreadTotal READ unreadTotal NOTIFY unreadTotalChanged)
public:
    static inline const QString stateKey = QStringLiteral("activity_v1_state");
    static constexpr int kMaxRemembered = 500;
    static constexpr int kMaxBody = 140;
    // Direct conversations followed (the latest opened), and how many of a page's messages are
    // announced at most.
    static constexpr int kMaxFollowed = 8;
    static constexpr int kMaxAnnouncedAtOnce = 5;
    static constexpr int kMaxTypeLength = 64;
    // Classes followed, and how many grown classes a poll reads.
    static constexpr int kMaxClasses = 500;
    static constexpr int kMaxReadPerPoll = 5;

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
    // The newest page of a class whose count grew by `growth`; until it comes, that class counts
    // as grown at every poll.
    void takeClassMessages(qint64 classId, const QString &className, const Json &items, qint64 growth);
    // The portal's notifications answer.
    void takeNotifications(const Json &answer);

    struct Direct
    {
        QString type;
        qint64 id = 0;
        QString name;
        // The newest message id known, once the conversation was read.
        std::optional<qint64> last;
        // The messages path of the conversation.
        QString path() const;
    };
    // The student saw the direct conversation with `type`/`id` up to message `newest` (none when
    // it is empty): it is followed from now on, first in line, and nothing up to there is new.
    void directSeen(const QString &type, qint64 id, const QString &name, std::optional<qint64> newest);
    // The followed conversation whose turn it is to be read, each in turn; none when none is followed.
    std::optional<Direct> nextDirect();
    // The newest page of a followed direct conversation.
    void takeDirectMessages(const QString &type, qint64 id, const Json &items);
    QList<Direct> followed() const { return m_direct; }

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
    // Every id up to this one was let go from the list above and counts as known.
    qint64 m_notificationFloor = 0;
    bool m_notificationsKnown = false;
    // Followed direct conversations, the latest seen first.
    QList<Direct> m_direct;
    int m_nextDirect = 0;
};

} // namespace zefamo

Q_DECLARE_METATYPE(zefamo::Activity)
