#pragma once

#include "AppDistribution.h"

#include <QCoroTask>
#include <QObject>
#include <QRectF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>

namespace zefamo {

// The profile's two rows for recommending the application and writing to support, with their
// fallbacks: the clipboard and a notice, then a dialog for copying by hand.
class DistributionActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool resolving READ resolving NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString supportAddress READ supportAddress CONSTANT)
    // The text of the "کپی اطلاعات" dialog while it is open, else empty.
    Q_PROPERTY(QString copyText READ copyText NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    static inline const QString supportSubject = QStringLiteral("پشتیبانی زفامو");
    static inline const QString noMailNotice =
        QStringLiteral("برنامهٔ ایمیل در دسترس نیست؛ نشانی پشتیبانی کپی شد.");
    static inline const QString noShareNotice = QStringLiteral(
        "اشتراک‌گذاری در دسترس نیست؛ متن معرفی و لینک برنامه کپی شد. آن را در پیامک یا پیام‌رسان جایگذاری کنید.");

    // How long the support row rests after the mail program was asked to open.
    static constexpr std::chrono::milliseconds mailSettle{1500};

    explicit DistributionActions(QObject *parent = nullptr);

    bool resolving() const { return m_resolving; }
    bool busy() const { return m_busy || !m_copyText.isEmpty(); }
    QString supportAddress() const;
    QString copyText() const { return m_copyText; }
    QVariantMap texts() const;
    AppDistribution distribution() const { return m_distribution; }

    // "mailto:" + the support address + "?subject=" + the subject percent-encoded (UTF-8).
    static QString supportUri();
    // Two lines of Persian text, then the link on its own line.
    static QString shareText(const AppDistribution &distribution);

    // Asks for the distribution (done once, when the rows appear).
    Q_INVOKABLE void start();
    Q_INVOKABLE void support();
    // `origin` is the rows' area in window coordinates (empty when not laid out).
    Q_INVOKABLE void share(const QRectF &origin);
    // The "کپی اطلاعات" dialog was closed.
    Q_INVOKABLE void closeCopyDialog();

Q_SIGNALS:
    void changed();
    // A brief message for the strip at the bottom of the window.
    void notice(const QString &text);

private:
    QCoro::Task<> resolve();
    QCoro::Task<> runShare(std::optional<QRectF> origin);
    void copyOrShow(const QString &text, const QString &noticeText);
    void setBusy(bool busy);

    AppDistribution m_distribution;
    bool m_started = false;
    bool m_resolving = true;
    bool m_busy = false;
    QString m_copyText;
};

} // namespace zefamo
