#include "AboutBoxLayout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

void LayOutAboutBox(QDialog& dialog, const QString& title, const QIcon& icon, const QString& versionText) {
  dialog.setWindowTitle(title);
  dialog.setWindowIcon(icon);
  auto* picture = new QLabel(&dialog);
  picture->setPixmap(icon.pixmap(32, 32));
  auto* version = new QLabel(versionText, &dialog);
  version->setObjectName(QStringLiteral("versionLabel"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  // A window manager shortens a title wider than the box: room for the whole title in a bold
  // font beside the title bar's icon, three buttons and the gaps between them (two more).
  QFont titleFont = dialog.font();
  titleFont.setBold(true);
  buttons->setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(title) +
                           6 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(picture);
  row->addWidget(version, 1);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(row);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
