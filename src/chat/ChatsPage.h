#pragma once

#include "frame/RowsModel.h"

#include "base/JsonText.h"
#include "frame/LoadingPage.h"

#include <QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The class conversations of the student, one row per class with its last message and unread count.
class ChatsPage : public LoadingPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatsPageLogic)
    Q_PROPERTY(zefamo::RowsModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    RowsModel *rowsModel() { return &m_rowsModel; }
    using LoadingPage::LoadingPage;

    // classId (or none), title, subtitle, unread, openable, draft
    QVariantList rows() const { return m_rows; }
    QVariantMap texts() const;
    static QVariantMap rowOf(const Json &record);

    void reload() override;
    // Opens the conversation of a row that has a class id.
    Q_INVOKABLE void open(int index);
    // The student came back from a conversation opened here: the list and the unread counts are
    // asked again.
    Q_INVOKABLE void returned();

Q_SIGNALS:
    // The shell's unread recount runs on this.
    void unreadChanged();

private:
    // Shows the conversations of an answer's list.
    void show(const Json &items);
    QCoro::Task<> load();
    // Each row's "draft": what the student left unsent there.
    void refreshDrafts();

    QVariantList m_rows;
    bool m_conversationOpen = false;
    RowsModel m_rowsModel{this,
                          &LoadingPage::changed,
                          [this] { return rows(); },
                          {"badge", "draft", "glyph", "openable", "subtitle", "title", "unread"}};
};

} // namespace zefamo
