#include "StudentHistoryPage.h"

#include "app/Navigator.h"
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
    if (index < 0 || index >= m_classes.size())
        return;
    StudentApp::studentNavigatorKey().push(
        QStringLiteral("ClassDetailPage"),
        {{QStringLiteral("recordJson"), m_classes[index].toMap().value(QStringLiteral("record"))}});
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
