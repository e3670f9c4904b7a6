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
class TfrmWizard;

// One query page of a window.
struct TQuerySet {
  QString QueryText;    // the editor's text while the page is not shown
  QString ResultText;   // the result text (text mode) or the messages (grid mode)
  std::vector<std::unique_ptr<TStringGridModel>> ResultGrids;  // grid mode results
  std::string FileName;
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
  // connection and its statement handle): true, after telling the user, while a run is active.
  bool RefuseWhileRunning();
  bool IsConnected() const { return connected; }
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
  // The export wizard on the editor's selection (or whole text).
  void btnExportClick();
  // The new-table designer on this window's connection; true when it created a table.
  bool RunNewTableWizard();
  void btnNewClick();
  void btnClearQueriesClick();
  // The query builder, made once per window; a built statement becomes the editor's new last line.
  void btnWizardClick();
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

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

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
  // Cancels the run of this window's connection and serves its hand-overs until it has ended.
  void CancelRunAndWait();

  std::unique_ptr<Ui::TfrmWork> ui;
  std::vector<std::unique_ptr<TQuerySet>> querySets;
  std::string fileName;
  int currentSet = 0;
  int setCount = 0;
  int globeFrame = 0;
  QElapsedTimer startTime;
  std::deque<TCmdHistory> cmdHistory;
  bool connected = false;
  std::unique_ptr<TDereviDB> dereviDB;
  TMainForm* frameWindow = nullptr;
  TfrmWizard* wizard = nullptr;
  QTimer* tmrWorld = nullptr;
  QLabel* stbPanels[4] = {};
  bool running_ = false;
  bool runInGrid_ = false;
  bool shown_ = false;
  bool closing_ = false;  // the close waits for the worker: no new run may start meanwhile
  std::unique_ptr<TCatalogPage> catalogPage;
};
