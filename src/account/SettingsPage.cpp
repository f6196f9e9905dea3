/*
 * Holds the settings page's state and carries its changes to the preferences store, autostart, the
 * proxy and the offline file store. The notification, tray, autostart and file-space choices take
 * effect as soon as they are set. The proxy works differently: mode, host and port are a draft
 * next to a second copy of the last applied values, and proxyEdited() compares the two.
 * saveProxy() checks the draft, then stores and applies it, and only then moves the applied copy
 * forward.
 */
#include "SettingsPage.h"

#include "DownloadedFilesPage.h"
#include "base/Routes.h"
#include "server/OfflineStore.h"

#include "base/Autostart.h"
#include "base/DesktopTray.h"
#include "base/Navigator.h"
#include "frame/ShowToastError.h"
#include "persian/DateHelper.h"
#include "server/AppPreferences.h"
#include "server/ProxySettings.h"

#include <QSettings>

namespace zefamo {

namespace {
// Persian and Arabic digits typed in the port field count as the digits they are.
QString latinDigits(const QString &text)
{
    // The result is for comparing and parsing; m_port itself keeps the text as typed, so the field
    // is not rewritten under the user.
    return DateHelper::englishDigits(text).trimmed();
}
} // namespace

SettingsPage::SettingsPage(QObject *parent) : QObject(parent)
{
    QSettings &store = AppPreferences::store();
    // A key that was never stored reads as on, here and for the tray switch. Autostart is asked
    // for its actual state and has no copy in this store.
    m_notifications = store.value(AppPreferences::notificationsKey, true).toBool();
    m_closeToTray = store.value(AppPreferences::closeToTrayKey, true).toBool();
    m_startWithSystem = Autostart::isEnabled();
    const ProxySettings::Choice choice = ProxySettings::read(store);
    // Draft and applied copy start equal, so proxyEdited() is false on a fresh page. A port of
    // 8080 is shown as ۸۰۸۰, and a port of 0 as an empty field.
    m_mode = m_appliedMode = int(choice.mode);
    m_host = m_appliedHost = choice.host;
    m_port = m_appliedPort =
        choice.port > 0 ? DateHelper::persianDigits(QString::number(choice.port)) : QString();
}

void SettingsPage::setNotifications(bool on)
{
    if (on == m_notifications)
        return;
    m_notifications = on;
    AppPreferences::store().setValue(AppPreferences::notificationsKey, on);
    Q_EMIT notificationsChanged();
}

void SettingsPage::setCloseToTray(bool on)
{
    if (on == m_closeToTray)
        return;
    m_closeToTray = on;
    AppPreferences::store().setValue(AppPreferences::closeToTrayKey, on);
    Q_EMIT closeToTrayChanged();
}

bool SettingsPage::trayAvailable() const
{
    return DesktopTray::available();
}

void SettingsPage::setStartWithSystem(bool on)
{
    if (on == m_startWithSystem)
        return;
    if (!Autostart::setEnabled(on))
        ShowToastError::showUnSuccess(autostartFailedMessage, this);
    // The switch shows what is true, whichever way it went.
    m_startWithSystem = Autostart::isEnabled();
    // Sent even when the attempt failed and the value is back where it was, so that a view which
    // has already flipped its switch reads the real state again.
    Q_EMIT startWithSystemChanged();
}

void SettingsPage::setProxyMode(int mode)
{
    // saveProxy() casts this number straight to ProxySettings::Mode, so values outside 0 to 3 must
    // stop here. The numbers are also the positions in proxyModes(), so that list and the enum
    // have to keep the same order.
    if (mode < 0 || mode > 3 || mode == m_mode)
        return;
    m_mode = mode;
    // A message about the previous mode's host or port would be misleading beside the new choice.
    setError(QString());
    Q_EMIT proxyChanged();
}

void SettingsPage::setProxyHost(const QString &host)
{
    if (host == m_host)
        return;
    m_host = host;
    Q_EMIT proxyChanged();
}

void SettingsPage::setProxyPort(const QString &port)
{
    if (port == m_port)
        return;
    m_port = port;
    Q_EMIT proxyChanged();
}

bool SettingsPage::proxyEdited() const
{
    if (m_mode != m_appliedMode)
        return true;
    // Host and port count only in a manual mode. Both sides are normalised first: an applied ۸۰۸۰
    // against a typed " 8080 " is no edit, and neither are spaces around the host.
    return proxyManual() &&
           (m_host.trimmed() != m_appliedHost || latinDigits(m_port) != latinDigits(m_appliedPort));
}

QStringList SettingsPage::proxyModes() const
{
    return {QStringLiteral("پراکسی سیستم"), QStringLiteral("بدون پراکسی"), QStringLiteral("پراکسی HTTP"),
            QStringLiteral("پراکسی SOCKS5")};
}

void SettingsPage::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT proxyErrorChanged();
}

