#pragma once

#include "frame/RowsModel.h"

#include "ConversationComposer.h"
#include "ConversationRecorder.h"
#include "ConversationSearch.h"
#include "ConversationTimeline.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace zefamo {

class ChatApi;
class ClockTimer;

// One conversation, of a class or with one person. It owns its parts: the timeline (the messages,
// refreshed every 8 seconds, older pages on request, read marking), the composer (text, attachment
// and sending), the recorder (voice messages), the search and the members of a class.
class ChatConversationPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatConversationPageLogic)
    // Inputs; a conversation is a class conversation exactly when classId is set (above 0).
    Q_PROPERTY(qint64 classId READ classId WRITE setClassId NOTIFY classIdChanged)
    Q_PROPERTY(QString recipientType READ recipientType WRITE setRecipientType NOTIFY recipientTypeChanged)
    Q_PROPERTY(qint64 recipientId READ recipientId WRITE setRecipientId NOTIFY recipientIdChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool classConversation READ isClassConversation NOTIFY classIdChanged)

    Q_PROPERTY(zefamo::ConversationTimeline *timeline READ timeline CONSTANT)
    Q_PROPERTY(zefamo::ConversationComposer *composer READ composer CONSTANT)
    Q_PROPERTY(zefamo::ConversationRecorder *recorder READ recorder CONSTANT)
    Q_PROPERTY(zefamo::ConversationSearch *search READ search CONSTANT)
    Q_PROPERTY(zefamo::RowsModel *members READ membersModel CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    static constexpr int kRefreshSeconds = 8;
    static constexpr int kClassPage = 200;
    static constexpr int kDirectPage = 300;

    explicit ChatConversationPage(QObject *parent = nullptr);
    ~ChatConversationPage() override;

    qint64 classId() const { return m_classId; }
    void setClassId(qint64 id);
    QString recipientType() const { return m_recipientType; }
    void setRecipientType(const QString &type);
    qint64 recipientId() const { return m_recipientId; }
    void setRecipientId(qint64 id);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isClassConversation() const { return m_classId > 0; }
    // The messages path of this conversation, and of a class's or a person's.
    QString path() const;
    static QString classPath(qint64 classId);
    static QString directPath(const QString &recipientType, qint64 recipientId);
    // Whether a fetched page is full, so that older messages may exist.
    int pageSize() const { return isClassConversation() ? kClassPage : kDirectPage; }

    ConversationTimeline *timeline() { return &m_timeline; }
    ConversationComposer *composer() { return &m_composer; }
    ConversationRecorder *recorder() { return &m_recorder; }
    ConversationSearch *search() { return &m_search; }
    RowsModel *membersModel() { return &m_membersModel; }
    QVariantList members() const { return m_members; }
    QVariantMap texts() const;

    // Opening: the first load, the members of a class, and the 8-second refresh. Once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void close();
    // Opens a web address of a message in the system's browser (http and https only).
    Q_INVOKABLE bool openLink(const QString &address);

    QCoro::Task<> loadMembers();
    void showMembers(const Json &items);
    // The content of a message's attachment, through this screen's client.
    QCoro::Task<QByteArray> downloadAttachment(QString path);

    // The client the parts speak to the portal through.
    ChatApi &api();
    // Shows a failure of one of the parts.
    void error(const std::exception &failure);

Q_SIGNALS:
    void classIdChanged();
    void recipientTypeChanged();
    void recipientIdChanged();
    void titleChanged();
    void membersChanged();

private:
    qint64 m_classId = 0;
    QString m_recipientType;
    qint64 m_recipientId = 0;
    QString m_title;
    QVariantList m_members;
    bool m_started = false;

    std::unique_ptr<ChatApi> m_api;
    QPointer<ClockTimer> m_refreshTimer;
    // Declared in the order they are made; the search and the recorder are destroyed first, the
    // timeline last.
    ConversationTimeline m_timeline{*this};
    ConversationComposer m_composer{*this};
    ConversationRecorder m_recorder{*this};
    ConversationSearch m_search{*this};
    RowsModel m_membersModel{
        this, &ChatConversationPage::membersChanged, [this] { return members(); }, {"name", "role"}};
};

} // namespace zefamo
