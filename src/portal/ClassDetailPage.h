/*
 * Declares the QML-facing logic of a class page. Setting recordJson fills the values that follow
 * from the record and emits changed, while reload, inherited from LoadingPage, fetches the files;
 * the view reads those through a row model instead of the plain list.
 */
#pragma once

#include "frame/RowsModel.h"

#include "frame/LoadingPage.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// One class: its card with the scores, the way to its sessions, and its files.
class ClassDetailPage : public LoadingPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ClassDetailPageLogic)
    Q_PROPERTY(QString recordJson READ recordJson WRITE setRecordJson NOTIFY changed)
    Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(zefamo::RowsModel *files READ filesModel CONSTANT)
    Q_PROPERTY(bool sessionsAvailable READ sessionsAvailable CONSTANT)
    Q_PROPERTY(QString sessionsText READ sessionsText CONSTANT)
    Q_PROPERTY(QString filesHeading READ filesHeading CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    RowsModel *filesModel() { return &m_filesModel; }
    using LoadingPage::LoadingPage;

    QString recordJson() const { return m_recordJson; }
    void setRecordJson(const QString &json);
    QVariantMap card() const { return m_card; }
    QString title() const { return m_title; }
    // Each file record as JSON text, for its row.
    QStringList files() const { return m_files; }
    bool sessionsAvailable() const;
    QString sessionsText() const
    {
        return QStringLiteral("جلسه‌ها، تکالیف و حضور و غیاب");
    }
    QString filesHeading() const
    {
        return QStringLiteral("فایل‌های عمومی و قبلی کلاس");
    }
    QString emptyText() const { return QStringLiteral("هنوز فایلی برای این کلاس ثبت نشده است."); }

    // Goes through the virtual reload, so a retry takes the same path as any other load.
    Q_INVOKABLE void retry() { reload(); }
    void reload() override;
    Q_INVOKABLE void openSessions();
    // Opens the class that a card of a list shows.
    static void open(const QVariantList &cards, int index);

private:
    QCoro::Task<> loadFiles();

    QString m_recordJson;
    QVariantMap m_card;
    QString m_title;
    QString m_className;
    // Empty when the record gives no id; loading then ends in a failure and openSessions does
    // nothing.
    std::optional<qint64> m_classId;
    QStringList m_files;
    // Declared after m_files because its function reads that list: members are built in this order
    // and destroyed in reverse, so the list outlives the model.
    RowsModel m_filesModel{this, &LoadingPage::changed, [this] { return QVariant(files()).toList(); }};
};

} // namespace zefamo
