/*
 * Moves a page between loading, ready and failed. A load opens with beginLoad(), may present a
 * kept answer through showKept(), and ends in finishLoad() or failLoad(); m_offline has a say in
 * whether a failure leaves the present content standing.
 */
#include "LoadingPage.h"

#include "ShowToastError.h"

#include "base/Failures.h"
#include "base/Navigator.h"

namespace zefamo {

LoadingPage::LoadingPage(QObject *parent) : QObject(parent)
{
    // What stands under the offline bar is brought up to date as soon as the portal answers again.
    m_offline.reloadOnReturn(this, [this] { reload(); });
}

void LoadingPage::start()
{
    if (m_started)
        return;
    m_started = true;
    reload();
}

void LoadingPage::close()
{
    StudentApp::studentNavigatorKey().pop();
}

int LoadingPage::beginLoad(bool anew)
{
    m_started = true;
    if (anew)
        m_offline.forget();
    // A ready page stays ready during a reload unless the load is to start anew.
    if (anew || m_state != Load::Ready) {
        m_state = Load::Loading;
        Q_EMIT changed();
    }
    // Each load gets a higher number, so an answer can be told apart from that of a later load.
    return ++m_generation;
}

void LoadingPage::showKept(const QString &path, const std::function<void(const Json &)> &present)
{
    // A kept answer must not replace content that is already shown.
    if (m_offline.showsSomething())
        return;
    if (!m_offline.showKept(path, present))
        return;
    m_state = Load::Ready;
    Q_EMIT changed();
}

void LoadingPage::finishLoad()
{
    m_offline.fresh();
    m_state = Load::Ready;
    Q_EMIT changed();
}

void LoadingPage::failLoad(const std::exception &failure)
{
    // Only a ready page has content to keep; if holdOn() declines the failure, the error text
    // takes its place.
    if (m_state == Load::Ready && m_offline.holdOn(failure)) {
        Q_EMIT changed();
        return;
    }
    failLoad(ShowToastError::studentText(failure));
}

void LoadingPage::failLoad(const QString &text)
{
    m_offline.forget();
    m_errorText = text;
    m_state = Load::Failed;
    Q_EMIT changed();
}

} // namespace zefamo
