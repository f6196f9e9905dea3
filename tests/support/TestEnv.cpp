#include "TestEnv.h"

#include "app/AppConfig.h"
#include "frame/ShowToastError.h"
#include "frame/ToastHost.h"
#include "persian/IsoDateTime.h"
#include "server/AppPreferences.h"
#include "server/Session.h"

TestEnv::TestEnv(bool tls)
{
    if (tls)
        RecordingServer::trustTestCertificate();
    if (!server.start(tls))
        qFatal("cannot listen on loopback");
    zefamo::AppConfig::setApiBaseUrl(server.origin());
    zefamo::AppPreferences::useFile(dir.filePath(QStringLiteral("prefs.ini")));
    zefamo::Session::setSecureStore(&store);
    zefamo::Session::setOnExpired([this] { ++expiredHookRuns; });
    zefamo::ShowToastError::resetMemory();
    zefamo::ToastHost::instance().closeAll();
}

TestEnv::~TestEnv()
{
    zefamo::Session::setOnExpired({});
    zefamo::Session::setSecureStore(nullptr);
    zefamo::AppPreferences::useFile(dir.filePath(QStringLiteral("closed.ini")));
}

QSettings &TestEnv::prefs()
{
    return zefamo::AppPreferences::store();
}

void TestEnv::signIn(const QString &token, std::chrono::microseconds age)
{
    store.values.insert(zefamo::Session::tokenKey, token);
    const auto at = (clock.now() - age).time_since_epoch().count();
    prefs().setValue(zefamo::Session::signedInAtKey, zefamo::formatUtcMicros(at));
    prefs().setValue(zefamo::Session::displayNameKey, QStringLiteral("سارا محمدی"));
    prefs().sync();
}
