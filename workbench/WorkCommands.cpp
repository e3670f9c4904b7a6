// The query window's commands besides running: files, editing, searching, the syntax check,
// transactions, the history window, the tools and the two pop-up menus.
#include "About.h"
#include "BlockEdit.h"
#include "CatalogPage.h"
#include "Find_Rep.h"
#include "Glob.h"
#include "GridSrch.h"
#include "HTML.h"
#include "ResultText.h"
#include "ScriptFile.h"
#include "SqlEditor.h"
#include "StringGrid.h"
#include "Todbc.h"
#include "Work.h"
#include "WorkTools.h"
#include "cmdHist.h"
#include "ui_Work.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>

namespace {

// Converts UTF-8 to a QString using the string's explicit length, so the text need not end in a
// NUL. utf8 below converts back to UTF-8.
QString qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
std::string utf8(const QString& text) { return text.toStdString(); }

// File dialog filters written as description|pattern pairs: SQL scripts for the query page, plain
// text for the result text.
constexpr const char* kSqlFiles = "SQL Files|*.sql|All Files|*";
constexpr const char* kTextFiles = "Text Files|*.txt|All Files|*";
// Added to a name typed without an extension, so that the filter lists the file.
constexpr const char* kSqlExtension = "sql";
constexpr const char* kTextExtension = "txt";
// The error of a failed save: which file and why, and that nothing was lost.
std::string SaveFailure(const std::string& file, const std::string& failure) {
  // For file "a.sql" and failure "disk full" this gives: Cannot save "a.sql": disk full. The text
  // stays in the window.
  return "Cannot save \"" + file + "\": " + failure + ". The text stays in the window.";
}

// Recursive, so every descendant is folded, not just the node itself; a later expand of the node
// then shows its children closed.
void CollapseAll(QTreeWidgetItem* node) {
  for (int child = 0; child < node->childCount(); ++child) CollapseAll(node->child(child));
  node->setExpanded(false);
}

}  // namespace

// ---------------------------------------------------------------- files

bool TfrmWork::QueryPageShown() const { return ui->pgcMain->currentWidget() == ui->tbQuery; }

// Both this and QueryPageShown are false while the catalog page is shown, and the commands below
// check both.
bool TfrmWork::ResultPageShown() const { return ui->pgcMain->currentWidget() == ui->tbResult; }

// The file is only taken over after it has been read; a failed read leaves the editor, file name
// and encoding as they were. Clearing the modified flag keeps Open from asking about changes that
// were only loaded. Status panel 3 shows the Latin-1 notice, or is emptied for a UTF-8 file.
bool TfrmWork::LoadQueryFile(const std::string& file) {
  const TScriptFile script = ReadScriptFile(file);
  if (!script.Read) {
    ShowInfoMsg("Cannot open file \"" + file + "\": " + script.Failure + ".");
    return false;
  }
  ui->txtQuery->setText(qs(script.Text));
  ui->txtQuery->setModified(false);
  stbPanels[3]->setText(script.ReadAsLatin1 ? qs(Latin1Notice(GetFileNamePart(file))) : QString());
  SetCaptionFile(file);
  fileName = file;
  fileLatin1 = script.ReadAsLatin1;
  return true;
}

// The question comes only when the editor has unsaved changes. An empty name from the dialog means
// the user cancelled, and nothing changes.
void TfrmWork::btnOpenClick() {
  if (ui->txtQuery->isModified() &&
      !ConfirmYesNo("The query has changes that are not saved. Do you wish to replace it with the "
                    "file?"))
    return;
  const std::string file = SelectOpenFile(kSqlFiles);
  if (!file.empty()) LoadQueryFile(file);
}

// With an empty name, SaveFile uses the window's file if there is one and asks for a name
// otherwise.
void TfrmWork::btnSaveClick() { SaveFile(""); }

// Only the query page asks for a new name here; the result page always asks anyway, and the
// catalog page saves nothing.
void TfrmWork::SaveFileAs() {
  if (!QueryPageShown()) {
    SaveFile("");
    return;
  }
  const std::string chosen = SelectSaveFile(kSqlFiles, kSqlExtension);
  if (!chosen.empty()) SaveFile(chosen);
}

