#pragma once

#include "frame/RowsModel.h"

#include "frame/LoadingPage.h"

#include "base/JsonText.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The student's notifications; tapping an unread one marks it read.
class StudentNotificationsPage : public LoadingPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(StudentNotificationsPageLogic)
    Q_PROPERTY(zefamo::RowsModel *notifications READ notificationsModel CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    // What a screen reader hears of a row's state.
    Q_PROPERTY(QString unreadName READ unreadName CONSTANT)
    Q_PROPERTY(QString readName READ readName CONSTANT)
public:
    RowsModel *notificationsModel() { return &m_notificationsModel; }
    using LoadingPage::LoadingPage;

    // id, unread, title, subtitle
    QVariantList notifications() const { return m_notifications; }
    QString title() const { return QStringLiteral("اعلان‌ها"); }
    QString emptyText() const { return QStringLiteral("اعلان جدیدی ندارید."); }
    QString unreadName() const { return QStringLiteral("خوانده‌نشده"); }
    QString readName() const { return QStringLiteral("خوانده‌شده"); }

    void reload() override;
    // Only unread rows react; each tap sends its own request.
    Q_INVOKABLE void markRead(int index);

private:
    // Shows the notifications of an answer.
    void show(const Json &answer);
    QCoro::Task<> load();
    QCoro::Task<> mark(qint64 id);

    QVariantList m_notifications;
    RowsModel m_notificationsModel{
        this, &LoadingPage::changed, [this] { return notifications(); }, {"subtitle", "title", "unread"}};
};

} // namespace zefamo
