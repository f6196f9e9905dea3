#include "SettledRelease.h"

#include "base/Navigator.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cstdlib>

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

SettledRelease::SettledRelease(QQuickWindow *window, QQmlEngine *engine, Navigator *navigator)
    : QObject(window), m_window(window), m_engine(engine), m_navigator(navigator)
{
    if (!navigator)
        return;
    connect(navigator, &Navigator::keptScreenLeft, this, &SettledRelease::screenChanged);
    m_depth = navigator->routes().size();
    connect(navigator, &Navigator::routesChanged, this, [this, navigator] {
        const qsizetype depth = navigator->routes().size();
        // A page closed, or every page replaced (signing in or out); a page opened while a release
        // waits means the student has not settled yet. With no page at all the window is closing.
        if (depth > 0 && (depth <= m_depth || m_timer))
            screenChanged();
        m_depth = depth;
    });
}

void SettledRelease::screenChanged()
{
    delete m_timer;
    m_timer = Clock::current().start(settleTime, false, this, [this] { release(); });
}

void SettledRelease::release()
{
    // The hidden screens kept to come back to go first, and at once (they would be deleted on the
    // next turn of the event loop): what they held is free before the heap is given back below,
    // also when the window is hidden and no frame follows. Before the timer below is let go, as
    // this may run inside its own action.
    if (m_navigator) {
        m_navigator->releaseKeptScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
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
    // Only a shown window is asked: a hidden one (in the tray, minimised) is not being drawn, and
    // asking would only wait on its drawing thread.
    if (m_window && m_window->isExposed()) {
        m_window->releaseResources();
        // The drawing thread deletes what it let go (the driver's programs, buffers and textures)
        // at the start of its next frame, and a screen at rest draws none: one is asked for, and
        // what it freed goes back to the system once it is shown.
        if (!m_afterFrame) {
            m_afterFrame = connect(
                m_window, &QQuickWindow::frameSwapped, this,
                [this] {
                    giveBackFreeHeap();
                    ++m_heapReturns;
                },
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        }
        m_window->update();
    }
    // Freed memory inside the allocator's arenas goes back to the system too.
    giveBackFreeHeap();
    ++m_heapReturns;
    ++m_releases;
}

} // namespace zefamo
