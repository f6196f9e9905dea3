#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The signed-in student replaces the password: the current one and the new one twice, one
// request through the portal client. The student stays signed in.
class ChangePasswordPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChangePasswordPageLogic)
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString repeatPassword READ repeatPassword WRITE setRepeatPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool hidden READ hidden NOTIFY changed)
    Q_PROPERTY(bool backAllowed READ backAllowed NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    static inline const QString currentMissingMessage = QStringLiteral("رمز فعلی را وارد کنید.");
    static inline const QString lengthMessage = QStringLiteral("رمز جدید باید بین ۶ تا ۲۵۶ کاراکتر باشد.");
    static inline const QString mismatchMessage = QStringLiteral("تکرار رمز جدید یکسان نیست.");
    static inline const QString doneMessage = QStringLiteral("رمز عبور با موفقیت تغییر کرد.");

    using QObject::QObject;

    QString currentPassword() const { return m_current; }
    void setCurrentPassword(const QString &value);
    QString newPassword() const { return m_new; }
    void setNewPassword(const QString &value);
    QString repeatPassword() const { return m_repeat; }
    void setRepeatPassword(const QString &value);
    bool saving() const { return m_saving; }
    bool hidden() const { return m_hidden; }
    bool backAllowed() const { return !m_saving; }
    QString toggleText() const;
    QVariantMap texts() const;

    // Checks the three fields and sends one change request.
    Q_INVOKABLE void save();
    // Leaves the page, unless a change is being saved.
    Q_INVOKABLE void back();
    Q_INVOKABLE void toggleHidden();

Q_SIGNALS:
    void fieldsChanged();
    void changed();
    void focusReleased();

private:
    QCoro::Task<> run();
    void setSaving(bool saving);

    QString m_current;
    QString m_new;
    QString m_repeat;
    bool m_saving = false;
    bool m_hidden = true;
};

} // namespace zefamo
