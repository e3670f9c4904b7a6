#pragma once
// The program's own icon, drawn in code: a database drum on a blue tile with a green "run"
// arrow. Used for every window, the about form and the desktop entry.
#include <QIcon>
#include <QImage>

// The icon drawn at `size` by `size` pixels.
QImage ProgramIconImage(int size);
// The icon at the sizes desktops ask for.
QIcon ProgramIcon();
// Writes the icon into the user's icon theme folder (hicolor, one PNG per size) under the name
// the desktop entry gives; files already there are rewritten only when they differ.
bool InstallProgramIcon();
