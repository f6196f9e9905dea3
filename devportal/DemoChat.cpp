/*
 * Holds the chat of the demo institute in memory: sample conversations, pages of messages, unread
 * counts, sending, attachments and delayed teacher replies. A conversation is a vector of messages
 * under a text key, "class:<id>" or "direct:<user>:<type>:<id>", and membership in a class decides
 * who may reach it. Handlers check access and build the key first, then pass it to shared helpers
 * that read or append without checking again. Message ids come from one rising counter, and paging
 * and read marks both rely on that order.
 */
#include "DemoFiles.h"
#include "DemoHostile.h"
#include "DemoInstitute.h"

#include <QMimeDatabase>

using nlohmann::json;

namespace {
std::string s(const QString &text)
{
    return text.toStdString();
}
// The newest page of a conversation, and each older one: as long as the client's "full page".
constexpr int kClassPage = 200;
constexpr int kDirectPage = 300;

// Used in turn by deliverReplies. The turn is shared by all classes, so two classes may get
// consecutive lines.
const char16_t *kReplies[] = {
    u"پیامتان رسید؛ در جلسهٔ بعد دربارهٔ آن صحبت می‌کنیم.",
    u"ممنون، بررسی می‌کنم و خبر می‌دهم.",
    u"سؤال خوبی است. به بخش دوم جزوه هم نگاهی بیندازید.",
};

// Repeated every ten messages by the seeding loop, so messages 0 and 10 start with the same text.
const char16_t *kLines[] = {
    u"سلام، وقت همگی بخیر",
    u"تمرین این هفته را کسی حل کرده؟",
    u"بخش دوم را متوجه نشدم، می‌شود توضیح بدهید؟",
    u"فایل جزوه را در بخش فایل‌ها گذاشتم.",
    u"ممنون از توضیح‌تان",
    u"جلسهٔ بعد کوییز داریم؟",
    u"بله، از فصل دوم.",
    u"من کد را اجرا کردم ولی خطا می‌دهد.",
    u"خطا را اینجا بفرستید تا بررسی کنیم.",
    u"درست شد، متشکرم!",
};
} // namespace

