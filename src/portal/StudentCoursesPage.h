#pragma once

#include "base/JsonText.h"
#include "frame/LoadState.h"
#include "frame/OfflineNotice.h"
#include "frame/RowsModel.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The branch's courses, in my-courses mode (selected only) or catalogue mode (all); courses are
// added and removed here, and every open instance reloads after a change.
class StudentCoursesPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(StudentCoursesPageLogic)
    Q_PROPERTY(bool myCourses READ myCourses WRITE setMyCourses NOTIFY changed)
    Q_PROPERTY(zefamo::Load::State state READ state NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The offline bar's text: empty unless what is shown could not be brought up to date.
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY changed)
    // The same rows for the list view, updated in place.
    Q_PROPERTY(zefamo::RowsModel *courseRows READ courseRows CONSTANT)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString detailsText READ detailsText CONSTANT)
    Q_PROPERTY(bool detailsAvailable READ detailsAvailable CONSTANT)
    Q_PROPERTY(QString removeTitle READ removeTitle CONSTANT)
    Q_PROPERTY(QString removeText READ removeText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString removeConfirmText READ removeConfirmText CONSTANT)
public:
    explicit StudentCoursesPage(QObject *parent = nullptr);

    bool myCourses() const { return m_myCourses; }
    void setMyCourses(bool myCourses);
    Load::State state() const { return m_state; }
    bool refreshing() const { return m_refreshing; }
    QString errorText() const { return m_errorText; }
    QString offlineText() const { return m_offline.text(); }
    // id, title, description, selected, busy, actionText
    QVariantList courses() const;
    RowsModel *courseRows() { return &m_rows; }
    QString heading() const;
    QString emptyText() const;
    QString detailsText() const { return QStringLiteral("مشاهده جزئیات و فایل‌ها"); }
    bool detailsAvailable() const;
    QString removeTitle() const { return QStringLiteral("حذف از دوره‌های من؟"); }
    QString removeText() const
    {
        return QStringLiteral(
            "این کار عضویت کلاس و سوابق شما را حذف نمی‌کند.");
    }
    QString cancelText() const { return QStringLiteral("انصراف"); }
    QString removeConfirmText() const { return QStringLiteral("حذف"); }

    static inline const QString busyText = QStringLiteral("در حال ثبت…");
    static inline const QString removeActionText = QStringLiteral("حذف از دوره‌های من");
    static inline const QString selectActionText = QStringLiteral("انتخاب دوره");

    // First showing: the first load and the subscription to course changes.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggle(qint64 courseId);
    Q_INVOKABLE void openDetails(qint64 courseId);
    // The student's answer to the removal question (false also when the dialog is closed).
    Q_INVOKABLE void answerRemoval(bool remove);

Q_SIGNALS:
    void changed();
    void removalQuestion();
    void removalAnswered(bool remove);

private:
    QCoro::Task<> load();
    QCoro::Task<> change(qint64 courseId);
    const Json *find(qint64 courseId) const;

    bool m_myCourses = false;
    bool m_started = false;
    bool m_refreshing = false;
    int m_generation = 0;
    Load::State m_state = Load::Loading;
    QString m_errorText;
    OfflineNotice m_offline;
    Json m_records = Json::array();
    RowsModel m_rows;
    QSet<qint64> m_busy;
};

} // namespace zefamo
