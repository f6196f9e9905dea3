#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// A received file that was not opened because its type could run code. The student is told so and
// may only save it into a folder of their choice; letting go of it removes the working copy.
class HeldFile : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by a file row")
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString keepName READ keepName CONSTANT)
    Q_PROPERTY(QString saveName READ saveName CONSTANT)
public:
    static inline const QString savedMessage =
        QStringLiteral("فایل در پوشهٔ انتخاب‌شده ذخیره شد.");

    using QObject::QObject;
    ~HeldFile() override;

    bool active() const { return !m_copy.isEmpty(); }
    static inline const QString titleText = QStringLiteral("این فایل باز نمی‌شود");
    QString title() const { return titleText; }
    // What the dialog says, with the file's real name and type.
    QString message() const;
    QString keepName() const { return QStringLiteral("باز نکن"); }
    QString saveName() const { return QStringLiteral("ذخیره در پوشه…"); }
    // The warning a row shows beside a file of such a type, naming it with its extension.
    static QString warning(const QString &fileName);

    // Holds a working copy (replacing one held before) and asks for the student's choice.
    void hold(const QString &copyPath, const QString &fileName);
    // Saves the copy into `folder` (a local folder address), tells the student, and lets go of it;
    // true when saved. On failure the copy stays held, so another folder can be picked.
    Q_INVOKABLE bool save(const QUrl &folder);
    // Lets go of the copy without saving it.
    Q_INVOKABLE void drop();

Q_SIGNALS:
    void changed();
    // The student's choice is needed: open the dialog.
    void confirmationNeeded();

private:
    QString m_copy;
    QString m_fileName;
};

} // namespace zefamo
