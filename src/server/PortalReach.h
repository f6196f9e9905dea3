#pragma once

#include <QDateTime>
#include <QObject>

namespace zefamo {

// Whether the portal answers: every client tells it when a request reached the portal (whatever
// its status) and when one could not. Pages that show what was kept while the portal was out of
// reach load again as soon as any request gets through (the shell's poll, a conversation's
// refresh, the student's own reload), so the offline bar goes by itself.
class PortalReach : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool reachable READ reachable NOTIFY reachableChanged)
public:
    static PortalReach &instance();

    bool reachable() const { return m_reachable; }
    // A request got an answer from the portal.
    void reached();
    // A request could not reach the portal.
    void missed();

Q_SIGNALS:
    void reachableChanged();
    // The portal answers again after a request that could not reach it.
    void returned();

private:
    using QObject::QObject;
    bool m_reachable = true;
};

} // namespace zefamo
