#pragma once

#include "LoadState.h"

#include <QObject>
#include <QString>
#include <exception>

namespace zefamo {

// A page whose body follows one server load: progress, failure text with a retry, or the content.
// Every load takes a new generation; the answer of a load that a newer one replaced is dropped.
class LoadingPage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(zefamo::Load::State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    using QObject::QObject;

    Load::State state() const { return m_state; }
    QString errorText() const { return m_errorText; }

    // First showing: the first load, once.
    Q_INVOKABLE void start();
    // A new load, replacing the pending one.
    Q_INVOKABLE virtual void reload() = 0;
    // Closes the page (pops it from the navigator).
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();

protected:
    // Starts a load: the page shows its progress. Gives the load's generation.
    int beginLoad();
    bool isCurrent(int generation) const { return generation == m_generation; }
    void finishLoad();
    void failLoad(const std::exception &failure);
    void failLoad(const QString &text);

private:
    bool m_started = false;
    int m_generation = 0;
    Load::State m_state = Load::Loading;
    QString m_errorText;
};

} // namespace zefamo