// Ids are taken from the running counters in the order of the messages, so each conversation has
// to be filled from oldest to newest.
void DemoInstitute::seedConversations()
{
    // A long class conversation (more than 200 messages), a shorter one, and direct conversations.
    const QDateTime start = m_today.startOfDay(Qt::UTC).addDays(-20).addSecs(8 * 3600);
    const QString python = QStringLiteral("class:501");
    std::vector<Message> &messages = m_conversations[python];
    // Id 0 is a participant without an account, and messageJson doesn't show such messages as
    // anyone's own.
    const QList<QPair<qint64, QString>> people = {{201, teacherName(201)},
                                                  {101, QStringLiteral("سارا محمدی")},
                                                  {102, QStringLiteral("رضا کریمی")},
                                                  {0, QStringLiteral("نگار صادقی")}};
    // 236 messages are more than the 200 of a class page, so reading back to the start takes a
    // second page of 36. At 7,000 seconds apart, the last falls 19 days and 56 minutes after the
    // first, still before today.
    for (int i = 0; i < 236; ++i) {
        // Mixes the senders without a plain rotation: i = 0 to 4 picks entries 0, 3, 2, 2 and 1.
        const auto &person = people[(i * 7 + i / 3) % people.size()];
        Message m{m_nextMessageId++, person.first, person.second,
                  QString::fromUtf16(kLines[i % std::size(kLines)]), start.addSecs(qint64(i) * 7000)};
        // The special messages replace what was just generated for their position, so the total
        // stays the same. All of them lie within the newest 200 and show on the first page.
        if (i == 120) {
            m.text.clear();
            m.attachmentId = m_nextAttachmentId++;
            // The conversation key is stored with the file because attachment() later decides from
            // it who may download.
            m_attachments.insert(m.attachmentId,
                                 {m.attachmentId, QStringLiteral("jozve-fasl-2.pdf"), "application/pdf",
                                  DemoFiles::pdf(QStringLiteral("fasl 2")), python});
        }
        if (i == 229) {
            // A photo of the board, as a picture attachment.
            m.senderUserId = 201;
            m.senderName = teacherName(201);
            m.text.clear();
            m.attachmentId = m_nextAttachmentId++;
            m_attachments.insert(m.attachmentId, {m.attachmentId, QStringLiteral("takhte-jalase-12.png"),
                                                  "image/png", DemoFiles::png(), python});
        }
        if (i == 233) {
            m.senderUserId = 201;
            m.senderName = teacherName(201);
            m.text = QStringLiteral(
                "راهنمای رسمی پایتون: https://docs.python.org/3/tutorial/ — بخش ۴ را تا جلسهٔ بعد بخوانید.");
        }
        if (i == 230) {
            m.senderUserId = 201;
            m.senderName = teacherName(201);
            m.text.clear();
            m.attachmentId = m_nextAttachmentId++;
            m_attachments.insert(m.attachmentId, {m.attachmentId, QStringLiteral("voice-1.wav"), "audio/wav",
                                                  DemoFiles::wav(3.0), python});
        }
        messages.push_back(m);
    }
    if (m_settings.hostile) {
        // The newest message: a Windows program under a name that reads as a picture, sent as one.
        Message m{m_nextMessageId++, 201, teacherName(201), QString(),
                  start.addSecs(qint64(messages.size()) * 7000)};
        m.attachmentId = m_nextAttachmentId++;
        m_attachments.insert(m.attachmentId, {m.attachmentId, DemoHostile::disguisedFileName, "image/jpeg",
                                              DemoHostile::disguisedFileContent(), python});
        messages.push_back(m);
    }
    // Sara has read all but the last three; Reza all but the last ten.
    m_lastRead[python][101] = messages[messages.size() - 4].id;
    // Of 236 messages, index 225 is the last one read and ten follow. The unread count for user
    // 102 is still nine without the extra message, because the one at index 231 is their own.
    m_lastRead[python][102] = messages[messages.size() - 11].id;

    // The reference called messages points into m_conversations and isn't used from here on.
    // Adding keys to a hash may move its values, so new conversations are added only now.
    const QString web = QStringLiteral("class:502");
    const QDateTime webStart = m_today.startOfDay(Qt::UTC).addDays(-4).addSecs(17 * 3600);
    // Braces are evaluated from left to right, so the three ids rise in the order written.
    m_conversations[web] = {
        {m_nextMessageId++, 202, teacherName(202),
         QStringLiteral("پروژهٔ پایانی را از هفتهٔ بعد شروع می‌کنیم."),
         webStart},
        {m_nextMessageId++, 101, QStringLiteral("سارا محمدی"), QStringLiteral("موضوع پروژه آزاد است؟"),
         webStart.addSecs(1800)},
        {m_nextMessageId++, 202, teacherName(202),
         QStringLiteral("بله، فقط واکنش‌گرا باشد."), webStart.addSecs(3600)},
    };
    // The second of three messages, which leaves user 101 one unread message from the teacher.
    m_lastRead[web][101] = m_conversations[web][1].id;

    // The key has to match what directConversation builds for this pair, or the messages would not
    // be found. Their ids are higher than those of the web class though they are older; order
    // matters only within a conversation.
    m_conversations[QStringLiteral("direct:101:teacher:201")] = {
        {m_nextMessageId++, 101, QStringLiteral("سارا محمدی"),
         QStringLiteral("سلام استاد، تمرین سوم را فرستادم."), webStart.addSecs(-7200)},
        {m_nextMessageId++, 201, teacherName(201), QStringLiteral("سلام، دیدم. خوب بود."),
         webStart.addSecs(-3600)},
    };
    m_conversations[QStringLiteral("class:503")] = {};
    m_conversations[QStringLiteral("class:401")] = {};
}

// Builds the record as one viewer sees it: the same message is isMine for its sender and not for
// the others.
json DemoInstitute::messageJson(const Message &m, const Account &viewer) const
{
    json record{{"messageId", m.id},
                {"isMine", m.senderUserId != 0 && m.senderUserId == viewer.userId},
                {"senderName", s(m.senderName)},
                {"sentAt", s(isoUtc(m.sentAt))}};
    // A message that holds only a file has an empty text, and the client gets null for it.
    record["text"] = m.text.isEmpty() ? json(nullptr) : json(s(m.text));
    // Id 0 means no attachment. The record carries the name, type, size and path but not the
    // bytes, which the client fetches from downloadPath.
    if (m.attachmentId) {
        const Attachment &a = m_attachments[m.attachmentId];
        record["attachment"] =
            json{{"attachmentId", a.id},
                 {"fileName", s(a.fileName)},
                 {"contentType", a.contentType.toStdString()},
                 {"size", a.content.size()},
                 {"downloadPath", s(QStringLiteral("/api/chat/attachments/%1/download").arg(a.id))}};
    } else {
        record["attachment"] = nullptr;
    }
    return record;
}