// Returns false with the error set when the choice is refused; nothing has been stored, applied or
// marked as applied by then, and the draft stays for correction.
bool SettingsPage::saveProxy()
{
    // Outside a manual mode the host and port keep the defaults of Choice, whatever is still typed
    // in the fields.
    ProxySettings::Choice choice;
    choice.mode = ProxySettings::Mode(m_mode);
    if (proxyManual()) {
        choice.host = m_host.trimmed();
        bool ok = false;
        const int port = latinDigits(m_port).toInt(&ok);
        // Text that is not a whole number, or is too large for an int, becomes port 0, the value
        // the constructor shows as an empty field. It still goes through the check below.
        choice.port = ok ? port : 0;
    }
    if (const auto problem = ProxySettings::problem(choice)) {
        setError(*problem);
        return false;
    }
    setError(QString());
    ProxySettings::write(AppPreferences::store(), choice);
    ProxySettings::apply(choice);
    // The applied copy is updated before proxyChanged(), so a listener that calls proxyEdited() in
    // response already gets false.
    m_appliedMode = m_mode;
    m_appliedHost = choice.host;
    m_appliedPort = proxyManual() ? m_port : QString();
    Q_EMIT proxyChanged();
    ShowToastError::showSuccess(savedMessage, this);
    return true;
}

QList<qint64> SettingsPage::filesLimitChoices()
{
    // The 64-bit type matters: 2048 * mb is 2147483648, one more than a 32-bit int can hold.
    constexpr qint64 mb = 1024 * 1024;
    return {256 * mb, 512 * mb, 1024 * mb, 2048 * mb, 5120 * mb, 10240 * mb};
}

int SettingsPage::filesLimitIndex() const
{
    // A size stored by another version shows as the nearest offered one at or above it.
    const qint64 limit = OfflineStore::filesLimit();
    const QList<qint64> choices = filesLimitChoices();
    // Relies on the choices being in ascending order. A stored 300 MB stops at index 1 (512 MB),
    // and exactly 256 MB at index 0.
    for (int i = 0; i < choices.size(); ++i) {
        if (limit <= choices.at(i))
            return i;
    }
    // A limit above the largest choice, such as 20 GB, shows as the last one, so the index is
    // valid for any stored size.
    return int(choices.size()) - 1;
}

void SettingsPage::setFilesLimitIndex(int index)
{
    const QList<qint64> choices = filesLimitChoices();
    // The range test comes first because at() needs a valid index. Choosing the row already shown
    // leaves the store alone and sends no signal.
    if (index < 0 || index >= choices.size() || index == filesLimitIndex())
        return;
    // A smaller space removes the files opened least recently at once.
    OfflineStore::setFilesLimit(choices.at(index));
    Q_EMIT filesLimitChanged();
}

QStringList SettingsPage::filesLimits() const
{
    QStringList texts;
    // One text per choice in the same order, so a row's position can be passed to
    // setFilesLimitIndex() as it is.
    for (const qint64 size : filesLimitChoices())
        texts.append(DownloadedFilesPage::sizeText(size));
    return texts;
}

void SettingsPage::openDownloadedFiles()
{
    Routes::openDownloadedFiles();
}

void SettingsPage::back()
{
    StudentApp::studentNavigatorKey().pop();
}

QVariantMap SettingsPage::texts() const
{
    return {
        {QStringLiteral("title"), QStringLiteral("تنظیمات")},
        {QStringLiteral("desktop"), QStringLiteral("روی این رایانه")},
        {QStringLiteral("notifications"),
         QStringLiteral("اعلان پیام‌ها و اعلان‌های تازه")},
        {QStringLiteral("notificationsHint"),
         QStringLiteral(
             "وقتی پنجرهٔ زفامو جلوی چشم نیست، روی میز کار خبر می‌دهد.")},
        {QStringLiteral("closeToTray"), QStringLiteral("بستن پنجره، زفامو را در سینی سیستم نگه دارد")},
        {QStringLiteral("closeToTrayHint"), QStringLiteral("برای خروج کامل، Ctrl+Q یا «خروج» در منوی سینی.")},
        {QStringLiteral("noTray"),
         QStringLiteral(
             "این میز کار سینی سیستم ندارد؛ بستن پنجره زفامو را می‌بندد.")},
        {QStringLiteral("autostart"), QStringLiteral("اجرای زفامو با روشن شدن رایانه")},
        {QStringLiteral("displayHint"),
         QStringLiteral(
             "نوشته‌ها و کنترل‌ها از ۸۰٪ تا ۲۰۰٪؛ در هر صفحه با \u2066Ctrl+=\u2069 و \u2066Ctrl+-\u2069 و \u2066Ctrl+0\u2069.")},
        {QStringLiteral("connection"), QStringLiteral("اتصال")},
        {QStringLiteral("proxyMode"), QStringLiteral("پراکسی")},
        {QStringLiteral("proxyHost"), QStringLiteral("نشانی پراکسی")},
        {QStringLiteral("proxyPort"), QStringLiteral("درگاه")},
        {QStringLiteral("save"), QStringLiteral("ذخیرهٔ اتصال")},
        {QStringLiteral("files"), QStringLiteral("فایل‌های دریافت‌شده")},
        {QStringLiteral("filesLimit"),
         QStringLiteral("بیشترین فضای فایل‌های دریافت‌شده")},
        {QStringLiteral("filesHint"),
         QStringLiteral(
             "فایل‌هایی که دریافت می‌کنید روی این رایانه می‌مانند تا بدون اینترنت هم باز شوند؛ "
             "وقتی این فضا پر شود، فایل‌هایی که دیرتر از همه باز شده‌اند پاک می‌شوند.")},
        {QStringLiteral("openFiles"), QStringLiteral("دیدن فایل‌ها")}};
}

} // namespace zefamo
