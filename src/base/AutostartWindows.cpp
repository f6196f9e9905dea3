// Starting with the session on Windows: a value under the current user's Run key.
#include "Autostart.h"

#if defined(Q_OS_WIN)
#include <QSettings>

namespace zefamo {

namespace {
const QString kRunKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kValue = QStringLiteral("Zefamo");
} // namespace

bool Autostart::isEnabled()
{
    return QSettings(kRunKey, QSettings::NativeFormat).contains(kValue);
}

bool Autostart::setEnabled(bool enabled)
{
    QSettings run(kRunKey, QSettings::NativeFormat);
    if (enabled)
        run.setValue(kValue, command());
    else
        run.remove(kValue);
    run.sync();
    return run.status() == QSettings::NoError;
}

} // namespace zefamo
#endif
