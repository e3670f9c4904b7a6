#pragma once
// Where Qt cannot open the display it was given (an X display nobody serves, a platform plugin
// that does not start), it ends the program with its own abort: exit 134, a core file and the
// advice to reinstall. While a guard lives, that failure ends the program the way a missing
// display does instead: its own message on standard error and kNoDisplayExitCode.
#include <string>

class DisplayOpeningGuard {
 public:
  // Set up right before the application object. `unshown`: what the window would have shown,
  // said on standard error ahead of the reason (may be empty).
  DisplayOpeningGuard(std::string program, std::string withoutDisplay, std::string unshown = {});
  ~DisplayOpeningGuard();
  DisplayOpeningGuard(const DisplayOpeningGuard&) = delete;
  DisplayOpeningGuard& operator=(const DisplayOpeningGuard&) = delete;

  // The application object stands, so the display is open: what Qt said meanwhile, held back in
  // case it turned into the reason, is passed on, and the guard's work ends.
  void Opened();
};
