// Shows the query builder as a user sees it and saves its picture for the README
// (docs/look/take-query-builder-screenshot): two tables joined by a dragged column, ticked
// columns and a criterion. Arguments: the picture's path, a data source, a user and the two
// tables (the first column of the first is dragged onto the second column of the second).
#include "About.h"
#include "ChoiceGrid.h"
#include "Glob.h"
#include "LookShot.h"
#include "QtHost.h"
#include "TableWindow.h"
#include "Todbc.h"
#include "Wizard.h"
#include "ui_Wizard.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>

#include <cstdio>

namespace {

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Drags a column of one table window onto a column of another, as the mouse would.
void DragColumn(TfrmTable& from, int fromRow, TfrmTable& to, int toRow) {
  QWidget* source = from.List()->viewport();
  const QPoint start = from.List()->visualItemRect(from.List()->item(fromRow)).center();
  const QPoint end = source->mapFromGlobal(
      to.List()->viewport()->mapToGlobal(to.List()->visualItemRect(to.List()->item(toRow)).center()));
  SendMouse(source, QEvent::MouseButtonPress, start, Qt::LeftButton);
  SendMouse(source, QEvent::MouseMove, start + QPoint(20, 0), Qt::LeftButton);
  SendMouse(source, QEvent::MouseMove, end, Qt::LeftButton);
  SendMouse(source, QEvent::MouseButtonRelease, end, Qt::NoButton);
}

void Choose(TChoiceGrid& grid, int column, int row, const QString& entry) {
  grid.setCurrentCell(row, column);
  const int index = grid.Choices()->findText(entry);
  grid.Choices()->setCurrentIndex(index);
  emit grid.Choices()->activated(index);
}

bool SaveJoinedTables(TfrmWizard& wizard, const TObjectName& left, const TObjectName& right,
                      const QString& path) {
  wizard.resize(640, 520);
  wizard.show();
  if (!wizard.AddTableWindow(left) || !wizard.AddTableWindow(right)) return false;
  TfrmTable& from = *wizard.TableWindows()[0];
  TfrmTable& to = *wizard.TableWindows()[1];
  to.move(to.x() + 60, to.y() + 30);
  DragColumn(from, 0, to, 1);
  for (TfrmTable* table : {&from, &to}) table->List()->item(table->List()->count() - 1)->setCheckState(Qt::Checked);
  from.List()->item(1)->setCheckState(Qt::Checked);
  TChoiceGrid& criteria = *wizard.Form()->grdCriteria;
  Choose(criteria, 1, 0, QString::fromStdString(wizard.Model().tables[0].alias) + ".Name");
  Choose(criteria, 1, 1, "Starts with");
  criteria.setCurrentCell(2, 1);
  criteria.setItem(2, 1, new QTableWidgetItem("A"));
  return !wizard.Model().relations.empty() && SaveWindowPicture(&wizard, path);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: QueryBuilderLook PICTURE DSN USER TABLE TABLE\n");
    return 2;
  }
  QApplication app(argc, argv);
  QtHost host;
  SetHost(&host);
  TfrmAbout about;
  TDereviDB connection(argv[3], "", argv[2], "");
  bool ok = connection.Connected;
  if (ok) {
    TfrmWizard wizard(nullptr, &connection);
    ok = SaveJoinedTables(wizard, connection.SplitQualifiedName(argv[4]), connection.SplitQualifiedName(argv[5]),
                          QString::fromLocal8Bit(argv[1]));
  }
  SetHost(nullptr);
  return ok ? 0 : 1;
}