// The result page is checked first because it saves something else. On any page but these two the
// call does nothing. The target is chosen in order: `name`, then the window's file, then a name
// the user picks.
void TfrmWork::SaveFile(const std::string& name) {
  if (ResultPageShown()) {
    SaveResultText(name);
    return;
  }
  if (!QueryPageShown()) return;
  std::string target = name.empty() ? fileName : name;
  if (target.empty()) target = SelectSaveFile(kSqlFiles, kSqlExtension);
  if (target.empty()) return;
  // A file keeps the encoding it was read in while it can hold the text.
  const std::string text = utf8(ui->txtQuery->text());
  const std::string shownName = GetFileNamePart(target);
  std::string latin1;
  // A Latin-1 file stays Latin-1 while Utf8ToLatin1 can convert the text. If it cannot, the user
  // may switch to UTF-8; declining leaves the file untouched and says so in the status bar.
  bool asLatin1 = fileLatin1;
  if (asLatin1 && !Utf8ToLatin1(text, latin1)) {
    if (!ConfirmYesNo("\"" + shownName + "\" was read as Latin-1 (ISO 8859-1), which cannot hold every "
                      "character of the text now. Do you wish to save it as UTF-8?")) {
      stbPanels[3]->setText(qs("\"" + shownName + "\" was not saved."));
      return;
    }
    asLatin1 = false;
  }
  // The file name, encoding and modified flag change only after a successful write, so a failure
  // leaves the old file as the save target.
  const std::string failure = WriteScriptFile(target, asLatin1 ? latin1 : text);
  if (!failure.empty()) {
    ShowErrorMsg(SaveFailure(target, failure));
    return;
  }
  fileName = target;
  fileLatin1 = asLatin1;
  SetCaptionFile(fileName);
  ui->txtQuery->setModified(false);
  stbPanels[3]->setText(qs("Saved \"" + shownName + "\" as " + (asLatin1 ? "Latin-1 (ISO 8859-1)." : "UTF-8.")));
}

// No file name is remembered for results: an empty `name` asks every time. A line break is
// appended only to non-empty text, so empty results give an empty file.
void TfrmWork::SaveResultText(const std::string& name) {
  if (ResultInGrid) {
    ShowInfoMsg("You MUST display result in Text to save.");
    return;
  }
  const std::string target = name.empty() ? SelectSaveFile(kTextFiles, kTextExtension) : name;
  if (target.empty()) return;
  QString text = ui->txtAnswer->Text();
  if (!text.isEmpty()) text += '\n';
  const std::string failure = WriteScriptFile(target, utf8(text));
  if (!failure.empty()) ShowErrorMsg(SaveFailure(target, failure));
}

// ---------------------------------------------------------------- editing

void TfrmWork::UndoEdit() {
  // Undo works only on the query page; results are read-only and have nothing to undo.
  if (QueryPageShown()) ui->txtQuery->undo();
}

// On the result page, the grid is selected only when one is shown and grid mode is on; otherwise
// the result text is selected.
void TfrmWork::SelectAllText() {
  if (QueryPageShown()) {
    ui->txtQuery->selectAll();
  } else if (ResultPageShown()) {
    // The grid is what a grid-mode result page shows.
    if (TStringGrid* grid = ShownResultGrid(); grid && ResultInGrid) grid->selectAll();
    else ui->txtAnswer->SelectAll();
  }
}

void TfrmWork::TransformSelectedLines(const std::function<std::string(const std::string&)>& transform) {
  TSqlEditor& editor = *ui->txtQuery;
  long from = editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
  long to = editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
  const long firstLine = editor.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, from);
  const long lastLine = editor.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, to);
  from = editor.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, firstLine);
  to = editor.SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, lastLine);
  editor.SendScintilla(QsciScintilla::SCI_SETSEL, from, to);
  const std::string changed = transform(utf8(editor.SelectedText()));
  editor.beginUndoAction();
  editor.replaceSelectedText(qs(changed));
  editor.endUndoAction();
  editor.SendScintilla(QsciScintilla::SCI_SETSEL, from, from + long(changed.size()));
}

// Commenting and uncommenting act only on the query page; the editor is not visible on the other
// pages.
void TfrmWork::CommentBlock() {
  if (QueryPageShown()) TransformSelectedLines(CommentLines);
}

void TfrmWork::UncommentBlock() {
  if (QueryPageShown()) TransformSelectedLines(UncommentLines);
}

