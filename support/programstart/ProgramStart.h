#pragma once
// What a windowed program answers before it opens any window: its usage text for --help, display
// or not, and why it cannot start where no display can be opened (Qt would end it there with its
// own abort and a core file). A display that is named but cannot be opened shows only once Qt
// tries it: DisplayOpeningGuard.h.
#include <optional>
#include <string>

// The exit code of a program that needs a display and has none.
inline constexpr int kNoDisplayExitCode = 2;

// "--help" is among the parameters after the program path.
bool AsksForHelp(int argc, char** argv);

// Empty when Qt may try a display: a platform chosen (QT_QPA_PLATFORM, -platform), or an X or
// Wayland display named (DISPLAY, -display, WAYLAND_DISPLAY). Otherwise why none can be opened.
std::string MissingDisplay(int argc, char** argv);

// The line that says `program` cannot start for want of a display, with the `reason` and
// `withoutDisplay` (what to do instead).
std::string NoDisplayText(const std::string& program, const std::string& reason, const std::string& withoutDisplay);

// --help: `usage` on standard output, 0. No display: `program` needs one, with the reason and
// `withoutDisplay` (what to do instead) on standard error, 2. No value: go on with the windows.
std::optional<int> AnswerBeforeWindows(int argc, char** argv, const std::string& program,
                                       const std::string& usage, const std::string& withoutDisplay);
