/*
 * Carries out the two actions and keeps one busy state across them. start() looks up the
 * distribution once; until its answer arrives sharing is refused, while writing to support is not.
 * Both actions set the busy flag first and fall back on copyOrShow() when the system call fails.
 * The coroutines resume after a wait, so each checks that this object still exists before touching
 * its members.
 */
#include "DistributionActions.h"

#include "base/AppConfig.h"
#include "base/Clock.h"
#include "base/DistributionShareNative.h"
#include "base/MediaPlatformNative.h"

#include <QPointer>
#include <QUrl>

namespace zefamo {

DistributionActions::DistributionActions(QObject *parent) : QObject(parent) {}

QString DistributionActions::supportAddress() const
{
    return AppConfig::supportEmail();
}

QVariantMap DistributionActions::texts() const
{
    return {{QStringLiteral("share"), QStringLiteral("معرفی برنامه به دیگران")},
            {QStringLiteral("support"),
             QStringLiteral("ارتباط با پشتیبانی و توسعه‌دهنده")},
            {QStringLiteral("copyTitle"), QStringLiteral("کپی اطلاعات")},
            {QStringLiteral("close"), QStringLiteral("بستن")}};
}

QString DistributionActions::supportUri()
{
    // Percent-encoding leaves only ASCII bytes, so fromLatin1() loses nothing of the Persian
    // subject.
    return QStringLiteral("mailto:") + AppConfig::supportEmail() + QStringLiteral("?subject=") +
           QString::fromLatin1(QUrl::toPercentEncoding(supportSubject));
}

QString DistributionActions::shareText(const AppDistribution &distribution)
{
    return QStringLiteral(
               "با «زفامو» برنامهٔ کلاس‌ها، تکالیف و نمره‌ها را یک‌جا دنبال کنید و با استاد در ارتباط باشید.") +
           u'\n' + QStringLiteral("برای آشنایی و شروع، این لینک را باز کنید:") + u'\n' +
           AppDistribution::link(distribution);
}

void DistributionActions::start()
{
    if (m_started)
        return;
    // Set before resolve() runs, so a second start() cannot launch another lookup while the first
    // is waiting.
    m_started = true;
    resolve();
}

QCoro::Task<> DistributionActions::resolve()
{
    QPointer<DistributionActions> self(this);
    auto answer = co_await AppDistribution::resolve();
    if (!self)
        co_return;
    m_distribution = answer;
    m_resolving = false;
    Q_EMIT changed();
}

void DistributionActions::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT changed();
}

void DistributionActions::support()
{
    if (busy())
        return;
    setBusy(true);
    bool opened = false;
    try {
        opened = Launcher::current().open(QUrl::fromEncoded(supportUri().toUtf8()));
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        // If the clipboard refuses the text, m_copyText is set and busy() stays true until the
        // dialog is closed, even though the flag is cleared right after.
        copyOrShow(AppConfig::supportEmail(), noMailNotice);
        setBusy(false);
        return;
    }
    // The system opens the mail program on its own time; a second press meanwhile (a double
    // click) would open a second mail window, so the row rests a moment first.
    Clock::current().start(mailSettle, false, this, [this] { setBusy(false); });
}

void DistributionActions::share(const QRectF &origin)
{
    if (busy() || m_resolving)
        return;
    setBusy(true);
    runShare(origin.isEmpty() ? std::nullopt : std::optional<QRectF>(origin));
}

QCoro::Task<> DistributionActions::runShare(std::optional<QRectF> origin)
{
    QPointer<DistributionActions> self(this);
    // Built before the wait, so the fallback copies exactly the text that was offered for sharing.
    const QString text = shareText(m_distribution);
    bool shared = false;
    try {
        co_await DistributionShareNative::shareDistributionText(text, origin);
        shared = true;
    } catch (...) {
        shared = false;
    }
    if (!self)
        co_return;
    if (!shared)
        copyOrShow(text, noShareNotice);
    setBusy(false);
}

void DistributionActions::copyOrShow(const QString &text, const QString &noticeText)
{
    if (Clipboard::current().setText(text)) {
        Q_EMIT notice(noticeText);
        return;
    }
    // A non-empty text is what opens the dialog, and it also makes busy() true, so neither action
    // can start over it.
    m_copyText = text;
    Q_EMIT changed();
}

void DistributionActions::closeCopyDialog()
{
    if (m_copyText.isEmpty())
        return;
    m_copyText.clear();
    Q_EMIT changed();
}

} // namespace zefamo
