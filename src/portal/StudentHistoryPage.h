/*
 * Declares the history page, whose class cards live in m_classes and reach the view through a rows
 * model. reload() and retry() both lead to load(), which replaces the cards; the model reads them
 * again on the base page's changed signal.
 */
#pragma once

#include "frame/RowsModel.h"

#include "frame/LoadingPage.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The fourth tab: the student's finished classes with their scores, loaded once per shell.
class StudentHistoryPage : public LoadingPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(StudentHistoryPageLogic)
    Q_PROPERTY(zefamo::RowsModel *classes READ classesModel CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    RowsModel *classesModel() { return &m_classesModel; }
    using LoadingPage::LoadingPage;

    QVariantList classes() const { return m_classes; }
    QString heading() const { return QStringLiteral("تاریخچه من"); }
    QString emptyText() const
    {
        return QStringLiteral(
            "تاریخچه کلاس یا دوره‌ای برای نمایش وجود ندارد.");
    }

    void reload() override;
    // Only after a failure: the same load again.
    Q_INVOKABLE void retry();
    // The index is a position in m_classes, the same list the rows are built from.
    Q_INVOKABLE void openClass(int index);

private:
    QCoro::Task<> load();

    // Declared before the model, whose callback reads it, so that it is constructed first.
    QVariantList m_classes;
    RowsModel m_classesModel{
        this,
        &LoadingPage::changed,
        [this] { return classes(); },
        {"branch", "dates", "hasBranch", "hasSchedule", "name", "schedule", "scores", "status", "teacher"}};
};

} // namespace zefamo
