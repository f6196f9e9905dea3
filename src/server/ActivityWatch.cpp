#include "ActivityWatch.h"

#include "AppPreferences.h"

#include <QSettings>
#include <QUrl>

namespace zefamo {

namespace {
constexpr qint64 kMaxId = qint64(1) << 53;

QString classKey(qint64 id)
{
    return QString::number(id);
}

bool validType(const QString &type)
{
    // A path segment of its own: never a dot segment, never a control character.
    return !type.isEmpty() && type.size() <= ActivityWatch::kMaxTypeLength && type != u"." && type != u".." &&
           std::none_of(type.cbegin(), type.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The newest few, oldest first by id: the server's order is not trusted.
void keepNewest(QList<Activity> &activities, qsizetype count)
{
    std::stable_sort(activities.begin(), activities.end(),
                     [](const Activity &a, const Activity &b) { return a.order < b.order; });
    if (activities.size() > count)
        activities = activities.mid(activities.size() - std::max<qsizetype>(count, 0));
}

bool writtenByTheStudent(const Json &message)
{
    const Json &mine = jsonMember(message, "isMine");
    return mine.is_boolean() && mine.get<bool>();
}

// What a notification says of a message: its text, or that it carries a file.
QString messageBody(const Json &message)
{
    const QString text = jsonTextOr(jsonMember(message, "text"));
    return ActivityWatch::excerpt(text.trimmed().isEmpty() ? QStringLiteral("پیوست") : text);
}
} // namespace

ActivityWatch::ActivityWatch(std::function<QSettings &()> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
    load();
}

ActivityWatch &ActivityWatch::instance()
{
    static ActivityWatch *watch = new ActivityWatch([]() -> QSettings & { return AppPreferences::store(); });
    return *watch;
}

QString ActivityWatch::excerpt(const QString &text)
{
    // By code points, so that nothing outside the first plane is cut in half or let through.
    QList<uint> kept;
    bool space = false;
    for (const uint c : text.toUcs4()) {
        const QChar::Category category = QChar::category(char32_t(c));
        // Line breaks and tabs become one space; control and format characters (direction
        // overrides, tags) say nothing on their own and may hide text; the non-joiner is writing.
        if (QChar::isSpace(char32_t(c)) || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            space = !kept.isEmpty();
            continue;
        }
        // A lone surrogate arrives as the replacement character, which says nothing either.
        if (category == QChar::Other_Control || category == QChar::Other_Surrogate || c == 0xFFFD ||
            (category == QChar::Other_Format && c != 0x200C))
            continue;
        if (space)
            kept.append(u' ');
        space = false;
        kept.append(c);
    }
    if (kept.size() > kMaxBody) {
        kept.resize(kMaxBody - 1);
        while (!kept.isEmpty() && kept.back() == u' ')
            kept.removeLast();
        kept.append(0x2026);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

void ActivityWatch::load()
{
    m_known = false;
    m_unread.clear();
    m_lastMessage.clear();
    m_notifications.clear();
    m_notificationsKnown = false;
    m_notificationFloor = 0;
    m_direct.clear();
    const Json state = parseJson(m_store().value(stateKey).toByteArray());
    if (!state.is_object())
        return;
    m_known = true;
    const Json &unread = jsonMember(state, "unread");
    if (unread.is_object()) {
        for (auto it = unread.begin(); it != unread.end(); ++it) {
            const qint64 id = QString::fromStdString(it.key()).toLongLong();
            m_unread.insert(id, jsonCount(it.value()));
        }
    }
    const Json &last = jsonMember(state, "last");
    if (last.is_object()) {
        for (auto it = last.begin(); it != last.end(); ++it) {
            if (const auto id = jsonId(it.value()))
                m_lastMessage.insert(QString::fromStdString(it.key()).toLongLong(), *id);
        }
    }
    const Json &direct = jsonMember(state, "direct");
    if (direct.is_array()) {
        for (const Json &row : direct) {
            Direct conversation;
            conversation.type = jsonTextOr(jsonMember(row, "type"));
            const auto id = jsonId(jsonMember(row, "id"));
            if (!id || *id <= 0 || !validType(conversation.type) || m_direct.size() >= kMaxFollowed)
                continue;
            conversation.id = *id;
            conversation.name = excerpt(jsonTextOr(jsonMember(row, "name")));
            conversation.last = jsonId(jsonMember(row, "last"));
            m_direct.append(conversation);
        }
    }
    const Json &seen = jsonMember(state, "notifications");
    if (seen.is_array()) {
        m_notificationsKnown = true;
        for (const Json &id : seen) {
            if (const auto value = jsonId(id); value && m_notifications.size() < kMaxRemembered)
                m_notifications.append(*value);
        }
        m_notificationFloor = jsonId(jsonMember(state, "notificationFloor")).value_or(0);
    }
}

void ActivityWatch::save()
{
    Json unread = Json::object();
    for (auto it = m_unread.cbegin(); it != m_unread.cend(); ++it)
        unread[toStd(classKey(it.key()))] = it.value();
    Json last = Json::object();
    for (auto it = m_lastMessage.cbegin(); it != m_lastMessage.cend(); ++it)
        last[toStd(classKey(it.key()))] = it.value();
    Json direct = Json::array();
    for (const Direct &conversation : m_direct) {
        Json row{
            {"type", toStd(conversation.type)}, {"id", conversation.id}, {"name", toStd(conversation.name)}};
        row["last"] = conversation.last ? Json(*conversation.last) : Json(nullptr);
        direct.push_back(row);
    }
    Json state{{"unread", unread}, {"last", last}, {"direct", direct}};
    if (m_notificationsKnown) {
        Json seen = Json::array();
        for (qint64 id : m_notifications)
            seen.push_back(id);
        state["notifications"] = seen;
        state["notificationFloor"] = m_notificationFloor;
    }
    m_store().setValue(stateKey, QByteArray::fromStdString(state.dump()));
}

void ActivityWatch::followStore()
{
    // The store is the truth: it went with a sign-out, or another store took its place.
    load();
    if (!m_known && m_unreadTotal != 0) {
        m_unreadTotal = 0;
        Q_EMIT unreadTotalChanged();
    }
}

QList<ActivityWatch::Grown> ActivityWatch::takeConversations(const Json &items)
{
    followStore();
    QList<Grown> grown;
    if (!items.is_array())
        return grown;
    qint64 total = 0;
    QHash<qint64, qint64> counts;
    for (const Json &row : items) {
        const auto id = jsonId(jsonMember(row, "classId"));
        if (!id || counts.contains(*id) || counts.size() >= kMaxClasses)
            continue;
        const qint64 count = std::min<qint64>(jsonCount(jsonMember(row, "unreadCount")), 1'000'000);
        total = std::min<qint64>(total + count, 1'000'000'000);
        // Only a count that grew can mean a message the student has not heard of; on the first
        // poll of an account everything there is taken as known. A class that grew keeps its old
        // count until its messages were read (takeClassMessages), so a failed read is tried again
        // at the next poll, and so is a class beyond this poll's share.
        const qint64 before = m_unread.value(*id, 0);
        if (m_known && count > before) {
            counts.insert(*id, before);
            if (grown.size() < kMaxReadPerPoll)
                grown.append({*id, excerpt(jsonTextOr(jsonMember(row, "className"), QStringLiteral("کلاس"))),
                              count - before});
        } else {
            counts.insert(*id, count);
        }
    }
    m_unread = counts;
    // Classes no longer listed are forgotten.
    m_lastMessage.removeIf([&](const auto &entry) { return !counts.contains(entry.key()); });
    m_known = true;
    save();
    if (int(total) != m_unreadTotal) {
        m_unreadTotal = int(total);
        Q_EMIT unreadTotalChanged();
    }
    return grown;
}

void ActivityWatch::takeClassMessages(qint64 classId, const QString &className, const Json &items,
                                      qint64 growth)
{
    followStore();
    if (!items.is_array())
        return;
    const bool knew = m_lastMessage.contains(classId);
    const qint64 known = m_lastMessage.value(classId, 0);
    qint64 newest = known;
    QList<Activity> fresh;
    for (const Json &message : items) {
        const auto id = jsonId(jsonMember(message, "messageId"));
        if (!id || *id >= kMaxId)
            continue;
        newest = std::max(newest, *id);
        if (writtenByTheStudent(message) || (knew && *id <= known))
            continue;
        Activity activity;
        activity.kind = Activity::ClassMessage;
        activity.key = QStringLiteral("class:") + QString::number(classId) + u':' + QString::number(*id);
        const QString sender = jsonTextOr(jsonMember(message, "senderName")).simplified();
        activity.title = excerpt(sender.isEmpty() ? className : sender + QStringLiteral(" — ") + className);
        activity.body = messageBody(message);
        activity.classId = classId;
        activity.className = className;
        activity.order = *id;
        fresh.append(activity);
    }
    // Without a message known before, only the newest, as many as the count grew by, are new to
    // the student (the rest were unread already when the account was first watched).
    keepNewest(fresh, knew ? kMaxAnnouncedAtOnce : std::min<qint64>(growth, kMaxAnnouncedAtOnce));
    m_lastMessage.insert(classId, newest);
    // Read: the growth is heard of.
    if (m_unread.contains(classId))
        m_unread[classId] = std::min<qint64>(m_unread[classId] + std::max<qint64>(growth, 0), 1'000'000);
    save();
    for (const Activity &activity : fresh)
        Q_EMIT arrived(activity);
}

QString ActivityWatch::Direct::path() const
{
    return QStringLiteral("/api/chat/direct/") + QString::fromLatin1(QUrl::toPercentEncoding(type)) + u'/' +
           QString::number(id) + QStringLiteral("/messages");
}

void ActivityWatch::directSeen(const QString &type, qint64 id, const QString &name,
                               std::optional<qint64> newest)
{
    followStore();
    if (!validType(type) || id <= 0)
        return;
    Direct conversation{type, id, excerpt(name), std::nullopt};
    for (int i = 0; i < m_direct.size(); ++i) {
        if (m_direct[i].type == type && m_direct[i].id == id) {
            conversation.last = m_direct[i].last;
            m_direct.removeAt(i);
            break;
        }
    }
    if (newest && *newest < kMaxId)
        conversation.last = std::max(conversation.last.value_or(0), *newest);
    else if (!conversation.last)
        // An empty conversation: everything that comes to it from now on is new.
        conversation.last = 0;
    m_direct.prepend(conversation);
    while (m_direct.size() > kMaxFollowed)
        m_direct.removeLast();
    save();
}

std::optional<ActivityWatch::Direct> ActivityWatch::nextDirect()
{
    followStore();
    if (m_direct.isEmpty())
        return std::nullopt;
    m_nextDirect = m_nextDirect % int(m_direct.size());
    return m_direct[m_nextDirect++];
}

void ActivityWatch::takeDirectMessages(const QString &type, qint64 id, const Json &items)
{
    followStore();
    if (!items.is_array())
        return;
    auto conversation = std::find_if(m_direct.begin(), m_direct.end(),
                                     [&](const Direct &d) { return d.type == type && d.id == id; });
    if (conversation == m_direct.end())
        return;
    const std::optional<qint64> known = conversation->last;
    qint64 newest = known.value_or(0);
    QList<Activity> fresh;
    for (const Json &message : items) {
        const auto messageId = jsonId(jsonMember(message, "messageId"));
        if (!messageId || *messageId >= kMaxId)
            continue;
        newest = std::max(newest, *messageId);
        // A conversation read for the first time: what is there is known.
        if (!known || writtenByTheStudent(message) || *messageId <= *known)
            continue;
        Activity activity;
        activity.kind = Activity::DirectMessage;
        activity.key = QStringLiteral("direct:") + QString::fromLatin1(QUrl::toPercentEncoding(type)) + u':' +
                       QString::number(id) + u':' + QString::number(*messageId);
        const QString sender = jsonTextOr(jsonMember(message, "senderName")).simplified();
        activity.title = excerpt(sender.isEmpty() ? conversation->name : sender);
        activity.body = messageBody(message);
        activity.recipientType = type;
        activity.recipientId = id;
        activity.recipientName = conversation->name;
        activity.order = *messageId;
        fresh.append(activity);
    }
    keepNewest(fresh, kMaxAnnouncedAtOnce);
    conversation->last = newest;
    save();
    for (const Activity &activity : fresh)
        Q_EMIT arrived(activity);
}

void ActivityWatch::takeNotifications(const Json &answer)
{
    followStore();
    const Json &items = answer.is_array() ? answer : jsonMember(answer, "items");
    if (!items.is_array())
        return;
    const bool first = !m_notificationsKnown;
    QList<Activity> fresh;
    for (const Json &record : items) {
        const auto id = jsonId(jsonMember(record, "appNotificationId"));
        if (!id || *id <= m_notificationFloor || m_notifications.contains(*id))
            continue;
        m_notifications.append(*id);
        const Json &read = jsonMember(record, "isRead");
        if (first || (read.is_boolean() && read.get<bool>()))
            continue;
        Activity activity;
        activity.kind = Activity::PortalNotification;
        activity.key = QStringLiteral("notification:") + QString::number(*id);
        activity.title = excerpt(jsonTextOr(jsonMember(record, "title"), QStringLiteral("اعلان")));
        activity.body = excerpt(jsonTextOr(jsonMember(record, "message")));
        activity.order = *id;
        fresh.append(activity);
    }
    // The oldest ids are let go; every id up to the newest let go counts as known, so a long list
    // is not announced again piece by piece.
    if (m_notifications.size() > kMaxRemembered) {
        std::sort(m_notifications.begin(), m_notifications.end());
        const qsizetype drop = m_notifications.size() - kMaxRemembered;
        m_notificationFloor = std::max(m_notificationFloor, m_notifications[drop - 1]);
        m_notifications.remove(0, drop);
    }
    keepNewest(fresh, kMaxAnnouncedAtOnce);
    m_notificationsKnown = true;
    save();
    for (const Activity &activity : fresh)
        Q_EMIT arrived(activity);
}

} // namespace zefamo
