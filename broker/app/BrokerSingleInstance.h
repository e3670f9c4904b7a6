#pragma once
// One running broker per instance name: an exclusive lock file in the user's runtime folder,
// and beside it a local server that a second start of the same name asks to show the first
// one's window. An empty name means no guard: any number of brokers run side by side. With a
// name, the program folder is locked as well ("Morvel Broker.lock", flock), so that brokers whose
// runtime folders differ (a service beside a desktop login) never work on the same lists at once.
#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class BrokerSingleInstance {
 public:
  // `activate` runs on the owning thread when a second start asks for the window.
  BrokerSingleInstance(const QString& name, const QString& programFolder, std::function<void()> activate);
  ~BrokerSingleInstance();
  BrokerSingleInstance(const BrokerSingleInstance&) = delete;
  BrokerSingleInstance& operator=(const BrokerSingleInstance&) = delete;

  // True when this process is now the instance of its name (or there is no guard); false when
  // another holds the name, which has been asked to show itself, or the folder (said on stderr).
  bool Claim();

 private:
  // Asks the running instance to show its window; it may still be starting, so this retries.
  void ActivateRunningInstance() const;
  void OnNewConnection();
  // Whether this process now holds the folder's lock; false when another broker does.
  bool LockFolder();

  QString serverPath;
  QString folderLockPath;
  int folderLock = -1;
  std::unique_ptr<QLockFile> lock;
  QLocalServer server;
  std::function<void()> activate;
};
