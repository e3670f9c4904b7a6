#pragma once
// TfrmNewTable, "New Table": the user designs a table column by column in a grid (name, type
// from the driver's list, size, precision, scale, default, null), sees the CREATE TABLE script
// rebuilt as he types, and runs it on the query window's connection. Several tables may be
// created before the designer closes; Execute says whether any was.
#include "NewTableScript.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStatusBar;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class TDereviDB;
class TSqlEditor;

class TfrmNewTable : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmNewTable(QWidget* parent = nullptr);
  // The grid's signals end here: the dialog's own end hides it, and a list still open in a cell
  // then hands its text over, which would reach this designer after its part is gone.
  ~TfrmNewTable() override;

  // Sets the designer up on `connection`, shows it modally; true when a table was created.
  bool Execute(TDereviDB* connection);
  // Everything Execute does before showing the designer.
  void Prepare(TDereviDB* connection);

  // The script from the grid into the editor; scriptReady follows it.
  void BuildCreateScript();
  // Every cell below the header emptied; the grid as at the start.
  void ClearGrid();
  void SetStatusText(const std::string& text);
  std::vector<TNewTableRow> Rows() const;

  bool ScriptReady() const { return scriptReady; }
  bool TableCreated() const { return tableCreated; }

  QLineEdit* txtTableName;
  QLabel* lblOwner;
  QComboBox* cmbOwner;  // shown where the driver has owners
  QTableWidget* grdMain;
  TSqlEditor* txtMain;
  QStatusBar* stBar;
  QToolButton* btnClose;
  QToolButton* btnCreateTable;
  QToolButton* btnCopyToClipboard;

 public slots:
  void btnCreateTableClick();
  void btnCopyToClipboardClick();
  void DeleteRow1Click();
  void Startover1Click();

 protected:
  // Closing (Close, Escape, the window's own button) asks first while the grid holds a design.
  void done(int result) override;
  // The grid's columns keep their shares of its width.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  // Whether any cell below the header holds text.
  bool HoldsDesign() const;
  // Asks what becomes of a design when the designer closes: true when it stays open.
  bool KeepsDesign();
  // Asks before text the user wrote into the script pane goes with the designer: true when it
  // stays open.
  bool KeepsOwnScript();
  void FillOwners();
  // A cell still in its editor is written to the grid, as Return would.
  void CommitOpenEditor();
  void SetColumnWidths();
  QWidget* BuildToolBar();
  void grdMainSelectCell(int row, int column, int previousRow, int previousColumn);
  void grdMainCellChanged(QTableWidgetItem* item);
  // A type or null list was left to go on: the cursor goes to the cell that comes next.
  void ListLeft(const QModelIndex& cell);
  void ShowGridMenu(const QPoint& at);
  // The grid cursor moves to (column, row) once the current event is done.
  void MoveGridCursor(int column, int row);
  // Posted so that a cell being committed is in the grid before the script reads it.
  void PostBuild();
  std::string Cell(int row, int column) const;
  void SetCell(int row, int column, const std::string& text);
  const TDBTypeInfo* RowType(int row) const;

  TDereviDB* dereviDB = nullptr;
  bool backslashEscapes = false;  // of the connection's server, read when the designer opens
  bool scriptReady = false;
  bool tableCreated = false;
  std::string builtScript;     // the script as the last build wrote it
  bool sizeNoteShown = false;  // the status bar shows the Size cell's maximum length
};
