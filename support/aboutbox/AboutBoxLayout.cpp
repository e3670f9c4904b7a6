#include "AboutBoxLayout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

void LayOutAboutBox(QDialog& dialog, const QString& title, const QIcon& icon, const QString& versionText) {
  dialog.setWindowTitle(title);
  dialog.setWindowIcon(icon);
  auto* picture = new QLabel(&dialog);
  picture->setPixmap(icon.pixmap(32, 32));
  auto* version = new QLabel(versionText, &dialog);
  version->setObjectName(QStringLiteral("versionLabel"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(picture);
  row->addWidget(version, 1);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(row);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
