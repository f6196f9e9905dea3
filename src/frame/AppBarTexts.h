/*
 * Supplies QML with four fixed Persian labels through a singleton, one each for the profile, menu,
 * back and refresh buttons; the properties are constant, so a binding has no change signal to wait
 * for.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// Accessible names of the app bars' buttons.
class AppBarTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString profileName READ profileName CONSTANT)
    Q_PROPERTY(QString menuName READ menuName CONSTANT)
    Q_PROPERTY(QString backName READ backName CONSTANT)
    Q_PROPERTY(QString refreshName READ refreshName CONSTANT)
public:
    using QObject::QObject;
    QString profileName() const { return QStringLiteral("پروفایل"); }
    QString menuName() const { return QStringLiteral("منو"); }
    QString backName() const { return QStringLiteral("بازگشت"); }
    QString refreshName() const { return QStringLiteral("بازخوانی"); }
};

} // namespace zefamo
