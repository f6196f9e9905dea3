#pragma once

#include "base/Failures.h"
#include "base/JsonText.h"
#include "server/HttpExchange.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace zefamo {

// Failure of the chat client: one message, shown to the student as it is.
class ChatFailure : public Failure
{
public:
    explicit ChatFailure(QString message) : message(std::move(message)) {}
    QString text() const override { return message; }
    QString message;
};

// The chat endpoints of one screen: message pages, sending text or a file, read marking and
// attachment content. Each instance owns one HTTP client; dispose() aborts what is in flight.
class ChatApi
{
public:
    static inline const QString sessionMessage =
        QStringLiteral("نشست شما پایان یافته است. دوباره وارد شوید.");
    static inline const QString networkMessage = QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید.");
    static inline const QString requestMessage = QStringLiteral("انجام درخواست ممکن نشد.");
    static inline const QString tooLargeMessage = QStringLiteral("حداکثر حجم فایل ۲۰ مگابایت است.");
    static inline const QString forbiddenMessage = QStringLiteral("به این گفتگو دسترسی ندارید.");
    static inline const QString fetchMessage = QStringLiteral("دریافت اطلاعات ممکن نشد.");
    static inline const QString badPathMessage = QStringLiteral("آدرس فایل معتبر نیست.");
    // The largest attachment: what a student may send, and so what is received.
    static constexpr qint64 attachmentLimit = 20 * 1024 * 1024;

    struct Limits
    {
        std::chrono::milliseconds connect{20'000};
        // Longest silence while the request goes out, and while the answer comes in.
        std::chrono::milliseconds send{90'000};
        std::chrono::milliseconds receive{90'000};
        // Longest time a JSON request (not an upload or an attachment) may take in all: a body that
        // trickles in never stays silent long enough for the silence limits.
        std::chrono::milliseconds total{120'000};
    };
    static Limits limits();
    // For tests: a silent server is then found out in milliseconds.
    static void setLimits(Limits limits);

    ChatApi();
    ~ChatApi();
    ChatApi(const ChatApi &) = delete;
    ChatApi &operator=(const ChatApi &) = delete;

    // The "items" array of the answer (empty when absent or null).
    QCoro::Task<Json> messages(QString path);
    QCoro::Task<> send(QString path, QString text);
    QCoro::Task<> upload(QString path, QByteArray content, QString fileName, UploadProgress progress);
    QCoro::Task<> markRead(qint64 classId);
    QCoro::Task<QByteArray> download(QString path);
    // Closes the client: requests in flight end as transport failures on a later turn of the event
    // loop, and later requests fail the same way without being sent.
    void dispose();

    // Whether an attachment path may be fetched with the student's token.
    static bool isDownloadPath(const QString &path);
    // The message of a refused request, from its status and body; `readJson` when the body may be
    // read as UTF-8 JSON (declared as JSON, or raw bytes asked for).
    static QString statusMessage(int status, const QByteArray &body, bool readJson);
    // The JSON value of an answer: null when the body is empty, not declared as JSON, or wanted as raw
    // `bytes`. A status outside 2xx, or a JSON body that cannot be read, raises ChatFailure.
    static Json answerOf(const HttpResponse &response, bool bytes);
    // The "items" array of a message page (empty when absent or null); any other shape raises.
    static Json itemsOf(const Json &answer);
    // The multipart form holding one field "file"; gives the body and sets `contentType`.
    static QByteArray multipartForm(const QByteArray &content, const QString &fileName,
                                    QByteArray *contentType);

private:
    struct Client;
    struct Answer
    {
        Json json;
        QByteArray bytes;
    };
    QCoro::Task<Answer> call(QByteArray method, QString path, std::optional<QByteArray> body,
                             QByteArray contentType, UploadProgress progress, bool bytes);

    std::shared_ptr<Client> m_client;
};

} // namespace zefamo
