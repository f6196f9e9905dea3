// Paths and names taken from the server: a learning file's download path, a chat attachment's path,
// and the name of the temporary copy of a file.
#include "FuzzInput.h"
#include "chat/ChatApi.h"
#include "chat/MediaPlatformNative.h"
#include "portal/LearningFileTile.h"

#include <QRegularExpression>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zefamo;
    const QString path = fuzz::text(data, size);
    const QUrl origin(QStringLiteral("https://portal.example"));

    if (LearningFileTile::isAcceptedPath(path)) {
        static const QRegularExpression plain(QStringLiteral("\\A[a-z0-9/]+\\z"));
        fuzz::check(plain.match(path).hasMatch(), "an accepted file path holds only letters, digits and slashes");
        fuzz::check(path.startsWith(u"/api/") && path.endsWith(u"/download"), "an accepted file path is a download route");
    }

    if (ChatApi::isDownloadPath(path)) {
        const QUrl url(origin.toString() + path);
        fuzz::check(url.host() == origin.host(), "an attachment is fetched from the portal itself");
        const QString decoded = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded);
        fuzz::check(decoded.startsWith(u"/api/chat/"), "an attachment path never leaves /api/chat/");
        const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/');
        fuzz::check(!segments.contains(QStringLiteral("..")), "an attachment path never climbs, however written");
    }

    const QString name = MediaPlatformNative::name(path);
    fuzz::check(!name.contains(u'/') && !name.contains(u'\\'), "a copy's name has no separator");
    static const QRegularExpression unsafe(QStringLiteral("[<>:\"|?*]"));
    fuzz::check(!unsafe.match(name).hasMatch(), "a copy's name has no character Windows refuses");
    return 0;
}
