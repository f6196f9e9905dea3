/*
 * Checks computer-wide settings by their effects: values set through a page are looked for in the
 * stored preferences, in a second page, in the autostart entry, in Qt's application proxy and in
 * the requests a recording server receives. The escaping of the autostart command is tested
 * directly on its function, without a page. The tests that use a page start with their own
 * TestEnv, but the application proxy and the configuration folder are shared by the whole process.
 * For that reason init and cleanup put the proxy back to its default choice around each run.
 */
#include "TestEnv.h"

#include "account/SettingsPage.h"
#include "base/AppConfig.h"
#include "base/Autostart.h"
#include "server/ApiClient.h"
#include "server/AppPreferences.h"
#include "server/ProxySettings.h"

#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;

// The settings of this computer: they are kept in the settings file, outlive a sign-out, and take
// effect at once.
class SettingsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    // Qt Test calls this before every test function and every data row, so a proxy saved by one
    // row of proxyChoices is gone when the next begins.
    void init()
    {
        // The autostart entry goes to this user's configuration folder: here, a folder of the test.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        ProxySettings::apply(ProxySettings::Choice());
    }
    void cleanup()
    {
        // A failed check returns from its test at once, perhaps before the test took its message;
        // taking it here keeps it out of the next test.
        takeToast();
        ProxySettings::apply(ProxySettings::Choice());
    }

    void switchesAreKeptAndOutliveSignOut()
    {
        TestEnv env;
        {
            // The inner block destroys this page before anything is read back, so the values
            // checked below cannot come from its members.
            SettingsPage page;
            QVERIFY(page.notifications());
            QVERIFY(page.closeToTray());
            page.setNotifications(false);
            page.setCloseToTray(false);
        }
        AppPreferences::clearAccountPreferences(env.prefs());
        QSettings file(env.prefs().fileName(), QSettings::IniFormat);
        QCOMPARE(file.value(AppPreferences::notificationsKey).toBool(), false);
        SettingsPage again;
        QVERIFY(!again.notifications());
        QVERIFY(!again.closeToTray());
    }

    void startWithTheSystem()
    {
        TestEnv env;
        SettingsPage page;
        QVERIFY(!page.startWithSystem());
        page.setStartWithSystem(true);
        QVERIFY(page.startWithSystem());
        QFile entry(Autostart::entryPath());
        QVERIFY(entry.fileName().startsWith(m_config.path()));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        // The leading line break makes sure Exec starts a line of its own. The path is compared
        // unescaped, which holds only while the test program's own path has no character that
        // desktopExec changes.
        QVERIFY2(text.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath() + u'"'),
                 qPrintable(text));
        entry.close();
        // A second page, made while the first still lives, must also see the switch on, so the
        // state is not held in one page alone.
        QVERIFY(SettingsPage().startWithSystem());
        page.setStartWithSystem(false);
        QVERIFY(!QFile::exists(Autostart::entryPath()));

        // A folder that cannot be written: the switch stays off and the student is told.
        QFile blocker(m_config.filePath(QStringLiteral("autostart")));
        QVERIFY(QDir(m_config.path()).removeRecursively() || true);
        // The removal above takes the configuration folder itself away too, and the blocking file
        // can only be created in a folder that exists.
        QDir().mkpath(m_config.path());
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder would be
        blocker.close();
        page.setStartWithSystem(true);
        QVERIFY(!page.startWithSystem());
        QCOMPARE(takeToast(), SettingsPage::autostartFailedMessage);
        // The temporary folder lives as long as the test object, so a file left here would block
        // autostart for later tests too.
        QFile::remove(blocker.fileName());
    }

    // The program's path, whoever named its folder, runs that program and nothing else.
    void desktopExec_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec"); // empty: refused
        QTest::newRow("plain") << "/usr/bin/zefamo"
                               << "\"/usr/bin/zefamo\"";
        QTest::newRow("spaces and Persian") << "/opt/برنامه ها/zefamo"
                                            << "\"/opt/برنامه ها/zefamo\"";
        // Two layers of escaping add up: quoting puts a backslash before the dollar sign or
        // backtick, then the desktop file's string rule doubles that backslash. In the result, $
        // has two backslashes before it.
        QTest::newRow("shell characters") << "/home/a$b/`id`/x"
                                          << "\"/home/a\\\\$b/\\\\`id\\\\`/x\"";
        // By the same two steps a quote becomes two backslashes and a quote, and a single
        // backslash becomes four.
        QTest::newRow("quote and backslash") << "/tmp/q\"x\\y"
                                             << "\"/tmp/q\\\\\"x\\\\\\\\y\"";
        // A percent sign starts a field code in Exec, so %u would be replaced at launch; doubled,
        // it stands for itself.
        QTest::newRow("field code") << "/tmp/100%u/zefamo"
                                    << "\"/tmp/100%%u/zefamo\"";
        // A line break would end the Exec line and turn the rest of the path into a key of its
        // own, here Hidden=true, so the path is refused instead of escaped.
        QTest::newRow("a new line") << "/tmp/x\nHidden=true/zefamo" << QString();
        QTest::newRow("a carriage return") << "/tmp/x\rExec=sh/zefamo" << QString();
    }
    void desktopExec()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        const std::optional<QString> made = Autostart::desktopExec(path);
        // A refusal has no value and is compared as an empty string; accepted paths cannot be
        // mistaken for it, since they have at least their quotes.
        QCOMPARE(made.value_or(QString()), exec);
    }

    void proxyChoices_data()
    {
        // Mode 1 is no proxy, 2 is HTTP and 3 is SOCKS5; 0, the system's proxy, is where each row
        // starts.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("error"); // empty: saved
        const QString badHost =
            QStringLiteral("نشانی پراکسی را درست بنویسید (مثلاً proxy.example.ir یا 10.0.0.1).");
        const QString badPort = QStringLiteral("درگاه پراکسی عددی از ۱ تا ۶۵۵۳۵ است.");
        QTest::newRow("http") << 2 << "proxy.example.ir"
                              << "8080" << QString();
        // The spaces around the host are trimmed and the Persian digits are read as 1080. A space
        // inside the host, as in a later row, is an error.
        QTest::newRow("socks5, Persian digits") << 3 << " 10.0.0.1 "
                                                << "۱۰۸۰" << QString();
        // Without a proxy, the empty host and port are no error.
        QTest::newRow("none") << 1 << ""
                              << "" << QString();
        QTest::newRow("no host") << 2 << ""
                                 << "8080" << badHost;
        QTest::newRow("a scheme") << 2 << "http://proxy"
                                  << "8080" << badHost;
        QTest::newRow("a user") << 2 << "me@proxy"
                                << "8080" << badHost;
        QTest::newRow("a space") << 3 << "pro xy"
                                 << "8080" << badHost;
        QTest::newRow("a port in the host") << 2 << "proxy:80"
                                            << "8080" << badHost;
        QTest::newRow("a query") << 2 << "proxy?x"
                                 << "8080" << badHost;
        QTest::newRow("a fragment") << 2 << "proxy#y"
                                    << "8080" << badHost;
        QTest::newRow("an IPv6 address") << 3 << "[::1]"
                                         << "1080" << QString();
        QTest::newRow("port 0") << 2 << "proxy"
                                << "0" << badPort;
        QTest::newRow("port too big") << 2 << "proxy"
                                      << "70000" << badPort;
        QTest::newRow("port not a number") << 2 << "proxy"
                                           << "هشتاد" << badPort;
    }
    void proxyChoices()
    {
        QFETCH(int, mode);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, error);
        TestEnv env;
        SettingsPage page;
        QCOMPARE(page.proxyMode(), 0);
        page.setProxyMode(mode);
        page.setProxyHost(host);
        page.setProxyPort(port);
        QVERIFY(page.proxyEdited());
        QCOMPARE(page.saveProxy(), error.isEmpty());
        QCOMPARE(page.proxyError(), error);
        const QNetworkProxy applied = QNetworkProxy::applicationProxy();
        if (!error.isEmpty()) {
            // Nothing changes: the system's proxy stays, and nothing is stored.
            QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
            // The mode alone would be valid, yet it is not stored either: a refused host or port
            // holds back the whole choice.
            QVERIFY(!env.prefs().contains(ProxySettings::modeKey));
            return;
        }
        QVERIFY(!page.proxyEdited());
        QCOMPARE(takeToast(), SettingsPage::savedMessage);
        if (mode == 1) {
            QCOMPARE(applied.type(), QNetworkProxy::NoProxy);
        } else {
            QCOMPARE(applied.type(), mode == 2 ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy);
            QString bare = host.trimmed();
            // The page keeps the brackets of an IPv6 address but the applied proxy has none:
            // "[::1]" has 5 characters, and the 3 from index 1 are "::1".
            if (bare.startsWith(u'['))
                bare = bare.mid(1, bare.size() - 2);
            QCOMPARE(applied.hostName(), bare);
            // QString::toInt does not read Persian digits, so the expected number for that row is
            // given by hand.
            QCOMPARE(int(applied.port()), port == QStringLiteral("۱۰۸۰") ? 1080 : port.toInt());
        }
        // Kept for the computer: a new page and a sign-out see the same choice.
        AppPreferences::clearAccountPreferences(env.prefs());
        SettingsPage again;
        QCOMPARE(again.proxyMode(), mode);
        QCOMPARE(again.proxyHost(), mode == 1 ? QString() : host.trimmed());
        QVERIFY(!again.proxyEdited());
    }

    // Every client's requests go the chosen way from the moment it is saved: a sign-in arrives at
    // the HTTP proxy as a tunnel to the portal (the password inside it, never readable there).
    void requestsGoThroughTheChosenProxy()
    {
        TestEnv env;
        RecordingServer proxy;
        QVERIFY(proxy.start());
        SettingsPage page;
        page.setProxyMode(2);
        page.setProxyHost(QStringLiteral("127.0.0.1"));
        page.setProxyPort(QString::number(QUrl(proxy.origin()).port()));
        QVERIFY2(page.saveProxy(), qPrintable(page.proxyError() + u' ' + proxy.origin()));
        // Names under .invalid never resolve, so the sign-in can get no further than the proxy;
        // https is what makes the client ask for a tunnel with CONNECT.
        QVERIFY(AppConfig::setApiBaseUrl(QStringLiteral("https://portal.invalid")));
        try {
            runTask(ApiClient().login(QStringLiteral("sara"), QStringLiteral("secret")));
        } catch (const std::exception &) {
            // The stand-in proxy opens no tunnel: the request fails after it arrived there.
        }
        const QList<RecordingServer::Request> seen = proxy.requests();
        // Guards the call to first(), which needs a filled list, and keeps the loop below from
        // passing with nothing to look at.
        QVERIFY(!seen.isEmpty());
        const RecordingServer::Request &first = seen.first();
        QCOMPARE(first.method, QByteArray("CONNECT"));
        // The address names no port; 443 is the default of https, and CONNECT has to spell it out.
        QVERIFY2(first.path.startsWith("portal.invalid:443"), first.path.constData());
        for (const RecordingServer::Request &request : seen)
            QVERIFY(!request.body.contains("secret") && !request.path.contains("secret"));
        takeToast();
    }
};

// QTEST_MAIN creates the application object that applicationFilePath needs. The moc output is
// included after the class because a Q_OBJECT class defined in a .cpp file has no header to
// generate it from.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