// Only the result page is excluded here. Unindenting passes the editor's current tab width to
// UnindentLines.
void TfrmWork::IndentBlock(bool indent) {
  if (ResultPageShown()) return;
  if (indent) TransformSelectedLines(IndentLines);
  else
    TransformSelectedLines([width = ui->txtQuery->tabWidth()](const std::string& lines) {
      return UnindentLines(lines, width);
    });
}

// ---------------------------------------------------------------- searching

void TfrmWork::SearchText(bool again) {
  // Grid-mode results use the grid search. Any other page except the query page uses the result
  // find window; Search Again searches directly once that window exists. The query page uses the
  // shared find-and-replace window.
  if (ResultPageShown() && ResultInGrid) {
    GridSearch();
    return;
  }
  if (!QueryPageShown()) {
    if (again && FindDialog1) SearchResultText();
    else ShowResultFind();
    return;
  }
  // The shared find-and-replace window may not exist, and then Find does nothing on the query
  // page.
  if (!frmFindRep) return;
  // Nothing was searched for yet: Search Again opens the window.
  if (!again || frmFindRep->FindText().isEmpty()) {
    // The last argument false opens the window for finding only; ReplaceText passes true.
    frmFindRep->Execute("", ui->txtQuery, false);
    return;
  }
  // Searches again for the window's last text without reopening the window.
  if (!frmFindRep->FindNextIn(ui->txtQuery))
    ShowInfoMsg("No more occurences of " + utf8(frmFindRep->FindText()) + " were found");
}

// Replacing is refused outside the query page because results are read-only.
void TfrmWork::ReplaceText() {
  if (!QueryPageShown()) {
    ShowInfoMsg("You can only replace text in SQL Query");
    return;
  }
  if (frmFindRep) frmFindRep->Execute("", ui->txtQuery, true);
}

// Needs both a shown result grid and the shared grid search window; without either, nothing
// happens.
void TfrmWork::GridSearch() {
  if (TStringGrid* grid = ShownResultGrid(); grid && frmGridSearch) frmGridSearch->Execute(grid);
}

// The window is created once, with this window as its parent, and then reused. Pressing its Find
// Next button (textValueSelected) searches the result text. It is shown modeless and raised above
// other windows.
void TfrmWork::ShowResultFind() {
  if (!FindDialog1) {
    FindDialog1 = new QInputDialog(this);
    FindDialog1->setWindowTitle("Find");
    FindDialog1->setLabelText("Find what:");
    FindDialog1->setOkButtonText("&Find Next");
    connect(FindDialog1, &QInputDialog::textValueSelected, this, &TfrmWork::SearchResultText);
  }
  FindDialog1->show();
  FindDialog1->raise();
}

// The find window is hidden and the focus moved to the result text only on a match; with no match
// the window stays open for another try.
void TfrmWork::SearchResultText() {
  if (!FindDialog1 || !ui->txtAnswer->FindNext(FindDialog1->textValue())) return;
  FindDialog1->hide();
  ui->txtAnswer->setFocus();
}

// ---------------------------------------------------------------- syntax check and transactions

namespace {

// Pads the label to 17 columns so the values line up. For example, "Field Name:" (11 characters)
// gets 6 spaces before the value.
std::string Labelled(const char* label, const std::string& value) {
  constexpr int kLabelWidth = 17;
  return PadRight(label, kLabelWidth, ' ') + value;
}

}  // namespace

// Switches to the result page with the grid hidden and the text cleared. describing_ stays set
// during the check so the driver's diagnostics also go to this text. The cursor is closed
// afterwards so that no statement stays prepared.
void TfrmWork::CheckSyntax() {
  if (!dereviDB || !connected || RefuseWhileRunning()) return;
  // The result page shows this check alone: what an earlier check or run left goes first, and the
  // driver's diagnostics land here too.
  ui->pgcMain->setCurrentWidget(ui->tbResult);
  ui->pgcAnswer->setVisible(false);
  ui->txtAnswer->setVisible(true);
  ui->txtAnswer->Clear();
  describing_ = true;
  DescribeStatement(utf8(ui->txtQuery->SelectionOrAll()));
  describing_ = false;
  dereviDB->CloseCursor();
}

