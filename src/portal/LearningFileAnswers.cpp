// How a learning file row reads what the server sends: the download path of a file record and the
// body of a refused download. Nothing here touches the network or a screen, so each reader can be
// tested and fuzzed on its own.

#include "LearningFileTile.h"
#include "base/JsonText.h"

#include <QRegularExpression>

namespace zefamo {

bool LearningFileTile::isAcceptedPath(const QString &path)
{
    // \A and \z, not ^ and $: a $ would also accept the path followed by a line break.
    static const QRegularExpression accepted(QStringLiteral(
        "\\A/api/(portal/(classes|courses)/[0-9]+/files|learning/classes/[0-9]+/tasks)/[0-9]+/download\\z"));
    return accepted.match(path).hasMatch();
}

QString LearningFileTile::refusalMessage(const QByteArray &body)
{
    const Json answer = parseJson(body);
    const auto message = answer.is_object() ? jsonMessage(jsonMember(answer, "message")) : std::nullopt;
    return message.value_or(downloadFailedMessage);
}

} // namespace zefamo
