/*
 * Loads the student's attendance records and turns each into a display entry, counting absences on
 * the way. load() shows a kept answer first and then the fetched one, both through show(), so the
 * two are presented alike. Each entry also carries the class and day that openEntry() hands to the
 * sessions page.
 */
#include "StudentAttendancePage.h"

#include "base/Failures.h"
#include "base/JsonText.h"
#include "base/Routes.h"
#include "persian/DateHelper.h"
#include "server/ApiClient.h"

#include <QPointer>

namespace zefamo {

namespace {
// Builds one entry from a record. Any status other than "Absent" or "Late", a missing one
// included, is shown as present.
QVariantMap present(const Json &record)
{
    const QString status = jsonTextOr(jsonMember(record, "status"));
    QVariantMap entry;
    if (status == u"Absent") {
        entry[QStringLiteral("kind")] = QStringLiteral("absent");
        entry[QStringLiteral("label")] = QStringLiteral("غایب");
    } else if (status == u"Late") {
        entry[QStringLiteral("kind")] = QStringLiteral("late");
        entry[QStringLiteral("label")] =
            DateHelper::persianDigits(
                jsonText(jsonMember(record, "lateMinutes")).value_or(QStringLiteral("نامشخص"))) +
            QStringLiteral(" دقیقه تأخیر");
    } else {
        entry[QStringLiteral("kind")] = QStringLiteral("present");
        entry[QStringLiteral("label")] = QStringLiteral("حاضر");
    }
    const QString className = jsonText(jsonMember(record, "className")).value_or(QStringLiteral("کلاس"));
    entry[QStringLiteral("title")] = className;
    entry[QStringLiteral("className")] = className;
    QString subtitle = DateHelper::toPersianDateFromIso(jsonMember(record, "sessionDate")) +
                       QStringLiteral(" • استاد: ") +
                       jsonText(jsonMember(record, "teacherName")).value_or(QStringLiteral("—"));
    const QString note = jsonTextOr(jsonMember(record, "note"));
    if (!note.isEmpty())
        subtitle += u'\n' + note;
    entry[QStringLiteral("subtitle")] = subtitle;
    const Json &classId = jsonMember(record, "classId");
    // A record without a usable class id gets an invalid QVariant, which openEntry() takes as the
    // sign not to navigate.
    entry[QStringLiteral("classId")] = jsonId(classId) ? QVariant(*jsonId(classId)) : QVariant();
    QString date = jsonTextOr(jsonMember(record, "sessionDate"));
    const qsizetype t = date.indexOf(u'T');
    // Only the day part is kept: "2024-05-10T08:30:00" becomes "2024-05-10".
    if (t >= 0)
        date.truncate(t);
    entry[QStringLiteral("date")] = date;
    return entry;
}
} // namespace

bool StudentAttendancePage::sessionsAvailable() const
{
    return Routes::canOpen(Routes::ClassSessionsPage);
}

void StudentAttendancePage::reload()
{
    load();
}

void StudentAttendancePage::openEntry(int index)
{
    // The index counts the entries built by show(), not the records of the answer, since skipped
    // records leave no gap.
    if (index < 0 || index >= m_entries.size())
        return;
    const QVariantMap entry = m_entries[index].toMap();
    if (!entry.value(QStringLiteral("classId")).isValid())
        return;
    Routes::openClassSessions(entry.value(QStringLiteral("classId")),
                              entry.value(QStringLiteral("className")).toString(),
                              entry.value(QStringLiteral("date")));
}

// Replaces the entries and the count together, so the absence total always matches the list. It
// emits nothing itself; the rows model follows the page's changed signal.
void StudentAttendancePage::show(const Json &items)
{
    QVariantList entries;
    int absences = 0;
    for (const Json &record : items) {
        if (!record.is_object())
            continue;
        const QVariantMap entry = present(record);
        absences += entry.value(QStringLiteral("kind")) == QStringLiteral("absent") ? 1 : 0;
        entries.append(entry);
    }
    m_entries = entries;
    m_absences = absences;
}

QCoro::Task<> StudentAttendancePage::load()
{
    // The page may be destroyed while the request is pending, so the guard is tested before any
    // member is touched after the wait.
    QPointer<StudentAttendancePage> self(this);
    const int generation = beginLoad();
    showKept(ApiClient::attendancePath(), [this](const Json &answer) { show(ApiClient::itemsOf(answer)); });
    try {
        const Json items = co_await ApiClient().attendance();
        // A reload started in the meantime makes this answer outdated, and it is dropped so that
        // it cannot overwrite the newer one.
        if (!self || !isCurrent(generation))
            co_return;
        show(items);
        finishLoad();
    } catch (const std::exception &e) {
        // The same test applies to errors: an outdated request must not mark the newer load as
        // failed.
        if (self && isCurrent(generation))
            failLoad(e);
    }
}

} // namespace zefamo