// Lists the viewer's classes except those with the status "Finish". Direct conversations are not
// part of this answer.
DemoAnswer DemoInstitute::conversations(const Account &a) const
{
    json items = json::array();
    for (const ClassInfo &c : m_classes) {
        if (!isMember(a, c) || c.status == u"Finish")
            continue;
        const QString key = QStringLiteral("class:%1").arg(c.id);
        const std::vector<Message> messages = m_conversations.value(key);
        // 0 when this user has no read mark yet, so every message from others counts as unread.
        const qint64 lastRead = m_lastRead.value(key).value(a.userId);
        int unread = 0;
        // Newer than the mark and not the viewer's own. This needs ids that rise within the
        // conversation.
        for (const Message &m : messages)
            unread += (m.id > lastRead && m.senderUserId != a.userId) ? 1 : 0;
        json row{{"classId", c.id}, {"className", s(c.name)}, {"unreadCount", unread}};
        if (messages.empty()) {
            row["lastMessage"] = nullptr;
        } else {
            const Message &last = messages.back();
            // A file has no text to preview, so its name stands in as the last message.
            row["lastMessage"] = s(last.attachmentId ? m_attachments[last.attachmentId].fileName : last.text);
        }
        items.push_back(row);
    }
    return DemoAnswer::ok(json{{"items", items}});
}

// Returns the newest page of the messages before beforeId, or of all of them without it, from
// oldest to newest. The caller has already checked access. An unknown key gives an empty page.
DemoAnswer DemoInstitute::messagePage(const QString &conversation, const Account &a,
                                      std::optional<qint64> beforeId) const
{
    const std::vector<Message> messages = m_conversations.value(conversation);
    // Points into the local copy above, which has to live until the records are built.
    std::vector<const Message *> chosen;
    // The comparison is strict, so a client that passes the oldest id it holds doesn't get that
    // message again.
    for (const Message &m : messages) {
        if (!beforeId || m.id < *beforeId)
            chosen.push_back(&m);
    }
    const std::size_t page = conversation.startsWith(QLatin1String("class:")) ? kClassPage : kDirectPage;
    // Skips what is too old for this page: with 236 messages and a page of 200 it starts at index
    // 36. The next request, before that message, finds 36 and starts at 0.
    const std::size_t from = chosen.size() > page ? chosen.size() - page : 0;
    json items = json::array();
    for (std::size_t i = from; i < chosen.size(); ++i)
        items.push_back(messageJson(*chosen[i], a));
    return DemoAnswer::ok(json{{"items", items}});
}

// Reading tells an unknown class (404) from one the user isn't in (403). The posting methods
// answer 403 for both.
DemoAnswer DemoInstitute::classMessages(const Account &a, qint64 classId,
                                        std::optional<qint64> beforeId) const
{
    const ClassInfo *c = classInfo(classId);
    if (!c)
        return DemoAnswer::message(404, QStringLiteral("گفت‌وگو پیدا نشد"));
    if (!isMember(a, *c))
        return DemoAnswer::message(403, QStringLiteral("به این گفتگو دسترسی ندارید."));
    return messagePage(QStringLiteral("class:%1").arg(classId), a, beforeId);
}

// Expects a key that has already passed the access check, because operator[] creates a
// conversation that doesn't exist yet. The text is trimmed before it is tested, so one of spaces
// counts as empty and the limit of 4,000 applies to what remains.
DemoAnswer DemoInstitute::postText(const QString &conversation, const Account &a, const json &body)
{
    if (!body.is_object() || !body.contains("text") || !body["text"].is_string())
        return DemoAnswer::message(400, QStringLiteral("متن پیام خالی است"));
    const QString text = QString::fromStdString(body["text"].get<std::string>()).trimmed();
    if (text.isEmpty())
        return DemoAnswer::message(400, QStringLiteral("متن پیام خالی است"));
    if (text.size() > 4000)
        return DemoAnswer::message(400, QStringLiteral("متن پیام بیش از اندازه بلند است"));
    Message m{m_nextMessageId++, a.userId, a.fullName(), text, QDateTime::currentDateTimeUtc()};
    m_conversations[conversation].push_back(m);
    // Sending also marks everything before the new message as read for the sender.
    m_lastRead[conversation][a.userId] = m.id;
    return DemoAnswer::ok(json{{"messageId", m.id}});
}

