#pragma once

#include "frame/RowsModel.h"

#include "base/JsonText.h"
#include "frame/LoadingPage.h"

#include <QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace zefamo {

class ChatApi;

// The people the student may write to directly.
class DirectChatsPage : public LoadingPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DirectChatsPageLogic)
    Q_PROPERTY(zefamo::RowsModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    RowsModel *rowsModel() { return &m_rowsModel; }
    explicit DirectChatsPage(QObject *parent = nullptr);
    ~DirectChatsPage() override;

    // recipientType, recipientId (or none), title, subtitle, openable, draft
    QVariantList rows() const { return m_rows; }
    QVariantMap texts() const;
    static QVariantMap rowOf(const Json &record);

    // Asks for the recipients; a failure is shown as a toast and leaves the retry button.
    void reload() override;
    Q_INVOKABLE void open(int index);
    // The student came back from a conversation: its row says again whether a draft is left.
    Q_INVOKABLE void returned();

private:
    static QString recipientsPath();
    // Shows the people of an answer's list.
    void show(const Json &items);
    QCoro::Task<> load();
    void refreshDrafts();

    QVariantList m_rows;
    std::unique_ptr<ChatApi> m_api;
    RowsModel m_rowsModel{this,
                          &LoadingPage::changed,
                          [this] { return rows(); },
                          {"badge", "draft", "glyph", "openable", "subtitle", "title"}};
};

} // namespace zefamo
