#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace zefamo {

// The application's own metadata, as the installed program knows it: "packageName" (the
// application id) and "buildNumber" (fixed when the program is built).
class AppMetadata
{
public:
    using Reply = std::function<void(std::optional<QVariantMap>)>;

    virtual ~AppMetadata() = default;
    // Answers `reply` on a later turn of the event loop while `context` lives (or never, when the
    // source of the metadata is missing).
    virtual void getAppInfo(QObject *context, Reply reply) = 0;

    static AppMetadata &current();
    // Replaces the source for the whole process; nullptr restores the program's own.
    static void setCurrent(AppMetadata *metadata);
};

} // namespace zefamo
