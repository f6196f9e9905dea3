/*
 * Holds what QML binds to for a list of classes: which list is wanted, its rows and the texts
 * around it. Rows reach QML through a RowsModel that reads them by calling classes(), while
 * select, refresh and reload share one path that replaces them.
 */
#pragma once

#include "frame/RowsModel.h"

#include "frame/LoadingPage.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The student's classes, running or finished, switched by a two-segment control.
class ClassesPage : public LoadingPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ClassesPageLogic)
    Q_PROPERTY(bool history READ history NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(zefamo::RowsModel *classes READ classesModel CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString runningText READ runningText CONSTANT)
    Q_PROPERTY(QString historyText READ historyText CONSTANT)
public:
    RowsModel *classesModel() { return &m_classesModel; }
    using LoadingPage::LoadingPage;

    bool history() const { return m_history; }
    QString title() const;
    QVariantList classes() const { return m_classes; }
    QString emptyText() const;
    QString runningText() const { return QStringLiteral("در حال برگزاری"); }
    QString historyText() const { return QStringLiteral("تاریخچه"); }

    Q_INVOKABLE void select(bool history);
    // Asks for the list already chosen, so after a first select the rows stay in place until new
    // ones arrive.
    Q_INVOKABLE void refresh() { select(m_history); }
    void reload() override { select(m_history); }
    Q_INVOKABLE void openClass(int index);

private:
    QCoro::Task<> load(bool history, int generation);

    bool m_selected = false;
    bool m_history = false;
    QVariantList m_classes;
    // Declared after m_classes, which its callback reads, so the rows are built before the model
    // and destroyed after it.
    RowsModel m_classesModel{
        this,
        &LoadingPage::changed,
        [this] { return classes(); },
        {"branch", "dates", "hasBranch", "hasSchedule", "name", "schedule", "scores", "status", "teacher"}};
};

} // namespace zefamo
