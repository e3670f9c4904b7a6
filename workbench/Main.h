#pragma once
// TMainForm: the frame window. It holds the query windows as MDI children, reads the settings at
// start-up, keeps the recent-file menu and the window geometry, checks the ".sql" association,
// and runs the command line's batch tasks from a one-shot timer before it opens the first query
// window or ends the program.
#include "CmdLineOpt.h"
#include "Host.h"
#include "RecentFiles.h"

#include <QKeySequence>
#include <QMainWindow>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMdiArea;
class QMenu;
class QPrinter;
class QTimer;
class TfrmWork;

class TMainForm final : public QMainWindow, public MessageReceiver {
  Q_OBJECT

 public:
  // Makes a query window for the frame (the window reads and clears StartupFile when first
  // shown). Until one is registered the frame cannot open query windows.
  using QueryWindowFactory = std::function<QWidget*(TMainForm& frame)>;
  static void SetQueryWindowFactory(QueryWindowFactory factory);

  // `parameters`: the command line without the program path. Runs FormCreate.
  explicit TMainForm(const std::vector<std::string>& parameters, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Progress and error messages of batch runners and windows are accepted and ignored here.
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
  // `window` (inside a query window's MDI child) agreed to close but closes only once its work
  // is done; when the program's close asked it, the program closes after it.
  void WindowClosesLater(QWidget& window);

  void NewQueryWindow(const std::string& caption);
  void ParseCommandLine();
  void LoadRecentFiles();
  void AddRecentFile(const std::string& file);
  void RemoveRecentFile(int position);
  void UpdateMenuItems();

  const TCmdLineOpt& CmdLineOpt() const { return cmdLineOpt_; }
  const TRecentFiles& RecentFiles() const { return recentFiles_; }
  QMdiArea* MdiArea() const { return mdiArea_; }
  // A menu item by its caption (with its "&"), for the query window and tests; null when none.
  QAction* MenuItem(const QString& caption) const;
  // The keys of every menu item that has one.
  QList<QKeySequence> MenuKeys() const;
  // The query window of the active MDI child, or none.
  TfrmWork* ActiveQueryWindow() const;
  // The exit code of the program once the frame has closed: non-zero after a failed batch task
  // in auto-close mode.
  int ExitCode() const { return exitCode_; }

  // Where Print prints: sets the printer up and returns false when the user cancelled. By default
  // the print dialog, or a PDF file where no printer is installed.
  std::function<bool(QPrinter&)> ChoosePrinter;

  // Where the frame stands at start-up, from the stored width, height, left and top (0: none
  // stored): a missing size is 80 % of the available screen area, a missing position centres the
  // frame on it.
  static QRect StartGeometry(const QRect& available, int width, int height, int left, int top);

 public slots:
  void FileNew();
  void FileOpenItemClick();
  void FileCloseItemClick();
  void FilePrint();
  void FilePrintSetup();
  void FileExit();
  void Options1Click();
  void SyntaxHighlighting1Click();
  void HelpAbout();
  void mnuResultTextClick();
  void mnuResultGridClick();
  void WindowTile();
  void WindowCascade();
  void WindowArrange();
  void tmrMainTimer();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Double-clicks on the client area behind the query windows.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  // In debug mode the template viewer opens from a double-click on the client area.
  void FormDblClick();
  void BuildMenus();
  QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut = {});
  void ReadGeometry();
  void WriteGeometry();
  void CheckSqlAssociation();
  void ShowRecentFiles();
  void OpenRecentFile(int position);
  void FillWindowMenu();
  int QueryWindowCount() const;
  // Closes the program once the windows that close later have gone, if the close asked for it.
  void CloseOnceWindowsGone();

  std::vector<std::string> parameters_;
  TCmdLineOpt cmdLineOpt_;
  TRecentFiles recentFiles_;
  QMdiArea* mdiArea_ = nullptr;
  QTimer* tmrMain = nullptr;
  QMenu* WindowMenu = nullptr;
  QMenu* RecentFiles1 = nullptr;
  std::array<QAction*, TRecentFiles::kCount> RC{};
  QAction* mnuResultText = nullptr;
  QAction* mnuResultGrid = nullptr;
  QAction* newItem_ = nullptr;
  QAction* openItem_ = nullptr;
  QAction* syntaxItem_ = nullptr;
  QAction* aboutItem_ = nullptr;
  // Items enabled only while a query window is open.
  std::vector<QAction*> windowItems_;
  // Items of tools that other units bring, with whether the tool is there.
  std::vector<std::pair<QAction*, std::function<bool()>>> toolItems_;
  int exitCode_ = 0;
  // While the program's close asks its windows: the windows that close once their work is done.
  bool askingWindows_ = false;
  int windowsClosingLater_ = 0;
  // Every window left after the program's close closes later: the program closes after them.
  bool closeOnceWindowsGone_ = false;
};
