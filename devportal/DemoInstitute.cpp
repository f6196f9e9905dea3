/*
 * Answers the demo portal's requests from an institute held in memory. The constructor seeds
 * accounts, courses and classes, with dates counted from the given day, and the request methods
 * build JSON from those lists or return a status with a message. Sessions, tasks and attendance
 * are not stored: they are computed from a class's start date and a session index, so separate
 * requests agree with one another. Course selections, read marks, added notifications and grades
 * change the members and show up in later answers.
 */
#include "DemoInstitute.h"

#include "DemoFiles.h"
#include "DemoHostile.h"

using nlohmann::json;

namespace {

// The large file's id in every class that has files (the usual ones are 1 to 3).
constexpr int kBigFileId = 90;
// The hostile sample's batch script, in every class that has files.
constexpr int kScriptFileId = 91;
std::string s(const QString &text)
{
    return text.toStdString();
}

// A number in Persian digits, as the institute's staff write it in Persian text.
QString fa(qint64 value)
{
    QString text = QString::number(value);
    // Moves each digit to the Persian block by its value, so 25 becomes ۲۵; a minus sign is left
    // as it is.
    for (QChar &c : text)
        c = c.isDigit() ? QChar(char16_t(0x06F0 + c.digitValue())) : c;
    return text;
}

std::optional<qint64> integer(const json &value)
{
    // Only whole JSON numbers pass: 31 is accepted, while 31.0 and the string "31" give nullopt,
    // so the caller can answer a bad id with an error instead of running into a type exception.
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.get<qint64>();
    return std::nullopt;
}
} // namespace

// The seeding runs in the body, once m_today is set, because class and notification dates are
// counted from it.
DemoInstitute::DemoInstitute(QDate today, Settings settings) : m_today(today), m_settings(settings)
{
    m_branchName = QStringLiteral("شعبه مرکزی تهران");
    seedPeople();
    seedCourses();
    seedClasses();
    seedConversations();
}

// Accounts 202 to 204 have an empty user name, which signIn() skips; they are needed so that
// teacherName() can name the teachers of classes 502, 503 and 402.
void DemoInstitute::seedPeople()
{
    const QString password = QStringLiteral("zefa1234");
    // clang-format off
    m_accounts = {
        {QStringLiteral("sara"), password, QStringLiteral("Student"), 101, 5001, QStringLiteral("سارا"),
         QStringLiteral("محمدی"), QStringLiteral("09121234567")},
        {QStringLiteral("reza"), password, QStringLiteral("Student"), 102, 5002, QStringLiteral("رضا"),
         QStringLiteral("کریمی"), QStringLiteral("09351112233")},
        {QStringLiteral("teacher"), password, QStringLiteral("Teacher"), 201, 0, QStringLiteral("مریم"),
         QStringLiteral("احمدی"), QStringLiteral("09129998877")},
        // Teachers without a sign-in of their own in the demo.
        {QString(), QString(), QStringLiteral("Teacher"), 202, 0, QStringLiteral("علی"), QStringLiteral("رضایی"), {}},
        {QString(), QString(), QStringLiteral("Teacher"), 203, 0, QStringLiteral("نرگس"), QStringLiteral("کاظمی"), {}},
        {QString(), QString(), QStringLiteral("Teacher"), 204, 0, QStringLiteral("سارا"), QStringLiteral("نوری"), {}},
    };
    // clang-format on
    const QDateTime now = m_today.startOfDay(Qt::UTC).addSecs(9 * 3600);
    // Newest first, which is also the order notifications() returns; addNotification() keeps it by
    // inserting at the front. An empty message, as in number 4, goes out as null.
    m_notifications = {
        {1, QStringLiteral("شروع ثبت‌نام ترم زمستان"),
         QStringLiteral(
             "ثبت‌نام دوره‌های ترم زمستان از شنبه آغاز می‌شود."),
         now.addDays(-1)},
        {2, QStringLiteral("تغییر ساعت کلاس طراحی وب"),
         QStringLiteral("کلاس سه‌شنبه این هفته ساعت ۱۹ برگزار می‌شود."),
         now.addDays(-3)},
        {3, QStringLiteral("نمرهٔ کوییز ثبت شد"),
         QStringLiteral("نمرهٔ کوییز پایتون مقدماتی در سامانه ثبت شد."), now.addDays(-6)},
        {4, QStringLiteral("تعطیلی رسمی"), QString(), now.addDays(-12)},
        {5, QStringLiteral("خوش آمدید"), QStringLiteral("به پرتال آموزشی زفا خوش آمدید."), now.addDays(-60)},
    };
    // Student 101 therefore starts with 3 unread notifications out of 5, while 102, who has no
    // entry, starts with all 5 unread.
    m_readNotifications[101] = {4, 5};
}

