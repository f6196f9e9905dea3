#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>

class QQuickWindow;
class QTimer;

namespace zefamo {

// Work that can wait until the main window has shown its first frame. A program's first request
// loads the TLS library and starts the network's threads: done before that frame, it delays what
// the student sees by as much, for nothing the student waits for.
class FirstFrame : public QObject
{
    Q_OBJECT
public:
    static FirstFrame &instance();

    // From now on work waits until the window to come has put its first frame on the display, or
    // `limit` has passed (a window started hidden in the tray draws nothing; a window that could
    // not be made never comes). Called before the window is built, so that nothing it starts
    // as it is built goes first.
    void expect(std::chrono::milliseconds limit = std::chrono::seconds(3));
    // The window expected (expecting it now if nothing was): its first frame, or its end, lets
    // the work go.
    void watch(QQuickWindow *window, std::chrono::milliseconds limit = std::chrono::seconds(3));
    // No window is watched, or it has shown its first frame or run out of time.
    bool passed() const { return !m_watching; }
    // Ends at once when passed; otherwise on the turn after the first frame (or the limit).
    static QCoro::Task<> wait();

Q_SIGNALS:
    void reached();

private:
    void reach();

    bool m_watching = false;
    bool m_windowKnown = false;
    QPointer<QTimer> m_limit;
    QMetaObject::Connection m_swapped;
    QMetaObject::Connection m_gone;
};

} // namespace zefamo
