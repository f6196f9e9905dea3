#pragma once

#include "frame/RowsModel.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The files the student downloaded (learning files and attachments), kept on this computer to open
// again without the network: each with its size and when it came, opened or removed from here. The
// space they may take together is a setting; past it the files opened least recently go first.
class DownloadedFilesPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DownloadedFilesPageLogic)
    Q_PROPERTY(zefamo::RowsModel *files READ filesModel CONSTANT)
    // How much the files take of the space allowed them, in Persian digits.
    Q_PROPERTY(QString usage READ usage NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    static inline const QString removedMessage = QStringLiteral("فایل از این رایانه پاک شد.");
    static inline const QString allRemovedMessage = QStringLiteral(
        "همهٔ فایل‌های دریافت‌شده از این رایانه پاک شدند.");
    static inline const QString missingMessage =
        QStringLiteral("این فایل دیگر روی این رایانه نیست؛ آن را از صفحهٔ خودش دوباره دریافت کنید.");
    static inline const QString removeFailedMessage =
        QStringLiteral("پاک کردن فایل ممکن نشد؛ شاید برنامهٔ دیگری آن را باز نگه داشته است.");

    explicit DownloadedFilesPage(QObject *parent = nullptr);

    RowsModel *filesModel() { return &m_filesModel; }
    QVariantList files() const { return m_files; }
    QString usage() const { return m_usage; }
    QVariantMap texts() const;

    // Reads the kept files again.
    Q_INVOKABLE void refresh();
    // Opens a file with the system's application for its type, as a file from the portal.
    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void removeAll();
    Q_INVOKABLE void back();

    // A size as the student reads it: bytes, kilobytes, megabytes or gigabytes, in Persian digits.
    static QString sizeText(qint64 bytes);

Q_SIGNALS:
    void changed();

private:
    QVariantList m_files;
    QString m_usage;
    RowsModel m_filesModel{
        this, &DownloadedFilesPage::changed, [this] { return files(); }, {"name", "details", "description"}};
};

} // namespace zefamo
