#include "SingleInstance.h"

#include "Logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <QCoreApplication>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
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
      m_lockPath(QDir(folder).filePath(QStringLiteral("instance-") + hostPart() + QStringLiteral(".lock")))
#if defined(Q_OS_WIN)
      ,
      m_lock(m_lockPath)
#endif
{
    QDir().mkpath(folder);
#if defined(Q_OS_WIN)
    // Held for as long as the copy runs; a copy that crashed leaves a lock whose process is gone,
    // which the next start takes over.
    m_lock.setStaleLockTime(0);
#endif
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
#if defined(Q_OS_WIN)
    m_lock.unlock();
#else
    // The file stays: the lock on it is what counts, and it goes with the descriptor.
    if (m_lockFile >= 0)
        ::close(m_lockFile);
#endif
}

#if defined(Q_OS_WIN)
SingleInstance::Lock SingleInstance::takeLock()
{
    if (m_lock.tryLock(0))
        return Lock::Taken;
    if (m_lock.error() == QLockFile::LockFailedError)
        return Lock::Held;
    qCWarning(lcApp) << "the one-copy lock cannot be made (" << m_lock.error() << ")";
    return Lock::Unusable;
}
#else
SingleInstance::Lock SingleInstance::takeLock()
{
    // The system's lock on the open file: held while this copy runs, and gone with the process
    // however it ends, so a crash leaves nothing to take over. Qt's lock file would write its file
    // through to the disk before the window is made (a millisecond here, far more on a slow disk).
    // A copy of an earlier version holds its lock file the same way, so either keeps the other out.
    const QByteArray path = QFile::encodeName(m_lockPath);
    // An earlier version removes its lock file as it ends: a lock taken on the file it was just
    // removing would keep nobody out, so the file locked must still be the one the path names.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool writable = true;
        int file = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (file < 0 && errno == EACCES) {
            // Left by a copy run as another user: it is locked as it is, its holder left unwritten.
            writable = false;
            file = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        }
        if (file < 0) {
            const int error = errno;
            qCWarning(lcApp) << "the one-copy lock cannot be made:" << qt_error_string(error);
            return Lock::Unusable;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(file);
            if (error == EWOULDBLOCK)
                return Lock::Held;
            qCWarning(lcApp) << "the one-copy lock cannot be taken:" << qt_error_string(error);
            return Lock::Unusable;
        }
        struct stat locked
        {
        };
        struct stat named
        {
        };
        if (::fstat(file, &locked) != 0 || ::stat(path.constData(), &named) != 0 ||
            locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) {
            ::close(file);
            continue;
        }
        m_lockFile = file;
        if (writable)
            writeHolder(file);
        return Lock::Taken;
    }
    qCWarning(lcApp) << "the one-copy lock's file was replaced at every attempt";
    return Lock::Unusable;
}

void SingleInstance::writeHolder(int file)
{
    // Which process holds it, in the form earlier versions read (their lock file's, the second line
    // the program's file name): a copy of an earlier version starting now finds it running.
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(file, 0) != 0 ||
        ::write(file, holder.constData(), size_t(holder.size())) != holder.size()) {
        const int error = errno;
        qCWarning(lcApp) << "the one-copy lock's holder could not be written:" << qt_error_string(error);
    }
}
#endif

bool SingleInstance::claim()
{
    switch (takeLock()) {
    case Lock::Taken:
        listen();
        return true;
    case Lock::Unusable:
        // A lock that cannot be made at all (a full or read-only data folder) says nothing of
        // another copy: this one runs unguarded rather than never.
        qCWarning(lcApp) << "running without the one-copy lock";
        return true;
    case Lock::Held:
        break;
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
