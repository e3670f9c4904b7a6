// Shows the test-data wizard as a user sees it and saves its picture for the README
// (docs/look/take-test-data-screenshot): the column page of a table with a text column set up
// with a pre-defined mask. Arguments: the picture's path, a data source, a user, the table and
// the text column.
#include "Glob.h"
#include "LookShot.h"
#include "QtHost.h"
#include "TestData.h"
#include "Todbc.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <cstdio>

namespace {

void SelectColumn(TfrmTestData& wizard, const QString& name) {
  const QList<QListWidgetItem*> found = wizard.lstMain->findItems(name, Qt::MatchExactly);
  if (found.isEmpty()) return;
  wizard.lstMain->setCurrentItem(found.front());
  wizard.lstMainClick();
}

bool SaveColumnPage(const QString& path, const std::string& dsn, const std::string& user,
                    const std::string& table, const QString& masked) {
  TDereviDB db(user, "", dsn, "");
  if (!db.Connected) return false;
  TfrmTestData wizard;
  wizard.Prepare({"", table}, &db);
  wizard.resize(760, 520);
  wizard.show();
  wizard.movePage(true);
  SelectColumn(wizard, masked);
  wizard.btnFormatted->click();
  wizard.cmbPredefined->setCurrentIndex(2);
  wizard.cmbPredefinedClick();
  const bool saved = SaveWindowPicture(&wizard, path);
  SetBusyCursor(false);
  return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: TestDataLook PICTURE DSN USER TABLE TEXTCOLUMN\n");
    return 2;
  }
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Sabrel");
  QCoreApplication::setOrganizationName("Pellow");
  QtHost host;
  SetHost(&host);
  OpenSettingsKey();
  const bool ok = SaveColumnPage(QString::fromLocal8Bit(argv[1]), argv[2], argv[3], argv[4],
                                 QString::fromLocal8Bit(argv[5]));
  CloseSettingsKey();
  SetHost(nullptr);
  return ok ? 0 : 1;
}
