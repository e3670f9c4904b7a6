#pragma once

#include <QString>

class QDialog;
class QIcon;

// Fills an About dialog: the program's icon beside its version line (object name
// "versionLabel"), and OK. The dialog keeps the size its contents need.
void LayOutAboutBox(QDialog& dialog, const QString& title, const QIcon& icon, const QString& versionText);