void DemoInstitute::seedCourses()
{
    // Course 35 has neither description nor teacher, so courseDetails() sends null for both. Only
    // 31 and 32 have files; courseDetails() and courseFile() each test for those two ids and must
    // stay in step.
    m_courses = {
        {31, QStringLiteral("برنامه‌نویسی پایتون مقدماتی"),
         QStringLiteral(
             "آشنایی با مبانی برنامه‌نویسی، متغیرها، حلقه‌ها و توابع با پروژه‌های کوچک و کاربردی."),
         QStringLiteral("مریم احمدی")},
        {32, QStringLiteral("طراحی وب با HTML و CSS"),
         QStringLiteral(
             "ساخت صفحه‌های وب واکنش‌گرا از صفر، با تمرین‌های هفتگی و یک پروژهٔ پایانی."),
         QStringLiteral("علی رضایی")},
        {33, QStringLiteral("ریاضیات گسسته"),
         QStringLiteral(
             "منطق، مجموعه‌ها، ترکیبیات و نظریهٔ گراف برای برنامه‌نویسان."),
         QStringLiteral("نرگس کاظمی")},
        {34, QStringLiteral("زبان انگلیسی تخصصی"), QStringLiteral("واژگان و متون تخصصی فناوری اطلاعات."),
         QStringLiteral("سارا نوری")},
        {35, QStringLiteral("مبانی شبکه"), QString(), QString()},
    };
    // Keyed by user id. courseDetails() and courseFile() refuse a course that is not in the user's
    // set.
    m_selectedCourses[101] = {31, 32};
    m_selectedCourses[102] = {33};
}

// A score may be null or absent, and both go out as null; the mark of 0 in class 402 is a real
// value and stays distinct from them. Status strings are compared by exact text in the request
// methods, so a new spelling would change which lists a class appears in.
void DemoInstitute::seedClasses()
{
    const QList<qint64> everyone = {101, 102};
    // The day offsets decide what today looks like: class 501 began 70 days ago, a multiple of 7,
    // so it has a session today (index 10), while class 502 began 40 days ago and has none.
    m_classes = {
        {501, QStringLiteral("پایتون مقدماتی — گروه الف"), 201, QStringLiteral("Active"),
         m_today.addDays(-70), m_today.addDays(35), QStringLiteral("شنبه و دوشنبه ۱۶:۰۰ تا ۱۷:۳۰"),
         json{{"mark", nullptr}, {"final", nullptr}, {"quiz", 17.5}, {"homework", 18}, {"activity", nullptr}},
         everyone},
        {502,
         QStringLiteral("طراحی وب — گروه ب"),
         202,
         QStringLiteral("Active"),
         m_today.addDays(-40),
         m_today.addDays(56),
         QStringLiteral("سه‌شنبه ۱۸:۰۰ تا ۲۰:۰۰"),
         json{{"mark", nullptr}, {"final", nullptr}, {"quiz", 19}, {"homework", nullptr}, {"activity", 20}},
         {101}},
        {503, QStringLiteral("ریاضیات گسسته"), 203, QStringLiteral("Pending"), m_today.addDays(25),
         m_today.addDays(115), QString(), json::object(), everyone},
        {401, QStringLiteral("مبانی کامپیوتر"), 201, QStringLiteral("Finish"), m_today.addDays(-290),
         m_today.addDays(-180), QStringLiteral("یکشنبه ۱۰:۰۰ تا ۱۲:۰۰"),
         json{{"mark", 18.25}, {"final", 17}, {"quiz", 19}, {"homework", 20}, {"activity", 18}}, everyone},
        {402,
         QStringLiteral("زبان انگلیسی عمومی"),
         204,
         QStringLiteral("Finish"),
         m_today.addDays(-450),
         m_today.addDays(-340),
         QString(),
         json{{"mark", 0}, {"final", 12}, {"quiz", nullptr}, {"homework", 15.5}, {"activity", nullptr}},
         {101}},
    };
}

