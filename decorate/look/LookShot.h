#pragma once
// Saving a window as the screen shows it, for the look tools.
#include <QString>

class QWidget;

// Lets the window settle, grabs its screen area and saves it; what the window's region cuts
// away is left clear. False (with a line on stderr) when the file cannot be written.
bool SaveWindowPicture(QWidget* window, const QString& path);
