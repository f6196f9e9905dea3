/*
 * Holds a conversation's messages as a list model, in ascending order of id and with each id once.
 * Fetched pages come in through the merging methods, which change just the rows that differ, so
 * that a view can keep its place over repeated refreshes. Each row stores the raw JSON record;
 * what the screen shows is worked out from it whenever data() is asked. The binary searches depend
 * on the order of the rows, so a new way of changing them must keep it and announce the change to
 * the views.
 */
#include "ChatMessages.h"
#include "MessageLinks.h"

#include "persian/DateHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace zefamo {

namespace {
// The single role carries the whole row as one map, so a change to a record is announced with this
// role alone.
constexpr int kEntryRole = Qt::UserRole + 1;

// A text reads right to left unless its first letter with a direction is a left-to-right one
// (Latin letters, or a link); a text without letters follows the screen.
bool readsRightToLeft(const QString &text)
{
    // Digits, spaces and punctuation have no strong direction and are passed over: "12 سلام" gives
    // true, "12 ok" gives false and "12" alone gives true.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return false;
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return true;
}
} // namespace

std::optional<double> ChatMessages::idOf(const Json &record)
{
    const Json &id = jsonMember(record, "messageId");
    if (!id.is_number())
        return std::nullopt;
    const double value = id.get<double>();
    // Ids are compared with < in sorting and searching. A NaN would break that order, and
    // settleKept() uses infinity to mean that the page has no ids.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

int ChatMessages::rowOf(double id) const
{
    // With rows 3, 5 and 9, id 5 gives row 1; id 6 stops at the 9, which is not equal, and gives
    // -1.
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), id,
                                        [](const Message &m, double v) { return m.id < v; });
    return found != m_rows.end() && found->id == id ? int(found - m_rows.begin()) : -1;
}

void ChatMessages::mergeNewest(const Json &items)
{
    merge(items, true);
}

void ChatMessages::mergeOlder(const Json &items)
{
    merge(items, false);
}

// Brings rows held from earlier into line with a newly fetched page. From the page's oldest id
// upwards the page decides, and held rows it lacks are removed; older rows stay, since it says
// nothing about them. Held 3, 5, 7 and a page of 5, 6, 8 end as 3, 5, 6, 8.
void ChatMessages::settleKept(const Json &items)
{
    if (!items.is_array())
        return;
    std::unordered_set<double> ids;
    for (const Json &record : items) {
        if (const auto id = record.is_object() ? idOf(record) : std::nullopt)
            ids.insert(*id);
    }
    const double oldest =
        ids.empty() ? std::numeric_limits<double>::infinity() : *std::min_element(ids.begin(), ids.end());
    const int before = count();
    // When the page begins after the newest held row, say at 90 with rows up to 40, messages
    // between them may be unknown, so all held rows go instead of leaving a gap. A page without
    // ids clears the list too.
    if (!m_rows.empty() && (ids.empty() || oldest > m_rows.back().id)) {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    } else {
        // From the newest back, each run of held rows the page's range lacks goes at once.
        int row = count() - 1;
        // Going backwards, a removal does not shift the rows still to be visited. With 5, 6, 7, 8,
        // 9 held and a page of 5 and 8, row 4 goes first, then rows 1 to 2 together.
        while (row >= 0 && m_rows[std::size_t(row)].id >= oldest) {
            if (ids.count(m_rows[std::size_t(row)].id)) {
                --row;
                continue;
            }
            int first = row;
            while (first > 0 && m_rows[std::size_t(first - 1)].id >= oldest &&
                   !ids.count(m_rows[std::size_t(first - 1)].id))
                --first;
            beginRemoveRows({}, first, row);
            // erase() takes an exclusive end, hence the + 1; beginRemoveRows() above takes the
            // last row itself.
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
            endRemoveRows();
            row = first - 1;
        }
    }
    merge(items, true);
    // merge() signals the rows it added itself; a settling that only removed rows is signalled by
    // this comparison.
    if (count() != before)
        Q_EMIT countChanged();
}

