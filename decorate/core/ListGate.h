#pragma once
// What a list shares with the threads that call it: the lock over its rows, whether the list
// still exists, and whether the GUI thread has been asked to show what workers changed.
//
// Every row and cell operation finds the gate by the list's address before it touches the list,
// so a call on a list that has already been destroyed finds nothing and fails; the list's
// destructor closes the gate under its lock, so a call that found it either finishes first or
// sees it closed.
#include "MorvelTypes.h"

#include <QThread>

#include <memory>
#include <mutex>

namespace MORVEL_NS {

struct ListGate {
    std::mutex lock;
    bool open = true;          // false from the start of the list's destruction
    bool publishAsked = false; // a call to show the workers' changes is on its way to the GUI thread
    QThread* guiThread = QThread::currentThread();

    bool OnGuiThread() const { return QThread::currentThread() == guiThread; }
};

// The gate registered for a list's address, or null when no list lives there.
std::shared_ptr<ListGate> FindListGate(const void* list);
void RegisterListGate(const void* list, std::shared_ptr<ListGate> gate);
void UnregisterListGate(const void* list);

}  // namespace MORVEL_NS
