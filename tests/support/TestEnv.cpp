#include "TestEnv.h"

#include "base/AppConfig.h"
#include "base/AppMetadata.h"
#include "base/IsoDateTime.h"
#include "base/PrivateFiles.h"
#include "frame/RowsModel.h"
#include "frame/ShowToastError.h"
#include "frame/ToastHost.h"
#include "server/AppPreferences.h"
#include "server/Session.h"
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QTimer>

namespace {
// Unless a test says otherwise the update gate meets another application's metadata and stays
// out of the way (no check, nothing covering the screens).
class OtherApplication : public zefamo::AppMetadata
{
public:
    void getAppInfo(QObject *context, Reply reply) override
    {
        QTimer::singleShot(0, context, [reply = std::move(reply)] {
            reply(QVariantMap{{QStringLiteral("packageName"), QStringLiteral("some.other.app")},
                              {QStringLiteral("buildNumber"), 1}});
        });
    }
};
OtherApplication g_otherApplication;
} // namespace

TestEnv::TestEnv(bool tls)
{
    zefamo::AppMetadata::setCurrent(&g_otherApplication);
    // Every list a screen shows is checked, while the test runs, against the rules of item models.
    zefamo::RowsModel::setOnCreated([](zefamo::RowsModel *model) {
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal, model);
    });
    if (tls)
        RecordingServer::trustTestCertificate();
    if (!server.start(tls))
        qFatal("cannot listen on loopback");
    zefamo::AppConfig::setApiBaseUrl(server.origin());
    zefamo::AppPreferences::useFile(dir.filePath(QStringLiteral("prefs.ini")));
    // Working copies go to this test's own folder, removed with it.
    zefamo::PrivateFiles::setFolderForTests(dir.filePath(QStringLiteral("cache")));
    zefamo::PrivateFiles::setDraftsFolderForTests(dir.filePath(QStringLiteral("data")));
    zefamo::Session::setSecureStore(&store);
    zefamo::Session::setOnExpired([this] { ++expiredHookRuns; });
    zefamo::ShowToastError::resetMemory();
    zefamo::ToastHost::instance().closeAll();
}

TestEnv::~TestEnv()
{
    // What still waits for the store ends now, while this test's preferences, hook and folders are
    // in place, and never runs into the next test.
    store.abandon();
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    zefamo::RowsModel::setOnCreated(nullptr);
    zefamo::AppMetadata::setCurrent(nullptr);
    zefamo::Session::setOnExpired({});
    zefamo::Session::setSecureStore(nullptr);
    zefamo::PrivateFiles::setFolderForTests({});
    zefamo::PrivateFiles::setDraftsFolderForTests({});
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
    // Issued by the portal the test speaks to.
    prefs().setValue(zefamo::Session::originKey, zefamo::Session::origin());
    prefs().sync();
}

QString takeToast()
{
    zefamo::ToastHost &host = zefamo::ToastHost::instance();
    const QString text = host.shown() ? host.text() : QString();
    host.closeAll();
    zefamo::ShowToastError::resetMemory();
    return text;
}
