#include "LoadingPage.h"

#include "ShowToastError.h"

#include "base/Failures.h"
#include "base/Navigator.h"

namespace zefamo {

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

int LoadingPage::beginLoad()
{
    m_started = true;
    m_state = Load::Loading;
    Q_EMIT changed();
    return ++m_generation;
}

void LoadingPage::finishLoad()
{
    m_state = Load::Ready;
    Q_EMIT changed();
}

void LoadingPage::failLoad(const std::exception &failure)
{
    failLoad(ShowToastError::studentText(failure));
}

void LoadingPage::failLoad(const QString &text)
{
    m_errorText = text;
    m_state = Load::Failed;
    Q_EMIT changed();
}

} // namespace zefamo
