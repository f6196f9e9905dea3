#pragma once

#include "base/JsonText.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace zefamo {

// What the client keeps of the signed-in account for reading without a network: the last good
// answer of each page's request, and the files the student downloaded. One SQLite database and one
// files folder per account and portal, under the application's data location, owner-only. Nothing
// is kept or read without this portal's sign-in; a sign-out removes it all.
//
// A database that cannot be opened or is damaged is removed and made anew (with a log line); a
// write that fails (a full disk) leaves the last good state, as every write is one transaction.
class OfflineStore
{
public:
    struct Answer
    {
        Json value;
        QDateTime savedAt; // UTC
    };
    struct KeptFile
    {
        QString source; // the download path on the portal
        QString name;   // the file's cleaned name
        QString path;   // where it lies on this computer
        qint64 size = 0;
        QDateTime savedAt;  // UTC
        QDateTime openedAt; // UTC
    };

    // The most the downloaded files of an account may take together (a setting of this computer):
    // past it, the files opened least recently go first.
    static inline const QString filesLimitKey = QStringLiteral("computer_v1_offline_files_limit");
    static constexpr qint64 defaultFilesLimit = qint64(1024) * 1024 * 1024;
    // The largest answer kept (a larger one is shown, not kept), and how long one not brought up to
    // date is kept.
    static constexpr qint64 answerLimit = 4 * 1024 * 1024;
    static constexpr std::chrono::hours answerAge = std::chrono::hours(24 * 60);

    // Whether the answer of a GET of `path` is kept: the pages' lists and details, and the newest
    // page of a conversation (an older page, an action or a file never is).
    static bool keeps(const QString &path);
    // The last good answer of `path`, when one is kept for the signed-in account.
    static std::optional<Answer> answer(const QString &path);
    // Keeps `value` as the answer of `path` for `account` (the account folder when the request was
    // made): nothing when the path is not one that is kept, or the account signed out meanwhile.
    static void keepAnswer(const QString &path, const Json &value, const QString &account);

    // The kept copy of the file downloaded from `source`, marked as opened now unless only looked at
    // (a picture's preview).
    static std::optional<QString> keptFile(const QString &source, bool opening = true);
    // Moves the complete download at `complete` in as the copy of `source`, then removes the files
    // opened least recently while the limit is passed. Gives the copy's path; nothing (and the file
    // where it was) when it cannot be kept.
    static std::optional<QString> keepFile(const QString &source, const QString &name,
                                           const QString &complete);
    // Writes `bytes` as the copy of `source`, as keepFile.
    static std::optional<QString> keepBytes(const QString &source, const QString &name,
                                            const QByteArray &bytes);
    // Every kept file, the one opened last first.
    static QList<KeptFile> keptFiles();
    // Removes the copy of `source`; false when it could not be removed.
    static bool forgetFile(const QString &source);

    static qint64 filesLimit();
    static void setFilesLimit(qint64 bytes);

    // The folder of the account whose session is stored for this portal, however old (empty when
    // none): what a sign-out removes.
    static QString storedAccountFolder();
    // Removes an account's database and files (at sign-out).
    static void removeAccount(const QString &folder);
    // Removes the offline copies of every account but the one signed in here (at start, and at the
    // end of a sign-out): what a sign-out could not remove (a file held open) goes at a later one.
    static void removeOthers();
    // Closes the database (it opens again when next needed).
    static void close();
    // The folder of the signed-in account, empty when nothing may be kept.
    static QString accountFolder();
    // For tests: the database stops growing past `pages` pages (a full disk); 0 lifts the limit.
    static void setPageLimitForTests(int pages);
};

} // namespace zefamo
