#pragma once

#include "base/PersianNumber.h"
#include "frame/RowsModel.h"

#include "frame/LoadingPage.h"

#include "base/JsonText.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// Every attendance entry recorded for the student, with the number of absences.
class StudentAttendancePage : public LoadingPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(StudentAttendancePageLogic)
    Q_PROPERTY(zefamo::RowsModel *entries READ entriesModel CONSTANT)
    Q_PROPERTY(QString absenceTitle READ absenceTitle NOTIFY changed)
    Q_PROPERTY(bool sessionsAvailable READ sessionsAvailable CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString summaryLine READ summaryLine CONSTANT)
public:
    RowsModel *entriesModel() { return &m_entriesModel; }
    using LoadingPage::LoadingPage;

    // kind ("absent", "late", "present"), label, title, subtitle, classId, className, date
    QVariantList entries() const { return m_entries; }
    QString absenceTitle() const
    {
        return QStringLiteral("تعداد غیبت‌ها: ") + persianNumber(m_absences);
    }
    bool sessionsAvailable() const;
    QString title() const { return QStringLiteral("حضور و غیاب من"); }
    QString emptyText() const { return QStringLiteral("هنوز حضور و غیابی برای شما ثبت نشده است."); }
    QString summaryLine() const
    {
        return QStringLiteral("حضور و غیاب توسط استاد ثبت می‌شود.");
    }

    void reload() override;
    // Opens the sessions page of the entry's class at its session's date.
    Q_INVOKABLE void openEntry(int index);

private:
    // Shows the entries of an answer's list.
    void show(const Json &items);
    QCoro::Task<> load();

    int m_absences = 0;
    QVariantList m_entries;
    RowsModel m_entriesModel{
        this, &LoadingPage::changed, [this] { return entries(); }, {"kind", "label", "subtitle", "title"}};
};

} // namespace zefamo
