#include "PrivateFiles.h"

#include "Logging.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace zefamo {

namespace {
QString g_testFolder;

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                QFileDevice::WriteUser | QFileDevice::ExeUser;
} // namespace

void PrivateFiles::setFolderForTests(const QString &folder)
{
    g_testFolder = folder;
}

QString PrivateFiles::folder()
{
    const QString base = g_testFolder.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                             : g_testFolder;
    if (base.isEmpty())
        return {};
    const QString path = base + QStringLiteral("/copies");
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path)) {
        qCWarning(lcApp) << "the folder of working copies cannot be made";
        return {};
    }
    // Owner-only, also when an older version or another program made it open to others.
    if (QFile::permissions(path) != kOwnerOnly && !QFile::setPermissions(path, kOwnerOnly)) {
        qCWarning(lcApp) << "the folder of working copies cannot be made private";
        return {};
    }
    return path;
}

void PrivateFiles::removeAll()
{
    removeOlderThan(std::chrono::seconds(-1));
}

void PrivateFiles::removeOlderThan(std::chrono::seconds age)
{
    const QString path = folder();
    if (path.isEmpty())
        return;
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-age.count());
    int left = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (age.count() >= 0 && info.lastModified() > limit)
            continue;
        if (!QFile::remove(info.filePath()))
            ++left;
    }
    if (left > 0)
        qCInfo(lcApp) << left << "working copies are still in use and stay until a later start";
}

} // namespace zefamo
