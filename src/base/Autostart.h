#pragma once

#include <QString>

namespace zefamo {

// Starting the client with the student's session on this computer: an XDG autostart entry on
// Linux, the Run key of the current user on Windows.
class Autostart
{
public:
    static bool isEnabled();
    // Returns whether the change was made.
    static bool setEnabled(bool enabled);
    // The command the system runs: this executable, quoted.
    static QString command();
#if !defined(Q_OS_WIN)
    // The autostart entry of this user (Linux and other XDG desktops).
    static QString entryPath();
#endif
};

} // namespace zefamo
