#include "StudentHistoryPage.h"

#include "ClassDetailPage.h"
#include "frame/StudentWidgets.h"
#include "server/ApiClient.h"
#include "server/Failures.h"

#include <QPointer>

namespace zefamo {

void StudentHistoryPage::start()
{
    if (m_started)
        return;
    m_started = true;
    load();
}

void StudentHistoryPage::retry()
{
    if (m_state != Load::Failed)
        return;
    load();
}

void StudentHistoryPage::openClass(int index)
{
    ClassDetailPage::open(m_classes, index);
}

QCoro::Task<> StudentHistoryPage::load()
{
    QPointer<StudentHistoryPage> self(this);
    m_state = Load::Loading;
    Q_EMIT changed();
    try {
        const Json items = co_await ApiClient().classes(true);
        if (!self)
            co_return;
        m_classes = ClassCard::presentAll(items);
        m_state = Load::Ready;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_errorText = failureText(e);
        m_state = Load::Failed;
    }
    Q_EMIT changed();
}

} // namespace zefamo
