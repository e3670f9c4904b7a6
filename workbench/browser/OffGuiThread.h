#pragma once
// Runs a call that may keep the driver busy for a long time (a catalog read of thousands of
// names) on a worker thread, while the GUI thread goes on handling the window's events; returns
// when the call has returned, with what it threw, and after the GUI thread has handled what the
// call posted to it.
#include <functional>

void RunOffGuiThread(const std::function<void()>& work);