// Stores the file and a message without text that refers to it. As in postText, the caller checks
// access first. The size is tested before the name, so a file that is too large gets 413 even
// without a name.
DemoAnswer DemoInstitute::postFile(const QString &conversation, const Account &a, const QString &fileName,
                                   const QByteArray &type, const QByteArray &content)
{
    if (content.size() > kMaxUpload)
        return DemoAnswer{413,
                          json{{"title", "حداکثر حجم فایل ۲۰ مگابایت است."}},
                          {},
                          "application/json; charset=utf-8",
                          {}};
    if (fileName.isEmpty())
        return DemoAnswer::message(400, QStringLiteral("فایلی فرستاده نشد"));
    // A type sent by the client is kept as it is. Without one, it is derived from the file name's
    // extension alone, and an extension Qt doesn't know gives application/octet-stream.
    QByteArray contentType = type;
    if (contentType.isEmpty())
        contentType =
            QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name().toLatin1();
    const qint64 attachmentId = m_nextAttachmentId++;
    m_attachments.insert(attachmentId, {attachmentId, fileName, contentType, content, conversation});
    Message m{m_nextMessageId++, a.userId, a.fullName(), QString(), QDateTime::currentDateTimeUtc(),
              attachmentId};
    m_conversations[conversation].push_back(m);
    m_lastRead[conversation][a.userId] = m.id;
    return DemoAnswer::ok(json{{"messageId", m.id}});
}

DemoAnswer DemoInstitute::postClassText(const Account &a, qint64 classId, const json &body)
{
    const ClassInfo *c = classInfo(classId);
    if (!c || !isMember(a, *c))
        return DemoAnswer::message(403, QStringLiteral("به این گفتگو دسترسی ندارید."));
    const QString conversation = QStringLiteral("class:%1").arg(classId);
    DemoAnswer answer = postText(conversation, a, body);
    // A reply is queued only for a stored message, so a refused text brings none, and a teacher's
    // own message isn't answered. The reply waits in m_replies until deliverReplies finds it due.
    if (answer.status == 200 && m_settings.teacherReplies && a.userId != c->teacherUserId) {
        m_replies.push_back({conversation, c->teacherUserId,
                             QDateTime::currentDateTimeUtc().addMSecs(m_settings.replyDelayMs)});
    }
    return answer;
}

// Moves the replies that are due at now into their conversations, and has to be called repeatedly
// for them to arrive. Read marks are left alone, so a delivered reply counts as unread for the
// students.
void DemoInstitute::deliverReplies(const QDateTime &now)
{
    for (auto it = m_replies.begin(); it != m_replies.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        const QString text = QString::fromUtf16(kReplies[m_repliesSent++ % std::size(kReplies)]);
        // Dated with the time it was due, not the time of this call, so a late call doesn't shift
        // it.
        m_conversations[it->conversation].push_back(
            Message{m_nextMessageId++, it->teacherUserId, teacherName(it->teacherUserId), text, it->due});
        // erase returns the next element, so the loop advances only in the other branch. The entry
        // is read above, before it goes.
        it = m_replies.erase(it);
    }
}

// Writes as the teacher of the class without an account or an access check, and unlike
// postClassText it queues no reply.
DemoAnswer DemoInstitute::teacherWrites(const json &body)
{
    // Each type is tested before its value is read, because get throws on a wrong type. The &&
    // chain stops at the first failure, so a missing key isn't looked up.
    const bool wellFormed = body.is_object() && body.contains("classId") &&
                            body["classId"].is_number_integer() && body.contains("text") &&
                            body["text"].is_string();
    const ClassInfo *c = wellFormed ? classInfo(body["classId"].get<qint64>()) : nullptr;
    const QString text = wellFormed ? QString::fromStdString(body["text"].get<std::string>()) : QString();
    if (!c || text.trimmed().isEmpty())
        return DemoAnswer::message(400,
                                   QStringLiteral("expected {\"classId\": N, \"text\": \"...\"} of a class"));
    const qint64 id = m_nextMessageId++;
    m_conversations[QStringLiteral("class:%1").arg(c->id)].push_back(
        Message{id, c->teacherUserId, teacherName(c->teacherUserId), text, QDateTime::currentDateTimeUtc()});
    return DemoAnswer::ok(json{{"messageId", id}});
}

