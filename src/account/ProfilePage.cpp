/*
 * Backs the profile screen: the signed-in name and its avatar letter, the fixed Persian texts, the
 * licence list, and the ways out to other pages. start() loads the name, and the openers hand over
 * to Routes. logout() raises m_signingOut, which shuts the openers and further sign-outs for the
 * rest of this object's life; runLogout() then clears the session and goes to the login screen
 * without touching the page again. One signal, changed(), announces the name, the letter and the
 * sign-out flag alike.
 */
#include "ProfilePage.h"

#include "base/AppConfig.h"
#include "base/Failures.h"
#include "base/Logging.h"
#include "base/Navigator.h"
#include "base/Routes.h"
#include "frame/ShowToastError.h"
#include "server/Session.h"

#include <QFile>
#include <QPointer>

namespace zefamo {

QString ProfilePage::avatarLetter() const
{
    // The empty name is handled first because at(0) needs at least one character. A name made of
    // one emoji has size 2 and gives both units; "Sara" gives "S".
    if (m_displayName.isEmpty())
        return QStringLiteral("د");
    // The first character whole, even one written with two UTF-16 units (an emoji, say).
    return m_displayName.left(m_displayName.at(0).isHighSurrogate() && m_displayName.size() > 1 ? 2 : 1);
}

QVariantMap ProfilePage::texts() const
{
    return {
        {QStringLiteral("title"), QStringLiteral("پروفایل من")},
        {QStringLiteral("caption"), QStringLiteral("هنرجوی زفامو")},
        {QStringLiteral("changePassword"), QStringLiteral("تغییر رمز عبور")},
        {QStringLiteral("changePasswordHint"), QStringLiteral("تغییر رمز با وارد کردن رمز فعلی")},
        {QStringLiteral("settings"), QStringLiteral("تنظیمات")},
        {QStringLiteral("settingsHint"),
         QStringLiteral("اعلان‌ها، سینی سیستم، اجرای خودکار و پراکسی")},
        {QStringLiteral("downloadedFiles"), QStringLiteral("فایل‌های دریافت‌شده")},
        {QStringLiteral("downloadedFilesHint"),
         QStringLiteral("فایل‌هایی که بدون اینترنت هم باز می‌شوند")},
        {QStringLiteral("shortcutsHint"), QStringLiteral("F1 یا Ctrl+/\u200E در هر صفحه")},
        {QStringLiteral("about"), QStringLiteral("درباره ما")},
        {QStringLiteral("aboutHint"), QStringLiteral("سامانه یکپارچه ارتباط هنرجو، استاد و موسسه")},
        {QStringLiteral("privacy"), QStringLiteral("حریم خصوصی")},
        {QStringLiteral("privacyHint"),
         QStringLiteral(
             "اطلاعات فقط در محدوده موسسه و کلاس‌های شما نمایش داده می‌شود")},
        {QStringLiteral("logout"), QStringLiteral("خروج از حساب")},
        {QStringLiteral("avatar"), QStringLiteral("نشان حساب")},
        {QStringLiteral("licencesTitle"),
         QStringLiteral("مجوزهای نرم‌افزارهای به‌کاررفته")},
        {QStringLiteral("licencesIntro"),
         QStringLiteral(
             "زفامو با این نرم‌افزارها و قلم‌ها ساخته شده است. متن کامل مجوز هر یک همراه برنامه است.")},
        {QStringLiteral("close"), QStringLiteral("بستن")},
        {QStringLiteral("showLicence"), QStringLiteral("نمایش متن مجوز")}};
}

QString ProfilePage::aboutTitle() const
{
    return QStringLiteral("زفامو ") + AppConfig::version();
}

// Gathers lines until a blank one closes the run. "a\r\nb\r\n\r\n\r\nc" gives two paragraphs,
// "a\nb" and "c"; an empty text gives an empty list.
QStringList ProfilePage::paragraphsOf(const QString &text)
{
    QStringList paragraphs;
    QStringList lines;
    // Does nothing when no lines are waiting, so blank lines in a row, or at either end of the
    // text, add no empty paragraph.
    const auto endParagraph = [&] {
        if (!lines.isEmpty())
            paragraphs.append(lines.join(u'\n'));
        lines.clear();
    };
    QString unified = text;
    // The pair goes first: replacing \r on its own earlier would turn each \r\n into two breaks,
    // and every line would become a paragraph of its own.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString &line : unified.split(u'\n')) {
        if (line.trimmed().isEmpty())
            endParagraph();
        else
            lines.append(line);
    }
    // Closes the last run, which need not have a blank line after it.
    endParagraph();
    return paragraphs;
}

