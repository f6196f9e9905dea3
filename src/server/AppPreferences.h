#pragma once

#include <QString>

class QSettings;

namespace zefamo {

// The preferences store of the account and of the update gate's cache.
class AppPreferences
{
public:
    static inline const QString updateCachePrefix = QStringLiteral("app_update_v1_");
    // Settings of this computer rather than of the account (the window's place, closing to the
    // tray): they outlive a sign-out.
    static inline const QString computerPrefix = QStringLiteral("computer_v1_");
    // Desktop notifications of new messages and notifications (on unless turned off).
    static inline const QString notificationsKey = QStringLiteral("computer_v1_notifications");
    // Closing the window hides it in the tray, where there is one (on unless turned off).
    static inline const QString closeToTrayKey = QStringLiteral("computer_v1_close_to_tray");

    // The process-wide store (an INI file in the user's configuration folder unless useFile chose one).
    static QSettings &store();
    // Points the store at `path` (tests, or a portable install).
    static void useFile(const QString &path);
    // Removes every key that does not begin with the update cache or computer prefix, keys the
    // client never wrote included. Raises a failure when the store cannot be written.
    static void clearAccountPreferences(QSettings &store);
    // Makes the preferences file at `path` readable and writable by its owner alone.
    static void keepPrivate(const QString &path);
};

} // namespace zefamo
