#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The settings of this computer: desktop notifications, closing into the tray, starting with the
// system, and how the client reaches the portal (the system's proxy, none, or one the student
// names). Switches take effect at once; a proxy is checked and applied when saved.
class SettingsPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsPageLogic)
    Q_PROPERTY(bool notifications READ notifications WRITE setNotifications NOTIFY notificationsChanged)
    Q_PROPERTY(bool closeToTray READ closeToTray WRITE setCloseToTray NOTIFY closeToTrayChanged)
    Q_PROPERTY(bool trayAvailable READ trayAvailable CONSTANT)
    Q_PROPERTY(
        bool startWithSystem READ startWithSystem WRITE setStartWithSystem NOTIFY startWithSystemChanged)
    // 0 the system's, 1 none, 2 HTTP, 3 SOCKS5.
    Q_PROPERTY(int proxyMode READ proxyMode WRITE setProxyMode NOTIFY proxyChanged)
    Q_PROPERTY(QString proxyHost READ proxyHost WRITE setProxyHost NOTIFY proxyChanged)
    Q_PROPERTY(QString proxyPort READ proxyPort WRITE setProxyPort NOTIFY proxyChanged)
    Q_PROPERTY(bool proxyManual READ proxyManual NOTIFY proxyChanged)
    // The proxy fields differ from what is applied.
    Q_PROPERTY(bool proxyEdited READ proxyEdited NOTIFY proxyChanged)
    Q_PROPERTY(QString proxyError READ proxyError NOTIFY proxyErrorChanged)
    Q_PROPERTY(QStringList proxyModes READ proxyModes CONSTANT)
    // The space the downloaded files may take: one of filesLimits.
    Q_PROPERTY(int filesLimitIndex READ filesLimitIndex WRITE setFilesLimitIndex NOTIFY filesLimitChanged)
    Q_PROPERTY(QStringList filesLimits READ filesLimits CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    static inline const QString savedMessage = QStringLiteral("تنظیمات اتصال ذخیره شد.");
    static inline const QString autostartFailedMessage =
        QStringLiteral("اجرای خودکار زفامو تنظیم نشد. دسترسی پوشهٔ تنظیمات را بررسی کنید.");

    explicit SettingsPage(QObject *parent = nullptr);

    bool notifications() const { return m_notifications; }
    void setNotifications(bool on);
    bool closeToTray() const { return m_closeToTray; }
    void setCloseToTray(bool on);
    bool trayAvailable() const;
    bool startWithSystem() const { return m_startWithSystem; }
    void setStartWithSystem(bool on);
    int proxyMode() const { return m_mode; }
    void setProxyMode(int mode);
    QString proxyHost() const { return m_host; }
    void setProxyHost(const QString &host);
    QString proxyPort() const { return m_port; }
    void setProxyPort(const QString &port);
    bool proxyManual() const { return m_mode >= 2; }
    bool proxyEdited() const;
    QString proxyError() const { return m_error; }
    QStringList proxyModes() const;
    QVariantMap texts() const;
    int filesLimitIndex() const;
    void setFilesLimitIndex(int index);
    QStringList filesLimits() const;
    // The sizes offered for the downloaded files, in bytes.
    static QList<qint64> filesLimitChoices();

    // Checks the proxy fields and applies them to every request from now on.
    Q_INVOKABLE bool saveProxy();
    Q_INVOKABLE void back();
    Q_INVOKABLE void openDownloadedFiles();

Q_SIGNALS:
    void notificationsChanged();
    void closeToTrayChanged();
    void startWithSystemChanged();
    void proxyChanged();
    void proxyErrorChanged();
    void filesLimitChanged();

private:
    void setError(const QString &error);

    bool m_notifications = true;
    bool m_closeToTray = true;
    bool m_startWithSystem = false;
    int m_mode = 0;
    QString m_host;
    QString m_port;
    int m_appliedMode = 0;
    QString m_appliedHost;
    QString m_appliedPort;
    QString m_error;
};

} // namespace zefamo
