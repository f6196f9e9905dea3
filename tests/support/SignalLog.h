#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace zefamo {

// Every signal an object declares (beyond QObject's own), counted from when the log was made or
// last cleared: which of an object's notifications a change set off.
class SignalLog
{
public:
    explicit SignalLog(QObject *object)
    {
        const QMetaObject *meta = object->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(QString::fromLatin1(method.name()),
                                     std::make_unique<QSignalSpy>(object, method));
        }
    }

    // The names of the signals emitted, in declaration order.
    QStringList emitted() const
    {
        QStringList names;
        for (const auto &[name, spy] : m_spies) {
            if (!spy->isEmpty())
                names.append(name);
        }
        return names;
    }

    void clear()
    {
        for (const auto &entry : m_spies)
            entry.second->clear();
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

} // namespace zefamo
