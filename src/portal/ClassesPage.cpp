/*
 * Switches the page between two class lists and fills it in two stages: first from what was kept
 * for the chosen path, then from the server's answer. The generation number taken in select
 * travels into the load coroutine, which drops an answer or a failure once that number is no
 * longer current.
 */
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
    // Another list starts from nothing; the same list is brought up to date in place.
    const bool anew = !m_selected || history != m_history;
    // Set after anew is worked out, which needs the old values: the first select(false) counts as
    // anew although m_history is already false.
    m_selected = true;
    m_history = history;
    if (anew)
        m_classes.clear();
    const int generation = beginLoad(anew);
    showKept(ApiClient::classesPath(history),
             [this](const Json &answer) { m_classes = ClassCard::presentAll(ApiClient::itemsOf(answer)); });
    load(history, generation);
}

void ClassesPage::openClass(int index)
{
    ClassDetailPage::open(m_classes, index);
}

QCoro::Task<> ClassesPage::load(bool history, int generation)
{
    // The page may be destroyed while the request is suspended, so self is tested before any
    // member is touched.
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
