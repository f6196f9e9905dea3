#pragma once

#include "base/Clock.h"

#include <QObject>
#include <QPointer>
#include <chrono>

class QQmlEngine;
class QQuickWindow;

namespace zefamo {

class Navigator;

// What the screens a student has closed or replaced still hold is given back once the student has
// stayed on one screen for a while: the tabs kept hidden (they are built again as they were when
// the student comes back), the compiled pages no screen uses, the JavaScript objects no
// one reaches, the window's drawing caches (pipelines and the like; the screen shown builds what
// it needs again in its next frame) and the heap the allocator keeps free.
class SettledRelease : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds settleTime{4000};

    SettledRelease(QQuickWindow *window, QQmlEngine *engine, Navigator *navigator);

    // A screen was closed, replaced or left for another tab (or the client has just started): the
    // release follows once no screen has changed for `settleTime`.
    void screenChanged();
    // Gives back now (what the timer does).
    void release();

    int releases() const { return m_releases; }
    // How often free heap has been given back to the system: at each release, and again once the
    // frame that follows the release of a shown window has been shown.
    int heapReturns() const { return m_heapReturns; }

private:
    QPointer<QQuickWindow> m_window;
    QPointer<QQmlEngine> m_engine;
    QPointer<Navigator> m_navigator;
    QPointer<ClockTimer> m_timer;
    qsizetype m_depth = 0;
    QMetaObject::Connection m_afterFrame;
    int m_releases = 0;
    int m_heapReturns = 0;
};

} // namespace zefamo
