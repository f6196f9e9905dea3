#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// A class opened from a list: its card with the scores.
class ClassDetailPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString recordJson READ recordJson WRITE setRecordJson NOTIFY changed)
    Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
public:
    using QObject::QObject;

    QString recordJson() const { return m_recordJson; }
    void setRecordJson(const QString &json);
    QVariantMap card() const { return m_card; }
    QString title() const;

    Q_INVOKABLE void close();
    // Opens the class that a card of a list shows.
    static void open(const QVariantList &cards, int index);

Q_SIGNALS:
    void changed();

private:
    QString m_recordJson;
    QVariantMap m_card;
};

} // namespace zefamo
