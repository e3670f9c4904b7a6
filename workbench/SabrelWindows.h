#pragma once
// The entry of the windows module (SabrelWindows.cpp) and what the program and the module share.
#include <QCoreApplication>

// Runs the frame window with the program's command line until it closes; the program's exit
// code. Looked up by this name once the module is loaded.
extern "C" int SabrelRunWindows(int argc, char* argv[]);
inline constexpr const char* kSabrelRunWindowsSymbol = "SabrelRunWindows";
inline constexpr const char* kSabrelWindowsModule = "SabrelWindows.so";

// What to do where no display can be opened.
inline constexpr const char* kSabrelWithoutDisplay = "An auto-close run (-a) of a script or template needs none.";

// The application and organization names, which the settings are kept under.
inline void NameSabrelApplication() {
  QCoreApplication::setApplicationName("Sabrel");
  QCoreApplication::setOrganizationName("Pellow");
}
