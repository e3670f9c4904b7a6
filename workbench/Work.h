#pragma once
// TfrmWork: the query window, an MDI child of the frame. It owns one connection, a SQL editor,
// query pages chosen from a combo box, the results of the last run as text or as grid pages in
// front of a messages page, a command history and a status bar. A run hands the text to the
// connection's worker (TQryThread) and shows what the worker hands back on the GUI thread.
//
// While a run is active the window refuses whatever would free or reuse what the worker works
// on: another run, clearing results, switching, adding or deleting query pages, a new login;
// closing cancels the run and waits for the worker before anything is freed.
#include "Host.h"
#include "QryThread.h"

#include <QElapsedTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TfrmWork;
}
class QTimer;
class QLabel;
class QPrinter;
class TCatalogPage;
class TDereviDB;
class TMainForm;
class TStringGrid;
class TStringGridModel;
class TfrmParam;
class TfrmCmdHistory;
class QInputDialog;
class QMenu;
class QTreeWidgetItem;

// One query page of a window.
struct TQuerySet {
  QString QueryText;    // the editor's text while the page is not shown
  // Both views are kept whatever the display mode is now: the mode may change between runs.
  QString ResultText;   // the result text (text mode)
  QString MessageText;  // the messages page (grid mode)
  std::vector<std::unique_ptr<TStringGridModel>> ResultGrids;  // grid mode results
  std::string FileName;
  bool Latin1 = false;  // the file was read as Latin-1, and is saved so
  int Number = 0;
};

// One executed text, as it was run (before parameters were put in).
struct TCmdHistory {
  std::string Text;
};

class TfrmWork : public QWidget, public MessageReceiver, public TResultPages {
  Q_OBJECT

 public:
  explicit TfrmWork(QWidget* parent = nullptr, TMainForm* frame = nullptr);
  ~TfrmWork() override;

  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
  // As wide as the wider tool row, the hidden one too: a page change never squeezes the row shown.
  QSize minimumSizeHint() const override;

  // TResultPages: the worker's grid pages.
  int AddResultGrid(const std::vector<std::string>& headings, const std::vector<int>& pixels) override;
  void AddResultGridRows(int tag, const TGridRows& rows) override;

  bool Connect();
  // `sql` empty: the editor's selection, else its whole text.
  void ExecuteQuery(const std::string& sql = {});
  void StopQuery();
  void ClearResultPages();
  void AddToHistory(const std::string& text);

  void NewQuerySet(const std::string& name);
  void SaveQuerySet(int index);
  void RestoreQuerySet(int index);
  void DeleteQuerySet(int index);
  // A new result page in front of the messages page with an empty grid (whole-row selection).
  TStringGrid* NewResultGrid();
  static void CopyGrid(const TStringGridModel& from, TStringGridModel& to);
  // The page of the result pages with that tag (0: the messages page), or none.
  QWidget* FindSheetByTag(int tag) const;
  TStringGrid* GridOnSheet(int tag) const;
  void UpdateCursorPosition();

  // Whether a script of this window runs (from the run request until "finished").
  bool IsRunning() const { return running_; }
  // For every command that frees, replaces or uses what a run uses (results, query pages, the
  // connection and its statement handle): true, after telling the user, while a run is active or
  // the catalog is being read.
  bool RefuseWhileRunning();
  // Closes the window the user already agreed to close, without asking again.
  void CloseAnswered();
  bool IsConnected() const { return connected; }
  // No connection, or one that reported it is gone: the next Run or tool logs in anew.
  bool NeedsLogin() const;
  TDereviDB* Connection() const { return dereviDB.get(); }
  const std::deque<TCmdHistory>& History() const { return cmdHistory; }
  int QuerySetCount() const { return int(querySets.size()); }
  int CurrentSet() const { return currentSet; }
  const std::string& FileName() const { return fileName; }
  Ui::TfrmWork* Form() const { return ui.get(); }

  // "Execution time: h:m:s.ms" for an elapsed time in milliseconds.
  static std::string ExecutionTimeText(qint64 elapsedMs);
  // One diagnostic record as the window lists it.
  static std::string ErrorRecordText(const std::string& message, const std::string& state,
                                     std::int32_t nativeError);

 public slots:
  void btnRunQueryClick();
  void btnStopQueryClick();
  // "Publish as HTML": the web publishing wizard on the editor's selection (or whole text).
  void btnHTMLClick();
  void btnNewClick();
  void btnClearQueriesClick();
  void cmbQueriesClick(int index);
  void tmrWorldTimer();
  // The frame's Edit items: on the focused editor, line edit, grid or result text; with the
  // focus elsewhere on what the shown page holds. Results are read-only: Cut and Paste leave them.
  void EditCut();
  void EditCopy();
  void EditPaste();
  // The selection of the shown result grid (its bounding rectangle) to the clipboard: cells
  // separated by TAB, each row ended by CR LF.
  void CopyGridSelection();
  // The frame's Print: the editor on the query page, the result text on the result page (grid
  // results cannot be printed). `choosePrinter` sets the printer up; false cancels.
  void PrintShownPage(const std::function<bool(QPrinter&)>& choosePrinter);
  // The frame's View items: the window's query, result or catalog page.
  void ViewQueryItemClick();
  void ViewResultsItemClick();
  void ViewCatalogItemClick();
  // Re-reads the catalog page's tree (its Refresh command); refused while a read or a script runs.
  void RefreshCatalog();

