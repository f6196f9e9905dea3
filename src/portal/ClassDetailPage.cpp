/*
 * Fills the page of one class from its JSON record and loads the files of that class.
 * setRecordJson derives the card, the names and the class id, and has to come before reload, which
 * needs the id. loadFiles shows the kept answer first and replaces it when the server answers.
 */
#include "ClassDetailPage.h"
#include "frame/ShowToastError.h"

#include "base/Failures.h"
#include "base/JsonText.h"
#include "base/Routes.h"
#include "frame/StudentWidgets.h"
#include "server/ApiClient.h"

#include <QPointer>
#include <QRegularExpression>

namespace zefamo {

namespace {
std::optional<qint64> integerOf(const Json &value)
{
    return jsonId(value);
}

QStringList recordsAsText(const Json &items)
{
    QStringList list;
    for (const Json &item : items) {
        // Entries that are no objects are left out. Invalid UTF-8 is replaced, since dump would
        // otherwise throw on it.
        if (item.is_object())
            list.append(toQString(item.dump(-1, ' ', false, Json::error_handler_t::replace)));
    }
    return list;
}
} // namespace

void ClassDetailPage::setRecordJson(const QString &json)
{
    m_recordJson = json;
    Json record = parseJson(json.toUtf8());
    // Unreadable text counts as an empty record, so the page falls back to its default texts and
    // has no class id.
    if (!record.is_object())
        record = Json::object();
    m_card = ClassCard::present(record);
    const auto name = jsonText(jsonMember(record, "name"));
    m_title = name.value_or(QStringLiteral("جزئیات کلاس"));
    m_className = name.value_or(ClassCard::missingName);
    m_classId = integerOf(jsonMember(record, "classId"));
    Q_EMIT changed();
}

bool ClassDetailPage::sessionsAvailable() const
{
    return Routes::canOpen(Routes::ClassSessionsPage);
}

void ClassDetailPage::reload()
{
    loadFiles();
}

QCoro::Task<> ClassDetailPage::loadFiles()
{
    // The page can be destroyed while the coroutine waits, so self is tested before any member is
    // touched, and isCurrent then drops an answer that a newer load has overtaken.
    QPointer<ClassDetailPage> self(this);
    const int generation = beginLoad();
    if (m_classId)
        showKept(ApiClient::classFilesPath(*m_classId),
                 [this](const Json &answer) { m_files = recordsAsText(ApiClient::itemsOf(answer)); });
    try {
        // Thrown inside the try so that a missing id is reported by failLoad like a failed
        // request.
        if (!m_classId)
            throw PlainFailure(QStringLiteral("شمارهٔ کلاس در اطلاعات کلاس نیست."));
        const Json items = co_await ApiClient().classFiles(*m_classId);
        if (!self || !isCurrent(generation))
            co_return;
        m_files = recordsAsText(items);
        finishLoad();
    } catch (const std::exception &e) {
        if (self && isCurrent(generation))
            failLoad(e);
    }
}

void ClassDetailPage::openSessions()
{
    if (!m_classId)
        return;
    Routes::openClassSessions(*m_classId, m_className);
}

void ClassDetailPage::open(const QVariantList &cards, int index)
{
    // An index outside the list, such as -1 for no selection, opens nothing.
    if (index < 0 || index >= cards.size())
        return;
    Routes::openClassDetail(cards[index].toMap().value(QStringLiteral("record")).toString());
}

} // namespace zefamo
