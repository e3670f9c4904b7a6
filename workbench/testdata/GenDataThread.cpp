/*
 * Runs one TGenData::generate on a worker thread that deletes itself once finished.
 */
#include "GenDataThread.h"

#include "GenData.h"

TGenDataThread::TGenDataThread(TGenData* engine, bool createSuspended) : engine_(engine) {
  connect(this, &QThread::finished, this, &QObject::deleteLater);
  if (!createSuspended) start();
}

void TGenDataThread::run() { engine_->generate(); }
