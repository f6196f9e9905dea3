#include "AppPreferences.h"

#include "base/Failures.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace zefamo {

namespace {
std::unique_ptr<QSettings> &instance()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}
} // namespace

QSettings &AppPreferences::store()
{
    auto &settings = instance();
    if (!settings) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(dir);
        settings =
            std::make_unique<QSettings>(dir + QStringLiteral("/preferences.ini"), QSettings::IniFormat);
        keepPrivate(settings->fileName());
    }
    return *settings;
}

void AppPreferences::useFile(const QString &path)
{
    instance() = std::make_unique<QSettings>(path, QSettings::IniFormat);
    keepPrivate(path);
}

void AppPreferences::keepPrivate(const QString &path)
{
    // The account's preferences hold unsent drafts among others: only their owner reads them. The
    // file is made now, empty, so that it is written with these permissions from the first time.
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();
    if (file.exists())
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void AppPreferences::clearAccountPreferences(QSettings &store)
{
    const QStringList keys = store.allKeys();
    for (const QString &key : keys) {
        if (key.startsWith(updateCachePrefix) || key.startsWith(computerPrefix))
            continue;
        store.remove(key);
    }
    store.sync();
    if (store.status() != QSettings::NoError)
        throw PlainFailure(QStringLiteral("تنظیمات برنامه ذخیره نشد"));
}

} // namespace zefamo
