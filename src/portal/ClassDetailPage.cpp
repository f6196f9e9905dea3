#include "ClassDetailPage.h"

#include "app/Navigator.h"
#include "frame/StudentWidgets.h"
#include "server/JsonText.h"

namespace zefamo {

void ClassDetailPage::setRecordJson(const QString &json)
{
    m_recordJson = json;
    const Json record = parseJson(json.toUtf8());
    m_card = ClassCard::present(record.is_object() ? record : Json::object());
    Q_EMIT changed();
}

QString ClassDetailPage::title() const
{
    return m_card.value(QStringLiteral("name"), ClassCard::missingName).toString();
}

void ClassDetailPage::open(const QVariantList &cards, int index)
{
    if (index < 0 || index >= cards.size())
        return;
    StudentApp::studentNavigatorKey().push(
        QStringLiteral("ClassDetailPage"),
        {{QStringLiteral("recordJson"), cards[index].toMap().value(QStringLiteral("record"))}});
}

void ClassDetailPage::close()
{
    StudentApp::studentNavigatorKey().pop();
}

} // namespace zefamo
