#pragma once

#include "LoadState.h"
#include "OfflineNotice.h"

#include <QObject>
#include <QString>
#include <exception>

namespace zefamo {

// A page whose body follows one server load: progress, failure text with a retry, or the content.
// Every load takes a new generation; the answer of a load that a newer one replaced is dropped.
// What was kept of the last good answer shows at once and the fresh answer replaces it in place;
// while the portal cannot be reached the page keeps what it shows under the offline bar, and loads
// again by itself once the portal answers.
class LoadingPage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(zefamo::Load::State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The offline bar's text: empty unless what is shown could not be brought up to date.
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY changed)
public:
    explicit LoadingPage(QObject *parent = nullptr);

    Load::State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QString offlineText() const { return m_offline.text(); }

    // First showing: the first load, once.
    Q_INVOKABLE void start();
    // A new load, replacing the pending one.
    Q_INVOKABLE virtual void reload() = 0;
    // Closes the page (pops it from the navigator).
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();

protected:
    // Starts a load. What the page shows stays while it runs (it is replaced in place), unless
    // `anew`: then the page shows its progress. Gives the load's generation.
    int beginLoad(bool anew = false);
    bool isCurrent(int generation) const { return generation == m_generation; }
    // Shows what was kept of `path` through `present` while the fresh answer is on its way; the page
    // is ready at once when anything was kept.
    void showKept(const QString &path, const std::function<void(const Json &)> &present);
    void finishLoad();
    void failLoad(const std::exception &failure);
    void failLoad(const QString &text);

private:
    bool m_started = false;
    int m_generation = 0;
    Load::State m_state = Load::Loading;
    QString m_errorText;
    OfflineNotice m_offline;
};

} // namespace zefamo
