#pragma once

#include "frame/HeldFile.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

class QNetworkReply;

namespace zefamo {

// One learning file: downloaded with the student's token from one of the portal's three download
// routes, then opened with the system's application for its type.
class LearningFileTile : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LearningFileTileLogic)
    Q_PROPERTY(QString recordJson READ recordJson WRITE setRecordJson NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // 0 to 1, or -1 while the total is unknown.
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString downloadName READ downloadName CONSTANT)
    // A file whose type could run code: the row names it with its type, and it is never opened.
    Q_PROPERTY(bool runsCode READ runsCode NOTIFY changed)
    Q_PROPERTY(QString warning READ warning NOTIFY changed)
    Q_PROPERTY(zefamo::HeldFile *held READ held CONSTANT)
public:
    static inline const QString pathMessage =
        QStringLiteral("آدرس فایل معتبر نیست؛ نسخه جدید سرور باید نصب شود.");
    static inline const QString downloadFailedMessage = QStringLiteral("دریافت فایل ممکن نشد.");
    static inline const QString transferFailedMessage =
        QStringLiteral("دریافت فایل کامل نشد؛ دوباره تلاش کنید.");

    explicit LearningFileTile(QObject *parent = nullptr);
    ~LearningFileTile() override;

    QString recordJson() const { return m_recordJson; }
    void setRecordJson(const QString &json);
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    QString dateText() const { return m_dateText; }
    bool busy() const { return m_busy; }
    qreal progress() const { return m_progress; }
    QString downloadName() const { return QStringLiteral("دانلود و مشاهده"); }
    bool runsCode() const;
    QString warning() const;
    HeldFile *held() { return &m_held; }

    // Whether a download path is one of the three accepted routes.
    static bool isAcceptedPath(const QString &path);
    // The message of a download the server refused (any status but 200 and 401), from its body.
    static QString refusalMessage(const QByteArray &body);
    // The longest silence allowed while a file comes in (90 s; tests make it shorter). A slow
    // transfer goes on as long as bytes keep arriving.
    static void setStallLimit(std::chrono::milliseconds limit);

    Q_INVOKABLE void open();

Q_SIGNALS:
    void changed();
    void progressChanged();

private:
    // Where the bytes of one download go: a 200 answer to a temporary file that takes the copy's
    // name only when complete (a failed or cancelled download leaves nothing that looks whole),
    // any other answer to memory for its message.
    struct Sink;

    QCoro::Task<> download();
    void setBusy(bool busy);

    QString m_recordJson;
    QString m_file;
    QString m_fileName;
    QString m_title;
    QString m_description;
    QString m_dateText;
    bool m_busy = false;
    qreal m_progress = -1;
    HeldFile m_held;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zefamo
