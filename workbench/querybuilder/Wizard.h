#pragma once
// TfrmWizard "SQL Wizard": the visual query builder of a query window. Tables added through the
// table chooser appear as windows on a canvas; a column dragged onto another window's column
// joins the two; ticked columns, the criteria, aggregate and group-by grids and the joins give
// the SELECT statement shown at the bottom, which Execute hands to the query window. The builder
// keeps everything between calls of Execute, so the user goes on where he left off.
#include "Host.h"
#include "QueryText.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class TfrmWizard;
}
class TChoiceGrid;
class TDereviDB;
class TfrmPickTables;
class TfrmTable;
class QTimer;

class TfrmWizard final : public QDialog, public MessageReceiver {
  Q_OBJECT

 public:
  // `connection` (not owned) is the query window's; none leaves the builder without a catalog.
  explicit TfrmWizard(QWidget* owner = nullptr, TDereviDB* connection = nullptr);
  ~TfrmWizard() override;

  void SetConnection(TDereviDB* connection) { dereviDB = connection; }
  // Shows the builder modally: the statement when closed with btnClose, else an empty text. The
  // first time, the table chooser opens by itself shortly after the builder.
  std::string Execute();
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
  // A new window for the table with its columns, none ticked; false when they could not be read.
  bool AddTableWindow(const TObjectName& name);

  const TQueryModel& Model() const { return model; }
  const std::vector<TfrmTable*>& TableWindows() const { return tableWindows; }
  Ui::TfrmWizard* Form() const { return ui.get(); }

 public slots:
  void btnCloseClick();
  // Shows the table chooser; each table added there arrives as WM_ADD_TABLE.
  void btnAddTableClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void LayoutGrids();
  void ConnectGrids();
  void PaintJoins();
  void WMBuildSQL();
  void ShowGrids();
  TSqlRules Rules() const;

  // Table windows and joins.
  void RepositionJoins(int table);
  void lstMainDragDrop(int source, int row, QPoint globalPos);
  int TableWindowAt(QPoint globalPos) const;
  void lstMainClickCheck(int table, int row, bool ticked);
  void FormClose(int table);
  void scrTablesMouseDown(QPoint at);
  void scrTablesDblClick();
  void ClearJoinSelection();

  // Grids and their choice lists.
  QStringList FillFieldChoices(bool tickedOnly, bool withBlank);
  QStringList FillOperators(int column);
  std::optional<TDBTypeInfo> GetCriteriaFieldType(int column);
  TDBTypeInfo FieldTypeOrDefault(int column);
  void grdCriteriaSelectCell(int row, int column);
  template <typename Column>
  Column* ApplyChoice(TChoiceGrid& grid, int index, std::vector<Column>& columns,
                      std::string Column::*text);
  void cmbCriteriaClick(int index);
  void grdCriteriaCellChanged(int row, int column);
  void grdCriteriaKeyPress();
  void grdAggregateSelectCell(int row, int column);
  void cmbAggregateClick(int index);
  void cmbAggregateExit();
  void grdGroupBySelectCell(int row, int column);
  void cmbGroupByClick(int index);
  void txtQueryDblClick();

  std::unique_ptr<Ui::TfrmWizard> ui;
  TDereviDB* dereviDB = nullptr;
  bool backslashEscapes = false;  // of the connection's session, read when the builder is shown
  TQueryModel model;
  std::vector<TfrmTable*> tableWindows;  // by the model's table index; owned by the canvas
  std::vector<TFieldRef> fieldChoices_;  // what the entries of the open field list stand for
  QTimer* tmrMain = nullptr;
  TfrmPickTables* tableChooser = nullptr;  // made on first use, kept with its list and owner
};
