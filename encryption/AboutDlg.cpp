#include "AboutDlg.h"

#include "MorvelEncryptionIcon.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About MorvelEncryption"));
  setWindowIcon(MorvelEncryptionIcon());
  auto* icon = new QLabel(this);
  icon->setPixmap(MorvelEncryptionIcon().pixmap(32, 32));
  auto* version = new QLabel(QStringLiteral("MorvelEncryption, Version %1").arg(MORVEL_VERSION_TEXT), this);
  version->setObjectName(QStringLiteral("versionLabel"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addWidget(version, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
