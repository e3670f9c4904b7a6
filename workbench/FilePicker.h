#pragma once
// The program's file dialogs. The save dialog adds `suffix` to a name typed without an extension,
// so that the file is listed by the filter it was saved under. Each returns the chosen path, or an
// empty text when cancelled.
#include <QString>

#include <string>

class QWidget;

std::string PickSaveFile(QWidget* parent, const QString& title, const QString& filter,
                         const QString& suffix);
std::string PickOpenFile(QWidget* parent, const QString& title, const QString& filter,
                         const QString& suffix);
