#include "BrokerSingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <utility>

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

BrokerSingleInstance::BrokerSingleInstance(const QString& name, std::function<void()> activate)
    : activate(std::move(activate)) {
  if (name.isEmpty()) return;
  const QString path = InstancePath(name);
  serverPath = path + QStringLiteral(".socket");
  lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
  // Never stale by age: only a lock whose process is gone is taken over.
  lock->setStaleLockTime(0);
  QObject::connect(&server, &QLocalServer::newConnection, [this] { OnNewConnection(); });
}

bool BrokerSingleInstance::Claim() {
  if (!lock) return true;
  if (!lock->tryLock(0)) {
    ActivateRunningInstance();
    return false;
  }
  // A socket file left by a broker that was killed would refuse the listen.
  QLocalServer::removeServer(serverPath);
  server.setSocketOptions(QLocalServer::UserAccessOption);
  server.listen(serverPath);
  return true;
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
