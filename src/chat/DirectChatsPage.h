#pragma once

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
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    explicit DirectChatsPage(QObject *parent = nullptr);
    ~DirectChatsPage() override;

    // recipientType, recipientId (or none), title, subtitle, openable
    QVariantList rows() const { return m_rows; }
    QVariantMap texts() const;
    static QVariantMap rowOf(const Json &record);

    // Asks for the recipients; a failure is shown as a toast and leaves the retry button.
    void reload() override;
    Q_INVOKABLE void open(int index);

private:
    QCoro::Task<> load();

    QVariantList m_rows;
    std::unique_ptr<ChatApi> m_api;
};

} // namespace zefamo