// A negative column count is a failed call and ends the check without output. Zero means no result
// columns. A positive count lists each column.
void TfrmWork::DescribeStatement(const std::string& sql) {
  dereviDB->CloseCursor();
  if (!dereviDB->Prepare(sql)) return;
  const int count = dereviDB->NumResultCols();
  if (count < 0) return;
  if (count == 0) {
    // The SQLite3 driver compiles a statement without result columns only when it runs; EXPLAIN
    // compiles it without running it, so that its faults show now.
    if (dereviDB->IsSqlite()) {
      dereviDB->CloseCursor();
      // The EXPLAIN statement is prepared only so that the SQLite driver compiles the original;
      // its result columns are not shown.
      if (!dereviDB->Prepare("EXPLAIN " + sql) || dereviDB->NumResultCols() < 0) return;
    }
    ui->txtAnswer->AppendLine("The statement was prepared without error; it returns no result columns.");
    return;
  }
  std::vector<TDBFields> columns;
  if (!dereviDB->GetResultColumns(columns, nullptr)) {
    ShowErrorMsg("Could not get the result columns");
    return;
  }
  // Each column gives six labelled lines, a rule of 48 dashes and an empty line. Two columns, for
  // example, give 16 lines before the total.
  int number = 0;
  for (const TDBFields& column : columns) {
    for (const std::string& line :
         {Labelled("Field Number:", std::to_string(++number)), Labelled("Field Name:", column.Name),
          Labelled("Type Name:", column.TypeName), Labelled("Field Size:", std::to_string(column.DisplaySize)),
          Labelled("SQL Type Number", std::to_string(column.SQLType)),
          Labelled("Is it BLOB:", column.IsLong ? "YES" : "NO"), std::string(48, '-'), std::string()})
      ui->txtAnswer->AppendLine(line);
  }
  ui->txtAnswer->AppendLine("Total number of fields:  " + std::to_string(columns.size()));
}

// Acts only with an open connection, AutoCommit off and no run active. The flag and the
// transaction light record that nothing is pending after the commit or rollback.
void TfrmWork::EndTransactionAsked(bool commit) {
  if (!dereviDB || !connected || dereviDB->AutoCommit || RefuseWhileRunning()) return;
  if (!ConfirmYesNo(commit ? "This will commit all the transactions. Do you wish to continue?"
                           : "This will rollback all the transactions. Do you wish to continue?"))
    return;
  dereviDB->EndTransaction(commit);
  transactionEnded_ = true;
  ShowTransactionLight();
}

void TfrmWork::pmCommitClick() { EndTransactionAsked(true); }

void TfrmWork::pmRollbackClick() { EndTransactionAsked(false); }

// Does nothing with an empty history. The window is created once, gets the colour scheme of the
// about window if that exists, and points back to this window; each call passes the current
// history.
void TfrmWork::ShowHistory() {
  if (cmdHistory.empty()) return;
  if (!historyWindow) {
    historyWindow = new TfrmCmdHistory(this);
    if (frmAbout) historyWindow->Editor().BindScheme(frmAbout->parMain);
    historyWindow->workWindow = this;
  }
  historyWindow->Execute(cmdHistory);
}

// ---------------------------------------------------------------- tools

void TfrmWork::EnableTools() {
  // Each tool button is enabled exactly when its tool function is set.
  const TWorkTools& tools = WorkTools();
  ui->btnExport->setEnabled(bool(tools.Export));
  ui->btnNewTable->setEnabled(bool(tools.NewTable));
  ui->btnTestDataGen->setEnabled(bool(tools.TestData));
}

// Refused during a run. A login happens only when there is no usable connection; if it fails, the
// tool stops.
bool TfrmWork::ConnectedForTool() {
  if (RefuseWhileRunning()) return false;
  return !NeedsLogin() || Connect();
}

// Asks only when a terminator is set and appears in the text; the search is case-sensitive.
bool TfrmWork::SqlForTool(std::string& sql) {
  sql = utf8(ui->txtQuery->SelectionOrAll());
  if (QueryTerminator.empty() || sql.find(QueryTerminator) == std::string::npos) return true;
  return ConfirmYesNo("A '" + QueryTerminator +
                      "' is included in your SQL statement. Even though this is a query terminator, "
                      "it  won't have any affect on the SQL statement that is used for exporting \n"
                      "data. You can only export one statement at a time. Do you wish to continue?");
}

