/*
 * Fills the dialog through the shared about-box layout, with the padlock icon and the version
 * line.
 */
#include "AboutDlg.h"

#include "AboutBoxLayout.h"
#include "MorvelEncryptionIcon.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  LayOutAboutBox(*this, QStringLiteral("About MorvelEncryption"), MorvelEncryptionIcon(),
                 QStringLiteral("MorvelEncryption, Version %1").arg(MORVEL_VERSION_TEXT));
}
