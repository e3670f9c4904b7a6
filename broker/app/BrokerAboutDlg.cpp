#include "BrokerAboutDlg.h"

#include "BrokerProgramIcon.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Morvel"));
  setWindowIcon(BrokerProgramIcon());
  auto* icon = new QLabel(this);
  icon->setPixmap(BrokerProgramIcon().pixmap(32, 32));
  auto* version = new QLabel(QStringLiteral("Morvel, Version 1.0"), this);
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
