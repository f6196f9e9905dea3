#include "OfflineStore.h"

#include "AppPreferences.h"
#include "Session.h"
#include "base/Clock.h"
#include "base/FileSafety.h"
#include "base/Logging.h"
#include "base/MediaPlatformNative.h"
#include "base/PrivateFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>

namespace zefamo {

namespace {

const QString kConnection = QStringLiteral("zefamo-offline");
const QString kDatabaseName = QStringLiteral("cache.sqlite");
constexpr int kSchemaVersion = 1;
// SQLite's codes of a damaged file: "database disk image is malformed", "file is not a database".
constexpr int kCorrupt = 11;
constexpr int kNotADatabase = 26;

struct State
{
    QString folder; // the account folder the open database belongs to
    bool open = false;
    bool damaged = false; // found damaged while open: made anew at the next use
    int pageLimit = 0;
};
State &state()
{
    static State s;
    return s;
}

constexpr QFileDevice::Permissions kOwnerFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

qint64 nowMillis()
{
    return Clock::nowUtc().toMSecsSinceEpoch();
}

QDateTime fromMillis(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// The folder of the account `studentId` at `origin`: named by a digest, so the folder names say
// nothing of who signed in where.
QString folderOf(const QString &origin, const QString &studentId)
{
    const QString base = PrivateFiles::offlineFolder();
    if (base.isEmpty())
        return {};
    const QByteArray digest =
        QCryptographicHash::hash((origin + u'\n' + studentId).toUtf8(), QCryptographicHash::Sha256).toHex();
    return base + u'/' + QString::fromLatin1(digest.left(32));
}

QString storedStudent()
{
    return AppPreferences::store().value(Session::studentIdKey).toString();
}

bool isDamage(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // Extended codes carry the primary code in their low byte.
    return ok && ((code & 0xff) == kCorrupt || (code & 0xff) == kNotADatabase);
}

QString filesFolder(const QString &account)
{
    return account + QStringLiteral("/files");
}

void removeDatabaseFiles(const QString &folder)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(folder + u'/' + kDatabaseName + suffix);
}

void closeConnection()
{
    State &s = state();
    if (QSqlDatabase::contains(kConnection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
    s.open = false;
    s.folder.clear();
}

// Runs a prepared statement; a failure is logged, and a damaged file noted to be made anew.
bool run(QSqlQuery &query)
{
    if (query.exec())
        return true;
    qCWarning(lcApp).noquote() << "offline database:" << query.lastError().text();
    if (isDamage(query.lastError()))
        state().damaged = true;
    return false;
}

bool exec(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    query.prepare(statement);
    return run(query);
}

// Opens the database of `folder` and makes its tables; false when it is unusable.
bool openAt(const QString &folder)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    const QString file = folder + u'/' + kDatabaseName;
    if (!QFileInfo::exists(file)) {
        // Made owner-only before SQLite writes anything in it; its journals take its permissions.
        QFile made(file);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile))
            return false;
    }
    QFile::setPermissions(file, kOwnerFile);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        qCWarning(lcApp).noquote() << "offline database:" << db.lastError().text();
        return false;
    }
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
        check.value(0).toString() != QLatin1String("ok"))
        return false;
    // A statement still open holds a read transaction, in which the journal cannot change.
    check.finish();
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        return false;
    const int found = version.value(0).toInt();
    version.finish();
    if (found != 0 && found != kSchemaVersion)
        return false;
    // The write-ahead log is cut back after each checkpoint rather than keeping its largest size.
    if (!exec(db, QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !exec(db, QStringLiteral("PRAGMA synchronous=NORMAL")) ||
        !exec(db, QStringLiteral("PRAGMA journal_size_limit=1048576")) ||
        // Reads are a few small rows at a time: a quarter of a megabyte of pages cached, not SQLite's
        // default two.
        !exec(db, QStringLiteral("PRAGMA cache_size=-256")))
        return false;
    if (state().pageLimit > 0 && !exec(db, QStringLiteral("PRAGMA max_page_count=%1").arg(state().pageLimit)))
        return false;
    if (found != 0) {
        // Answers not brought up to date for long (a class long finished) go.
        QSqlQuery old(db);
        old.prepare(QStringLiteral("DELETE FROM answers WHERE saved_at < ?"));
        old.addBindValue(
            nowMillis() -
            std::chrono::duration_cast<std::chrono::milliseconds>(OfflineStore::answerAge).count());
        if (!old.exec())
            return false;
    }
    if (found == 0) {
        if (!db.transaction())
            return false;
        const bool made =
            exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS answers(path TEXT PRIMARY KEY, body BLOB NOT "
                                    "NULL, saved_at INTEGER NOT NULL)")) &&
            exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS files(source TEXT PRIMARY KEY, name TEXT NOT "
                                    "NULL, stored TEXT NOT NULL, size INTEGER NOT NULL, saved_at INTEGER NOT "
                                    "NULL, opened_at INTEGER NOT NULL)")) &&
            exec(db, QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
        if (!made || !db.commit()) {
            db.rollback();
            return false;
        }
    }
    return true;
}

