/*
 * Asks the portal whether a newer build than the installed one exists and holds the state the
 * update card is drawn from. initialize() sets the metadata query against a timer, and the first
 * to finish passes through appInfo() to start(), which loads the cached answer before runCheck()
 * fetches a new one. A good answer replaces both m_info and the cache entry. What the card shows
 * is worked out from m_info, m_buildNumber, the channel and the stored dismissal at each read, so
 * a change to any of these has to be followed by changed(). The coroutines watch the gate through
 * a QPointer, since it may be destroyed while they wait.
 */
#include "AppUpdateGate.h"

#include "base/AppConfig.h"
#include "base/AppMetadata.h"
#include "base/Logging.h"
#include "base/MediaPlatformNative.h"
#include "base/Presence.h"
#include "server/AppPreferences.h"
#include "server/HttpExchange.h"
#include "server/Session.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QNetworkRequest>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSettings>
#include <QTimer>
#include <QUrlQuery>

namespace zefamo {

namespace {
// Shared by the whole process and read when the timer or the request starts, so a later change
// leaves a wait already running as it is.
std::chrono::milliseconds g_metadataLimit = std::chrono::seconds(5);
std::chrono::milliseconds g_checkLimit = std::chrono::seconds(10);

// A member with no text form reads as an empty string, which title() and versionLine() take as the
// sign to use their fallback.
QString memberText(const Json &object, const char *key)
{
    return jsonText(jsonMember(object, key)).value_or(QString());
}
} // namespace

AppUpdateGate::AppUpdateGate(QObject *parent) : QObject(parent), m_channel(AppConfig::channel())
{
    // Covered by the gate, the student sees nothing underneath (read marks wait).
    connect(this, &AppUpdateGate::changed, this,
            [this] { Presence::instance().setGateBlocking(blocking()); });
}

AppUpdateGate::~AppUpdateGate()
{
    // Presence is shared and outlives the gate: without this, a gate destroyed while blocking
    // would leave it marked as covered.
    Presence::instance().setGateBlocking(false);
}

void AppUpdateGate::closePopupsIn(QObject *content) const
{
    if (!content)
        return;
    // Menus, sheets, dialogs and file pickers opened over the application close with it: none stays
    // usable above the barrier (a dialog's own "no" runs as it closes).
    const QList<QObject *> objects = content->findChildren<QObject *>();
    for (QObject *object : objects) {
        // An object with no "visible" property gives an invalid variant, which reads as false, so
        // plain objects are skipped here too.
        if (!object->property("visible").toBool())
            continue;
        // The types are matched by class name and called by method name, which needs no Qt Quick
        // header for popups or dialogs.
        if (object->inherits("QQuickPopup"))
            QMetaObject::invokeMethod(object, "close");
        else if (object->inherits("QQuickAbstractDialog"))
            QMetaObject::invokeMethod(object, "reject");
    }
}

void AppUpdateGate::takeStill(QObject *object)
{
    // Lets go of the previous picture first, so an older still is not shown while the new one is
    // being drawn, even when the checks below give up.
    dropStill();
    auto *content = qobject_cast<QQuickItem *>(object);
    // An item without a shown window or without an area cannot be grabbed; m_still then stays
    // empty.
    if (!content || !content->window() || !content->window()->isVisible() || content->width() <= 0 ||
        content->height() <= 0)
        return;
    // Held here: a grab asked for from script, with a function to call back, is kept by the toolkit
    // until the window draws it, for the program's life if the window never does.
    m_grab = content->grabToImage();
    m_grabDrawn = false;
    if (!m_grab)
        return;
    QQuickItemGrabResult *grab = m_grab.data();
    connect(grab, &QQuickItemGrabResult::ready, this, [this, grab] {
        // The captured pointer serves only to recognise this grab: after dropStill() or a newer
        // takeStill() it no longer equals m_grab, and the late picture is ignored.
        if (m_grab.data() != grab)
            return;
        m_grabDrawn = true;
        const QUrl url = grab->url();
        if (!blocking() || url.isEmpty())
            return;
        // The url can be loaded only while its grab result lives, so m_grab is kept after drawing
        // until dropStill() lets go of both.
        m_still = url;
        Q_EMIT stillChanged();
    });
}

void AppUpdateGate::dropStill()
{
    if (m_grab && !m_grabDrawn) {
        // A picture not yet drawn may be in the window's drawing thread's hands: it goes once
        // drawn, or with the gate (which goes after its window has stopped drawing).
        QQuickItemGrabResult *grab = m_grab.data();
        m_drawing.append(m_grab);
        // Queued, so that the last reference is dropped from the event loop and not while the grab
        // is still emitting its own signal.
        connect(
            grab, &QQuickItemGrabResult::ready, this,
            [this, grab] { m_drawing.removeIf([grab](const auto &held) { return held.data() == grab; }); },
            Qt::QueuedConnection);
    }
    // Comes after the append above, which keeps an undrawn grab alive; a drawn one may be freed
    // here.
    m_grab.reset();
    if (m_still.isEmpty())
        return;
    m_still.clear();
    Q_EMIT stillChanged();
}

void AppUpdateGate::setLimits(std::chrono::milliseconds metadata, std::chrono::milliseconds check)
{
    g_metadataLimit = metadata;
    g_checkLimit = check;
}

// The channel is part of cacheKey(), and the cache is read only in start(), so it has to be set
// before then for its stored answer to be found.
void AppUpdateGate::setChannel(const QString &channel)
{
    m_channel = channel;
    Q_EMIT changed();
}

QString AppUpdateGate::cacheKey() const
{
    // The answer is the portal's: one portal's answer never stands for another's.
    const QByteArray origin =
        QCryptographicHash::hash(Session::origin().toUtf8(), QCryptographicHash::Sha256);
    // m_platform is empty until start() fills it in, so the key is meaningful only from then on.
    // Sixteen hex digits are the first 8 bytes of the hash.
    return AppPreferences::updateCachePrefix + AppConfig::applicationId() + u'_' + m_platform + u'_' +
           m_channel + u'_' + QString::fromLatin1(origin.toHex().left(16));
}

QString AppUpdateGate::dismissedKey() const
{
    return cacheKey() + QStringLiteral("_dismissed");
}

bool AppUpdateGate::matches(const Json &answer) const
{
    return matchesFor(answer, m_platform, m_channel);
}

bool AppUpdateGate::hasUpdate() const
{
    return m_info && hasUpdateFor(*m_info, m_buildNumber);
}

bool AppUpdateGate::required() const
{
    return m_info && requiredFor(*m_info, m_buildNumber);
}

// A required update ignores any dismissal. Otherwise the card hides only for the exact build
// postponed: with 120 stored, a latest build of 120 stays hidden and 121 shows the card again.
bool AppUpdateGate::visible() const
{
    if (!hasUpdate())
        return false;
    if (required())
        return true;
    const QVariant dismissed = AppPreferences::store().value(dismissedKey());
    return !dismissed.isValid() || integer(dismissed) != integer(jsonMember(*m_info, "latestBuildNumber"));
}

QString AppUpdateGate::channelName() const
{
    if (m_channel == u"bazaar")
        return QStringLiteral("کافه‌بازار");
    if (m_channel == u"myket")
        return QStringLiteral("مایکت");
    return QStringLiteral("سایت زِفا");
}

QString AppUpdateGate::title() const
{
    const QString t = m_info ? memberText(*m_info, "title").trimmed() : QString();
    return t.isEmpty() ? QStringLiteral("نسخهٔ جدید زِفا آماده است") : t;
}

QString AppUpdateGate::versionLine() const
{
    const QString v = m_info ? memberText(*m_info, "latestVersion") : QString();
    return v.isEmpty() ? QString() : QStringLiteral("نسخهٔ ") + v;
}

QString AppUpdateGate::instruction() const
{
    return required()
               ? QStringLiteral("برای ادامهٔ استفاده، برنامه را از ") + channelName() +
                     QStringLiteral(" به‌روزرسانی کنید.")
               : QStringLiteral("نسخهٔ تازهٔ برنامه را از ") + channelName() + QStringLiteral(" دریافت کنید.");
}

QString AppUpdateGate::message() const
{
    return m_info ? memberText(*m_info, "message").trimmed() : QString();
}

QString AppUpdateGate::downloadText() const
{
    return QStringLiteral("دریافت از ") + channelName();
}

QVariantMap AppUpdateGate::texts() const
{
    return {{QStringLiteral("recheck"), QStringLiteral("بررسی دوباره")},
            {QStringLiteral("later"), QStringLiteral("بعداً دانلود می‌کنم")},
            {QStringLiteral("icon"), QStringLiteral("به‌روزرسانی")}};
}

// For the two stores the address is built from the host of the configured url and the application
// id, so it exists even without an answer. Every other channel depends on the address in m_info.
std::optional<QUrl> AppUpdateGate::downloadUri() const
{
    if (m_channel == u"bazaar" || m_channel == u"myket") {
        const QUrl store(m_channel == u"bazaar" ? AppConfig::bazaarUrl() : AppConfig::myketUrl());
        QUrl page;
        page.setScheme(QStringLiteral("https"));
        page.setHost(store.host());
        page.setPath(QStringLiteral("/app/") + AppConfig::applicationId());
        return page;
    }
    if (!m_info)
        return std::nullopt;
    return downloadAddress(*m_info);
}

void AppUpdateGate::initialize()
{
    if (m_started)
        return;
    m_started = true;
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                becameActive();
        });
    }
    m_infoTimer = new QTimer(this);
    m_infoTimer->setSingleShot(true);
    connect(m_infoTimer, &QTimer::timeout, this, [this] { appInfo(std::nullopt); });
    // Started before the query, so that an answer delivered at once already finds a timer to
    // remove.
    m_infoTimer->start(g_metadataLimit);
    AppMetadata::current().getAppInfo(
        this, [self = QPointer<AppUpdateGate>(this)](std::optional<QVariantMap> info) {
            if (self)
                self->appInfo(std::move(info));
        });
}

