#include "BrokerSingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kConnectTries = 20;
constexpr int kConnectWaitMs = 100;
constexpr int kWriteWaitMs = 1000;
const QByteArray kShowRequest = "show\n";

// A file name for any instance name (it may hold "/" or be long).
QString InstancePath(const QString& name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex();
  return folder + QStringLiteral("/MorvelBroker-") + QString::fromLatin1(digest);
}

}  // namespace

BrokerSingleInstance::BrokerSingleInstance(const QString& name, const QString& programFolder,
                                           std::function<void()> activate)
    : activate(std::move(activate)) {
  if (name.isEmpty()) return;
  folderLockPath = programFolder + QStringLiteral("/Morvel Broker.lock");
  const QString path = InstancePath(name);
  serverPath = path + QStringLiteral(".socket");
  lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
  // Never stale by age: only a lock whose process is gone is taken over.
  lock->setStaleLockTime(0);
  QObject::connect(&server, &QLocalServer::newConnection, [this] { OnNewConnection(); });
}

BrokerSingleInstance::~BrokerSingleInstance() {
  if (folderLock >= 0) ::close(folderLock);
}

bool BrokerSingleInstance::Claim() {
  if (!lock) return true;
  if (!lock->tryLock(0)) {
    ActivateRunningInstance();
    return false;
  }
  if (!LockFolder()) {
    lock->unlock();
    return false;
  }
  // A socket file left by a broker that was killed would refuse the listen.
  QLocalServer::removeServer(serverPath);
  server.setSocketOptions(QLocalServer::UserAccessOption);
  server.listen(serverPath);
  return true;
}

bool BrokerSingleInstance::LockFolder() {
  const QByteArray path = QFile::encodeName(folderLockPath);
  folderLock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (folderLock < 0) {
    // A folder the broker cannot write to still runs, unguarded, as it always did.
    std::fprintf(stderr, "Morvel Broker: %s cannot be opened (%s); the program folder is not locked\n",
                 path.constData(), std::strerror(errno));
    return true;
  }
  if (::flock(folderLock, LOCK_EX | LOCK_NB) == 0) return true;
  const int error = errno;
  ::close(folderLock);
  folderLock = -1;
  if (error != EWOULDBLOCK) return true;
  std::fprintf(stderr, "Morvel Broker: another broker is running on %s; this one ends\n",
               QFile::encodeName(QFileInfo(folderLockPath).absolutePath()).constData());
  return false;
}

void BrokerSingleInstance::ActivateRunningInstance() const {
  for (int attempt = 0; attempt < kConnectTries; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (socket.waitForConnected(kConnectWaitMs)) {
      socket.write(kShowRequest);
      socket.waitForBytesWritten(kWriteWaitMs);
      socket.disconnectFromServer();
      return;
    }
    QThread::msleep(kConnectWaitMs);
  }
}

void BrokerSingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = server.nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Whatever the peer sends, a connection is the request: a second start wants the window.
    if (activate) activate();
  }
}
