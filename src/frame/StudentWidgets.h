#pragma once

#include "base/JsonText.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace zefamo {

// Shared display components of the learning pages: the Persian class state, and the texts of the
// placeholders and section rows.
class StudentWidgets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString retryText READ retryText CONSTANT)
    Q_PROPERTY(QString seeAllText READ seeAllText CONSTANT)
    Q_PROPERTY(QString selectedText READ selectedText CONSTANT)
    Q_PROPERTY(QString viewText READ viewText CONSTANT)
    Q_PROPERTY(QString loadingName READ loadingName CONSTANT)
public:
    static StudentWidgets *create(QQmlEngine *, QJSEngine *);

    // The Persian text of a server class state; other texts come back unchanged, nothing is empty.
    static QString persianClassStatus(const Json &value);

    QString retryText() const { return QStringLiteral("تلاش دوباره"); }
    QString seeAllText() const { return QStringLiteral("مشاهده همه"); }
    QString selectedText() const { return QStringLiteral("انتخاب شده"); }
    QString viewText() const { return QStringLiteral("مشاهده"); }
    QString loadingName() const { return QStringLiteral("در حال بارگذاری"); }

private:
    using QObject::QObject;
};

// One score badge: the label, ": " and the value, or the dash when there is none.
class ScoreChip
{
public:
    static QString text(const QString &label, const Json &value);
};

// The class summary card: its display texts from a class record.
class ClassCard
{
public:
    static inline const QString missingName = QStringLiteral("کلاس");
    static inline const QString missingTeacher = QStringLiteral("استاد ثبت نشده");

    // name, teacher, branch, hasBranch, status, dates, schedule, hasSchedule, scores (5 texts),
    // record (the record's JSON text, for opening the class).
    static QVariantMap present(const Json &record);
    static QVariantList presentAll(const Json &records);
};

// The small course card of the dashboard.
class CoursePreview
{
public:
    static inline const QString missingTitle = QStringLiteral("دوره");
    // title, description, selected
    static QVariantMap present(const Json &course);
    static bool isSelected(const Json &course);
};

} // namespace zefamo