QVariantList ProfilePage::licences()
{
    struct Entry
    {
        const char *name;
        const char *licence;
        const char *file;
    };
    static const Entry entries[] = {
        {"Qt 6", "LGPL-3.0", ":/assets/licenses/Qt-LGPL-3.0.txt"},
        {"QCoro", "MIT", ":/assets/licenses/QCoro-MIT.txt"},
        {"JSON for Modern C++ (nlohmann/json)", "MIT", ":/assets/licenses/nlohmann-json-MIT.txt"},
        {"QtKeychain", "BSD-2-Clause", ":/assets/licenses/QtKeychain-BSD-2-Clause.txt"},
        {"Vazirmatn", "SIL OFL 1.1", ":/assets/fonts/Vazirmatn-OFL.txt"},
        {"Material Icons", "Apache-2.0", ":/assets/fonts/MaterialIcons-LICENSE.txt"},
    };
    // Filled on the first call and kept for the life of the process, so the files are read once. A
    // file that does not open still gets its entry, with empty text and no paragraphs, and is not
    // tried again.
    static QVariantList out;
    if (!out.isEmpty())
        return out;
    for (const Entry &e : entries) {
        QFile file(QString::fromLatin1(e.file));
        QString text;
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
        else
            qCWarning(lcApp) << "licence text missing:" << e.file;
        out.append(QVariantMap{{QStringLiteral("name"), QString::fromUtf8(e.name)},
                               {QStringLiteral("licence"), QString::fromLatin1(e.licence)},
                               {QStringLiteral("text"), text},
                               {QStringLiteral("paragraphs"), paragraphsOf(text)}});
    }
    return out;
}

void ProfilePage::start()
{
    const QString name = Session::displayName();
    // The same name again emits nothing, which spares the QML bindings a needless update.
    if (name == m_displayName)
        return;
    m_displayName = name;
    Q_EMIT changed();
}

void ProfilePage::openChangePassword()
{
    if (m_signingOut)
        return;
    Routes::openChangePassword();
}

void ProfilePage::openSettings()
{
    if (m_signingOut)
        return;
    Routes::openSettings();
}

void ProfilePage::openDownloadedFiles()
{
    if (m_signingOut)
        return;
    Routes::openDownloadedFiles();
}

void ProfilePage::logout()
{
    if (m_signingOut)
        return;
    // Set and announced before the coroutine starts, because runLogout() runs on this call's stack
    // up to its first suspension. A second click meanwhile finds the flag set and returns.
    m_signingOut = true;
    Q_EMIT changed();
    runLogout();
}

QCoro::Task<> ProfilePage::runLogout()
{
    // The sign-out runs to its end whatever happens to this page meanwhile (a back press while the
    // store is still removing): it always ends on the login screen, never in a signed-out shell.
    std::exception_ptr failure;
    try {
        co_await Session::clear();
    } catch (const std::exception &e) {
        // The account cannot come back (its preferences are gone), but the token is still stored:
        // the student is told, and the next start removes it.
        qCWarning(lcApp).noquote() << "sign-out left the token stored:" << failureText(e);
        // Holds the exception past the end of the handler, so that it can be shown once the login
        // screen has been opened.
        failure = std::current_exception();
    }
    // Reached after success and failure alike. The error that may follow is given the
    // application's navigator, since this page may be gone by then.
    Routes::openLogin();
    if (failure)
        ShowToastError::showError(failure, &StudentApp::studentNavigatorKey());
}

} // namespace zefamo
