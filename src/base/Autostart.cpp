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
    if (!enabled)
        return !QFile::exists(path) || QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Desktop entry values escape backslashes; the command is quoted as a whole.
    QString exec = command();
    exec.replace(u'\\', QStringLiteral("\\\\"));
    file.write("[Desktop Entry]\nType=Application\nName=Zefamo\nName[fa]=زفامو\n"
               "Comment=Zefamo student client\nExec=" +
               exec.toUtf8() + "\nIcon=" + AppConfig::applicationId().toUtf8() +
               "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    return file.commit();
}
#endif

} // namespace zefamo
