/*
 * Combines the main window's visibility and the update gate into one on-screen state, with both
 * setters passing through update().
 */
#include "Presence.h"

#include <QWindow>

namespace zefamo {

Presence &Presence::instance()
{
    static Presence presence;
    return presence;
}

void Presence::watch(QWindow *window)
{
    if (m_window)
        m_window->disconnect(this);
    m_window = window;
    if (!window)
        return;
    const auto follow = [this, window] {
        const QWindow::Visibility v = window->visibility();
        setWindowShown(v != QWindow::Minimized && v != QWindow::Hidden);
    };
    connect(window, &QWindow::visibilityChanged, this, follow);
    // The signal reports later changes only, so the window's present state is read once here.
    follow();
}

void Presence::setWindowShown(bool shown)
{
    update(shown, m_gateBlocking);
}

void Presence::setGateBlocking(bool blocking)
{
    update(m_windowShown, blocking);
}

void Presence::update(bool shown, bool blocking)
{
    const bool wasOnScreen = onScreen();
    const bool shownChanged = shown != m_windowShown;
    m_windowShown = shown;
    m_gateBlocking = blocking;
    // Both fields are already stored, so a slot that calls back sees the new state. Minimising
    // under a blocking gate emits this signal alone.
    if (shownChanged)
        Q_EMIT windowShownChanged(shown);
    if (wasOnScreen != onScreen())
        Q_EMIT onScreenChanged(onScreen());
}

} // namespace zefamo
