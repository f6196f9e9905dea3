// The taskbar button on Windows: the process's identity for the system's toasts and for grouping
// its windows, and the unread total as an overlay icon on the button.
#include "Taskbar.h"

#if defined(Q_OS_WIN)
#include "base/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QWindow>

#include <shobjidl.h>
#include <windows.h>

namespace zefamo {

void Taskbar::setIdentity()
{
    const QString id = AppConfig::applicationId();
    SetCurrentProcessExplicitAppUserModelID(reinterpret_cast<const wchar_t *>(id.utf16()));
    // The name and icon the system's toasts show for that identity, without a shortcut that carries it.
    QSettings identity(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\AppUserModelId\\") + id,
                       QSettings::NativeFormat);
    identity.setValue(QStringLiteral("DisplayName"), QStringLiteral("زفامو"));
    const QString icon = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zefamo.ico"));
    if (QFileInfo::exists(icon))
        identity.setValue(QStringLiteral("IconUri"), QDir::toNativeSeparators(icon));
}

void Taskbar::setUnread(QWindow *window, int unread)
{
    if (!window)
        return;
    ITaskbarList3 *taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void **>(&taskbar))))
        return;
    if (SUCCEEDED(taskbar->HrInit())) {
        const HWND button = reinterpret_cast<HWND>(window->winId());
        HICON icon = unread > 0 ? badge(unread, 32).toHICON() : nullptr;
        const QString description = badgeDescription(unread);
        taskbar->SetOverlayIcon(button, icon, reinterpret_cast<const wchar_t *>(description.utf16()));
        if (icon)
            DestroyIcon(icon);
    }
    taskbar->Release();
}

} // namespace zefamo
#endif
