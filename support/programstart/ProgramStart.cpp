/*
 * Decides from the parameters and the environment alone whether a windowed program answers before
 * Qt starts: usage on --help, or a no-display message with kNoDisplayExitCode when nothing names a
 * display or a platform.
 */
#include "ProgramStart.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Only exact matches after argv[0] count, so "--help=x" or "-platform=xcb" is not found.
bool HasParameter(int argc, char** argv, std::string_view wanted) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == wanted) return true;
  return false;
}

// A variable that is set to an empty text counts as unset.
bool VariableSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

bool AsksForHelp(int argc, char** argv) { return HasParameter(argc, argv, "--help"); }

std::string MissingDisplay(int argc, char** argv) {
  if (VariableSet("QT_QPA_PLATFORM") || VariableSet("DISPLAY") || VariableSet("WAYLAND_DISPLAY") ||
      HasParameter(argc, argv, "-platform") || HasParameter(argc, argv, "-display"))
    return {};
  return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

std::string NoDisplayText(const std::string& program, const std::string& reason, const std::string& withoutDisplay) {
  return program + " needs a display for its window, and no display can be opened: " + reason + ". " +
         withoutDisplay + "\n";
}

std::optional<int> AnswerBeforeWindows(int argc, char** argv, const std::string& program,
                                       const std::string& usage, const std::string& withoutDisplay) {
  // Help is checked before the display, so --help answers even where no display exists.
  if (AsksForHelp(argc, argv)) {
    std::fputs((usage + "\n").c_str(), stdout);
    return 0;
  }
  const std::string missing = MissingDisplay(argc, argv);
  if (missing.empty()) return std::nullopt;
  std::fputs(NoDisplayText(program, missing, withoutDisplay).c_str(), stderr);
  return kNoDisplayExitCode;
}
