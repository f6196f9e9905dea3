#include "ClassesPage.h"

#include "ClassDetailPage.h"
#include "base/Failures.h"
#include "frame/StudentWidgets.h"
#include "server/ApiClient.h"

#include <QPointer>

namespace zefamo {

QString ClassesPage::title() const
{
    return m_history ? QStringLiteral("تاریخچه کلاس‌ها")
                     : QStringLiteral("کلاس‌های من");
}

QString ClassesPage::emptyText() const
{
    return m_history ? QStringLiteral("هنوز سابقه‌ای ثبت نشده است.")
                     : QStringLiteral("کلاس فعالی ندارید.");
}

void ClassesPage::select(bool history)
{
    m_history = history;
    m_classes.clear();
    load(history, beginLoad());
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
        if (!self || !isCurrent(generation))
            co_return;
        m_classes = ClassCard::presentAll(items);
        finishLoad();
    } catch (const std::exception &e) {
        if (self && isCurrent(generation))
            failLoad(e);
    }
}

} // namespace zefamo
