#pragma once

#include <QLocalServer>
#include <QObject>
#if defined(Q_OS_WIN)
#include <QLockFile>
#endif
#include <chrono>
#include <memory>

namespace zefamo {

// One running copy of the client per user and data folder: the first start holds a lock file and
// listens on a local socket; a later start finds the lock, asks the first copy to show its window,
// and leaves.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `folder`: where the lock lives (the application's data folder); the socket's name is made
    // from it, so two data folders (tests, portable installs) do not meet.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock. False when another copy holds it; that copy has then been asked to show
    // itself. True also when no lock can be made here at all: the copy then runs unguarded.
    bool claim();
    QString serverName() const { return m_name; }
    QString lockPath() const { return m_lockPath; }

    // How long a peer may stay connected without saying its word.
    static constexpr std::chrono::milliseconds kSilentPeerTimeout{2000};

    // The word a later start sends.
    static inline const QByteArray raiseWord = QByteArrayLiteral("raise\n");

Q_SIGNALS:
    // A later start asked for the window.
    void raiseRequested();

private:
    enum class Lock
    {
        Taken,
        Held,
        Unusable
    };
    Lock takeLock();
    void listen();
    bool askRunningCopy() const;

    QString m_name;
    QString m_lockPath;
#if defined(Q_OS_WIN)
    QLockFile m_lock;
#else
    void writeHolder(int file);
    int m_lockFile = -1;
#endif
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace zefamo
