#include "SecureStore.h"

#include "Failures.h"
#include "Gate.h"
#include "base/Logging.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>
#include <QThread>
#include <qt6keychain/keychain.h>

#ifdef ZEFAMO_SECRET_SERVICE
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace zefamo {

namespace {

// The keychain library's requests run on a thread of their own. The system's store answers over
// D-Bus in several round trips (a session, a search, the secret); there they go on while the
// window's thread builds the window, so the stored session is known by the time the first page is
// chosen.
class StoreThread
{
public:
    static QObject *context()
    {
        if (!s_current) {
            s_current = new StoreThread;
            // Stopped with the application, the requests still running on it going with it.
            qAddPostRoutine([] {
                delete s_current;
                s_current = nullptr;
            });
        }
        return s_current->m_context;
    }

private:
    StoreThread()
    {
        m_thread.setObjectName(QStringLiteral("secure store"));
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }
    ~StoreThread()
    {
        m_thread.quit();
        m_thread.wait();
    }

    static inline StoreThread *s_current = nullptr;
    QThread m_thread;
    QObject *m_context = new QObject;
};

// A request's end, as the caller's thread learns it. Only that thread touches it; the store's
// thread only holds it.
struct Relay
{
    StoreAnswer answer;
    Gate done;
};

// The library's own explanation (in English, naming D-Bus or the collection) goes to the log; the
// student reads that the system's store could not be used.
PlainFailure storeFailure(const StoreAnswer &answer)
{
    qCWarning(lcSession).noquote() << "secure store failure:" << answer.error << answer.errorString;
    return PlainFailure(SecureStore::unavailableMessage);
}

#ifdef ZEFAMO_SECRET_SERVICE
// Whether the Secret Service still holds, in a locked collection, the entry the keychain library
// stores for `service` and `key`. The library removes only unlocked entries and reports success when
// the entry sits in a locked collection (libsecret skips locked items and says nothing of them), so
// its word is checked here. Searching needs no unlock and starts no service. No Secret Service on the
// bus means another backend answered, whose word stands; any other failure of the search is the
// store's failure. An unlocked leftover (the library wrote through another backend) is only logged.
QCoro::Task<bool> secretServiceStillHolds(QString service, QString key)
{
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search.setAutoStartService(false);
    using Attributes = QMap<QString, QString>;
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);
    const Attributes attributes{{QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain")},
                                {QStringLiteral("server"), service},
                                {QStringLiteral("user"), key}};
    search << QVariant::fromValue(attributes);
    // Within the store's own time limit.
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(search, 5000));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = watcher;
    if (reply.isError()) {
        const QDBusError::ErrorType type = reply.error().type();
        if (type == QDBusError::ServiceUnknown || type == QDBusError::Disconnected)
            co_return false;
        qCWarning(lcSession).noquote()
            << "secure store failure: the Secret Service could not be searched:" << reply.error().name();
        throw PlainFailure(SecureStore::unavailableMessage);
    }
    if (!reply.argumentAt<0>().isEmpty())
        qCWarning(lcSession) << "the Secret Service holds an unlocked entry the keychain library left";
    co_return !reply.argumentAt<1>().isEmpty();
}
#endif

} // namespace

KeychainStore::KeychainStore(QString service) : m_service(std::move(service)) {}

KeychainStore::~KeychainStore() = default;

QCoro::Task<StoreAnswer> KeychainStore::run(const JobMaker &make)
{
    const auto relay = std::make_shared<Relay>();
    QPointer<QObject> hub(&m_hub);
    QMetaObject::invokeMethod(
        StoreThread::context(),
        [make, relay, hub] {
            QKeychain::Job *job = make(StoreThread::context());
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, job, [job, relay, hub] {
                StoreAnswer answer{int(job->error()), job->errorString(), {}};
                if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job))
                    answer.text = read->textData();
                // Told on the caller's thread, where it resumes the request's coroutine at once.
                if (hub) {
                    QMetaObject::invokeMethod(
                        hub.data(),
                        [relay, answer = std::move(answer)] {
                            relay->answer = answer;
                            relay->done.open();
                        },
                        Qt::QueuedConnection);
                }
            });
            job->start();
        },
        Qt::QueuedConnection);
    co_await relay->done;
    co_return relay->answer;
}

void KeychainStore::deliverAnswered()
{
    QCoreApplication::sendPostedEvents(&m_hub, QEvent::MetaCall);
}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key)
{
    // Built before the wait, not inside its expression: GCC 12 destroys a temporary of an awaited
    // expression twice.
    const JobMaker make = [service = m_service, key](QObject *parent) {
        auto *job = new QKeychain::ReadPasswordJob(service, parent);
        job->setKey(key);
        return job;
    };
    const StoreAnswer answer = co_await run(make);
    if (answer.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (answer.error != QKeychain::NoError)
        throw storeFailure(answer);
    co_return answer.text;
}

QCoro::Task<> KeychainStore::write(QString key, QString value)
{
    const JobMaker make = [service = m_service, key, value](QObject *parent) {
        auto *job = new QKeychain::WritePasswordJob(service, parent);
        job->setKey(key);
        job->setTextData(value);
        return job;
    };
    const StoreAnswer answer = co_await run(make);
    if (answer.error != QKeychain::NoError)
        throw storeFailure(answer);
}

QCoro::Task<> KeychainStore::remove(QString key)
{
    const JobMaker make = [service = m_service, key](QObject *parent) {
        auto *job = new QKeychain::DeletePasswordJob(service, parent);
        job->setKey(key);
        return job;
    };
    const StoreAnswer answer = co_await run(make);
    if (answer.error != QKeychain::NoError && answer.error != QKeychain::EntryNotFound)
        throw storeFailure(answer);
#ifdef ZEFAMO_SECRET_SERVICE
    if (co_await secretServiceStillHolds(m_service, key)) {
        qCWarning(lcSession) << "secure store failure: the entry is reported removed but is still stored"
                                " (its collection is locked)";
        throw PlainFailure(SecureStore::unavailableMessage);
    }
#endif
}

} // namespace zefamo
