#pragma once

#include <QString>
#include <chrono>

namespace zefamo {

// The folder of this user's working copies: files received and opened, downloads as they arrive,
// voice recordings. It lies under the system's cache location and only its owner may enter it, so
// other users of a shared computer never see what a student opened or recorded.
class PrivateFiles
{
public:
    // The folder, made (owner-only) when missing; empty when it cannot be made.
    static QString folder();
    // The folder of attachments waiting in unsent drafts (owner-only, made when missing; empty when
    // it cannot be made). Unlike the working copies, these are kept however old they are, under the
    // application's data location, until they are sent, removed or the student signs out.
    static QString draftsFolder();
    // The folder of the offline copies of each account (owner-only, made when missing; empty when it
    // cannot be made), beside the drafts under the application's data location.
    static QString offlineFolder();
    // Makes `path` when missing and keeps it owner-only; empty when either fails.
    static QString ownerOnlyFolder(const QString &path);
    // Removes every working copy and draft attachment (at sign-out). Files held open elsewhere stay, and go
    // at a later start.
    static void removeAll();
    // Removes the copies last changed more than `age` ago (at start).
    static void removeOlderThan(std::chrono::seconds age);
    // For tests: another folder instead of the cache location's (empty restores it).
    static void setFolderForTests(const QString &folder);
    static void setDraftsFolderForTests(const QString &folder);
};

} // namespace zefamo
