#pragma once
// SIGTERM and SIGINT (a service manager stopping the broker, Ctrl+C) end the program the way
// the tray's "Exit" does: on the user-interface thread, after every job run in progress.
#include <functional>

// Installs the handlers; `terminate` runs on the calling thread's event loop. Call once.
void HandleTerminationSignals(std::function<void()> terminate);