// The open database of the signed-in account; an invalid one when nothing may be kept.
QSqlDatabase database()
{
    State &s = state();
    // Without SQLite's driver nothing is kept, and that is said once.
    static const bool driver = [] {
        const bool available = QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
        if (!available)
            qCWarning(lcApp) << "no SQLite driver: nothing is kept for reading offline";
        else if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             [] { closeConnection(); });
        return available;
    }();
    if (!driver)
        return {};
    const QString folder = OfflineStore::accountFolder();
    if (folder.isEmpty()) {
        if (s.open)
            closeConnection();
        return {};
    }
    if (s.open && s.folder == folder && !s.damaged)
        return QSqlDatabase::database(kConnection, false);
    const bool rebuild = s.damaged;
    closeConnection();
    s.damaged = false;
    if (PrivateFiles::ownerOnlyFolder(folder).isEmpty())
        return {};
    if (rebuild) {
        removeDatabaseFiles(folder);
        QDir(filesFolder(folder)).removeRecursively();
    }
    if (!openAt(folder)) {
        // Whatever is there cannot be read: it is made anew, once, without the files it listed.
        qCWarning(lcApp) << "the offline database could not be opened or was damaged; it is made anew";
        closeConnection();
        removeDatabaseFiles(folder);
        QDir(filesFolder(folder)).removeRecursively();
        if (!openAt(folder)) {
            qCWarning(lcApp) << "the offline database cannot be made; nothing is kept for now";
            closeConnection();
            return {};
        }
    }
    s.open = true;
    s.folder = folder;
    return QSqlDatabase::database(kConnection, false);
}

const QList<QRegularExpression> &keptPaths()
{
    // Ids are whole numbers; a date key or a recipient kind is one path segment.
    static const QList<QRegularExpression> paths = [] {
        QList<QRegularExpression> list;
        for (const char *pattern : {
                 R"(/api/portal/dashboard)",
                 R"(/api/portal/courses)",
                 R"(/api/portal/courses/\d{1,18})",
                 R"(/api/portal/classes\?history=(true|false))",
                 R"(/api/portal/classes/\d{1,18}/files)",
                 R"(/api/attendance/me)",
                 R"(/api/notifications)",
                 R"(/api/chat/classes)",
                 R"(/api/chat/recipients)",
                 R"(/api/chat/classes/\d{1,18}/(messages|members))",
                 R"(/api/chat/direct/[^/?#]{1,64}/\d{1,18}/messages)",
                 R"(/api/learning/classes/\d{1,18}/sessions)",
                 R"(/api/learning/classes/\d{1,18}/sessions/[^/?#]{1,64})",
             })
            list.append(
                QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))));
        return list;
    }();
    return paths;
}

// The folder of one source's copy: named by a digest of the source, holding the file under its
// own cleaned name (which the application that opens it shows).
QString sourceFolder(const QString &account, const QString &source)
{
    const QByteArray digest = QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256).toHex();
    return filesFolder(account) + u'/' + QString::fromLatin1(digest.left(24));
}

// Removes the copies opened least recently until the account's files fit the limit; `keep` stays.
void trimFiles(QSqlDatabase &db, const QString &account, const QString &keep)
{
    QSqlQuery total(db);
    total.prepare(QStringLiteral("SELECT COALESCE(SUM(size), 0) FROM files"));
    if (!run(total) || !total.next())
        return;
    qint64 used = total.value(0).toLongLong();
    total.finish();
    const qint64 limit = OfflineStore::filesLimit();
    if (used <= limit)
        return;
    QSqlQuery oldest(db);
    oldest.prepare(QStringLiteral("SELECT source, size FROM files WHERE source <> ? ORDER BY opened_at ASC"));
    // (A null text would bind as NULL, which no source differs from.)
    oldest.addBindValue(keep.isEmpty() ? QStringLiteral("") : keep);
    if (!run(oldest))
        return;
    QStringList gone;
    while (used > limit && oldest.next()) {
        gone.append(oldest.value(0).toString());
        used -= oldest.value(1).toLongLong();
    }
    oldest.finish();
    if (gone.isEmpty() || !db.transaction())
        return;
    for (const QString &source : gone) {
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM files WHERE source = ?"));
        remove.addBindValue(source);
        if (!run(remove)) {
            db.rollback();
            return;
        }
    }
    if (!db.commit()) {
        db.rollback();
        return;
    }
    for (const QString &source : gone)
        QDir(sourceFolder(account, source)).removeRecursively();
    qCInfo(lcApp) << gone.size() << "downloaded files opened least recently were removed to keep the limit";
}

