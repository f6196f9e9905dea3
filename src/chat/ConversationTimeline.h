#pragma once

#include "ChatMessages.h"
#include "frame/OfflineNotice.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

class ChatConversationPage;

// The messages of a conversation and how they are fetched: the first page, the quiet refresh,
// older pages on request, and the read marks of a class conversation.
class ConversationTimeline : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of a conversation")
    Q_PROPERTY(zefamo::ChatMessages *messages READ messages CONSTANT)
    Q_PROPERTY(bool initialLoading READ initialLoading NOTIFY initialLoadingChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
    Q_PROPERTY(bool loadFailedEmpty READ loadFailedEmpty NOTIFY loadFailedEmptyChanged)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY hasOlderChanged)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY loadingOlderChanged)
    // The offline bar's text: empty unless the messages shown could not be brought up to date.
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY offlineTextChanged)
    // Distance left below the visible part of the message list; below 0 when the list has no
    // scroll position. The view keeps it up to date.
    Q_PROPERTY(double distanceToEnd READ distanceToEnd WRITE setDistanceToEnd NOTIFY distanceToEndChanged)
public:
    static constexpr double kNearEnd = 120;

    explicit ConversationTimeline(ChatConversationPage &page);

    ChatMessages *messages() { return &m_messages; }
    bool initialLoading() const { return m_initialLoading; }
    bool refreshing() const { return m_refreshing; }
    bool loadFailed() const { return m_loadFailed; }
    bool loadFailedEmpty() const { return m_loadFailedEmpty; }
    bool hasOlder() const { return m_hasOlder; }
    bool loadingOlder() const { return m_loadingOlder; }
    QString offlineText() const { return m_offline.text(); }
    double distanceToEnd() const { return m_distanceToEnd; }
    void setDistanceToEnd(double distance);

    Q_INVOKABLE void reload() { load(false); }
    Q_INVOKABLE void loadOlder() { older(); }

    // Fetches the newest page; a silent load shows no message when it fails.
    QCoro::Task<> load(bool silent);
    QCoro::Task<> older();
    // Marks the class conversation read, once the student can see it.
    QCoro::Task<> markSeen();

Q_SIGNALS:
    void initialLoadingChanged();
    void refreshingChanged();
    void loadFailedChanged();
    void loadFailedEmptyChanged();
    void hasOlderChanged();
    void loadingOlderChanged();
    void offlineTextChanged();
    void distanceToEndChanged();
    // After the next frame, the view scrolls smoothly to the newest message.
    void scrollToEndRequested();
    // The first messages arrived: the view shows the newest at once.
    void positionAtEndRequested();
    // An older page goes in above the messages in view, which the view keeps where they are.
    void aboutToMergeOlder();
    void olderMerged();

private:
    void setRefreshing(bool refreshing);
    void setLoadingOlder(bool loading);
    // Shows the newest page as it was kept, before the first answer.
    void showKept();

    ChatConversationPage &m_page;
    ChatMessages m_messages;
    bool m_initialLoading = true;
    bool m_refreshing = false;
    // Messages arrived while the window was minimised or covered: marked read when seen.
    bool m_readMarkPending = false;
    bool m_loadFailed = false;
    bool m_loadFailedEmpty = false;
    bool m_hasOlder = false;
    bool m_loadingOlder = false;
    double m_distanceToEnd = -1;
    OfflineNotice m_offline;
    // The messages held are only those kept from an earlier run, not yet brought up to date.
    bool m_keptOnly = false;
};

} // namespace zefamo
