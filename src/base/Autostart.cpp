/*
 * Builds the quoted command of this executable and, on systems other than Windows, switches
 * autostart by writing or removing a desktop entry. The file's existence is the whole state:
 * isEnabled does not read its content. setEnabled takes the Exec value from desktopExec and writes
 * nothing when there is none.
 */
#include "Autostart.h"

#include "AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace zefamo {

QString Autostart::command()
{
    QString path = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    path.replace(u'"', QStringLiteral("\\\""));
    return u'"' + path + u'"';
}

std::optional<QString> Autostart::desktopExec(const QString &path)
{
    if (std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return std::nullopt;
    // One quoted argument: inside the quotes, backslash, double quote, backquote and dollar are
    // escaped with a backslash.
    QString argument;
    for (const QChar c : path) {
        if (c == u'\\' || c == u'"' || c == u'`' || c == u'$')
            argument += u'\\';
        argument += c;
    }
    QString exec = u'"' + argument + u'"';
    // A per cent sign starts a field code.
    exec.replace(u'%', QStringLiteral("%%"));
    // The value itself is a string, whose backslashes are escaped once more.
    exec.replace(u'\\', QStringLiteral("\\\\"));
    return exec;
}

#if !defined(Q_OS_WIN)
QString Autostart::entryPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation))
        .filePath(QStringLiteral("autostart/zefamo.desktop"));
}

bool Autostart::isEnabled()
{
    return QFile::exists(entryPath());
}

bool Autostart::setEnabled(bool enabled)
{
    const QString path = entryPath();
    // An entry that is already absent counts as success.
    if (!enabled)
        return !QFile::exists(path) || QFile::remove(path);
    const std::optional<QString> exec = desktopExec(QCoreApplication::applicationFilePath());
    if (!exec)
        return false;
    // QSaveFile does not create directories; if this fails, the open below fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("[Desktop Entry]\nType=Application\nName=Zefamo\nName[fa]=زفامو\n"
               "Comment=Zefamo student client\nExec=" +
               exec->toUtf8() + "\nIcon=" + AppConfig::applicationId().toUtf8() +
               "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    // The content goes to a temporary file that replaces the entry only here, so a failed write
    // leaves the old entry whole.
    return file.commit();
}
#endif

} // namespace zefamo