void AppUpdateGate::appInfo(std::optional<QVariantMap> info)
{
    // The timeout and the metadata answer both end up here; the first one counts and the second is
    // dropped, so start() runs once.
    if (m_infoAnswered)
        return;
    m_infoAnswered = true;
    delete m_infoTimer.data();
    start(std::move(info));
}

QCoro::Task<> AppUpdateGate::start(std::optional<QVariantMap> info)
{
    QPointer<AppUpdateGate> self(this);
    try {
        // When the metadata is missing or names another package, m_buildNumber stays 0, which
        // keeps runCheck() from ever asking the portal.
        if (info && info->value(QStringLiteral("packageName")).toString() == AppConfig::applicationId()) {
            const qint64 build = integer(info->value(QStringLiteral("buildNumber")));
            // Zero stands for an unknown build and the member is an int, so only 1 to INT32_MAX is
            // accepted.
            if (build >= 1 && build <= INT32_MAX) {
                m_buildNumber = int(build);
                // Must be set before the first cacheKey() below, and matches() compares the cached
                // answer with it.
                m_platform = AppConfig::platform();
                QSettings &store = AppPreferences::store();
                const QVariant cached = store.value(cacheKey());
                if (cached.isValid()) {
                    const Json parsed = parseJson(cached.toString().toUtf8());
                    if (parsed.is_discarded()) {
                        store.remove(cacheKey());
                        store.sync();
                    } else if (matches(parsed)) {
                        m_info = parsed;
                    }
                }
                // A cached forced update ends the initializing state now, rather than after a
                // request that may take the whole check limit.
                if (required()) {
                    m_initializing = false;
                    Q_EMIT changed();
                }
                co_await runCheck(false);
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "update gate start-up stopped:" << e.what();
    }
    // The gate may have gone during the check, and its members must not be touched then.
    if (!self)
        co_return;
    m_initializing = false;
    Q_EMIT changed();
}

void AppUpdateGate::check(bool manual)
{
    runCheck(manual);
}

QCoro::Task<> AppUpdateGate::runCheck(bool manual)
{
    // One check runs at a time: a manual request made during another is dropped, not queued.
    if (m_checking || m_buildNumber == 0)
        co_return;
    QPointer<AppUpdateGate> self(this);
    // Taken at the start and whatever the outcome, so a failed check also delays the next
    // automatic one.
    m_lastCheck = Clock::current().now();
    m_checking = true;
    if (manual)
        m_error.clear();
    Q_EMIT changed();

    QUrl url(AppConfig::apiBaseUrl() + QStringLiteral("/api/app-updates/check"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("app"), app);
    query.addQueryItem(QStringLiteral("platform"), m_platform);
    query.addQueryItem(QStringLiteral("channel"), m_channel);
    query.addQueryItem(QStringLiteral("buildNumber"), QString::number(m_buildNumber));
    url.setQuery(query);
    HttpLimits limits;
    limits.whole = g_checkLimit;
    // The answer is kept even if the gate goes meanwhile: what it is checked against is taken now.
    const QString key = cacheKey();
    // Copies are needed because answerOf() runs after the wait, when the members may be gone or
    // the channel changed.
    const QString platform = m_platform;
    const QString channel = m_channel;
    bool ok = false;
    Json answer;
    try {
        auto response = co_await httpExchange(QNetworkRequest(url), "GET", std::nullopt, limits);
        if (auto used = answerOf(response, platform, channel)) {
            answer = std::move(*used);
            ok = true;
        }
    } catch (const std::exception &e) {
        qCInfo(lcApp) << "update check failed:" << e.what();
    }
    // Uses only locals and the shared store, which is why it may come before the test of self.
    if (ok) {
        QSettings &store = AppPreferences::store();
        store.setValue(key, QString::fromStdString(answer.dump()));
        store.sync();
    }
    if (!self)
        co_return;
    // A failed check leaves the previous m_info in place, so a forced update stays in force. Only
    // a manual check reports the failure; an automatic one fails silently.
    if (ok) {
        m_info = answer;
        m_error.clear();
    } else if (manual) {
        m_error = checkFailedMessage;
    }
    m_checking = false;
    Q_EMIT changed();
}

// Stores the build number being postponed, which visible() compares with the latest one. A
// required update cannot be postponed.
void AppUpdateGate::later()
{
    if (!m_info || required())
        return;
    QSettings &store = AppPreferences::store();
    store.setValue(dismissedKey(), integer(jsonMember(*m_info, "latestBuildNumber")));
    store.sync();
    Q_EMIT changed();
}

void AppUpdateGate::download()
{
    const auto uri = downloadUri();
    if (!uri) {
        m_error = noAddressMessage;
        Q_EMIT changed();
        return;
    }
    // Announced before the launcher is called, so that the card can show the opening state; a
    // refusal and an exception then end in the same message.
    m_opening = true;
    m_error.clear();
    Q_EMIT changed();
    bool opened = false;
    try {
        opened = Launcher::current().open(*uri);
    } catch (...) {
        opened = false;
    }
    if (!opened)
        m_error = openFailedMessage;
    m_opening = false;
    Q_EMIT changed();
}

void AppUpdateGate::becameActive()
{
    if (m_buildNumber <= 0)
        return;
    // The comparison is strict: a return 20 seconds after the last check began is ignored, while
    // one at exactly 30 seconds starts a new check.
    if (m_lastCheck && Clock::current().now() - *m_lastCheck < recheckAfter)
        return;
    runCheck(false);
}

} // namespace zefamo
