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

void ClassDetailPage::close()
{
    StudentApp::studentNavigatorKey().pop();
}

} // namespace zefamo
