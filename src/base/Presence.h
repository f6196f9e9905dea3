#pragma once

#include <QObject>
#include <QPointer>

class QWindow;

namespace zefamo {

// Whether the student can see the application: its window is neither minimised nor hidden, and
// the update gate does not cover it. Read marks and recordings follow it. (Qt's Windows and X11
// platforms never report the application as suspended or hidden: the window's own visibility is
// what tells.)
class Presence : public QObject
{
    Q_OBJECT
public:
    static Presence &instance();

    bool windowShown() const { return m_windowShown; }
    bool gateBlocking() const { return m_gateBlocking; }
    // Shown and not covered.
    bool onScreen() const { return m_windowShown && !m_gateBlocking; }

    // Follows `window`'s visibility from now on (the application's main window).
    void watch(QWindow *window);
    void setWindowShown(bool shown);
    void setGateBlocking(bool blocking);

Q_SIGNALS:
    void windowShownChanged(bool shown);
    void onScreenChanged(bool onScreen);

private:
    void update(bool shown, bool blocking);

    QPointer<QWindow> m_window;
    bool m_windowShown = true;
    bool m_gateBlocking = false;
};

} // namespace zefamo
