// Shows the workbench as a user sees it and saves screen pictures of it for the README
// (docs/workbench/take-screenshots): the frame with a query window holding a grid result, its
// catalog page with a table's details, the login dialog and the options dialog. Arguments: the
// picture folder, a data source, a user, the query to run and the table to show. Settings and
// desktop files go where the environment points.
#include "About.h"
#include "Glob.h"
#include "InstallWorkTools.h"
#include "Login.h"
#include "LookShot.h"
#include "Main.h"
#include "PConfig.h"
#include "ProgramIcon.h"
#include "QtHost.h"
#include "Work.h"
#include "ui_Login.h"
#include "ui_Work.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <string>

namespace {

bool WaitFor(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

// Answers the query window's login dialog as a user would, after taking its picture.
void AnswerLogin(const QString& path, const QString& dsn, bool& saved) {
  auto* login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
  if (!login || !login->isVisible()) return;
  Ui::TfrmLogin* form = login->Form();
  form->cmbDSN->setCurrentIndex(form->cmbDSN->findText(dsn));
  saved = SaveWindowPicture(login, path);
  form->btnOk->click();
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* node, const QString& text) {
  for (int i = 0; node && i < node->childCount(); ++i)
    if (node->child(i)->text(0) == text) return node->child(i);
  return nullptr;
}

// The catalog page, as Alt+C shows it, with `table` opened and chosen in the tree and its
// details beside it.
bool SaveCatalogDetails(TMainForm& frame, TfrmWork& window, const QString& table, const QString& path) {
  frame.MenuItem("&Catalog")->trigger();
  QTreeWidget& tree = *window.Form()->trvCatalog;
  QTreeWidgetItem* root = tree.topLevelItem(0);
  tree.expandItem(root);
  QTreeWidgetItem* tables = ChildNamed(root, "Tables");
  if (!WaitFor([&] { return ChildNamed(tables, table) != nullptr; }, 10000)) return false;
  tree.expandItem(tables);
  QTreeWidgetItem* node = ChildNamed(tables, table);
  tree.expandItem(node);
  tree.expandItem(ChildNamed(node, "Fields"));
  tree.setCurrentItem(node);
  if (!WaitFor([&] { return window.Form()->lstCatalog->topLevelItemCount() > 0; }, 10000)) return false;
  return SaveWindowPicture(&frame, path);
}

bool SaveFrameWithGrid(const QString& folder, const QString& dsn, const QString& query, const QString& table) {
  bool loginSaved = false;
  QTimer loginWatch;
  QObject::connect(&loginWatch, &QTimer::timeout, [&] {
    loginWatch.stop();
    AnswerLogin(folder + "/login.png", dsn, loginSaved);
    if (!loginSaved) loginWatch.start(100);
  });
  loginWatch.start(100);
  TMainForm frame({});
  TfrmAbout about(&frame);
  frame.UpdateMenuItems();
  frame.show();
  if (!WaitFor([&] { return frame.ActiveQueryWindow() != nullptr; }, 10000)) return false;
  TfrmWork* window = frame.ActiveQueryWindow();
  frame.MdiArea()->activeSubWindow()->showMaximized();
  window->Form()->txtQuery->setText(query);
  frame.MenuItem("E&xecute")->trigger();
  if (!WaitFor([&] { return !window->IsRunning(); }, 30000)) return false;
  const bool saved = loginSaved && SaveWindowPicture(&frame, folder + "/frame-grid.png") &&
                     SaveCatalogDetails(frame, *window, table, folder + "/catalog-details.png");
  // The look run leaves nothing behind: no close questions, no recent-file entries.
  window->StopQuery();
  delete window;
  return saved;
}

bool SaveOptions(const QString& path) {
  TfrmConfig options;
  options.show();
  return SaveWindowPicture(&options, path);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: SabrelLook FOLDER DSN USER QUERY TABLE\n");
    return 2;
  }
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Sabrel");
  QCoreApplication::setOrganizationName("Pellow");
  QApplication::setWindowIcon(ProgramIcon());
  QtHost host;
  SetHost(&host);
  OpenSettingsKey();
  InstallWorkTools();  // the window's tool buttons, as the program has them
  WriteSetting("User", argv[3]);
  WriteSetting("ResultInGrid", "1");
  TMainForm::SetQueryWindowFactory(
      [](TMainForm& frame) -> QWidget* { return new TfrmWork(nullptr, &frame); });
  const QString folder = QString::fromLocal8Bit(argv[1]);
  bool ok = SaveFrameWithGrid(folder, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[4]),
                              QString::fromLocal8Bit(argv[5]));
  ok &= SaveOptions(folder + "/options.png");
  TMainForm::SetQueryWindowFactory(nullptr);
  CloseSettingsKey();
  SetHost(nullptr);
  return ok ? 0 : 1;
}
