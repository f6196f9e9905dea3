#pragma once

#include <QString>
#include <optional>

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
    // The Exec value of a desktop entry that runs the program at `path` and nothing else: quoted,
    // with the characters a desktop entry gives meaning to escaped. None for a path with control
    // characters, which no entry can carry.
    static std::optional<QString> desktopExec(const QString &path);
};

} // namespace zefamo
