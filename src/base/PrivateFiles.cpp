/*
 * Places the working copies, the drafts and the offline copies under the system's cache and data
 * locations and clears the first two. Each public folder function works out its path and hands it
 * to privateFolder(), which creates it and restricts its permissions on every call. An empty
 * string means failure throughout, so the removal functions stop early on one. Removal goes on
 * past a file that cannot be deleted.
 */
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
QString g_testDraftsFolder;

// The execute bits are what let the owner enter a directory. Qt reports the owner's and the
// current user's rights as separate flags, and privateFolder() compares the whole set, so both are
// listed.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                QFileDevice::WriteUser | QFileDevice::ExeUser;
} // namespace

void PrivateFiles::setFolderForTests(const QString &folder)
{
    g_testFolder = folder;
}

// Makes `path` when missing and keeps it owner-only, also when an older version or another program
// made it open to others; empty when either fails.
static QString privateFolder(const QString &path, const char *what)
{
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path)) {
        qCWarning(lcApp) << "the folder of" << what << "cannot be made";
        return {};
    }
    if (QFile::permissions(path) != kOwnerOnly && !QFile::setPermissions(path, kOwnerOnly)) {
        qCWarning(lcApp) << "the folder of" << what << "cannot be made private";
        return {};
    }
    return path;
}

void PrivateFiles::setDraftsFolderForTests(const QString &folder)
{
    g_testDraftsFolder = folder;
}

QString PrivateFiles::folder()
{
    const QString base = g_testFolder.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                             : g_testFolder;
    // Without this check an empty base would turn into "/copies" at the root of the file system.
    if (base.isEmpty())
        return {};
    return privateFolder(base + QStringLiteral("/copies"), "working copies");
}

static QString dataBase()
{
    // Drafts and offline copies share this base, so the test override moves both.
    return g_testDraftsFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                        : g_testDraftsFolder;
}

QString PrivateFiles::draftsFolder()
{
    const QString base = dataBase();
    if (base.isEmpty())
        return {};
    return privateFolder(base + QStringLiteral("/drafts"), "draft attachments");
}

QString PrivateFiles::offlineFolder()
{
    const QString base = dataBase();
    if (base.isEmpty())
        return {};
    return privateFolder(base + QStringLiteral("/offline"), "offline copies");
}

QString PrivateFiles::ownerOnlyFolder(const QString &path)
{
    return privateFolder(path, "an account's offline copies");
}

void PrivateFiles::removeAll()
{
    // A negative age switches off the date test in removeOlderThan(), so even a copy dated in the
    // future goes. The offline folder is not touched here.
    removeOlderThan(std::chrono::seconds(-1));
    const QString drafts = draftsFolder();
    if (drafts.isEmpty())
        return;
    QDirIterator it(drafts, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (!QFile::remove(it.filePath()))
            qCWarning(lcApp) << "a draft attachment could not be removed";
    }
}

void PrivateFiles::removeOlderThan(std::chrono::seconds age)
{
    const QString path = folder();
    if (path.isEmpty())
        return;
    // With an age of 3600 seconds at 12:00 the limit is 11:00: a copy changed at 11:30 stays, one
    // changed at 10:30 goes.
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-age.count());
    int left = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (age.count() >= 0 && info.lastModified() > limit)
            continue;
        // A failed removal is only counted, so one file in use does not keep the others from
        // going.
        if (!QFile::remove(info.filePath()))
            ++left;
    }
    if (left > 0)
        qCInfo(lcApp) << left << "working copies are still in use and stay until a later start";
}

} // namespace zefamo
