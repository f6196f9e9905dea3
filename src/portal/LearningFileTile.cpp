#include "LearningFileTile.h"

#include "base/Failures.h"
#include "base/FileSafety.h"
#include "base/JsonText.h"
#include "base/MediaPlatformNative.h"
#include "frame/ShowToastError.h"
#include "persian/DateHelper.h"
#include "server/HttpExchange.h"
#include "server/OfflineStore.h"
#include "server/Session.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTimer>
#include <cmath>

namespace zefamo {

namespace {
std::chrono::milliseconds g_stallLimit = std::chrono::seconds(90);
constexpr qint64 kReadAhead = 256 * 1024;
constexpr qsizetype kRefusalLimit = 64 * 1024;
} // namespace

// Where the bytes of one download go: a 200 answer to a growing temporary copy, any other answer to
// memory for its message.
struct LearningFileTile::Sink
{
    GrowingCopy copy;
    QByteArray refusal;
    bool refusalCut = false; // the rest of a long refusal is not read
    QElapsedTimer shown;     // when progress was last shown

    // Takes what has arrived; false when the copy can no longer be written.
    bool take(QNetworkReply &reply)
    {
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return true;
        if (status.toInt() != 200) {
            // A refusal is read only as far as its message needs.
            const QByteArray piece = reply.readAll();
            refusal += piece.left(std::max<qsizetype>(0, kRefusalLimit - refusal.size()));
            refusalCut = refusalCut || refusal.size() >= kRefusalLimit;
            return true;
        }
        return copy.append(reply.readAll());
    }
};

void LearningFileTile::setStallLimit(std::chrono::milliseconds limit)
{
    g_stallLimit = limit;
}

LearningFileTile::LearningFileTile(QObject *parent) : QObject(parent)
{
    keepNoCookies(m_network);
}

LearningFileTile::~LearningFileTile()
{
    // The attempt under way ends silently: it sees the row gone once the transfer is cancelled.
    *m_alive = false;
    if (m_reply)
        m_reply->abort();
}

void LearningFileTile::setRecordJson(const QString &json)
{
    m_recordJson = json;
    const Json record = parseJson(json.toUtf8());
    m_title = jsonText(jsonMember(record, "title")).value_or(QStringLiteral("فایل آموزشی"));
    m_description = jsonTextOr(jsonMember(record, "description"));
    m_dateText = DateHelper::toPersianDateFromIso(jsonMember(record, "createDate"));
    m_file = jsonTextOr(jsonMember(record, "file"));
    m_fileName = jsonText(jsonMember(record, "fileName")).value_or(QStringLiteral("file"));
    Q_EMIT changed();
}

bool LearningFileTile::runsCode() const
{
    return FileSafety::runsCode(MediaPlatformNative::name(m_fileName));
}

QString LearningFileTile::warning() const
{
    return runsCode() ? HeldFile::warning(m_fileName) : QString();
}

void LearningFileTile::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT changed();
}

void LearningFileTile::open()
{
    if (m_busy)
        return;
    download();
}

QCoro::Task<> LearningFileTile::download()
{
    const std::shared_ptr<bool> alive = m_alive;
    m_progress = -1;
    Q_EMIT progressChanged();
    setBusy(true);
    try {
        if (!isAcceptedPath(m_file))
            throw PlainFailure(pathMessage);
        // Kept for the account that asked, taken before the token (see ApiClient::send).
        const QString account = OfflineStore::accountFolder();
        const auto token = co_await ChatSession::chatToken();
        if (!*alive)
            co_return;
        // A file downloaded before opens from where it was kept, without the network.
        const auto kept = token && !token->isEmpty() ? OfflineStore::keptFile(m_file) : std::nullopt;
        if (kept) {
            const OpenedCopy opened = MediaPlatformNative::openCopy(*kept);
            if (opened.held)
                m_held.hold(opened.path, m_fileName);
        } else if (!token || token->isEmpty()) {
            co_await Session::expire();
        } else {
            QNetworkRequest request(QUrl(ChatSession::chatBaseUrl() + m_file));
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
            // A redirect is an answer like any other: the token never travels to another address.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
            request.setTransferTimeout(int(g_stallLimit.count()));
            QNetworkReply *reply = m_network.get(request);
            // Qt reads ahead without a limit by default, holding what the file has not yet taken
            // (a whole large file when the disk is slower than the network), and slower too. A
            // quarter of a megabyte read ahead was the fastest on loopback (more is slower).
            reply->setReadBufferSize(kReadAhead);
            m_reply = reply;
            // A 200 answer goes to disk as it arrives and takes the copy's name only when complete;
            // memory holds one piece at a time, whatever the file's size.
            const auto sink = std::make_shared<Sink>();
            // Progress follows the bytes written: shown from the first piece, then at most four times
            // a second (each redraw takes processor time from the download where no graphics card
            // draws).
            connect(reply, &QNetworkReply::readyRead, this, [this, reply, sink] {
                if (!sink->take(*reply) || sink->refusalCut) {
                    reply->abort();
                    return;
                }
                const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                // In steps the bar can show (a whole percent, the first as soon as anything came): a
                // step not yet reached draws nothing.
                const qreal progress =
                    total > 0 ? std::ceil(qMin(qreal(1), qreal(sink->copy.size()) / qreal(total)) * 100) / 100
                              : -1;
                if (progress != m_progress && (!sink->shown.isValid() || sink->shown.elapsed() >= 250)) {
                    sink->shown.start();
                    m_progress = progress;
                    Q_EMIT progressChanged();
                }
            });
            // A file that keeps coming but slower than a kilobyte in each silence limit (a trickle a
            // silence limit never sees) is given up as a broken transfer.
            // (An abort resumes this coroutine at once: nothing of its frame is touched after it.)
            QTimer floor;
            auto atLastLook = std::make_shared<qint64>(0);
            connect(&floor, &QTimer::timeout, reply, [reply, sink, atLastLook] {
                const qint64 now = sink->copy.size() + sink->refusal.size();
                const bool slow = now - *atLastLook < HttpLimits::kFloorBytes;
                *atLastLook = now;
                if (slow)
                    reply->abort();
            });
            floor.start(g_stallLimit);
            if (!reply->isFinished())
                co_await reply;
            floor.stop();
            if (!*alive) {
                reply->deleteLater();
                co_return;
            }
            m_reply = nullptr;
            reply->deleteLater();
            if (!sink->take(*reply))
                throw PlainFailure(sink->copy.failure());
            if (isTransportFailure(*reply) && !sink->refusalCut)
                throw PlainFailure(transferFailedMessage);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 401) {
                co_await Session::expireFor(*token);
            } else if (status != 200) {
                throw PlainFailure(refusalMessage(sink->refusal));
            } else {
                const QString complete = sink->copy.finish(m_fileName);
                // Kept for the account, to open again without the network; where it cannot be
                // kept (over the limit, a full disk) it opens from the working copy.
                const auto keptNow = account == OfflineStore::accountFolder()
                                         ? OfflineStore::keepFile(m_file, m_fileName, complete)
                                         : std::nullopt;
                const OpenedCopy opened = MediaPlatformNative::openCopy(keptNow.value_or(complete));
                if (opened.held)
                    m_held.hold(opened.path, m_fileName);
            }
        }
    } catch (const std::exception &e) {
        if (*alive)
            ShowToastError::showError(e, this);
    }
    if (!*alive)
        co_return;
    setBusy(false);
}

} // namespace zefamo