// Records the copy of `source` at `stored` (relative to the account folder); false when the
// database would not take it.
bool recordFile(QSqlDatabase &db, const QString &source, const QString &name, const QString &stored,
                qint64 size)
{
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT OR REPLACE INTO files(source, name, stored, size, saved_at, opened_at) "
                       "VALUES(?, ?, ?, ?, ?, ?)"));
    const qint64 now = nowMillis();
    insert.addBindValue(source);
    insert.addBindValue(name);
    insert.addBindValue(stored);
    insert.addBindValue(size);
    insert.addBindValue(now);
    insert.addBindValue(now);
    if (!run(insert) || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

} // namespace

bool OfflineStore::keeps(const QString &path)
{
    // A segment "." or ".." names another path than it seems to.
    if (path.contains(QLatin1String("/./")) || path.contains(QLatin1String("/../")) ||
        path.endsWith(QLatin1String("/.")) || path.endsWith(QLatin1String("/..")))
        return false;
    for (const QRegularExpression &pattern : keptPaths()) {
        if (pattern.match(path).hasMatch())
            return true;
    }
    return false;
}

QString OfflineStore::accountFolder()
{
    if (!Session::signedInHere())
        return {};
    return folderOf(Session::origin(), storedStudent());
}

std::optional<OfflineStore::Answer> OfflineStore::answer(const QString &path)
{
    if (!keeps(path))
        return std::nullopt;
    QSqlDatabase db = database();
    if (!db.isValid())
        return std::nullopt;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT body, saved_at FROM answers WHERE path = ?"));
    query.addBindValue(path);
    if (!run(query) || !query.next())
        return std::nullopt;
    Json value = parseJson(query.value(0).toByteArray());
    if (value.is_discarded())
        return std::nullopt;
    return Answer{std::move(value), fromMillis(query.value(1).toLongLong())};
}

void OfflineStore::keepAnswer(const QString &path, const Json &value, const QString &account)
{
    if (!keeps(path) || account.isEmpty() || account != accountFolder())
        return;
    QSqlDatabase db = database();
    if (!db.isValid())
        return;
    const QByteArray body =
        QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (body.size() > answerLimit) {
        qCInfo(lcApp) << "an answer too large to keep for offline reading is only shown";
        return;
    }
    if (!db.transaction())
        return;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO answers(path, body, saved_at) VALUES(?, ?, ?)"));
    query.addBindValue(path);
    query.addBindValue(body);
    query.addBindValue(nowMillis());
    if (!run(query) || !db.commit()) {
        // A full disk or a damaged file: the last good answer stays.
        db.rollback();
        qCWarning(lcApp) << "an answer could not be kept for offline reading";
    }
}

std::optional<QString> OfflineStore::keptFile(const QString &source, bool opening)
{
    QSqlDatabase db = database();
    if (!db.isValid())
        return std::nullopt;
    const QString account = state().folder;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT stored FROM files WHERE source = ?"));
    query.addBindValue(source);
    if (!run(query) || !query.next())
        return std::nullopt;
    const QString path = account + u'/' + query.value(0).toString();
    query.finish();
    if (!QFileInfo(path).isFile()) {
        // Removed behind the client's back: the record goes too.
        forgetFile(source);
        return std::nullopt;
    }
    if (!opening)
        return path;
    QSqlQuery opened(db);
    opened.prepare(QStringLiteral("UPDATE files SET opened_at = ? WHERE source = ?"));
    opened.addBindValue(nowMillis());
    opened.addBindValue(source);
    run(opened);
    return path;
}

namespace {
// Keeps the copy of `source` (`size` bytes) under its cleaned `name`: `place` puts it at the path
// it is given (false when it could not); a copy that could run code, or that the database would
// not record, is taken back by `takeBack` and not kept. Then the files opened least recently go
// while the limit is passed.
std::optional<QString> keepCopy(const QString &source, const QString &name, qint64 size,
                                const std::function<bool(const QString &)> &place,
                                const std::function<void(const QString &)> &takeBack)
{
    if (source.isEmpty() || size > OfflineStore::filesLimit())
        return std::nullopt;
    QSqlDatabase db = database();
    if (!db.isValid())
        return std::nullopt;
    const QString account = state().folder;
    const QString folder = sourceFolder(account, source);
    QDir(folder).removeRecursively();
    if (PrivateFiles::ownerOnlyFolder(filesFolder(account)).isEmpty() ||
        PrivateFiles::ownerOnlyFolder(folder).isEmpty())
        return std::nullopt;
    const QString clean = MediaPlatformNative::name(name);
    const QString target = folder + u'/' + clean;
    if (!place(target)) {
        QDir(folder).removeRecursively();
        return std::nullopt;
    }
    QFile::setPermissions(target, kOwnerFile);
    // A file that could run code is never opened, only saved elsewhere: it is not kept.
    if (FileSafety::fileRunsCode(target) ||
        !recordFile(db, source, clean, QDir(account).relativeFilePath(target), size)) {
        takeBack(target);
        QDir(folder).removeRecursively();
        return std::nullopt;
    }
    trimFiles(db, account, source);
    return target;
}
} // namespace

