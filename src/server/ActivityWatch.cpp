#include "ActivityWatch.h"

#include "AppPreferences.h"

#include <QSettings>

namespace zefamo {

namespace {
constexpr qint64 kMaxId = qint64(1) << 53;

QString classKey(qint64 id)
{
    return QString::number(id);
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
    QString line = text.simplified();
    // Direction marks and other format characters say nothing on their own and may hide text.
    line.removeIf([](QChar c) { return c.category() == QChar::Other_Format && c != QChar(0x200C); });
    if (line.size() > kMaxBody)
        line = line.left(kMaxBody - 1).trimmed() + QChar(0x2026);
    return line;
}

void ActivityWatch::load()
{
    m_known = false;
    m_unread.clear();
    m_lastMessage.clear();
    m_notifications.clear();
    m_notificationsKnown = false;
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
    const Json &seen = jsonMember(state, "notifications");
    if (seen.is_array()) {
        m_notificationsKnown = true;
        for (const Json &id : seen) {
            if (const auto value = jsonId(id))
                m_notifications.append(*value);
        }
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
    Json state{{"unread", unread}, {"last", last}};
    if (m_notificationsKnown) {
        Json seen = Json::array();
        for (qint64 id : m_notifications)
            seen.push_back(id);
        state["notifications"] = seen;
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
        if (!id)
            continue;
        const qint64 count = std::min<qint64>(jsonCount(jsonMember(row, "unreadCount")), 1'000'000);
        counts.insert(*id, count);
        total = std::min<qint64>(total + count, 1'000'000'000);
        // Only a count that grew can mean a message the student has not heard of; on the first
        // poll of an account everything there is taken as known.
        const qint64 before = m_unread.value(*id, 0);
        if (m_known && count > before)
            grown.append(
                {*id, jsonTextOr(jsonMember(row, "className"), QStringLiteral("کلاس")), count - before});
    }
    m_unread = counts;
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
        const Json &mine = jsonMember(message, "isMine");
        if ((mine.is_boolean() && mine.get<bool>()) || (knew && *id <= known))
            continue;
        Activity activity;
        activity.kind = Activity::ClassMessage;
        activity.key = QStringLiteral("class:") + QString::number(classId) + u':' + QString::number(*id);
        const QString sender = jsonTextOr(jsonMember(message, "senderName")).simplified();
        activity.title = excerpt(sender.isEmpty() ? className : sender + QStringLiteral(" — ") + className);
        QString text = jsonTextOr(jsonMember(message, "text"));
        if (text.trimmed().isEmpty())
            text = QStringLiteral("پیوست");
        activity.body = excerpt(text);
        activity.classId = classId;
        activity.className = className;
        fresh.append(activity);
    }
    // Without a message known before, only the newest, as many as the count grew by, are new to
    // the student (the rest were unread already when the account was first watched).
    if (!knew && fresh.size() > growth)
        fresh = fresh.mid(fresh.size() - std::max<qint64>(growth, 0));
    m_lastMessage.insert(classId, newest);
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
        if (!id || m_notifications.contains(*id))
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
        fresh.append(activity);
    }
    while (m_notifications.size() > kMaxRemembered)
        m_notifications.removeFirst();
    m_notificationsKnown = true;
    save();
    for (const Activity &activity : fresh)
        Q_EMIT arrived(activity);
}

} // namespace zefamo
