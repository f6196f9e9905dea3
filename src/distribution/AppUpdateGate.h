#pragma once

#include "base/Clock.h"
#include "base/JsonText.h"
#include "server/HttpExchange.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class QQuickItemGrabResult;
class QTimer;

namespace zefamo {

// Stands around every screen: learns the installed build, asks the portal whether a newer build
// exists, and covers the application with an update card when there is one. A build below the
// portal's minimum is blocked until updated; a newer, still supported build can be postponed until
// a newer latest build is named. The last good answer is kept so a forced update holds offline.
class AppUpdateGate : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppUpdateGateLogic)
    Q_PROPERTY(bool initializing READ initializing NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool opening READ opening NOTIFY changed)
    Q_PROPERTY(bool required READ required NOTIFY changed)
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    // The application underneath is covered by the card. The start-up check runs behind the first
    // screen and covers nothing: a required update known from the last answer covers it at once.
    Q_PROPERTY(bool blocking READ blocking NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)
    Q_PROPERTY(QString instruction READ instruction NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // A still picture of the application as the gate began to block (empty until it is drawn).
    Q_PROPERTY(QUrl still READ still NOTIFY stillChanged)
public:
    static inline const QString app = QStringLiteral("student");
    static inline const QString checkFailedMessage =
        QStringLiteral("بررسی نسخه ممکن نشد. اتصال اینترنت را بررسی و دوباره تلاش کنید.");
    static inline const QString noAddressMessage =
        QStringLiteral("نشانی دریافت نسخه در دسترس نیست؛ با پشتیبانی تماس بگیرید.");
    static inline const QString openFailedMessage =
        QStringLiteral("باز کردن صفحهٔ دانلود ممکن نشد. دوباره تلاش کنید.");
    static constexpr std::chrono::seconds recheckAfter{30};

    explicit AppUpdateGate(QObject *parent = nullptr);
    ~AppUpdateGate() override;

    bool initializing() const { return m_initializing; }
    bool checking() const { return m_checking; }
    bool opening() const { return m_opening; }
    int buildNumber() const { return m_buildNumber; }
    QString channel() const { return m_channel; }
    QString platform() const { return m_platform; }
    QString error() const { return m_error; }
    std::optional<Json> updateInfo() const { return m_info; }

    bool hasUpdate() const;
    bool required() const;
    bool visible() const;
    bool blocking() const { return visible(); }

    QString title() const;
    QString versionLine() const;
    QString instruction() const;
    QString message() const;
    QString downloadText() const;
    QVariantMap texts() const;
    // The channel's name on the card.
    QString channelName() const;

    QString cacheKey() const;
    bool matches(const Json &answer) const;
    static bool matchesFor(const Json &answer, const QString &platform, const QString &channel);
    // The update answer of a check's response, when it is one for this platform and channel.
    static std::optional<Json> answerOf(const HttpResponse &response, const QString &platform,
                                        const QString &channel);
    // Whether `info` offers a build newer than `build`, and whether it also forbids `build`.
    static bool hasUpdateFor(const Json &info, qint64 build);
    static bool requiredFor(const Json &info, qint64 build);
    // The answer's "downloadUrl" when it is a usable https address.
    static std::optional<QUrl> downloadAddress(const Json &info);
    // The download page, or nothing when there is no usable https address.
    std::optional<QUrl> downloadUri() const;
    // A value's text form read as an integer; anything else (a fraction, 12.0 too) is 0.
    static qint64 integer(const Json &value);
    static qint64 integer(const QVariant &value);

    // The limits of the metadata answer (5 s) and of the check (10 s); tests shorten them.
    static void setLimits(std::chrono::milliseconds metadata, std::chrono::milliseconds check);
    // The channel this program was built for ("website" unless a store edition says otherwise).
    void setChannel(const QString &channel);

    // The start-up sequence; runs once.
    Q_INVOKABLE void initialize();
    // Closes every popup (menu, sheet, dialog, file picker) open inside `content`.
    Q_INVOKABLE void closePopupsIn(QObject *content) const;
    // Takes the still picture of `content` (an item) with its window's next frame; it is let go
    // when the gate stops blocking, or with the gate (a picture the window never drew goes too).
    Q_INVOKABLE void takeStill(QObject *content);
    Q_INVOKABLE void dropStill();
    QUrl still() const { return m_still; }
    Q_INVOKABLE void check(bool manual = false);
    Q_INVOKABLE void later();
    Q_INVOKABLE void download();
    // The application became active again (the desktop's "back to the foreground").
    void becameActive();

Q_SIGNALS:
    void changed();
    void stillChanged();

private:
    void appInfo(std::optional<QVariantMap> info);
    QCoro::Task<> start(std::optional<QVariantMap> info);
    QCoro::Task<> runCheck(bool manual);
    QString dismissedKey() const;

    bool m_started = false;
    bool m_infoAnswered = false;
    bool m_initializing = true;
    bool m_checking = false;
    bool m_opening = false;
    int m_buildNumber = 0;
    QString m_channel;
    QString m_platform;
    QString m_error;
    std::optional<Json> m_info;
    std::optional<Clock::TimePoint> m_lastCheck;
    QPointer<QTimer> m_infoTimer;
    QSharedPointer<QQuickItemGrabResult> m_grab;
    bool m_grabDrawn = false;
    QList<QSharedPointer<QQuickItemGrabResult>> m_drawing;
    QUrl m_still;
};

} // namespace zefamo