std::optional<QString> OfflineStore::keepFile(const QString &source, const QString &name,
                                              const QString &complete)
{
    return keepCopy(
        source, name, QFileInfo(complete).size(),
        [&complete](const QString &target) {
            if (QFile::rename(complete, target))
                return true;
            qCWarning(lcApp) << "a downloaded file could not be kept";
            return false;
        },
        // Not kept: the file goes back to where it is opened from.
        [&complete](const QString &target) {
            if (!QFile::rename(target, complete))
                QFile::remove(target);
        });
}

std::optional<QString> OfflineStore::keepBytes(const QString &source, const QString &name,
                                               const QByteArray &bytes)
{
    return keepCopy(
        source, name, bytes.size(),
        [&bytes](const QString &target) {
            // Written whole or not at all: a full disk leaves no half file behind.
            QSaveFile file(target);
            if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
                return true;
            qCWarning(lcApp).noquote() << "a downloaded file could not be kept:" << file.errorString();
            return false;
        },
        [](const QString &) {});
}

QList<OfflineStore::KeptFile> OfflineStore::keptFiles()
{
    QList<KeptFile> files;
    QSqlDatabase db = database();
    if (!db.isValid())
        return files;
    const QString account = state().folder;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT source, name, stored, size, saved_at, opened_at FROM files "
                                 "ORDER BY opened_at DESC, saved_at DESC"));
    if (!run(query))
        return files;
    while (query.next()) {
        KeptFile file{query.value(0).toString(),
                      query.value(1).toString(),
                      account + u'/' + query.value(2).toString(),
                      query.value(3).toLongLong(),
                      fromMillis(query.value(4).toLongLong()),
                      fromMillis(query.value(5).toLongLong())};
        if (QFileInfo(file.path).isFile())
            files.append(file);
    }
    return files;
}

bool OfflineStore::forgetFile(const QString &source)
{
    QSqlDatabase db = database();
    if (!db.isValid())
        return false;
    // The file first: one held open elsewhere stays listed (and counted), to be removed later.
    const QString folder = sourceFolder(state().folder, source);
    if (!QDir(folder).removeRecursively())
        return false;
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM files WHERE source = ?"));
    remove.addBindValue(source);
    return run(remove);
}

qint64 OfflineStore::filesLimit()
{
    bool ok = false;
    const qint64 limit = AppPreferences::store().value(filesLimitKey).toLongLong(&ok);
    return ok && limit >= 0 ? limit : defaultFilesLimit;
}

void OfflineStore::setFilesLimit(qint64 bytes)
{
    QSettings &prefs = AppPreferences::store();
    prefs.setValue(filesLimitKey, std::max<qint64>(0, bytes));
    prefs.sync();
    QSqlDatabase db = database();
    if (db.isValid())
        trimFiles(db, state().folder, QString());
}

QString OfflineStore::storedAccountFolder()
{
    const QVariant origin = AppPreferences::store().value(Session::originKey);
    if (!origin.isValid() || origin.toString() != Session::origin())
        return {};
    return folderOf(origin.toString(), storedStudent());
}

void OfflineStore::removeAccount(const QString &folder)
{
    if (folder.isEmpty())
        return;
    if (state().folder == folder)
        closeConnection();
    if (!QFileInfo::exists(folder))
        return;
    if (!QDir(folder).removeRecursively())
        qCWarning(lcApp) << "some offline copies of the account could not be removed";
}

void OfflineStore::removeOthers()
{
    const QString root = PrivateFiles::offlineFolder();
    if (root.isEmpty())
        return;
    const QString mine = QFileInfo(accountFolder()).fileName();
    int left = 0;
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : folders) {
        if (name == mine)
            continue;
        if (state().folder == root + u'/' + name)
            closeConnection();
        if (!QDir(root + u'/' + name).removeRecursively())
            ++left;
    }
    if (left > 0)
        qCInfo(lcApp) << left
                      << "offline folders of accounts signed out are still in use and go at a later start";
}

void OfflineStore::close()
{
    closeConnection();
}

void OfflineStore::setPageLimitForTests(int pages)
{
    state().pageLimit = pages;
    closeConnection();
}

} // namespace zefamo
