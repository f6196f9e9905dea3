#pragma once

#include <QImage>

class QWindow;

namespace zefamo {

// The client's button on the desktop's taskbar or dock: the process's identity there and in the
// system's notifications, and the unread total drawn over its icon.
class Taskbar
{
public:
    // Names the process to the desktop before its first window, so its notifications and its
    // taskbar button carry the client's name and icon.
    static void setIdentity();
    // Shows `unread` on the window's taskbar button (Windows: an overlay icon) or on the dock's
    // entry of the installed desktop file (Linux docks that read launcher counts); 0 clears it.
    static void setUnread(QWindow *window, int unread);

    // A round red badge holding `unread` in Persian digits («۹۹+» above 99), `size` pixels wide.
    static QImage badge(int unread, int size);
    // What the badge says in words, for the taskbar's description of it.
    static QString badgeDescription(int unread);
};

} // namespace zefamo
