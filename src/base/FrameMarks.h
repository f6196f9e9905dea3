#pragma once

#include <QLoggingCategory>

class QQuickWindow;

Q_DECLARE_LOGGING_CATEGORY(lcPerf)

namespace zefamo {

// Start-up marks for measuring: with the category "zefamo.perf" on, the first frame that shows a
// screen is logged as "first frame <screen> <µs since the epoch>", once per screen, when the window
// has swapped it onto the display (not when the screen was merely created); "window" is the first
// frame of all. Off, it costs nothing.
class FrameMarks
{
public:
    // Watches the main window's frames.
    static void watch(QQuickWindow *window);
    // `screen` is on its way: the next frame shown is its first.
    static void reach(const char *screen);
};

} // namespace zefamo
