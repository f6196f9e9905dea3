/*
 * Shows the files kept by OfflineStore as ready-made row texts and lets the student open or forget
 * them. The rows are a snapshot: refresh() rebuilds them and the usage line from the store and
 * then signals the change. open() and remove() turn a row index into that row's source and ask the
 * store by it. Each action ends in refresh(), after a failure too, so the list follows what the
 * store now reports.
 */
#include "DownloadedFilesPage.h"

#include "base/Failures.h"
#include "base/FileSafety.h"
#include "base/MediaPlatformNative.h"
#include "base/Navigator.h"
#include "base/PersianNumber.h"
#include "frame/HeldFile.h"
#include "frame/ShowToastError.h"
#include "persian/DateHelper.h"
#include "server/OfflineStore.h"

namespace zefamo {

DownloadedFilesPage::DownloadedFilesPage(QObject *parent) : QObject(parent)
{
    refresh();
}

QVariantMap DownloadedFilesPage::texts() const
{
    return {
        {QStringLiteral("title"), QStringLiteral("فایل‌های دریافت‌شده")},
        {QStringLiteral("empty"),
         QStringLiteral(
             "هنوز فایلی دریافت نکرده‌اید. فایل‌های آموزشی و پیوست‌هایی که باز می‌کنید اینجا "
             "نگه داشته می‌شوند تا بدون اینترنت هم باز شوند.")},
        {QStringLiteral("remove"), QStringLiteral("پاک کردن")},
        {QStringLiteral("removeAll"), QStringLiteral("پاک کردن همه")},
        {QStringLiteral("removeAllQuestion"),
         QStringLiteral(
             "همهٔ فایل‌های دریافت‌شده از این رایانه پاک شوند؟ هر وقت لازم شد دوباره دریافت "
             "می‌شوند.")},
        {QStringLiteral("cancel"), QStringLiteral("انصراف")},
        {QStringLiteral("limitHint"),
         QStringLiteral(
             "اندازهٔ این فضا را در «تنظیمات» تعیین کنید؛ وقتی پر شود، فایل‌هایی که دیرتر از "
             "همه باز شده‌اند پاک می‌شوند.")},
    };
}

QString DownloadedFilesPage::sizeText(qint64 bytes)
{
    // The units run from largest to smallest and the first one the size reaches is used, so their
    // order matters. Below 1024 none fits and the size is given in bytes.
    static const QList<std::pair<qint64, QString>> units{
        {qint64(1024) * 1024 * 1024, QStringLiteral(" گیگابایت")},
        {qint64(1024) * 1024, QStringLiteral(" مگابایت")},
        {qint64(1024), QStringLiteral(" کیلوبایت")},
    };
    for (const auto &[size, unit] : units) {
        if (bytes < size)
            continue;
        // One decimal below ten units, none above; the Persian decimal sign.
        const double value = double(bytes) / double(size);
        // For example 1536 bytes give 1.5 kilobytes, 2048 give 2.0, which is cut to 2, and 15872
        // give 15.5, which is rounded to 16. A value such as 9.99 is printed as 10.0 and cut to
        // 10.
        QString number = value < 10 ? QString::number(value, 'f', 1) : QString::number(qRound64(value));
        if (number.endsWith(QLatin1String(".0")))
            number.chop(2);
        number.replace(u'.', QChar(0x066B));
        return DateHelper::persianDigits(number) + unit;
    }
    // A negative size is shown as zero.
    return persianNumber(std::max<qint64>(0, bytes)) + QStringLiteral(" بایت");
}

void DownloadedFilesPage::refresh()
{
    QVariantList rows;
    qint64 used = 0;
    for (const OfflineStore::KeptFile &file : OfflineStore::keptFiles()) {
        // The total is summed over the same listing that makes the rows, so the usage line and the
        // list agree.
        used += file.size;
        const QString size = sizeText(file.size);
        const QString date =
            QStringLiteral("دریافت: ") + DateHelper::timestamp(file.savedAt.toString(Qt::ISODate));
        const QString name = FileSafety::isolated(file.name);
        const QString details = size + DateHelper::stampSeparator + date;
        rows.append(QVariantMap{{QStringLiteral("source"), file.source},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("details"), details},
                                // What a screen reader says of the row: all it shows.
                                {QStringLiteral("description"), name + QStringLiteral("، ") + details}});
    }
    // Both members are set before the signal, because its listeners read them as soon as it
    // arrives.
    m_files = rows;
    m_usage = sizeText(used) + QStringLiteral(" از ") + sizeText(OfflineStore::filesLimit());
    Q_EMIT changed();
}

void DownloadedFilesPage::open(int index)
{
    // An index from a list that has since become shorter is ignored.
    if (index < 0 || index >= m_files.size())
        return;
    const QString source = m_files.at(index).toMap().value(QStringLiteral("source")).toString();
    try {
        // The store is asked again, since the file may have gone after the rows were built. An
        // empty result is thrown so that the catch below reports it like other failures.
        const auto path = OfflineStore::keptFile(source);
        if (!path)
            throw PlainFailure(missingMessage);
        // The same checks as any file from the portal: a type that could run code is never opened.
        const OpenedCopy opened = MediaPlatformNative::openCopy(*path);
        // A held file comes back as a normal result, not as an exception, so it is turned into one
        // to reach the same message path.
        if (opened.held)
            throw PlainFailure(HeldFile::titleText + u'.');
    } catch (const std::exception &failure) {
        ShowToastError::showError(failure, this);
    }
    refresh();
}

void DownloadedFilesPage::remove(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    const QString source = m_files.at(index).toMap().value(QStringLiteral("source")).toString();
    if (OfflineStore::forgetFile(source))
        ShowToastError::showSuccess(removedMessage, this);
    else
        ShowToastError::showError(PlainFailure(removeFailedMessage), this);
    refresh();
}

void DownloadedFilesPage::removeAll()
{
    // Starts as true, so an empty store also ends in the success message. In the loop forgetFile
    // stands to the left of &&, so it runs for each file even after one has failed; the other way
    // round, the first failure would skip the rest.
    bool removed = true;
    for (const OfflineStore::KeptFile &file : OfflineStore::keptFiles())
        removed = OfflineStore::forgetFile(file.source) && removed;
    if (removed)
        ShowToastError::showSuccess(allRemovedMessage, this);
    else
        ShowToastError::showError(PlainFailure(removeFailedMessage), this);
    refresh();
}

void DownloadedFilesPage::back()
{
    StudentApp::studentNavigatorKey().pop();
}

} // namespace zefamo
