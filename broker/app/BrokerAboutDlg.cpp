/*
 * Fills the dialog via the shared about-box layout: title, icon, version text.
 */
#include "BrokerAboutDlg.h"

#include "AboutBoxLayout.h"
#include "BrokerProgramIcon.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  LayOutAboutBox(*this, QStringLiteral("About Morvel"), BrokerProgramIcon(), QStringLiteral("Morvel, Version 1.0"));
}