void ChatMessages::merge(const Json &items, bool fetchedWins)
{
    if (!items.is_array())
        return;
    // Each fetched message under its id; a later one with the same id replaces an earlier one.
    std::unordered_map<double, const Json *> byId;
    byId.reserve(items.size());
    for (const Json &record : items) {
        if (!record.is_object())
            continue;
        if (const auto id = idOf(record))
            byId[*id] = &record;
    }
    std::vector<std::pair<double, const Json *>> fetched(byId.begin(), byId.end());
    // The hash map has no order, and the walk below needs ascending ids. The pairs point into
    // items, so records are copied when they are stored.
    std::sort(fetched.begin(), fetched.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    const int before = count();
    std::size_t at = 0;
    std::size_t i = 0;
    while (i < fetched.size()) {
        // As fetched ids ascend, the search can begin where the last one ended. It also renews the
        // iterator, which an insertion makes invalid.
        const auto found = std::lower_bound(m_rows.begin() + qsizetype(at), m_rows.end(), fetched[i].first,
                                            [](const Message &m, double id) { return m.id < id; });
        at = std::size_t(found - m_rows.begin());
        if (found != m_rows.end() && found->id == fetched[i].first) {
            // Comparing the records first keeps a refresh that brings nothing new from redrawing
            // every row. For an older page the held record stays as it is.
            if (fetchedWins && found->record != *fetched[i].second) {
                found->record = *fetched[i].second;
                const QModelIndex changed = index(int(at));
                Q_EMIT dataChanged(changed, changed, {kEntryRole});
            }
            ++i;
            continue;
        }
        // The run of new messages that all belong before the same held one goes in at once.
        std::size_t end = i + 1;
        // With 10 and 20 held and 12, 15, 25 fetched, 12 and 15 go in as rows 1 to 2; the search
        // then resumes at the 20, and 25 becomes row 4.
        while (end < fetched.size() && (found == m_rows.end() || fetched[end].first < found->id))
            ++end;
        beginInsertRows({}, int(at), int(at + (end - i) - 1));
        std::vector<Message> run;
        run.reserve(end - i);
        for (std::size_t k = i; k < end; ++k)
            run.push_back(Message{fetched[k].first, *fetched[k].second});
        m_rows.insert(m_rows.begin() + qsizetype(at), std::make_move_iterator(run.begin()),
                      std::make_move_iterator(run.end()));
        endInsertRows();
        at += end - i;
        i = end;
    }
    if (count() != before)
        Q_EMIT countChanged();
}

QVariantMap ChatMessages::entry(const Message &message) const
{
    const Json &record = message.record;
    const Json &isMine = jsonMember(record, "isMine");
    // A missing or non-boolean value counts as someone else's message.
    const bool mine = isMine.is_boolean() && isMine.get<bool>();
    QVariantMap row{{QStringLiteral("id"), message.id},
                    {QStringLiteral("mine"), mine},
                    {QStringLiteral("sender"),
                     m_showsSenders && !mine ? jsonTextOr(jsonMember(record, "senderName")) : QString()},
                    {QStringLiteral("time"), DateHelper::timestamp(jsonMember(record, "sentAt"))}};
    const Json &attachment = jsonMember(record, "attachment");
    if (attachment.is_object()) {
        const Json &size = jsonMember(attachment, "size");
        const QString id = jsonTextOr(jsonMember(record, "messageId"));
        row.insert(
            QStringLiteral("attachment"),
            QVariantMap{
                {QStringLiteral("fileName"), jsonTextOr(jsonMember(attachment, "fileName"))},
                {QStringLiteral("contentType"), jsonText(jsonMember(attachment, "contentType"))
                                                    .value_or(QStringLiteral("application/octet-stream"))},
                {QStringLiteral("size"), jsonCount(size)},
                {QStringLiteral("downloadPath"), jsonTextOr(jsonMember(attachment, "downloadPath"))},
                {QStringLiteral("key"), QStringLiteral("attachment-") + id}});
        // An attachment's row gets empty text even if the record has some. "text" and "rtl" are in
        // each row, while "attachment", "links" and "html" are there only when they apply.
        row.insert(QStringLiteral("text"), QString());
        row.insert(QStringLiteral("rtl"), true);
    } else {
        const QString text = jsonTextOr(jsonMember(record, "text"));
        row.insert(QStringLiteral("text"), text);
        row.insert(QStringLiteral("rtl"), readsRightToLeft(text));
        const QList<MessageLinks::Link> links = MessageLinks::find(text);
        if (!links.isEmpty()) {
            QVariantList shown;
            for (const MessageLinks::Link &link : links)
                shown.append(QVariantMap{{QStringLiteral("shown"), text.mid(link.start, link.length)},
                                         {QStringLiteral("address"), link.address},
                                         {QStringLiteral("confirm"), link.confirm}});
            // Each link keeps the piece of text as written apart from the address it opens, so the
            // screen can show both.
            row.insert(QStringLiteral("links"), shown);
            row.insert(QStringLiteral("html"), MessageLinks::richText(text, links, readsRightToLeft(text)));
        }
    }
    return row;
}

int ChatMessages::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ChatMessages::data(const QModelIndex &index, int role) const
{
    // Nothing is cached: the map is built anew on each request, so replacing a record needs no
    // more than dataChanged.
    if (role != kEntryRole || !index.isValid() || index.row() >= count())
        return {};
    return entry(m_rows[std::size_t(index.row())]);
}

QHash<int, QByteArray> ChatMessages::roleNames() const
{
    return {{kEntryRole, "entry"}};
}

} // namespace zefamo