// Returns a pointer into m_accounts, or null for an unknown id; it stays valid only as long as the
// list is not changed.
const DemoInstitute::Account *DemoInstitute::account(qint64 userId) const
{
    for (const Account &a : m_accounts) {
        if (a.userId == userId)
            return &a;
    }
    return nullptr;
}

const DemoInstitute::Account *DemoInstitute::signIn(const QString &userName, const QString &password) const
{
    for (const Account &a : m_accounts) {
        // The name is trimmed and compared without regard to case, the password exactly. Without
        // the isEmpty() test, a blank name with a blank password would match account 202.
        if (!a.userName.isEmpty() && a.userName.compare(userName.trimmed(), Qt::CaseInsensitive) == 0 &&
            a.password == password)
            return &a;
    }
    return nullptr;
}

QString DemoInstitute::teacherName(qint64 userId) const
{
    const Account *a = account(userId);
    return a ? a->fullName() : QString();
}

// Points into m_classes, so callers see the live record, including scores changed by giveGrade();
// null means there is no such class.
const DemoInstitute::ClassInfo *DemoInstitute::classInfo(qint64 id) const
{
    for (const ClassInfo &c : m_classes) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

bool DemoInstitute::isMember(const Account &a, const ClassInfo &c) const
{
    // The teacher counts as a member too, so dashboard() also works for a teacher and lists the
    // classes that teacher gives.
    return c.teacherUserId == a.userId || c.studentUserIds.contains(a.userId);
}

QString DemoInstitute::iso(const QDate &date)
{
    // A calendar day with a zero time and no zone mark, unlike isoUtc(), whose text ends in Z. The
    // fixed width makes these strings sort in date order, which attendance() relies on.
    return date.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
}

QString DemoInstitute::isoUtc(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

QString DemoInstitute::weekday(const QDate &date)
{
    // Starts with Monday because dayOfWeek() counts Monday as 1 and Sunday as 7. The date must be
    // valid: an invalid one has day 0, which would give index -1.
    static const char16_t *names[] = {u"دوشنبه", u"سه‌شنبه", u"چهارشنبه", u"پنجشنبه", u"جمعه",
                                      u"شنبه",   u"یکشنبه"};
    return QString::fromUtf16(names[date.dayOfWeek() - 1]);
}

json DemoInstitute::classJson(const ClassInfo &c) const
{
    json record{{"classId", c.id},
                {"name", s(c.name)},
                {"teacherName", s(teacherName(c.teacherUserId))},
                {"branchName", s(m_branchName)},
                {"statusTitle", s(c.status)},
                {"startDate", s(iso(c.start))},
                {"endDate", s(iso(c.end))}};
    // An empty schedule and absent scores become null instead of missing keys, so each class
    // record has the same shape. The contains() test is needed because operator[] on a const json
    // requires the key to exist, and class 503 has no scores at all.
    record["schedule"] = c.schedule.isEmpty() ? json(nullptr) : json(s(c.schedule));
    for (const char *key : {"mark", "final", "quiz", "homework", "activity"})
        record[key] = c.scores.contains(key) ? c.scores[key] : json(nullptr);
    return record;
}

DemoAnswer DemoInstitute::dashboard(const Account &a) const
{
    json upcoming = json::array();
    for (const ClassInfo &c : m_classes) {
        // For student 102 this picks 501 and 503; class 502 is active as well but lists only
        // student 101.
        if ((c.status == u"Active" || c.status == u"Pending") && isMember(a, c))
            upcoming.push_back(classJson(c));
    }
    return DemoAnswer::ok(json{
        {"studentName", s(a.fullName())}, {"branchName", s(m_branchName)}, {"upcomingClasses", upcoming}});
}

DemoAnswer DemoInstitute::classes(bool history) const
{
    json items = json::array();
    for (const ClassInfo &c : m_classes) {
        // Each class lands in exactly one of the two lists: history takes Finish and Cancel, the
        // other list takes any other status. With the seeded data that is 401 and 402 against 501,
        // 502 and 503.
        const bool finished = c.status == u"Finish" || c.status == u"Cancel";
        if (finished == history)
            items.push_back(classJson(c));
    }
    return DemoAnswer::ok(json{{"items", items}});
}

DemoAnswer DemoInstitute::courses(const Account &a) const
{
    json items = json::array();
    const QSet<qint64> selected = m_selectedCourses.value(a.userId);
    for (const Course &c : m_courses) {
        json record{
            {"instituteBranchCourseId", c.id}, {"title", s(c.title)}, {"selected", selected.contains(c.id)}};
        record["description"] = c.description.isEmpty() ? json(nullptr) : json(s(c.description));
        items.push_back(record);
    }
    return DemoAnswer::ok(json{{"items", items}});
}

json DemoInstitute::fileJson(const QString &path, int fileId, const QDate &created) const
{
    static const char16_t *titles[] = {u"جزوهٔ فصل اول", u"نمودار مفاهیم", u"فهرست تمرین‌ها"};
    static const char16_t *descriptions[] = {u"خلاصهٔ مطالب جلسه‌های اول تا سوم",
                                             u"تصویر مرور مفاهیم",
                                             u"تمرین‌های پیشنهادی برای مرور"};
    static const char *names[] = {"jozve-1.pdf", "diagram.png", "tamrin.txt"};
    // The same formula as in fileContent(), so the listed name matches the bytes delivered: id 2
    // gives index 1, which is diagram.png here and a PNG there. Ids must start at 1, since 0 would
    // give index -1.
    const int i = (fileId - 1) % 3;
    return json{{"fileId", fileId},
                {"title", s(QString::fromUtf16(titles[i]))},
                {"description", s(QString::fromUtf16(descriptions[i]))},
                {"createDate", s(iso(created))},
                {"file", s(path + QString::number(fileId) + QStringLiteral("/download"))},
                {"fileName", names[i]}};
}

static DemoAnswer fileContent(int fileId, const QString &title)
{
    // Only the PDF case uses the title; the picture and the exercise text are the same wherever
    // they are requested.
    switch ((fileId - 1) % 3) {
    case 0:
        return DemoAnswer::bytes(DemoFiles::pdf(title), "application/pdf");
    case 1:
        return DemoAnswer::bytes(DemoFiles::png(), "image/png");
    default:
        return DemoAnswer::bytes(
            DemoFiles::text(QStringLiteral(
                "تمرین ۱: برنامه‌ای بنویسید که اعداد ۱ تا ۱۰ را چاپ کند.\n"
                "تمرین ۲: مجموع اعداد زوج یک فهرست را حساب کنید.\n")),
            "text/plain; charset=utf-8");
    }
}

DemoAnswer DemoInstitute::courseDetails(const Account &a, qint64 courseId) const
{
    for (const Course &c : m_courses) {
        if (c.id != courseId)
            continue;
        // A known course that the user has not selected gets 403, while an unknown id falls out of
        // the loop and gets 404.
        if (!m_selectedCourses.value(a.userId).contains(courseId))
            return DemoAnswer::message(
                403, QStringLiteral("این دوره در دوره‌های شما نیست"));
        json files = json::array();
        if (courseId == 31 || courseId == 32) {
            const QString path = QStringLiteral("/api/portal/courses/%1/files/").arg(courseId);
            for (int f = 1; f <= 3; ++f)
                files.push_back(fileJson(path, f, m_today.addDays(-30 + f)));
        }
        json detail{{"instituteBranchCourseId", c.id}, {"title", s(c.title)}, {"files", files}};
        detail["teacherName"] = c.teacher.isEmpty() ? json(nullptr) : json(s(c.teacher));
        detail["description"] = c.description.isEmpty() ? json(nullptr) : json(s(c.description));
        return DemoAnswer::ok(detail);
    }
    return DemoAnswer::message(404, QStringLiteral("دوره پیدا نشد"));
}

DemoAnswer DemoInstitute::selectCourse(const Account &a, const json &body)
{
    // A body that is not an object, a missing key and a value that is not a whole number all end
    // as nullopt and share the 400 answer.
    const auto id = body.is_object() && body.contains("instituteBranchCourseId")
                        ? integer(body["instituteBranchCourseId"])
                        : std::nullopt;
    if (!id)
        return DemoAnswer::message(400, QStringLiteral("شناسهٔ دوره معتبر نیست"));
    for (const Course &c : m_courses) {
        if (c.id == *id) {
            // The id goes into a set, so selecting the same course twice succeeds and changes
            // nothing the second time. Unknown ids never get this far.
            m_selectedCourses[a.userId].insert(*id);
            return DemoAnswer::ok(
                json{{"message", "دوره به دوره‌های شما افزوده شد"}});
        }
    }
    return DemoAnswer::message(404, QStringLiteral("دوره پیدا نشد"));
}

DemoAnswer DemoInstitute::unselectCourse(const Account &a, qint64 courseId)
{
    // remove() reports whether the id was present, so removing the same course a second time gives
    // 404.
    if (!m_selectedCourses[a.userId].remove(courseId))
        return DemoAnswer::message(404,
                                   QStringLiteral("این دوره در دوره‌های شما نیست"));
    return DemoAnswer::ok(json{{"message", "دوره از دوره‌های شما حذف شد"}});
}

DemoAnswer DemoInstitute::classFiles(qint64 classId) const
{
    const ClassInfo *c = classInfo(classId);
    if (!c)
        return DemoAnswer::message(404, QStringLiteral("کلاس پیدا نشد"));
    json items = json::array();
    // A pending class has no files. classFile() repeats this status test and the settings tests
    // below, so they have to change together, or a listed file could not be downloaded.
    const int count = c->status == u"Pending" ? 0 : 3;
    const QString path = QStringLiteral("/api/portal/classes/%1/files/").arg(classId);
    // The large file heads the list, where it is in view without scrolling.
    if (count > 0 && m_settings.bigFileMb > 0) {
        items.push_back(
            json{{"fileId", kBigFileId},
                 {"title", s(QStringLiteral("فیلم کامل جلسه‌ها (%1 مگابایت)")
                                 .arg(fa(m_settings.bigFileMb)))},
                 {"description", s(QStringLiteral("فایل حجیم برای سنجش دریافت"))},
                 {"createDate", s(iso(c->start.addDays(1)))},
                 {"file", s(path + QString::number(kBigFileId) + QStringLiteral("/download"))},
                 {"fileName", "big-file.bin"}});
    }
    if (count > 0 && m_settings.hostile) {
        items.push_back(json{{"fileId", kScriptFileId},
                             {"title", s(QStringLiteral("تمرین هفتهٔ سوم"))},
                             {"description", s(QStringLiteral("فایل اجرایی ویندوز"))},
                             {"createDate", s(iso(c->start.addDays(2)))},
                             {"file", s(path + QString::number(kScriptFileId) + QStringLiteral("/download"))},
                             {"fileName", s(DemoHostile::scriptFileName)}});
    }
    for (int f = 1; f <= count; ++f)
        items.push_back(fileJson(path, f, c->start.addDays(f * 3)));
    return DemoAnswer::ok(json{{"items", items}});
}

DemoAnswer DemoInstitute::classFile(qint64 classId, qint64 fileId) const
{
    const ClassInfo *c = classInfo(classId);
    // The two special ids are handled before the range check below, which rejects whatever lies
    // outside 1 to 3. With their setting off they fall through to that check and get 404.
    if (c && c->status != u"Pending" && fileId == kBigFileId && m_settings.bigFileMb > 0) {
        DemoAnswer answer = DemoAnswer::bytes({}, "application/octet-stream");
        // The body stays empty and only the size is set. Widening to qint64 before multiplying
        // matters: 2048 MB is 2,147,483,648 bytes, one more than a 32-bit int can hold.
        answer.streamedSize = qint64(m_settings.bigFileMb) * 1024 * 1024;
        return answer;
    }
    if (c && c->status != u"Pending" && fileId == kScriptFileId && m_settings.hostile)
        return DemoAnswer::bytes(DemoHostile::scriptFileContent(), "application/x-msdos-program");
    if (!c || c->status == u"Pending" || fileId < 1 || fileId > 3)
        return DemoAnswer::message(404, QStringLiteral("فایل پیدا نشد"));
    // The range check above makes the narrowing to int lossless. A class name that is not empty
    // selects the longer PDF caption, whereas courseFile() passes an empty title.
    return fileContent(int(fileId), c->name);
}

DemoAnswer DemoInstitute::courseFile(const Account &a, qint64 courseId, qint64 fileId) const
{
    // The file is checked before the selection, so course 33, which has no files, gives 404 even
    // to a student who has selected it.
    if ((courseId != 31 && courseId != 32) || fileId < 1 || fileId > 3)
        return DemoAnswer::message(404, QStringLiteral("فایل پیدا نشد"));
    if (!m_selectedCourses.value(a.userId).contains(courseId))
        return DemoAnswer::message(403,
                                   QStringLiteral("این دوره در دوره‌های شما نیست"));
    return fileContent(int(fileId), QString());
}

QList<DemoInstitute::Session> DemoInstitute::sessionsOf(const ClassInfo &c) const
{
    QList<Session> list;
    int index = 0;
    // One session a week, counting a session that falls on the end date: class 501 runs from day
    // -70 to day 35, which gives 16 sessions with indexes 0 to 15. The index then feeds the task
    // ids, the scores and the attendance pattern.
    for (QDate d = c.start; d <= c.end; d = d.addDays(7))
        list.append({d, index++});
    return list;
}

// Returns an array with no entry or exactly one. It is computed from the session index and the
// user id alone once the session has been held, so sessionDetail() and attendance() report the
// same status.
json DemoInstitute::attendanceOf(const ClassInfo &c, const Session &session, qint64 userId) const
{
    // Today's session already counts as held here, while sessionDetail() gives grades and a note
    // only for sessions before today.
    if (session.date > m_today || c.status == u"Pending")
        return json::array();
    // The user id shifts the pattern: 101 % 3 is 2 and 102 % 3 is 0. For user 101, session 1 gives
    // k = 3, an absence. Session 4 gives k = 6, which fits both the unrecorded and the late test
    // and counts as unrecorded, because that test comes first.
    const int k = session.index + int(userId % 3);
    if (k % 7 == 6)
        return json::array(); // not recorded
    if (k % 5 == 3)
        return json::array(
            {json{{"status", "Absent"}, {"lateMinutes", nullptr}, {"note", "غیبت بدون اطلاع"}}});
    // The minutes cycle through 10, 15 and 20 with the session index.
    if (k % 5 == 1)
        return json::array(
            {json{{"status", "Late"}, {"lateMinutes", 10 + session.index % 3 * 5}, {"note", nullptr}}});
    return json::array({json{{"status", "Present"}, {"lateMinutes", nullptr}, {"note", nullptr}}});
}

DemoAnswer DemoInstitute::sessions(qint64 classId) const
{
    const ClassInfo *c = classInfo(classId);
    if (!c)
        return DemoAnswer::message(404, QStringLiteral("کلاس پیدا نشد"));
    json items = json::array();
    QString defaultDate;
    for (const Session &session : sessionsOf(*c)) {
        items.push_back(json{{"sessionDate", s(iso(session.date))},
                             {"dayName", s(weekday(session.date))},
                             {"times", json::array({json{{"fromTime", "16:00"}, {"toTime", "17:30"}}})}});
        // When no session falls on today, as with class 502, the default stays empty and is sent
        // as null.
        if (session.date == m_today)
            defaultDate = iso(session.date);
    }
    json answer{{"items", items}, {"classStartDate", s(iso(c->start))}, {"classEndDate", s(iso(c->end))}};
    answer["defaultSessionDate"] = defaultDate.isEmpty() ? json(nullptr) : json(s(defaultDate));
    answer["scheduleMessage"] =
        c->status == u"Pending"
            ? json("برنامهٔ جلسه‌ها پس از شروع کلاس کامل می‌شود.")
            : json(nullptr);
    return DemoAnswer::ok(answer);
}

DemoAnswer DemoInstitute::sessionDetail(const Account &a, qint64 classId, const QString &dateKey) const
{
    const ClassInfo *c = classInfo(classId);
    if (!c)
        return DemoAnswer::message(404, QStringLiteral("کلاس پیدا نشد"));
    for (const Session &session : sessionsOf(*c)) {
        // The key must be the plain yyyy-MM-dd form; the sessionDate text from sessions(), with
        // its time part, matches nothing and ends in 404.
        if (session.date.toString(Qt::ISODate) != dateKey)
            continue;
        const bool past = session.date < m_today;
        const int n = session.index + 1;
        json tasks = json::array();
        // Task ids carry the session and the kind: the last digit is 1 for material and 2 for
        // homework, so session index 4 has tasks 41 and 42. taskFile() depends on that digit.
        const qint64 contentId = session.index * 10 + 1;
        tasks.push_back(json{
            {"taskId", contentId},
            {"isHomework", false},
            {"title", s(QStringLiteral("جزوهٔ جلسهٔ %1").arg(fa(n)))},
            {"description", "مطالب درس این جلسه برای مطالعه"},
            {"file",
             s(QStringLiteral("/api/learning/classes/%1/tasks/%2/download").arg(classId).arg(contentId))},
            {"grades", json::array()}});
        // Even indexes have homework, and multiples of 4 also have a file with it: 0, 4 and 8 get
        // both, 2 and 6 get homework with a null file.
        if (session.index % 2 == 0) {
            const qint64 homeworkId = session.index * 10 + 2;
            json grades = json::array();
            // Index 4 scores 14 + 4 + 0.5 = 18.5, the highest possible here, and index 6 scores 14
            // + 0 = 14. For today and later the list stays empty.
            if (past)
                grades.push_back(
                    json{{"score", 14 + (session.index % 6) + (session.index % 4 == 0 ? 0.5 : 0.0)},
                         {"feedback",
                          session.index % 4 == 0
                              ? "عالی بود؛ به جزئیات هم دقت کنید."
                              : "خوب، ولی خروجی را کامل‌تر توضیح دهید."}});
            json homework{{"taskId", homeworkId},
                          {"isHomework", true},
                          {"title", s(QStringLiteral("تمرین جلسهٔ %1").arg(fa(n)))},
                          {"description", "پاسخ را تا جلسهٔ بعد بفرستید."},
                          {"grades", grades}};
            if (session.index % 4 == 0)
                homework["file"] = s(QStringLiteral("/api/learning/classes/%1/tasks/%2/download")
                                         .arg(classId)
                                         .arg(homeworkId));
            else
                homework["file"] = nullptr;
            tasks.push_back(homework);
        }
        json detail{{"sessionDate", s(iso(session.date))},
                    {"tasks", tasks},
                    {"attendance", attendanceOf(*c, session, a.userId)},
                    {"times", json::array({json{{"fromTime", "16:00"}, {"toTime", "17:30"}}})}};
        detail["note"] =
            past ? json(s(QStringLiteral("مرور جلسهٔ %1 و حل تمرین در کلاس.").arg(fa(n)))) : json(nullptr);
        return DemoAnswer::ok(detail);
    }
    return DemoAnswer::message(404, QStringLiteral("جلسه‌ای در این تاریخ نیست"));
}

DemoAnswer DemoInstitute::taskFile(qint64 classId, qint64 taskId) const
{
    if (!classInfo(classId) || taskId <= 0)
        return DemoAnswer::message(404, QStringLiteral("فایل پیدا نشد"));
    // The last digit decides: 41 gets the PDF and 42 the exercise text. The session itself is not
    // looked up.
    return taskId % 10 == 1 ? fileContent(1, QString()) : fileContent(3, QString());
}

DemoAnswer DemoInstitute::attendance(const Account &a) const
{
    json items = json::array();
    for (const ClassInfo &c : m_classes) {
        // Only enrolment as a student counts, so a teacher gets an empty list.
        if (!c.studentUserIds.contains(a.userId))
            continue;
        for (const Session &session : sessionsOf(c)) {
            const json entries = attendanceOf(c, session, a.userId);
            if (entries.empty())
                continue;
            // attendanceOf() gives at most one entry, so the first one is the whole record, and
            // the class details are added to it.
            json record = entries[0];
            record["classId"] = c.id;
            record["className"] = s(c.name);
            record["teacherName"] = s(teacherName(c.teacherUserId));
            record["sessionDate"] = s(iso(session.date));
            items.push_back(record);
        }
    }
    // The records were gathered class by class, so the merged list has to be sorted, newest first;
    // comparing the iso() strings is enough for that.
    std::sort(items.begin(), items.end(), [](const json &x, const json &y) {
        return x["sessionDate"].get<std::string>() > y["sessionDate"].get<std::string>();
    });
    return DemoAnswer::ok(json{{"items", items}});
}

DemoAnswer DemoInstitute::notifications(const Account &a) const
{
    json items = json::array();
    // Read marks are kept per user, apart from the shared list, so the flags and the unread count
    // are worked out again for each answer.
    const QSet<qint64> read = m_readNotifications.value(a.userId);
    int unread = 0;
    for (const Notification &n : m_notifications) {
        json record{{"appNotificationId", n.id},
                    {"isRead", read.contains(n.id)},
                    {"title", s(n.title)},
                    {"createdAtUtc", s(isoUtc(n.createdAt))}};
        record["message"] = n.message.isEmpty() ? json(nullptr) : json(s(n.message));
        unread += read.contains(n.id) ? 0 : 1;
        items.push_back(record);
    }
    return DemoAnswer::ok(json{{"items", items}, {"unreadCount", unread}});
}

DemoAnswer DemoInstitute::addNotification(const json &body)
{
    if (!body.is_object() || !body.contains("title") || !body["title"].is_string())
        return DemoAnswer::message(400,
                                   QStringLiteral("expected {\"title\": \"...\", \"message\": \"...\"}"));
    // One above the highest id in use, so the first notification added to the seeded five gets 6.
    // It starts unread for everyone.
    qint64 id = 0;
    for (const Notification &n : m_notifications)
        id = std::max(id, n.id);
    ++id;
    // Only the title is required; a message of another type is treated as empty instead of being
    // refused.
    const QString message = body.contains("message") && body["message"].is_string()
                                ? QString::fromStdString(body["message"].get<std::string>())
                                : QString();
    // Inserted at the front to keep the list newest first. The time comes from the real clock, not
    // from m_today.
    m_notifications.insert(m_notifications.begin(),
                           Notification{id, QString::fromStdString(body["title"].get<std::string>()), message,
                                        QDateTime::currentDateTimeUtc()});
    return DemoAnswer::ok(json{{"appNotificationId", id}});
}

DemoAnswer DemoInstitute::giveGrade(const json &body)
{
    // The keys are the same five score names that classJson() sends; a kind outside them is
    // refused.
    static const QHash<QString, QString> kinds{
        {QStringLiteral("mark"), QStringLiteral("نمرهٔ کل")},
        {QStringLiteral("final"), QStringLiteral("نمرهٔ پایانی")},
        {QStringLiteral("quiz"), QStringLiteral("نمرهٔ کوییز")},
        {QStringLiteral("homework"), QStringLiteral("نمرهٔ تمرین‌ها")},
        {QStringLiteral("activity"), QStringLiteral("نمرهٔ فعالیت")}};
    // The order of the tests matters: each value is read only after its presence and type are
    // confirmed. Both 0 and 20 are accepted as scores.
    const bool wellFormed = body.is_object() && body.contains("classId") &&
                            body["classId"].is_number_integer() && body.contains("kind") &&
                            body["kind"].is_string() && body.contains("score") && body["score"].is_number() &&
                            body["score"].get<double>() >= 0 && body["score"].get<double>() <= 20;
    const QString kind = wellFormed ? QString::fromStdString(body["kind"].get<std::string>()) : QString();
    // end() stands for a malformed body as well as for an unknown class, so the single test below
    // covers both before c is dereferenced.
    auto c =
        wellFormed
            ? std::find_if(m_classes.begin(), m_classes.end(),
                           [&](const ClassInfo &info) { return info.id == body["classId"].get<qint64>(); })
            : m_classes.end();
    if (c == m_classes.end() || !kinds.contains(kind))
        return DemoAnswer::message(
            400,
            QStringLiteral("expected {\"classId\": N, \"kind\": \"final\", \"score\": 0..20} of a class"));
    // Scores belong to the class, so the new value appears for all its students. An absent key is
    // created, as would happen for class 503.
    c->scores[kind.toStdString()] = body["score"];
    QString score = QString::number(body["score"].get<double>());
    // Turns 18.25 into ۱۸٫۲۵: first the ten digits, then the decimal point.
    for (int i = 0; i < 10; ++i)
        score.replace(QChar(u'0' + i), QChar(0x06F0 + i));
    score.replace(u'.', QChar(0x066B));
    // The notification joins the list shared by all users, and the caller receives the answer of
    // addNotification() with the new id.
    return addNotification(json{{"title", s(QStringLiteral("%1 %2 ثبت شد").arg(kinds.value(kind), c->name))},
                                {"message", s(QStringLiteral("نمرهٔ شما: %1 از ۲۰").arg(score))}});
}

DemoAnswer DemoInstitute::markNotificationRead(const Account &a, qint64 id)
{
    for (const Notification &n : m_notifications) {
        if (n.id == id) {
            // Only ids found in the list are stored, and marking the same one again has no further
            // effect.
            m_readNotifications[a.userId].insert(id);
            return DemoAnswer::ok(json::object());
        }
    }
    return DemoAnswer::message(404, QStringLiteral("اعلان پیدا نشد"));
}
