/*
 * Owns at most one working copy on disk and deletes it when it is replaced, saved, dropped, or
 * when this object is destroyed. hold() takes the copy and asks for a choice, after which save()
 * or drop() ends the hold. A non-empty m_copy is the only mark that a file is held.
 */
#include "HeldFile.h"

#include "base/FileSafety.h"
#include "base/MediaPlatformNative.h"

#include "base/Failures.h"
#include "frame/ShowToastError.h"

#include <QFile>

namespace zefamo {

HeldFile::~HeldFile()
{
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
}

QString HeldFile::warning(const QString &fileName)
{
    return FileSafety::isolated(MediaPlatformNative::name(fileName)) +
           QStringLiteral(" — این نوع فایل می‌تواند برنامه اجرا کند");
}

QString HeldFile::message() const
{
    const QString name = FileSafety::isolated(MediaPlatformNative::name(m_fileName));
    const QString type = FileSafety::extension(MediaPlatformNative::name(m_fileName)).toUpper();
    QString text = QStringLiteral("فایل «") + name + QStringLiteral("»");
    if (!type.isEmpty())
        text += QStringLiteral(" از نوع ") + FileSafety::isolated(type);
    text += QStringLiteral(
        " است؛ این نوع فایل می‌تواند برنامه‌ای را روی رایانهٔ شما اجرا کند و برای امنیت شما باز نمی‌شود.\n"
        "اگر فرستنده را می‌شناسید و به فایل اطمینان دارید، می‌توانید آن را در پوشه‌ای ذخیره کنید.");
    return text;
}

void HeldFile::hold(const QString &copyPath, const QString &fileName)
{
    // Holding the same path again must not delete the very file that is about to be held.
    if (!m_copy.isEmpty() && m_copy != copyPath)
        QFile::remove(m_copy);
    m_copy = copyPath;
    m_fileName = fileName;
    Q_EMIT changed();
    Q_EMIT confirmationNeeded();
}

bool HeldFile::save(const QUrl &folder)
{
    if (m_copy.isEmpty())
        return false;
    try {
        // A non-local address is thrown as a failure, so it reaches the student the same way as a
        // copy that failed.
        if (!folder.isLocalFile())
            throw PlainFailure(MediaPlatformNative::saveFailedMessage);
        MediaPlatformNative::saveCopy(m_copy, folder.toLocalFile(), m_fileName);
        ShowToastError::showSuccess(savedMessage, this);
        // Reached only when saveCopy() did not throw, so a failed save leaves the working copy in
        // place.
        drop();
        return true;
    } catch (const std::exception &failure) {
        // The copy stays held: the student may pick another folder.
        ShowToastError::showError(failure, this);
        return false;
    }
}

void HeldFile::drop()
{
    if (m_copy.isEmpty())
        return;
    QFile::remove(m_copy);
    m_copy.clear();
    Q_EMIT changed();
}

} // namespace zefamo
