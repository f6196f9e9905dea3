#pragma once

#include "frame/RowsModel.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// Who is signed in, and the account's actions: change password, support and share, the about
// line, the licences, and signing out. It asks the server nothing itself.
class ProfilePage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ProfilePageLogic)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString aboutTitle READ aboutTitle CONSTANT)
    Q_PROPERTY(zefamo::RowsModel *licences READ licencesModel CONSTANT)
public:
    RowsModel *licencesModel() { return &m_licencesModel; }
    using QObject::QObject;

    QString displayName() const { return m_displayName; }
    // The first UTF-16 unit of the name, or "د" for an empty name.
    QString avatarLetter() const;
    bool signingOut() const { return m_signingOut; }
    QVariantMap texts() const;
    // The application's name and version.
    QString aboutTitle() const;
    // What the client ships or links, each with its full licence text:
    // name, licence (its short name), text, and the text's paragraphs.
    static QVariantList licences();
    // A text's paragraphs: its runs of lines between blank lines (lines of spaces count as blank),
    // each with its own line breaks and indentation; Unix, Windows and old Mac line ends alike.
    static QStringList paragraphsOf(const QString &text);

    // Reads the stored display name.
    Q_INVOKABLE void start();
    Q_INVOKABLE void openChangePassword();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openDownloadedFiles();
    // Ends the session on this machine and leaves the login screen as the only route.
    Q_INVOKABLE void logout();

Q_SIGNALS:
    void changed();

private:
    // Static: it runs to its end after the page has gone.
    static QCoro::Task<> runLogout();

    QString m_displayName = QStringLiteral("هنرجو");
    bool m_signingOut = false;
    RowsModel m_licencesModel{[] { return licences(); }, {"licence", "name"}};
};

} // namespace zefamo
