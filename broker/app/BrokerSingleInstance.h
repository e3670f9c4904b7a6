#pragma once
// One running broker per instance name: an exclusive lock file in the user's runtime folder,
// and beside it a local server that a second start of the same name asks to show the first
// one's window. An empty name means no guard: any number of brokers run side by side.
#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class BrokerSingleInstance {
 public:
  // `activate` runs on the owning thread when a second start asks for the window.
  BrokerSingleInstance(const QString& name, std::function<void()> activate);
  BrokerSingleInstance(const BrokerSingleInstance&) = delete;
  BrokerSingleInstance& operator=(const BrokerSingleInstance&) = delete;

  // True when this process is now the instance of its name (or there is no guard); false when
  // another holds the name, which has been asked to show itself.
  bool Claim();

 private:
  // Asks the running instance to show its window; it may still be starting, so this retries.
  void ActivateRunningInstance() const;
  void OnNewConnection();

  QString serverPath;
  std::unique_ptr<QLockFile> lock;
  QLocalServer server;
  std::function<void()> activate;
};
