#pragma once
// TGenDataThread: runs one generation of a TGenData on a worker thread and frees itself when the
// run has ended. Everything the run shows reaches the user-interface thread through the host.
#include <QThread>

class TGenData;

class TGenDataThread final : public QThread {
 public:
  // Starts at once unless `createSuspended`; then start() begins the run.
  explicit TGenDataThread(TGenData* engine, bool createSuspended = false);

 protected:
  void run() override;

 private:
  TGenData* engine_;
};