// The result text is cleared before the export, so what the tool writes there stands alone.
void TfrmWork::btnExportClick() {
  std::string sql;
  if (!WorkTools().Export || !ConnectedForTool() || !SqlForTool(sql)) return;
  ui->txtAnswer->Clear();
  WorkTools().Export(*this, sql);
}

// Unlike the other tools, this wizard needs no tool function to be set.
void TfrmWork::btnHTMLClick() {
  std::string sql;
  if (!ConnectedForTool() || !SqlForTool(sql)) return;
  ui->txtAnswer->Clear();
  TfrmHTML wizard(this);
  wizard.Execute(sql, dereviDB.get());
}

// For example, with text "SELECT 1" (no final line break) and terminator "GO", what is added is
// "\nGO\n" followed by the built text. With an empty editor only the built text is added. An
// ending terminator is matched without regard to case.
void TfrmWork::btnWizardClick() {
  if (!WorkTools().QueryBuilder || !ConnectedForTool()) return;
  const std::string built = WorkTools().QueryBuilder(*this);
  if (built.empty()) return;
  // A new last line: the text written so far stays, its last statement ended by a line holding the
  // terminator unless it ends with one, so that the two run apart.
  const QString text = ui->txtQuery->text();
  QString added = text.isEmpty() || text.endsWith('\n') ? "" : "\n";
  const QString terminator = qs(QueryTerminator);
  if (!terminator.isEmpty() && HasCode(utf8(text), SqlDialectOf(dereviDB->GetDBMSName())) &&
      !text.trimmed().endsWith(terminator, Qt::CaseInsensitive))
    added += terminator + "\n";
  ui->txtQuery->append(added + qs(built));
}

// Returns true once the table has been created, whether or not the catalog is then refreshed.
bool TfrmWork::RunNewTableWizard(bool askRefresh) {
  if (!WorkTools().NewTable || !ConnectedForTool()) return false;
  if (!WorkTools().NewTable(*this)) return false;
  if (askRefresh && WorkTools().RefreshCatalog &&
      ConfirmYesNo("Would you like to refresh the catalog listing?"))
    WorkTools().RefreshCatalog(*this);
  return true;
}

// The node must be current and selected. Its parent must have a parent that is a top-level item,
// and the parent's caption must be exactly "Tables". Anything else gives null.
QTreeWidgetItem* TfrmWork::SelectedTableNode() const {
  QTreeWidgetItem* node = ui->trvCatalog->currentItem();
  if (!node || !node->isSelected()) return nullptr;
  QTreeWidgetItem* parent = node->parent();
  const bool levelTwo = parent && parent->parent() && !parent->parent()->parent();
  return levelTwo && parent->text(0) == "Tables" ? node : nullptr;
}

// TableOf may give no table for the node; then the user gets the same message as when nothing is
// selected.
void TfrmWork::RunTestDataWizard() {
  if (!WorkTools().TestData || !ConnectedForTool()) return;
  const QTreeWidgetItem* node = SelectedTableNode();
  if (const auto table = node ? TCatalogPage::TableOf(*node) : std::nullopt) WorkTools().TestData(*this, *table);
  else ShowInfoMsg("You must select the table for which you want to generate data.");
}

// ---------------------------------------------------------------- pop-up menus

