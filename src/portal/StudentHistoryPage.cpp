/*
 * Fetches the classes for the history list, showing a kept answer until the new one arrives, and
 * opens a class by its place in that list.
 */
#include "StudentHistoryPage.h"

#include "ClassDetailPage.h"
#include "base/Failures.h"
#include "frame/StudentWidgets.h"
#include "server/ApiClient.h"

#include <QPointer>

namespace zefamo {

void StudentHistoryPage::reload()
{
    load();
}

void StudentHistoryPage::retry()
{
    // Prevents a retry from starting another load while one is running or has succeeded.
    if (state() != Load::Failed)
        return;
    reload();
}

void StudentHistoryPage::openClass(int index)
{
    ClassDetailPage::open(m_classes, index);
}

QCoro::Task<> StudentHistoryPage::load()
{
    QPointer<StudentHistoryPage> self(this);
    const int generation = beginLoad();
    showKept(ApiClient::classesPath(true),
             [this](const Json &answer) { m_classes = ClassCard::presentAll(ApiClient::itemsOf(answer)); });
    try {
        const Json items = co_await ApiClient().classes(true);
        // Stops if the page is gone or a later load has replaced this one.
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
