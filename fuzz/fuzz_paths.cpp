// Paths and names taken from the server: a learning file's download path, a chat attachment's path,
// and the name of the temporary copy of a file.
#include "FuzzInput.h"
#include "base/FileSafety.h"
#include "base/MediaPlatformNative.h"
#include "chat/ChatApi.h"
#include "portal/LearningFileTile.h"

#include <QRegularExpression>
#include <QUrl>

// Reads the fuzzer's bytes as one text and puts it through three separate filters: the learning
// file path, the chat attachment path and the cleaning of a file name. The two path filters are
// checked only when they accept the text, since a refusal proves nothing wrong. The name is
// checked for every input, because cleaning has to give a usable name whatever it receives.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zefamo;
    const QString path = fuzz::text(data, size);
    const QUrl origin(QStringLiteral("https://portal.example"));

    if (LearningFileTile::isAcceptedPath(path)) {
        // The anchors \A and \z bind the whole text; a closing $ would also match before a
        // trailing newline.
        static const QRegularExpression plain(QStringLiteral("\\A[a-z0-9/]+\\z"));
        fuzz::check(plain.match(path).hasMatch(),
                    "an accepted file path holds only letters, digits and slashes");
        fuzz::check(path.startsWith(u"/api/") && path.endsWith(u"/download"),
                    "an accepted file path is a download route");
    }

    if (ChatApi::isDownloadPath(path)) {
        const QUrl url(origin.toString() + path);
        fuzz::check(url.host() == origin.host(), "an attachment is fetched from the portal itself");
        // Dot segments are folded and escapes decoded before the prefix is tested, so
        // /api/chat/../x would be seen as /api/x and fail.
        const QString decoded = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded);
        fuzz::check(decoded.startsWith(u"/api/chat/"), "an attachment path never leaves /api/chat/");
        // This time nothing is folded, so a ".." that the step above resolved still shows as a
        // segment of its own.
        const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/');
        fuzz::check(!segments.contains(QStringLiteral("..")),
                    "an attachment path never climbs, however written");
    }

    const QString name = MediaPlatformNative::name(path);
    fuzz::check(!name.contains(u'/') && !name.contains(u'\\'), "a copy's name has no separator");
    static const QRegularExpression unsafe(QStringLiteral("[<>:\"|?*]"));
    fuzz::check(!unsafe.match(name).hasMatch(), "a copy's name has no character Windows refuses");
    fuzz::check(!name.isEmpty() && name.size() <= FileSafety::kMaxNameLength,
                "a copy's name is never empty nor long");
    fuzz::check(!name.endsWith(u'.') && !name.endsWith(u' '), "a copy's name never ends in a dot or a space");
    for (const char32_t c : name.toUcs4()) {
        fuzz::check(c >= 0x20 && !(c >= 0x7F && c <= 0x9F), "a copy's name has no control character");
        fuzz::check(!(c >= 0x202A && c <= 0x202E) && !(c >= 0x2066 && c <= 0x2069) && c != 0x200E &&
                        c != 0x200F,
                    "a copy's name has no mark that reorders it");
    }
    // Cleaning is done once: a cleaned name stays as it is, and so does what it says of its type.
    fuzz::check(MediaPlatformNative::name(name) == name, "a clean name is its own clean name");
    // The raw side is what follows the last slash or backslash, c.exe for a/b\c.exe. A text with
    // one of the refused characters anywhere is exempt, as cleaning has to change such characters.
    fuzz::check(FileSafety::runsCode(name) ==
                        FileSafety::runsCode(path.split(u'/').constLast().split(u'\\').constLast()) ||
                    unsafe.match(path).hasMatch(),
                "the type that a name shows is the type the system sees");
    return 0;
}
