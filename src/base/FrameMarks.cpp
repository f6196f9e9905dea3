#include "FrameMarks.h"

#include <QMutex>
#include <QPointer>
#include <QQuickWindow>
#include <QSet>
#include <chrono>

Q_LOGGING_CATEGORY(lcPerf, "zefamo.perf", QtWarningMsg)

namespace zefamo {

namespace {

struct Marks
{
    QMutex lock;
    QPointer<QQuickWindow> window;
    QList<QByteArray> pending; // reached, not yet in a synchronised frame
    QList<QByteArray> synced;  // in the frame being rendered
    QSet<QByteArray> logged;
};

Marks &marks()
{
    static Marks m;
    return m;
}

qint64 epochMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

void FrameMarks::watch(QQuickWindow *window)
{
    if (!lcPerf().isInfoEnabled() || !window || marks().window)
        return;
    marks().window = window;
    // The window's very first frame, whatever it shows.
    reach("window");
    // With a render thread these come from it, while the window's thread waits (synchronising)
    // or goes on (swapping): what was reached before a frame's synchronisation is in that frame.
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [] {
            Marks &m = marks();
            QMutexLocker locker(&m.lock);
            m.synced += m.pending;
            m.pending.clear();
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            const qint64 at = epochMicros();
            Marks &m = marks();
            QMutexLocker locker(&m.lock);
            for (const QByteArray &screen : std::as_const(m.synced)) {
                if (!m.logged.contains(screen)) {
                    m.logged.insert(screen);
                    qCInfo(lcPerf).noquote() << "first frame" << screen << at;
                }
            }
            m.synced.clear();
        },
        Qt::DirectConnection);
    window->update();
}

void FrameMarks::reach(const char *screen)
{
    if (!lcPerf().isInfoEnabled())
        return;
    Marks &m = marks();
    QMutexLocker locker(&m.lock);
    if (m.logged.contains(screen))
        return;
    m.pending.append(QByteArray(screen));
    if (m.window)
        m.window->update();
}

} // namespace zefamo
