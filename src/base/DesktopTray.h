#pragma once

namespace zefamo {

// Whether the client has an icon in the desktop's tray (set by the application once it made one).
class DesktopTray
{
public:
    static bool available() { return flag(); }
    static void setAvailable(bool available) { flag() = available; }

private:
    static bool &flag()
    {
        static bool value = false;
        return value;
    }
};

} // namespace zefamo
