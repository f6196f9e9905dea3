/*
 * Holds the three password fields and the saving and hidden flags for a QML page, and sends the
 * change. save() checks the fields, raises the saving flag and starts run(), which awaits the
 * server and then either pops the page or shows the failure and frees the form for another try.
 * While the flag is up, save(), back() and toggleHidden() do nothing, but the field setters still
 * work.
 */
#include "ChangePasswordPage.h"

#include "base/JsonText.h"
#include "base/Navigator.h"
#include "frame/ShowToastError.h"
#include "server/ApiClient.h"

#include <QPointer>

namespace zefamo {

void ChangePasswordPage::setCurrentPassword(const QString &value)
{
    if (m_current == value)
        return;
    m_current = value;
    Q_EMIT fieldsChanged();
}

void ChangePasswordPage::setNewPassword(const QString &value)
{
    if (m_new == value)
        return;
    m_new = value;
    Q_EMIT fieldsChanged();
}

void ChangePasswordPage::setRepeatPassword(const QString &value)
{
    if (m_repeat == value)
        return;
    m_repeat = value;
    Q_EMIT fieldsChanged();
}

QString ChangePasswordPage::toggleText() const
{
    return m_hidden ? QStringLiteral("نمایش رمزها") : QStringLiteral("پنهان کردن رمزها");
}

QVariantMap ChangePasswordPage::texts() const
{
    return {
        {QStringLiteral("title"), QStringLiteral("تغییر رمز عبور")},
        {QStringLiteral("intro"), QStringLiteral("برای تغییر رمز عبور، رمز فعلی و رمز جدید را وارد کنید.")},
        {QStringLiteral("current"), QStringLiteral("رمز فعلی")},
        {QStringLiteral("newPassword"), QStringLiteral("رمز جدید (حداقل ۶ کاراکتر)")},
        {QStringLiteral("repeat"), QStringLiteral("تکرار رمز جدید")},
        {QStringLiteral("save"), QStringLiteral("ذخیره رمز جدید")},
        {QStringLiteral("icon"), QStringLiteral("رمز عبور")}};
}

void ChangePasswordPage::toggleHidden()
{
    if (m_saving)
        return;
    m_hidden = !m_hidden;
    Q_EMIT changed();
}

void ChangePasswordPage::setSaving(bool saving)
{
    m_saving = saving;
    Q_EMIT changed();
}

void ChangePasswordPage::save()
{
    if (m_saving)
        return;
    if (m_current.isEmpty()) {
        ShowToastError::showUnSuccess(currentMissingMessage, this);
        return;
    }
    // Lengths are counted in UTF-16 units: 6 and 256 pass, 5 and 257 do not.
    if (m_new.size() < 6 || m_new.size() > 256) {
        ShowToastError::showUnSuccess(lengthMessage, this);
        return;
    }
    if (m_repeat != m_new) {
        ShowToastError::showUnSuccess(mismatchMessage, this);
        return;
    }
    Q_EMIT focusReleased();
    setSaving(true);
    run();
}

QCoro::Task<> ChangePasswordPage::run()
{
    // The page can be destroyed while the request is pending. The pointer is then null, and no
    // member may be touched after the await.
    QPointer<ChangePasswordPage> self(this);
    try {
        const Json answer = co_await ApiClient().changePassword(m_current, m_new);
        if (!self)
            co_return;
        ShowToastError::showSuccess(jsonMessage(jsonMember(answer, "message")).value_or(doneMessage), this);
        setSaving(false);
        // The result true tells the opener that the password changed. The flag is lowered before
        // this, so nothing touches the page after the pop.
        StudentApp::studentNavigatorKey().popWithResult(true);
        co_return;
    } catch (const std::exception &failure) {
        // self.data() is null once the page is gone, where a plain this would dangle.
        ShowToastError::showError(failure, self.data());
    }
    if (self)
        setSaving(false);
}

void ChangePasswordPage::back()
{
    if (m_saving)
        return;
    StudentApp::studentNavigatorKey().pop();
}

} // namespace zefamo
