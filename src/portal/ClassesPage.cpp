#include "ClassesPage.h"

#include "ClassDetailPage.h"
#include "frame/StudentWidgets.h"
#include "server/ApiClient.h"
#include "server/Failures.h"

#include <QPointer>

namespace zefamo {

QString ClassesPage::title() const
{
    return m_history ? QStringLiteral("تاریخچه کلاسها") : QStringLiteral("کلاسهای من");
}

QString ClassesPage::emptyText() const
{
    return m_history ? QStringLiteral("هنوز سابقهای ثبت نشده است.") : QStringLiteral("کلاس فعالی ندارید.");
}

void ClassesPage::start()
{
    if (m_started)
        return;
    m_started = true;
    select(false);
}

void ClassesPage::select(bool history)
{
    m_started = true;
    m_history = history;
    m_state = Load::Loading;
    m_classes.clear();
    Q_EMIT changed();
    load(history, ++m_generation);
}

void ClassesPage::openClass(int index)
{
    ClassDetailPage::open(m_classes, index);
}

QCoro::Task<> ClassesPage::load(bool history, int generation)
{
    QPointer<ClassesPage> self(this);
    try {
        const Json items = co_await ApiClient().classes(history);
        if (!self || generation != m_generation)
            co_return;
        m_classes = ClassCard::presentAll(items);
        m_state = Load::Ready;
    } catch (const std::exception &e) {
        if (!self || generation != m_generation)
            co_return;
        m_errorText = failureText(e);
        m_state = Load::Failed;
    }
    Q_EMIT changed();
}

} // namespace zefamo
