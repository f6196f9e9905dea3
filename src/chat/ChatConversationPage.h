#pragma once

#include "frame/RowsModel.h"

#include "ChatMessages.h"
#include "base/AudioDevices.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace zefamo {

class ChatApi;
class ClockTimer;

// One conversation, of a class or with one person: the messages as bubbles, refreshed every
// 8 seconds, older pages on request, read marking, the class members and the composer.
class ChatConversationPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatConversationPageLogic)
    // Inputs; a conversation is a class conversation exactly when classId is set (above 0).
    Q_PROPERTY(qint64 classId READ classId WRITE setClassId NOTIFY inputsChanged)
    Q_PROPERTY(QString recipientType READ recipientType WRITE setRecipientType NOTIFY inputsChanged)
    Q_PROPERTY(qint64 recipientId READ recipientId WRITE setRecipientId NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(bool classConversation READ isClassConversation NOTIFY inputsChanged)

    Q_PROPERTY(zefamo::ChatMessages *messages READ messages CONSTANT)
    Q_PROPERTY(zefamo::RowsModel *members READ membersModel CONSTANT)
    Q_PROPERTY(bool initialLoading READ initialLoading NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(bool loadFailedEmpty READ loadFailedEmpty NOTIFY changed)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY changed)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    // The running upload's share sent, from 0 to 1; below 0 while unknown.
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY changed)
    Q_PROPERTY(bool preparingFile READ preparingFile NOTIFY changed)
    Q_PROPERTY(bool recorderBusy READ recorderBusy NOTIFY changed)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(bool attachmentPending READ attachmentPending NOTIFY changed)
    Q_PROPERTY(QString pendingName READ pendingName NOTIFY changed)
    Q_PROPERTY(QString pendingContentType READ pendingContentType NOTIFY changed)
    Q_PROPERTY(qint64 pendingSize READ pendingSize NOTIFY changed)
    // Each new pending attachment has a new serial, so its row is made afresh.
    Q_PROPERTY(int pendingSerial READ pendingSerial NOTIFY changed)
    Q_PROPERTY(int recordSeconds READ recordSeconds NOTIFY changed)
    Q_PROPERTY(QString recordingText READ recordingText NOTIFY changed)
    Q_PROPERTY(bool microphoneDenied READ microphoneDenied NOTIFY changed)
    Q_PROPERTY(bool attachEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(bool microphoneEnabled READ composerEnabled NOTIFY changed)
    Q_PROPERTY(QStringList fileFilters READ fileFilters CONSTANT)
    Q_PROPERTY(QString composerText READ composerText WRITE setComposerText NOTIFY composerTextChanged)
    // Distance left below the visible part of the message list; below 0 when the list has no
    // scroll position. The view keeps it up to date.
    Q_PROPERTY(double distanceToEnd READ distanceToEnd WRITE setDistanceToEnd NOTIFY distanceToEndChanged)

    Q_PROPERTY(bool composerEnabled READ composerEnabled NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString composerHint READ composerHint NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    RowsModel *membersModel() { return &m_membersModel; }
    static constexpr int kRefreshSeconds = 8;
    static constexpr double kNearEnd = 120;
    static constexpr int kClassPage = 200;
    static constexpr int kDirectPage = 300;
    static constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;
    static constexpr int kMaxRecordSeconds = 180;
    static constexpr int kWavHeaderBytes = 44;
    static inline const QString emptyFileMessage = QStringLiteral("فایل خالی یا غیرقابل خواندن است.");
    static inline const QString permissionMessage =
        QStringLiteral("برای ضبط ویس، اجازه استفاده از میکروفن را بدهید.");
    static inline const QString startFailedMessage =
        QStringLiteral("ضبط شروع نشد. اتصال و دسترسی میکروفن را بررسی کنید.");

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
    // The messages path of this conversation.
    QString path() const;

    ChatMessages *messages() { return &m_messages; }
    QVariantList members() const { return m_members; }
    bool initialLoading() const { return m_initialLoading; }
    bool refreshing() const { return m_refreshing; }
    bool loadFailed() const { return m_loadFailed; }
    bool loadFailedEmpty() const { return m_loadFailedEmpty; }
    bool hasOlder() const { return m_hasOlder; }
    bool loadingOlder() const { return m_loadingOlder; }
    bool sending() const { return m_sending; }
    double uploadProgress() const { return m_uploadProgress; }
    bool preparingFile() const { return m_preparingFile; }
    bool recorderBusy() const { return m_recorderBusy; }
    bool recording() const { return m_recording; }
    bool attachmentPending() const { return m_pendingBytes.has_value(); }
    QString pendingName() const { return m_pendingName; }
    // A finished recording previews as a voice row (the test of ".wav" is case-sensitive).
    QString pendingContentType() const
    {
        return m_pendingName.endsWith(QLatin1String(".wav")) ? QStringLiteral("audio/wav")
                                                             : QStringLiteral("application/octet-stream");
    }
    qint64 pendingSize() const { return m_pendingBytes ? m_pendingBytes->size() : 0; }
    QByteArray pendingBytes() const { return m_pendingBytes.value_or(QByteArray()); }
    int pendingSerial() const { return m_pendingSerial; }
    int recordSeconds() const { return m_recordSeconds; }
    QString recordingText() const;
    bool microphoneDenied() const { return m_microphoneDenied; }
    std::optional<QString> recordingFile() const { return m_recordingFile; }
    static const QStringList &pickableExtensions();
    QStringList fileFilters() const;
    QString composerText() const { return m_composerText; }
    void setComposerText(const QString &text);
    double distanceToEnd() const { return m_distanceToEnd; }
    void setDistanceToEnd(double distance);

    bool composerEnabled() const
    {
        return !m_sending && !m_preparingFile && !m_recorderBusy && !attachmentPending();
    }
    // Sending and picking a file wait while a recording runs (their buttons make way for its own).
    bool sendEnabled() const { return !m_sending && !m_preparingFile && !m_recorderBusy && !m_recording; }
    bool progressShown() const { return m_sending || m_preparingFile; }
    QString progressText() const;
    QString composerHint() const;
    QVariantMap texts() const;
    // "NN" of the upload, rounded half away from zero, in ASCII digits.
    static QString percentText(double progress);
    // Whether a fetched page is full, so that older messages may exist.
    int pageSize() const { return isClassConversation() ? kClassPage : kDirectPage; }

    // Opening: the first load, the members of a class, and the 8-second refresh. Once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload() { load(false); }
    Q_INVOKABLE void loadOlder() { older(); }
    Q_INVOKABLE void sendComposer() { send(); }
    // The attachment waiting to be sent (a picked file or a finished recording).
    void setPending(QByteArray bytes, QString name);
    Q_INVOKABLE void clearPending();
    Q_INVOKABLE void close();
    // Asks the view for a file (the system's file dialog), limited to the files that may be sent.
    Q_INVOKABLE void pickFile();
    // The dialog's answer: a file path or URL, or empty when cancelled.
    Q_INVOKABLE void filePicked(const QString &file);
    Q_INVOKABLE void record() { startRecording(); }
    Q_INVOKABLE void finishRecording() { stopRecording(false); }
    Q_INVOKABLE void cancelRecording() { stopRecording(true); }
    Q_INVOKABLE void showMicrophoneSettings() { openMicrophoneSettings(); }
    // The application's state changed (a Qt::ApplicationState).
    void applicationStateChanged(int state);

    QCoro::Task<> load(bool silent);
    // Marks the class conversation read, once the student can see it.
    QCoro::Task<> markSeen();
    QCoro::Task<> loadMembers();
    QCoro::Task<> older();
    QCoro::Task<> send();
    QCoro::Task<> startRecording();
    QCoro::Task<> stopRecording(bool discard);
    QCoro::Task<> openMicrophoneSettings();
    // Stops a running recording without keeping it, releases the recorder, deletes the file.
    void disposeRecorder();
    // The content of a message's attachment, through this screen's client.
    QCoro::Task<QByteArray> downloadAttachment(QString path);

Q_SIGNALS:
    void inputsChanged();
    void changed();
    void composerTextChanged();
    void distanceToEndChanged();
    // `bottom`: after the next frame, the view scrolls smoothly to the newest message.
    void scrollToEndRequested();
    // The view opens the system's file dialog and answers with filePicked.
    void filePickerRequested();
    // The first messages arrived: the view shows the newest at once.
    void positionAtEndRequested();
    // An older page goes in above the messages in view, which the view keeps where they are.
    void aboutToMergeOlder();
    void olderMerged();

private:
    ChatApi &api();
    AudioRecorder &recorder();
    void watchApplication();
    QCoro::Task<> takeFile(QString path);
    static QCoro::Task<QByteArray> readFile(QString path);
    void error(const std::exception &failure);

    qint64 m_classId = 0;
    QString m_recipientType;
    qint64 m_recipientId = 0;
    QString m_title;

    ChatMessages m_messages;
    QVariantList m_members;
    bool m_started = false;
    bool m_initialLoading = true;
    bool m_refreshing = false;
    // Messages arrived while the window was minimised or covered: marked read when seen.
    bool m_readMarkPending = false;
    bool m_loadFailed = false;
    bool m_loadFailedEmpty = false;
    bool m_hasOlder = false;
    bool m_loadingOlder = false;
    bool m_sending = false;
    double m_uploadProgress = -1;
    bool m_preparingFile = false;
    bool m_recorderBusy = false;
    bool m_recording = false;
    std::optional<QByteArray> m_pendingBytes;
    QString m_pendingName;
    int m_pendingSerial = 0;
    int m_recordSeconds = 0;
    bool m_microphoneDenied = false;
    std::optional<QString> m_recordingFile;
    std::unique_ptr<AudioRecorder> m_recorder;
    QPointer<ClockTimer> m_recordTimer;
    QString m_composerText;
    double m_distanceToEnd = -1;

    std::unique_ptr<ChatApi> m_api;
    QPointer<ClockTimer> m_refreshTimer;
    RowsModel m_membersModel{
        this, &ChatConversationPage::changed, [this] { return members(); }, {"name", "role"}};
};

} // namespace zefamo
