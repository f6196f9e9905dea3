#pragma once

#include "server/SecureStore.h"
#include "server/Failures.h"

#include <QMap>

// An in-process secure store for tests that are not about the keychain itself; it counts calls and
// can be told to fail.
class MemorySecureStore : public zefamo::SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        if (failReads)
            throw zefamo::PlainFailure(QStringLiteral("store unavailable"));
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        ++writes;
        if (failWrites)
            throw zefamo::PlainFailure(QStringLiteral("store unavailable"));
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        ++removes;
        values.remove(key);
        co_return;
    }

    QMap<QString, QString> values;
    int reads = 0;
    int writes = 0;
    int removes = 0;
    bool failReads = false;
    bool failWrites = false;
};
