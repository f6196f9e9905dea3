#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zefamo {

class ChatConversationPage;

// What the student is about to send in a conversation: the text, the attachment waiting to go (a
// picked file or a finished recording), and the sending itself with its progress.
class ConversationComposer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of a conversation")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // The running upload's share sent, from 0 to 1; below 0 while unknown.
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY uploadProgressChanged)
    Q_PROPERTY(bool preparingFile READ preparingFile NOTIFY preparingFileChanged)
    Q_PROPERTY(bool attachmentPending READ attachmentPending NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingName READ pendingName NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingContentType READ pendingContentType NOTIFY pendingChanged)
    Q_PROPERTY(qint64 pendingSize READ pendingSize NOTIFY pendingChanged)
    // Each new pending attachment has a new serial, so its row is made afresh.
    Q_PROPERTY(int pendingSerial READ pendingSerial NOTIFY pendingChanged)
    // Whether the text field takes input.
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    // Whether sending, picking a file and removing the attachment are open.
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY sendEnabledChanged)
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY progressShownChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressTextChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY pendingChanged)
    Q_PROPERTY(QStringList fileFilters READ fileFilters CONSTANT)
    // Said above the composer after a message could not go because the portal was out of reach;
    // empty otherwise.
    Q_PROPERTY(QString unsentNotice READ unsentNotice NOTIFY unsentNoticeChanged)
public:
    static inline const QString unsentMessage = QStringLiteral(
        "پیام فرستاده نشد: اتصال به سرور برقرار نیست. آنچه نوشته‌اید همین‌جا می‌ماند؛ پس از برقراری اتصال "
        "دوباره بفرستید.");
    static constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;
    // The most pixels of a pasted picture written out as a PNG.
    static constexpr qint64 kMaxPastedPixels = 24'000'000;
    static inline const QString emptyFileMessage = QStringLiteral("فایل خالی یا غیرقابل خواندن است.");
    static inline const QString notSendableMessage =
        QStringLiteral("این نوع فایل را نمی‌توان فرستاد.");
    static inline const QString oneFileMessage =
        QStringLiteral("هر پیام یک پیوست دارد؛ فایل اول برداشته شد.");

    explicit ConversationComposer(ChatConversationPage &page);

    QString text() const { return m_text; }
    QString unsentNotice() const { return m_unsentNotice; }
    void setText(const QString &text);
    bool sending() const { return m_sending; }
    double uploadProgress() const { return m_uploadProgress; }
    bool preparingFile() const { return m_preparingFile; }
    bool attachmentPending() const { return m_pendingBytes.has_value(); }
    QString pendingName() const { return m_pendingName; }
    // A finished recording previews as a voice row (the test of ".wav" is case-sensitive), and a
    // picture as a picture.
    QString pendingContentType() const;
    qint64 pendingSize() const { return m_pendingBytes ? m_pendingBytes->size() : 0; }
    QByteArray pendingBytes() const { return m_pendingBytes.value_or(QByteArray()); }
    int pendingSerial() const { return m_pendingSerial; }
    bool enabled() const { return m_enabled; }
    bool sendEnabled() const { return m_sendEnabled; }
    bool progressShown() const { return m_progressShown; }
    QString progressText() const { return m_progressText; }
    QString hint() const;
    static const QStringList &pickableExtensions();
    QStringList fileFilters() const;
    // "NN" of the upload, rounded half away from zero, in Persian digits.
    static QString percentText(double progress);

    // From now on the text and the attachment are kept as the draft of `conversation` (its messages
    // path), and what that draft held comes back.
    void keepDrafts(const QString &conversation);
    // The attachment waiting to be sent (a picked file or a finished recording).
    void setPending(QByteArray bytes, QString name);
    Q_INVOKABLE void clearPending();
    Q_INVOKABLE void sendNow() { send(); }
    // Asks the view for a file (the system's file dialog), limited to the files that may be sent.
    Q_INVOKABLE void pickFile();
    // The dialog's answer: a file path or URL, or empty when cancelled.
    Q_INVOKABLE void filePicked(const QString &file);
    // Files dropped on the conversation: the first becomes the attachment, through the same checks
    // as a picked one. Only files on this computer are taken.
    Q_INVOKABLE void filesDropped(const QList<QUrl> &urls);
    // Ctrl+V: a file or a picture on the clipboard becomes the attachment (a picture as a PNG).
    // False when the clipboard holds neither, and the field pastes its text.
    Q_INVOKABLE bool paste();

    QCoro::Task<> send();
    // Works out again what is open, after this part or the recorder changed.
    void updateAvailability();

Q_SIGNALS:
    void textChanged();
    void sendingChanged();
    void uploadProgressChanged();
    void preparingFileChanged();
    void pendingChanged();
    void enabledChanged();
    void sendEnabledChanged();
    void progressShownChanged();
    void progressTextChanged();
    void unsentNoticeChanged();
    // The view opens the system's file dialog and answers with filePicked.
    void filePickerRequested();

private:
    void setSending(bool sending);
    void setUploadProgress(double progress);
    void setPreparingFile(bool preparing);
    void setUnsentNotice(const QString &notice);
    void dropPending();
    QCoro::Task<> takeFile(QString path);
    static QCoro::Task<QByteArray> readFile(QString path);

    ChatConversationPage &m_page;
    // The conversation whose draft this is; empty until the conversation opens.
    QString m_draft;
    QString m_text;
    bool m_sending = false;
    double m_uploadProgress = -1;
    bool m_preparingFile = false;
    std::optional<QByteArray> m_pendingBytes;
    QString m_pendingName;
    int m_pendingSerial = 0;
    bool m_enabled = true;
    bool m_sendEnabled = true;
    bool m_progressShown = false;
    QString m_progressText;
    QString m_unsentNotice;
};

} // namespace zefamo