// Puts a message from a teacher or the staff into a student's direct conversation. The student is
// found by exact user name and needs a studentId other than 0.
DemoAnswer DemoInstitute::directWrites(const json &body)
{
    const bool wellFormed = body.is_object() && body.contains("userName") && body["userName"].is_string() &&
                            body.contains("recipientType") && body["recipientType"].is_string() &&
                            body.contains("recipientId") && body["recipientId"].is_number_integer() &&
                            body.contains("text") && body["text"].is_string();
    const Account *student = nullptr;
    if (wellFormed) {
        const QString userName = QString::fromStdString(body["userName"].get<std::string>());
        for (const Account &a : m_accounts) {
            if (a.userName == userName && a.studentId != 0)
                student = &a;
        }
    }
    const QString type =
        wellFormed ? QString::fromStdString(body["recipientType"].get<std::string>()) : QString();
    const qint64 from = wellFormed ? body["recipientId"].get<qint64>() : 0;
    // Uses the same rule as the student's own requests: a teacher who has no class with this
    // student gives no key, and the request ends in 400.
    const auto key = student ? directConversation(*student, type, from) : std::nullopt;
    const QString text = wellFormed ? QString::fromStdString(body["text"].get<std::string>()) : QString();
    if (!key || text.trimmed().isEmpty())
        return DemoAnswer::message(400,
                                   QStringLiteral("expected {\"userName\": \"sara\", \"recipientType\": "
                                                  "\"teacher\", \"recipientId\": N, \"text\": \"...\"}"));
    const qint64 id = m_nextMessageId++;
    // For staff the id is 1 here, since directConversation gives no key for another one.
    const QString sender = type == u"staff" ? QStringLiteral("پشتیبانی شعبه") : teacherName(from);
    m_conversations[*key].push_back(Message{id, from, sender, text, QDateTime::currentDateTimeUtc()});
    return DemoAnswer::ok(json{{"messageId", id}});
}

// Same check as for a text, but a file doesn't bring a teacher reply.
DemoAnswer DemoInstitute::postClassFile(const Account &a, qint64 classId, const QString &fileName,
                                        const QByteArray &type, const QByteArray &content)
{
    const ClassInfo *c = classInfo(classId);
    if (!c || !isMember(a, *c))
        return DemoAnswer::message(403, QStringLiteral("به این گفتگو دسترسی ندارید."));
    return postFile(QStringLiteral("class:%1").arg(classId), a, fileName, type, content);
}

DemoAnswer DemoInstitute::markClassRead(const Account &a, qint64 classId)
{
    const ClassInfo *c = classInfo(classId);
    if (!c || !isMember(a, *c))
        return DemoAnswer::message(403, QStringLiteral("به این گفتگو دسترسی ندارید."));
    const QString key = QStringLiteral("class:%1").arg(classId);
    const std::vector<Message> &messages = m_conversations[key];
    // An empty conversation has no last id, so the mark stays as it was and the request still
    // succeeds.
    if (!messages.empty())
        m_lastRead[key][a.userId] = messages.back().id;
    return DemoAnswer::ok(json::object());
}

// The teacher comes first, then the students in the order of the class. Ids without an account are
// skipped, and the participant without an account is added to each class by hand.
DemoAnswer DemoInstitute::members(qint64 classId) const
{
    const ClassInfo *c = classInfo(classId);
    if (!c)
        return DemoAnswer::message(404, QStringLiteral("کلاس پیدا نشد"));
    json items = json::array({json{{"name", s(teacherName(c->teacherUserId))}, {"role", "استاد"}}});
    for (qint64 id : c->studentUserIds) {
        if (const Account *a = account(id))
            items.push_back(json{{"name", s(a->fullName())}, {"role", "هنرجو"}});
    }
    items.push_back(json{{"name", "نگار صادقی"}, {"role", "هنرجو"}});
    return DemoAnswer::ok(json{{"items", items}});
}

