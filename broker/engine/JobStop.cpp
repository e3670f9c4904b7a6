/*
 * A stop flag that is set under a mutex and announced through a condition variable, so that a
 * job's timed wait ends as soon as a stop is requested.
 */
#include "JobStop.h"

void JobStop::Request() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Setting the flag under the lock means a waiter that is between checking the flag and
    // sleeping cannot miss the notification.
    requested = true;
  }
  wake.notify_all();
}

bool JobStop::WaitFor(std::chrono::milliseconds duration) const {
  std::unique_lock<std::mutex> lock(mutex);
  return wake.wait_for(lock, duration, [this] { return requested.load(); });
}
