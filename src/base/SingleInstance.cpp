#include "SingleInstance.h"

#include "Logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace zefamo {

namespace {
// Homes shared between computers (a lab's network home) hold one lock per computer: copies on two
// computers are two desktops, and a lock left by a crash on one is never in the way on the other.
QString hostPart()
{
    QString host = QSysInfo::machineHostName();
    host.removeIf(
        [](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'.'; });
    return host.left(40);
}

QString socketName(const QString &folder)
{
    const QByteArray hash =
        QCryptographicHash::hash((QDir(folder).absolutePath() + u'\n' + hostPart()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex();
    const QString hashed = QStringLiteral("zefamo-") + QString::fromLatin1(hash.left(24));
#if !defined(Q_OS_WIN)
    // A socket's path has a short limit (108 bytes with its end). Beside the lock, where every
    // start of this user finds it whatever its temporary folder; a long folder falls back to the
    // temporary folder, then to the session's runtime folder and the system's temporary folder
    // (every start goes down the same list, so they meet).
    const auto fits = [](const QString &path) { return path.toUtf8().size() < 100; };
    const QString beside =
        QDir(folder).absoluteFilePath(QStringLiteral("instance-") + hostPart() + QStringLiteral(".socket"));
    if (fits(beside))
        return beside;
    for (const QString &place :
         {QDir::tempPath(), qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp")}) {
        if (!place.isEmpty() && fits(QDir(place).absoluteFilePath(hashed)))
            return QDir(place).absoluteFilePath(hashed);
    }
#endif
    return hashed;
}
} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), m_name(socketName(folder)),
      m_lockPath(QDir(folder).filePath(QStringLiteral("instance-") + hostPart() + QStringLiteral(".lock"))),
      m_lock(m_lockPath)
{
    QDir().mkpath(folder);
    // Held for as long as the copy runs; a copy that crashed leaves a lock whose process is gone,
    // which the next start takes over.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    m_lock.unlock();
}

bool SingleInstance::claim()
{
    if (m_lock.tryLock(0)) {
        listen();
        return true;
    }
    // A lock that cannot be made at all (a full or read-only data folder) says nothing of another
    // copy: this one runs unguarded rather than never.
    if (m_lock.error() != QLockFile::LockFailedError) {
        qCWarning(lcApp) << "the one-copy lock cannot be made (" << m_lock.error() << "); running without it";
        return true;
    }
    if (!askRunningCopy())
        qCWarning(lcApp) << "another copy holds the lock but did not answer";
    return false;
}

bool SingleInstance::askRunningCopy() const
{
#if defined(Q_OS_WIN)
    // The window asked for comes to the front only if the process the student started lets it.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    // The first copy may be starting: it listens just after taking the lock.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(250)) {
            socket.write(raiseWord);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}

void SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    // Only this user may speak to it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that crashed is in the way; the lock says nobody uses it.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name)) {
        qCWarning(lcApp).noquote() << "a later start cannot reach this copy:" << m_server->errorString();
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // A word and no more: anything else, or more than a line, is dropped; so is a peer
            // that says nothing for long.
            socket->setReadBufferSize(64);
            QTimer::singleShot(kSilentPeerTimeout, socket, &QLocalSocket::abort);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine() && socket->bytesAvailable() < qint64(raiseWord.size()))
                    return;
                const QByteArray word = socket->read(raiseWord.size());
                socket->abort();
                if (word == raiseWord)
                    Q_EMIT raiseRequested();
            });
        }
    });
}

} // namespace zefamo
