/*
 * Keeps a window's normal rectangle and maximised flag in a settings store and gives them back at
 * the next start. Every move, resize or state change refreshes m_normal and restarts a timer,
 * whose end calls save; quitting the application calls it too. restore reads the same two keys and
 * passes the rectangle through placed first. The store is held by reference, so it must outlive
 * this object.
 */
#include "WindowMemory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

namespace zefamo {

WindowMemory::WindowMemory(QWindow *window, QSettings &store)
    : QObject(window), m_window(window), m_store(store)
{
    // A drag sends many changes, and each restarts the 400 ms, so one write follows the last of
    // them.
    m_saveSoon.setSingleShot(true);
    m_saveSoon.setInterval(400);
    connect(&m_saveSoon, &QTimer::timeout, this, &WindowMemory::save);
    const auto changed = [this] {
        noteGeometry();
        m_saveSoon.start();
    };
    connect(window, &QWindow::xChanged, this, changed);
    connect(window, &QWindow::yChanged, this, changed);
    connect(window, &QWindow::widthChanged, this, changed);
    connect(window, &QWindow::heightChanged, this, changed);
    connect(window, &QWindow::windowStateChanged, this, changed);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::aboutToQuit, this, &WindowMemory::save);
}

WindowMemory::~WindowMemory()
{
    if (m_saveSoon.isActive())
        save();
}

QRect WindowMemory::placed(QRect saved, const QList<QRect> &screens, QSize minimum)
{
    if (screens.isEmpty() || !saved.isValid())
        return saved;
    // Grown first, so that the grip is computed for the size the window will really have.
    saved.setSize(saved.size().expandedTo(minimum));
    // The middle of the title bar must be on a screen, or the window could not be taken and moved.
    const QPoint grip(saved.center().x(), saved.top() + 8);
    for (const QRect &area : screens) {
        if (area.contains(grip))
            return saved;
    }
    const QRect &area = screens.first();
    // The minimum is applied last and wins over a smaller screen. With one area of 1920x1040 at
    // (0,0), a 1000x600 window saved at (2000,100) has its grip at (2499,108), off the screen, and
    // moves to (460,220).
    QRect moved(QPoint(), saved.size().boundedTo(area.size()).expandedTo(minimum));
    moved.moveCenter(area.center());
    return moved;
}

void WindowMemory::restore()
{
    if (!m_window)
        return;
    const QRect saved = m_store.value(geometryKey).toRect();
    if (saved.isValid()) {
        QList<QRect> areas;
        // The primary screen goes first because placed falls back to the first area.
        if (QScreen *primary = QGuiApplication::primaryScreen())
            areas.append(primary->availableGeometry());
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen != QGuiApplication::primaryScreen())
                areas.append(screen->availableGeometry());
        }
        m_window->setGeometry(placed(saved, areas, m_window->minimumSize()));
    }
    // Taken before maximising, so the size to return to is known even if the window is never
    // moved.
    m_normal = m_window->geometry();
    if (m_store.value(maximisedKey).toBool())
        m_window->setWindowStates(Qt::WindowMaximized);
}

void WindowMemory::noteGeometry()
{
    if (!m_window)
        return;
    // The size to come back to is the one the window had before it was maximised or minimised.
    const Qt::WindowStates states = m_window->windowStates();
    if (!(states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        m_normal = m_window->geometry();
}

void WindowMemory::save()
{
    m_saveSoon.stop();
    if (!m_window)
        return;
    noteGeometry();
    if (m_normal.isValid())
        m_store.setValue(geometryKey, m_normal);
    m_store.setValue(maximisedKey, bool(m_window->windowStates() & Qt::WindowMaximized));
    m_store.sync();
}

} // namespace zefamo
