/*
 * Holds the state of the single toast that C++ code raises and QML reads. show() and closeAll()
 * change the fields and emit one shared signal, changed(), upon which bindings read the getters
 * again. instance() serves C++ and create() serves the QML engine, both giving the same object.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace zefamo {

class ClockTimer;

// The toast facility: at most one toast at a time, closing by itself after four seconds.
class ToastHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool success READ success NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)
    Q_PROPERTY(QString closeName READ closeName CONSTANT)
public:
    enum class Kind
    {
        Failure,
        Success
    };
    static constexpr int kDurationMs = 4000;

    static ToastHost &instance();
    static ToastHost *create(QQmlEngine *, QJSEngine *);

    bool shown() const { return m_shown; }
    QString text() const { return m_text; }
    bool success() const { return m_kind == Kind::Success; }
    int serial() const { return m_serial; }
    int durationMs() const { return kDurationMs; }
    QString closeName() const { return QStringLiteral("بستن پیام"); }

    // Closes every toast shown, then shows this one.
    void show(const QString &text, Kind kind);
    Q_INVOKABLE void closeAll();

Q_SIGNALS:
    void changed();

private:
    explicit ToastHost(QObject *parent = nullptr) : QObject(parent) {}

    bool m_shown = false;
    QString m_text;
    Kind m_kind = Kind::Failure;
    // Grows with each toast, so a repeat with the same text can be told from the first.
    int m_serial = 0;
    // Becomes null by itself once the timer is destroyed, so closeAll() cannot delete it twice.
    QPointer<ClockTimer> m_timer;
};

} // namespace zefamo