  // ---- Commands (WorkCommands.cpp) ----
  // The query page saves the editor to `name`, else to the window's file, else to a file the user
  // picks; the result page saves the result text (text mode only). A file name is taken over only
  // once the file is written; a failed write keeps the old file and says why.
  void SaveFile(const std::string& name);
  // Loads `file` into the editor; false (after telling the user why) when it cannot be read.
  bool LoadQueryFile(const std::string& file);
  void btnOpenClick();
  void btnSaveClick();
  // The frame's Save As: the query page asks for the file to save the editor to; other pages
  // save as Save does.
  void SaveFileAs();
  void UndoEdit();
  void SelectAllText();
  // Block commands on the lines the editor's selection touches, each one undo step.
  void CommentBlock();
  void UncommentBlock();
  void IndentBlock(bool indent);

  // The frame's Find (again false) and Search Again (true): the grid search window in grid mode,
  // the find window of the result text on the other pages, the find-and-replace window on the
  // query page.
  void SearchText(bool again);
  void ReplaceText();
  void GridSearch();
  // The next occurrence of the result find window's text in the result text.
  void SearchResultText();
  QInputDialog* ResultFindDialog() const { return FindDialog1; }
  // Debug mode: describes the result columns of the selection or the whole text.
  void CheckSyntax();
  void ShowHistory();
  TfrmCmdHistory* HistoryWindow() const { return historyWindow; }
  // Commit or rollback after the question, with AutoCommit off only.
  void pmCommitClick();
  void pmRollbackClick();

  // Tools (WorkTools.h); each connects first and does nothing more when that fails.
  void btnExportClick();
  void btnWizardClick();
  // True when the designer created a table; `askRefresh` offers to read the catalog anew then.
  bool RunNewTableWizard(bool askRefresh);
  void RunTestDataWizard();

  // The pop-up menus of the editor and the catalog tree, their items set for the moment.
  QMenu* QueryPopup();
  QMenu* CatalogPopup();
  void ppmQueryPopup();
  void ppmMainPopup();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Keeps a title given from outside (the frame's) for pages without a file.
  void changeEvent(QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void WMODBCError();
  void WMODBCWarning();
  void WMQueryStarted();
  void WMQueryFinished();
  void WMResultsetReady();
  void WMRunHistory(std::intptr_t index);
  void WMQueryOutput(const char* line);

  void SetRunControls(bool running);
  bool QueryPageShown() const;
  bool ResultPageShown() const;
  void SaveResultText(const std::string& name);
  // Replaces the whole lines the selection touches (the caret's line without one) with
  // `transform` of them, as one edit, and selects the new lines.
  void ShowResultFind();
  bool ConnectedForTool();
  // The editor's selection or whole text for a tool; false when the user stops at the question
  // about a query terminator in it.
  bool SqlForTool(std::string& sql);
  // Prepares `sql` and writes its result columns, or why there are none, to the result text.
  void DescribeStatement(const std::string& sql);
  void EndTransactionAsked(bool commit);
  void EnableTools();
  QTreeWidgetItem* SelectedTableNode() const;
  void BuildPopups();
  void TransformSelectedLines(const std::function<std::string(const std::string&)>& transform);
  enum class EditCommand { Cut, Copy, Paste };
  void RunEditCommand(EditCommand command);
  TStringGrid* ShownResultGrid() const;
  static void CopySelectedCells(const TStringGrid& grid);
  void ShowTransactionLight();
  // Where result lines and diagnostics go: the messages page in grid mode, else the result text.
  class TResultText& OutputView() const;
  QWidget* NewResultPage(bool wholeRows, TStringGrid*& grid);
  bool OnlyQueryWindow() const;
  void SetCaptionFile(const std::string& name);
  void FinishRun();
  // The connection reported that it is gone: the window says so, and the next Run logs in anew.
  void ShowDisconnected();
  void ShowConnectionLostPanel();
  // Cancels the run of this window's connection and serves its hand-overs until it has ended.
  void CancelRunAndWait();

  std::unique_ptr<Ui::TfrmWork> ui;
  std::vector<std::unique_ptr<TQuerySet>> querySets;
  std::string fileName;
  bool fileLatin1 = false;  // the file was read as Latin-1, and is saved so
  int currentSet = 0;
  int setCount = 0;
  int globeFrame = 0;
  QElapsedTimer startTime;
  std::deque<TCmdHistory> cmdHistory;
  bool connected = false;
  std::unique_ptr<TDereviDB> dereviDB;
  TfrmParam* paramDialog = nullptr;  // made at the first run, owned by the window
  TfrmCmdHistory* historyWindow = nullptr;  // made at the first use, owned by the window
  QInputDialog* FindDialog1 = nullptr;      // the result text's find window
  QMenu* ppmQuery = nullptr;
  QMenu* ppmMain = nullptr;
  TMainForm* frameWindow = nullptr;
  QTimer* tmrWorld = nullptr;
  QLabel* stbPanels[4] = {};
  bool running_ = false;
  bool runInGrid_ = false;
  bool shown_ = false;
  bool closing_ = false;
  bool closeAnswered_ = false;
  QString untitledCaption_ = "Query - Untitled";  // the title of a page without a file
  bool settingCaption_ = false;
  bool transactionEnded_ = false;
  bool describing_ = false;  // the syntax check's diagnostics go to the result text  // committed or rolled back, and nothing run since  // the close waits for the worker: no new run may start meanwhile
  std::unique_ptr<TCatalogPage> catalogPage;
};
