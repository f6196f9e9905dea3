#include "LeftPages.h"

#include "base/Clock.h"
#include "base/Navigator.h"

#include <QQmlEngine>
#include <QQuickWindow>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zefamo {

namespace {

void giveBackFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

LeftPages::LeftPages(QQuickWindow *window, QQmlEngine *engine, Navigator *navigator)
    : QObject(window), m_window(window), m_engine(engine)
{
    if (!navigator)
        return;
    m_depth = navigator->routes().size();
    connect(navigator, &Navigator::routesChanged, this, [this, navigator] {
        const qsizetype depth = navigator->routes().size();
        if (depth < m_depth)
            pageLeft();
        else if (m_timer)
            pageLeft(); // a new screen: the screen is not settled yet
        m_depth = depth;
    });
}

void LeftPages::pageLeft()
{
    delete m_timer;
    m_timer = Clock::current().start(settleTime, false, this, [this] { release(); });
}

void LeftPages::release()
{
    // Called from the timer's own action too: the timer goes once it has returned.
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer.clear();
    }
    if (m_engine) {
        // Objects of the closed pages that only JavaScript still held, then the compiled pages
        // nothing refers to any more.
        m_engine->collectGarbage();
        m_engine->trimComponentCache();
    }
    if (m_window)
        m_window->releaseResources();
    // Freed memory inside the allocator's arenas goes back to the system too.
    giveBackFreeHeap();
    ++m_releases;
    Q_EMIT released();
}

} // namespace zefamo
