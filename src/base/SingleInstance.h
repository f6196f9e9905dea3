#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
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

    // Takes the lock. False when another copy holds it; that copy has then been asked to show itself.
    bool claim();
    QString serverName() const { return m_name; }

    // The word a later start sends.
    static inline const QByteArray raiseWord = QByteArrayLiteral("raise\n");

Q_SIGNALS:
    // A later start asked for the window.
    void raiseRequested();

private:
    void listen();
    bool askRunningCopy() const;

    QString m_name;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace zefamo
