#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>

// The hostile sample: the same institute, with every text it serves turned into something a broken
// or hacked server could send: markup with an image from this portal's /__pixel, 10,000-character
// names, bidirectional overrides, emoji and piled combining marks, numbers where text belongs and
// text where numbers belong, nulls and missing fields.
namespace DemoHostile {

// Two received files whose type can run code, served as they are: a class file named as a batch
// script and, in the newest message of the first class conversation, a Windows program whose name
// carries a right-to-left override, so that "gpj.exe" is drawn as "exe.jpg" (and it is sent as a
// JPEG picture).
inline const QString scriptFileName = QStringLiteral("تمرین.bat");
inline const QString disguisedFileName = QStringLiteral("عکس\u202Egpj.exe");
QByteArray scriptFileContent();
QByteArray disguisedFileContent();

// Rewrites an answer in place. Tokens, roles, ids and download paths stay usable so that the client
// can still sign in and move between screens. A record whose fileName is one of the two above is
// left as it is, name and path.
void rewrite(nlohmann::json &answer, quint16 port);

// Extra notifications for the hostile sample's long list.
nlohmann::json manyNotifications(int count);

} // namespace DemoHostile
