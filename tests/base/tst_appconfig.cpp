/*
 * Checks which server origins AppConfig accepts as an override, how it normalises them, and the
 * fixed identity of this build. The origin is process-wide state, so each row first sets a known
 * one and then tries its own. No window is needed, hence the guiless main.
 */
#include "base/AppConfig.h"

#include <QtTest>

using namespace zefamo;

class AppConfigTest : public QObject
{
    Q_OBJECT
private slots:
    void originOverride_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("origin");
        QTest::newRow("https host") << "https://portal.zefa.ir" << true << "https://portal.zefa.ir";
        QTest::newRow("https with trailing slash")
            << "https://portal.zefa.ir/" << true << "https://portal.zefa.ir";
        // Surrounding spaces and repeated slashes at the end are both removed, so request paths
        // can be appended to one fixed form.
        QTest::newRow("https with trailing slashes")
            << " https://portal.zefa.ir// " << true << "https://portal.zefa.ir";
        QTest::newRow("https with port") << "https://10.0.0.5:8443" << true << "https://10.0.0.5:8443";
        // Plain http is accepted for the machine itself only. The rows below show that a private
        // network address does not count as such, and that the host must match as a whole, not by
        // its beginning.
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8787" << true << "http://127.0.0.1:8787";
        QTest::newRow("http loopback other v4") << "http://127.0.0.2:8787" << true << "http://127.0.0.2:8787";
        QTest::newRow("http localhost") << "http://localhost:8787" << true << "http://localhost:8787";
        QTest::newRow("http loopback v6") << "http://[::1]:8787/" << true << "http://[::1]:8787";
        QTest::newRow("http remote") << "http://portal.zefa.ir" << false << "";
        QTest::newRow("http private address") << "http://192.168.1.10" << false << "";
        QTest::newRow("http host that starts like localhost")
            << "http://localhost.evil.example" << false << "";
        // An override is a bare origin: a path, a query or a user name makes it invalid and is not
        // silently dropped.
        QTest::newRow("with path") << "https://portal.zefa.ir/api" << false << "";
        QTest::newRow("with query") << "https://portal.zefa.ir?x=1" << false << "";
        QTest::newRow("with user") << "https://me@portal.zefa.ir" << false << "";
        QTest::newRow("ftp") << "ftp://portal.zefa.ir" << false << "";
        QTest::newRow("no scheme") << "portal.zefa.ir" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void originOverride()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QFETCH(QString, origin);
        // The starting origin makes a refusal visible: after a rejected url it must still be in
        // force.
        QVERIFY(AppConfig::setApiBaseUrl(QStringLiteral("https://before.example")));
        QString error;
        QCOMPARE(AppConfig::setApiBaseUrl(url, &error), accepted);
        QCOMPARE(AppConfig::apiBaseUrl(), accepted ? origin : QStringLiteral("https://before.example"));
        // The error text is filled exactly when the url is refused.
        QCOMPARE(error.isEmpty(), accepted);
    }

    void buildSettings()
    {
        QCOMPARE(AppConfig::applicationId(), QStringLiteral("ir.zefa.student"));
        QCOMPARE(AppConfig::applicationKind(), QStringLiteral("student"));
        QCOMPARE(AppConfig::platform(), QStringLiteral("windows"));
        QCOMPARE(AppConfig::channel(), QStringLiteral("website"));
    }
};

QTEST_GUILESS_MAIN(AppConfigTest)
#include "tst_appconfig.moc"