void TfrmWork::BuildPopups() {
  // ppmQueryPopup and ppmMainPopup find these actions by their exact captions, so a caption
  // changed here must be changed there too.
  ppmQuery = new QMenu(this);
  connect(ppmQuery->addAction("Cut"), &QAction::triggered, ui->txtQuery, &QsciScintilla::cut);
  connect(ppmQuery->addAction("Copy"), &QAction::triggered, ui->txtQuery, &QsciScintilla::copy);
  connect(ppmQuery->addAction("Paste"), &QAction::triggered, ui->txtQuery, &QsciScintilla::paste);
  ppmQuery->addSeparator();
  connect(ppmQuery->addAction("Show History"), &QAction::triggered, this, &TfrmWork::ShowHistory);
  ppmQuery->addSeparator();
  connect(ppmQuery->addAction("Run Query"), &QAction::triggered, this, &TfrmWork::btnRunQueryClick);
  connect(ppmQuery->addAction("Publish To HTML"), &QAction::triggered, this, &TfrmWork::btnHTMLClick);
  connect(ppmQuery->addAction("Check Syntax"), &QAction::triggered, this, &TfrmWork::CheckSyntax);
  ppmQuery->addSeparator();
  connect(ppmQuery->addAction("Commit Transaction"), &QAction::triggered, this, &TfrmWork::pmCommitClick);
  connect(ppmQuery->addAction("Rollback Transaction"), &QAction::triggered, this, &TfrmWork::pmRollbackClick);
  // Before each popup its items are set to the current state, then the menu is placed at the click
  // point.
  ui->txtQuery->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui->txtQuery, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ppmQueryPopup();
    ppmQuery->popup(ui->txtQuery->mapToGlobal(at));
  });

  ppmMain = new QMenu(this);
  // Calls RefreshCatalog without a check; ppmMainPopup disables this item whenever that function
  // is not set.
  connect(ppmMain->addAction("Refresh"), &QAction::triggered, this, [this] { WorkTools().RefreshCatalog(*this); });
  ppmMain->addSeparator();
  // Expands the current node and all its descendants.
  connect(ppmMain->addAction("Expand View"), &QAction::triggered, this, [this] {
    if (QTreeWidgetItem* node = ui->trvCatalog->currentItem()) ui->trvCatalog->expandRecursively(ui->trvCatalog->indexFromItem(node));
  });
  connect(ppmMain->addAction("Collapse View"), &QAction::triggered, this, [this] {
    if (QTreeWidgetItem* node = ui->trvCatalog->currentItem()) CollapseAll(node);
  });
  ppmMain->addSeparator();
  // Copies only the first column's caption of the current node.
  connect(ppmMain->addAction("Copy to clipboard"), &QAction::triggered, this, [this] {
    if (QTreeWidgetItem* node = ui->trvCatalog->currentItem()) QApplication::clipboard()->setText(node->text(0));
  });
  ppmMain->addSeparator();
  connect(ppmMain->addAction("New Table..."), &QAction::triggered, this, [this] { RunNewTableWizard(true); });
  connect(ppmMain->addAction("Generate Test Data..."), &QAction::triggered, this, &TfrmWork::RunTestDataWizard);
  ui->trvCatalog->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui->trvCatalog, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ppmMainPopup();
    // The tree reports the click in viewport coordinates, so the point is mapped from the
    // viewport, not from the tree.
    ppmMain->popup(ui->trvCatalog->viewport()->mapToGlobal(at));
  });
}

// Gives access to the menus BuildPopups created; before it runs they are null.
QMenu* TfrmWork::QueryPopup() { return ppmQuery; }

QMenu* TfrmWork::CatalogPopup() { return ppmMain; }

namespace {

// Returns the first action whose caption matches exactly, or null. The callers below use the
// result without checking, so every caption they look for must exist.
QAction* Item(QMenu& menu, const QString& caption) {
  for (QAction* action : menu.actions())
    if (action->text() == caption) return action;
  return nullptr;
}

}  // namespace

// Cut and Copy need a selection. Commit and Rollback need an open connection with AutoCommit off.
// Run Query is disabled during a run.
void TfrmWork::ppmQueryPopup() {
  const bool selection = ui->txtQuery->HasSelection();
  const bool transaction = dereviDB && connected && !dereviDB->AutoCommit;
  Item(*ppmQuery, "Cut")->setEnabled(selection);
  Item(*ppmQuery, "Copy")->setEnabled(selection);
  Item(*ppmQuery, "Show History")->setEnabled(!cmdHistory.empty());
  Item(*ppmQuery, "Run Query")->setEnabled(!running_);
  // Outside debug mode the syntax check is hidden, not just greyed out.
  Item(*ppmQuery, "Check Syntax")->setVisible(DebugMode);
  Item(*ppmQuery, "Commit Transaction")->setEnabled(transaction);
  Item(*ppmQuery, "Rollback Transaction")->setEnabled(transaction);
}

void TfrmWork::ppmMainPopup() {
  Item(*ppmMain, "Refresh")->setEnabled(bool(WorkTools().RefreshCatalog));
  Item(*ppmMain, "New Table...")->setEnabled(bool(WorkTools().NewTable));
  // Test data needs both the tool function and a selected node under "Tables".
  Item(*ppmMain, "Generate Test Data...")->setEnabled(WorkTools().TestData && SelectedTableNode());
}