DemoAnswer DemoInstitute::recipients(const Account &a) const
{
    json items = json::array();
    // A teacher with several classes of the same student is listed once, at the first of them.
    // Finished classes count here, unlike in conversations().
    QSet<qint64> teachers;
    for (const ClassInfo &c : m_classes) {
        if (c.studentUserIds.contains(a.userId) && !teachers.contains(c.teacherUserId)) {
            teachers.insert(c.teacherUserId);
            items.push_back(json{{"recipientType", "teacher"},
                                 {"recipientId", c.teacherUserId},
                                 {"name", s(teacherName(c.teacherUserId))},
                                 {"role", "استاد"}});
        }
    }
    // Offered to everyone, with the one staff id that directConversation accepts.
    items.push_back(json{{"recipientType", "staff"},
                         {"recipientId", 1},
                         {"name", "پشتیبانی شعبه"},
                         {"role", "کارشناس آموزش"}});
    return DemoAnswer::ok(json{{"items", items}});
}

// Both the access rule and the name of a direct conversation: a key comes back only for staff 1 or
// for a teacher with a class that holds this student. For user 101 and teacher 201 it is
// "direct:101:teacher:201". The user's id comes first, and attachment() relies on that.
std::optional<QString> DemoInstitute::directConversation(const Account &a, const QString &type,
                                                         qint64 id) const
{
    if (type == u"staff" && id == 1)
        return QStringLiteral("direct:%1:staff:1").arg(a.userId);
    if (type != u"teacher")
        return std::nullopt;
    for (const ClassInfo &c : m_classes) {
        if (c.teacherUserId == id && c.studentUserIds.contains(a.userId))
            return QStringLiteral("direct:%1:teacher:%2").arg(a.userId).arg(id);
    }
    return std::nullopt;
}

DemoAnswer DemoInstitute::directMessages(const Account &a, const QString &type, qint64 id,
                                         std::optional<qint64> beforeId) const
{
    const auto key = directConversation(a, type, id);
    if (!key)
        return DemoAnswer::message(403, QStringLiteral("به این گفتگو دسترسی ندارید."));
    return messagePage(*key, a, beforeId);
}

DemoAnswer DemoInstitute::postDirectText(const Account &a, const QString &type, qint64 id, const json &body)
{
    const auto key = directConversation(a, type, id);
    if (!key)
        return DemoAnswer::message(403, QStringLiteral("به این گفتگو دسترسی ندارید."));
    return postText(*key, a, body);
}

DemoAnswer DemoInstitute::postDirectFile(const Account &a, const QString &type, qint64 id,
                                         const QString &fileName, const QByteArray &contentType,
                                         const QByteArray &content)
{
    const auto key = directConversation(a, type, id);
    if (!key)
        return DemoAnswer::message(403, QStringLiteral("به این گفتگو دسترسی ندارید."));
    return postFile(*key, a, fileName, contentType, content);
}

// Access follows the conversation the file was sent in, not the sender. An unknown id is answered
// with 404 before access is looked at.
DemoAnswer DemoInstitute::attachment(const Account &a, qint64 attachmentId) const
{
    const auto it = m_attachments.constFind(attachmentId);
    if (it == m_attachments.constEnd())
        return DemoAnswer::message(404, QStringLiteral("فایل پیدا نشد"));
    const QString conversation = it->conversation;
    bool allowed = false;
    if (conversation.startsWith(QLatin1String("class:"))) {
        // Drops the six characters of "class:", so "class:501" gives 501. A class that no longer
        // resolves refuses the download.
        const ClassInfo *c = classInfo(conversation.mid(6).toLongLong());
        allowed = c && isMember(a, *c);
    } else {
        // The colon after the id matters: without it, user 10 would match
        // "direct:101:teacher:201".
        allowed = conversation.startsWith(QStringLiteral("direct:%1:").arg(a.userId));
    }
    if (!allowed)
        return DemoAnswer::message(403, QStringLiteral("به این گفتگو دسترسی ندارید."));
    DemoAnswer answer = DemoAnswer::bytes(it->content, it->contentType);
    answer.headers.append({"Content-Disposition", "attachment; filename=\"" + it->fileName.toUtf8() + "\""});
    return answer;
}
