#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace zefamo {

// The size of everything the window draws, for this computer: Ctrl+= and Ctrl+- step it between
// 80 % and 200 %, Ctrl+0 brings it back to 100 %. The window's content and its overlay (dialogs,
// sheets, tooltips, the focus ring) are drawn at this factor, and the layouts see a window that
// much smaller, so they reflow as they do on a narrower window.
class Zoom : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal factor READ factor NOTIFY factorChanged)
    Q_PROPERTY(int percent READ percent NOTIFY factorChanged)
    Q_PROPERTY(bool canZoomIn READ canZoomIn NOTIFY factorChanged)
    Q_PROPERTY(bool canZoomOut READ canZoomOut NOTIFY factorChanged)
    // «۱۲۵٪»
    Q_PROPERTY(QString percentText READ percentText NOTIFY factorChanged)
    Q_PROPERTY(int narrowestWidth READ narrowestWidth CONSTANT)
    Q_PROPERTY(int leastHeight READ leastHeight CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    static constexpr int kSteps[] = {80, 90, 100, 110, 125, 150, 175, 200};
    // The narrowest window the layouts are made for, in the window's own units.
    static constexpr int kNarrowestWidth = 360;
    static constexpr int kLeastHeight = 520;
    static inline const QString key = QStringLiteral("computer_v1_zoom");

    static Zoom &instance();
    static Zoom *create(QQmlEngine *, QJSEngine *);

    qreal factor() const { return m_percent / 100.0; }
    int percent() const { return m_percent; }
    bool canZoomIn() const { return m_percent < kSteps[std::size(kSteps) - 1]; }
    bool canZoomOut() const { return m_percent > kSteps[0]; }
    QString percentText() const;
    int narrowestWidth() const { return kNarrowestWidth; }
    int leastHeight() const { return kLeastHeight; }
    QVariantMap texts() const;

    // The step nearest to `percent` (a stored value from another version, a hand-edited file).
    static int nearestStep(int percent);

    // The next step up or down, the one at 100 %; each is stored for the computer and told in a
    // toast.
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void reset();
    // Reads the stored size (at start, and in tests after the store changed).
    void load();
    // Sets the size without storing it or telling it (the render tool's pictures).
    void setPercent(int percent);

    // Draws the window's overlay, which holds its popups, at the same factor as its content: the
    // overlay is kept at the window's size divided by the factor, however the window resizes. The
    // wheel with Ctrl held steps the size in that window, over whatever list is under the pointer.
    Q_INVOKABLE void follow(QQuickItem *overlay);

Q_SIGNALS:
    void factorChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Zoom() = default;
    void step(int percent);

    int m_percent = 100;
    // The wheel's turn not yet used for a step (a touchpad sends it in small parts).
    int m_wheel = 0;
};

} // namespace zefamo
