#include "AudioBackend.h"

#include "BuildConfig.h"
#include "base/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace zefamo::audio {

QString moduleFileName()
{
    return QStringLiteral(ZEFAMO_AUDIO_MODULE_FILE);
}

const Backend *loadBackend(const QStringList &folders, QString &reason)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).absoluteFilePath(moduleFileName());
        if (!QFileInfo(path).isFile())
            continue;
        // Only this file, by its full path: never a search of the system's library folders. It is
        // never unloaded, not even as the process ends: the objects it makes (and the audio
        // system's threads behind them) may outlive any owner.
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) {
            reason = QStringLiteral("the audio module cannot be loaded: ") + library.errorString();
            return nullptr;
        }
        const auto entry = reinterpret_cast<BackendEntry>(library.resolve(kBackendEntry));
        const Backend *backend = entry ? entry() : nullptr;
        if (!backend || backend->version != kBackendVersion || !backend->microphone || !backend->speaker) {
            reason = QStringLiteral("%1 is not an audio module of version %2").arg(path).arg(kBackendVersion);
            return nullptr;
        }
        return backend;
    }
    reason = QStringLiteral("no %1 in %2").arg(moduleFileName(), folders.join(QStringLiteral(", ")));
    return nullptr;
}

const Backend *systemBackend(QString &reason)
{
    static QString failure;
    static const Backend *const backend = [] {
        // Where the installation puts it, relative to the program (the build tree has the same
        // shape, for the programs and for the tests).
        const QString folder = QDir::cleanPath(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(ZEFAMO_AUDIO_MODULE_DIR)));
        const Backend *loaded = loadBackend({folder}, failure);
        if (!loaded)
            qCWarning(lcApp).noquote() << failure;
        return loaded;
    }();
    reason = failure;
    return backend;
}

} // namespace zefamo::audio
