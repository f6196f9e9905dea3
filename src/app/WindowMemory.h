#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QSettings;
class QWindow;

namespace zefamo {

// The window's size, place and maximised state, kept for this computer (they outlive a sign-out)
// and given back at the next start on a screen that is still there.
class WindowMemory : public QObject
{
    Q_OBJECT
public:
    static inline const QString geometryKey = QStringLiteral("computer_v1_window_geometry");
    static inline const QString maximisedKey = QStringLiteral("computer_v1_window_maximised");

    WindowMemory(QWindow *window, QSettings &store);
    ~WindowMemory() override;

    // Gives the window its remembered geometry and state; call before or right after it is first shown.
    void restore();
    // Writes what the window looks like now.
    void save();

    // Where a window remembered at `saved` goes among the available areas of the screens now
    // attached: unchanged when enough of it (its title bar's middle) is on one of them, else the
    // same size, at most that of the first area, centred in the first area.
    static QRect placed(QRect saved, const QList<QRect> &screens, QSize minimum);

private:
    void noteGeometry();

    QPointer<QWindow> m_window;
    QSettings &m_store;
    QRect m_normal;
    QTimer m_saveSoon;
};

} // namespace zefamo
