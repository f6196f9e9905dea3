#include "AppMetadata.h"

#include "base/AppConfig.h"

#include <QTimer>

namespace zefamo {

namespace {
// A desktop program carries its metadata in itself: the id and build number it was built with.
class BuiltInMetadata : public AppMetadata
{
public:
    void getAppInfo(QObject *context, Reply reply) override
    {
        QTimer::singleShot(0, context, [reply = std::move(reply)] {
            reply(QVariantMap{{QStringLiteral("packageName"), AppConfig::applicationId()},
                              {QStringLiteral("buildNumber"), AppConfig::buildNumber()}});
        });
    }
};

AppMetadata *g_metadata = nullptr;
} // namespace

AppMetadata &AppMetadata::current()
{
    static BuiltInMetadata builtIn;
    return g_metadata ? *g_metadata : builtIn;
}

void AppMetadata::setCurrent(AppMetadata *metadata)
{
    g_metadata = metadata;
}

} // namespace zefamo
