/*
 * Builds the frame window and drives the program from start to end. The constructor makes the MDI
 * area, a one-shot timer and the menus, then FormCreate reads the settings, geometry, recent files
 * and command line and starts the timer. When the timer fires, the batch tasks run, and the
 * program either closes with an exit code or opens its first query window through the registered
 * factory. UpdateMenuItems enables items by whether a window is open, a tool is present and the
 * about form exists. Closing the program asks every query window and waits for the ones that
 * WindowClosesLater reports before it closes again.
 */
#include "Main.h"

#include "About.h"
#include "BatchRun.h"
#include "Debug.h"
#include "PConfig.h"
#include "Glob.h"
#include "ProgramIcon.h"
#include "QryThread.h"
#include "QueryPrint.h"
#include "RegularFile.h"
#include "SyntaxStyles.h"
#include "Work.h"
#include "WorkTools.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <tuple>

namespace {

// Shared by every frame. While it is empty, NewQueryWindow does nothing and UpdateMenuItems
// disables New and Open.
TMainForm::QueryWindowFactory queryWindowFactory;

// The batch tasks and the first window wait this long after FormCreate; a timer fires only from
// the running event loop, so the frame is shown by then.
constexpr int kStartTimerMs = 500;
// The share of the available screen area a frame takes when no size is stored.
constexpr double kStartShare = 0.8;

// The explicit length keeps any embedded NUL characters; str converts back to UTF-8.
QString qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
std::string str(const QString& text) { return text.toUtf8().toStdString(); }

// A menu caption shows a file path literally.
QString MenuCaptionForPath(const std::string& path) { return qs(path).replace('&', "&&"); }

// A missing or non-numeric setting gives 0, which StartGeometry reads as "none stored"; for
// example "abc" yields 0 and a computed size.
int SettingInt(const char* name) {
  bool ok = false;
  const int value = QString::fromStdString(ReadSetting(name, "0")).toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

// Frames already built enable New and Open from the new factory only at their next
// UpdateMenuItems.
void TMainForm::SetQueryWindowFactory(QueryWindowFactory factory) {
  queryWindowFactory = std::move(factory);
}

// BuildMenus must run before FormCreate and before the activation signal is connected, because
// FormCreate and UpdateMenuItems use the menu items it creates.
TMainForm::TMainForm(const std::vector<std::string>& parameters, QWidget* parent)
    : QMainWindow(parent), parameters_(parameters) {
  setWindowTitle("Sabrel");
  setWindowIcon(ProgramIcon());
  // The default print target uses the frame as the dialog parent; as a public member it can be
  // replaced afterwards.
  ChoosePrinter = [this](QPrinter& printer) { return ChoosePrintTarget(printer, this); };
  mdiArea_ = new QMdiArea(this);
  // The client area behind the query windows is the stock grey.
  mdiArea_->setBackground(QBrush(QColor(128, 128, 128)));
  setCentralWidget(mdiArea_);
  // Lets eventFilter see double-clicks on the empty client area behind the query windows.
  mdiArea_->viewport()->installEventFilter(this);
  statusBar()->showMessage(QString());
  tmrMain = new QTimer(this);
  tmrMain->setInterval(kStartTimerMs);
  tmrMain->setSingleShot(true);
  connect(tmrMain, &QTimer::timeout, this, &TMainForm::tmrMainTimer);
  BuildMenus();
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateMenuItems);
  FormCreate();
}

TMainForm::~TMainForm() {
  // Query windows still open go with the MDI area after this object's members: their activation
  // changes must not reach the half-destroyed frame.
  disconnect(mdiArea_, nullptr, this, nullptr);
}

std::intptr_t TMainForm::HandleMessage(int, std::intptr_t, std::intptr_t) { return 0; }

// ---------------------------------------------------------------- start-up

void TMainForm::FormCreate() {
  DebugMode = false;
  LoadSettingsGlobals();
  // ScanStartupParameters takes the startup file and debug mode; ParseCommandLine reads the batch
  // options from the same parameters further down.
  const TStartupParameters startup = ScanStartupParameters(parameters_);
  // Kept from the root, so that the recent list never holds a second, relative name of a file.
  StartupFile = AbsolutePath(startup.StartupFile);
  DebugMode = startup.DebugMode;
  if (DebugMode) {
    OpenDebugLog();
    setWindowTitle(windowTitle() + "; DEBUG MODE");
  }
  CheckSqlAssociation();
  ReadGeometry();
  // The two result items mirror ResultInGrid as it stands after the settings load, exactly one of
  // them checked.
  mnuResultText->setChecked(!ResultInGrid);
  mnuResultGrid->setChecked(ResultInGrid);
  LoadRecentFiles();
  // Fills cmdLineOpt_, which tmrMainTimer reads; UpdateMenuItems then disables the window items,
  // since no query window is open yet.
  ParseCommandLine();
  UpdateMenuItems();
  tmrMain->start();
}

// The global qualifier calls the free function of the same name rather than this member.
void TMainForm::ParseCommandLine() { cmdLineOpt_ = ::ParseCommandLine(parameters_); }

void TMainForm::CheckSqlAssociation() {
  InstallProgramIcon();
  CheckFileAssociation("sql", str(QCoreApplication::applicationFilePath()));
}

// Each zero argument counts as not stored. With available 0,0,1920x1080 and all zeros: width 1536,
// height 864, left (1920-1536)/2 = 192, top (1080-864)/2 = 108. A stored left or top of 0 cannot
// be told from none, so such a frame is centred on that axis.
QRect TMainForm::StartGeometry(const QRect& available, int width, int height, int left, int top) {
  if (width == 0) width = int(available.width() * kStartShare);
  if (height == 0) height = int(available.height() * kStartShare);
  if (left == 0) left = available.x() + (available.width() - width) / 2;
  if (top == 0) top = available.y() + (available.height() - height) / 2;
  return {left, top, width, height};
}

void TMainForm::ReadGeometry() {
  const QRect place = StartGeometry(screen()->availableGeometry(), SettingInt("LastWidth"),
                                    SettingInt("LastHeight"), SettingInt("LastLeft"),
                                    SettingInt("LastTop"));
  // A maximized frame gets the stored size too, for when it is restored.
  resize(place.size());
  move(place.topLeft());
  if (ReadSetting("LastMax", "0") == "1") setWindowState(windowState() | Qt::WindowMaximized);
}

// A maximized frame writes only LastMax, so the size and position stored from its last normal
// state stay for ReadGeometry.
void TMainForm::WriteGeometry() {
  if (isMaximized()) {
    WriteSetting("LastMax", "1");
    return;
  }
  WriteSetting("LastMax", "0");
  WriteSetting("LastHeight", std::to_string(height()));
  WriteSetting("LastWidth", std::to_string(width()));
  WriteSetting("LastLeft", std::to_string(x()));
  WriteSetting("LastTop", std::to_string(y()));
}

// The busy cursor covers the batch tasks only. In auto-close mode a failed batch gives exit code
// 1, which closeEvent passes to QCoreApplication::exit; otherwise FileNew opens the first window,
// which takes the StartupFile kept by FormCreate.
void TMainForm::tmrMainTimer() {
  tmrMain->stop();
  SetBusyCursor(true);
  const bool ok = RunBatchTasks(cmdLineOpt_);
  if (cmdLineOpt_.ShowUsage) ShowInfoMsg(UsageText());
  SetBusyCursor(false);
  if (cmdLineOpt_.AutoClose) {
    exitCode_ = ok ? 0 : 1;
    close();
  } else {
    FileNew();
  }
}

// While askingWindows_ is set, WindowClosesLater counts the windows that agree but close later. If
// windows remain, the program waits only when every one of them is such a window; a single
// outright refusal leaves closeOnceWindowsGone_ false. Example: three windows, one refuses and one
// closes later, so two remain against a count of one and the program keeps running. Query threads
// are cancelled and awaited before the geometry is saved and the event loop ends.
void TMainForm::closeEvent(QCloseEvent* event) {
  // Each query window asks its own close question; one refusal keeps the program running.
  askingWindows_ = true;
  windowsClosingLater_ = 0;
  mdiArea_->closeAllSubWindows();
  askingWindows_ = false;
  if (!mdiArea_->subWindowList().isEmpty()) {
    closeOnceWindowsGone_ = windowsClosingLater_ == int(mdiArea_->subWindowList().size());
    event->ignore();
    return;
  }
  TQryThread::CancelAllAndWait();
  CloseDebugLog();
  WriteGeometry();
  event->accept();
  QCoreApplication::exit(exitCode_);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // The event is always passed on; the filter only watches.
  if (watched == mdiArea_->viewport() && event->type() == QEvent::MouseButtonDblClick) FormDblClick();
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::FormDblClick() {
  if (!DebugMode) return;
  // Modal without a nested event loop: the frame may be closing the program meanwhile.
  auto* viewer = new TfrmDebug(this);
  // The viewer deletes itself when closed, since open() returns at once and nothing else keeps it.
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->open();
}

// ---------------------------------------------------------------- query windows

void TMainForm::NewQueryWindow(const std::string& caption) {
  // The factory's widget is wrapped in a QMdiSubWindow by addSubWindow.
  if (!queryWindowFactory) return;
  QWidget* window = queryWindowFactory(*this);
  mdiArea_->addSubWindow(window);
  window->show();  // the window takes StartupFile as it is shown
  // The frame is never narrower than a query window needs when maximized: the area's size
  // hint counts its windows' minimum sizes.
  mdiArea_->updateGeometry();
  // The caption is set only when no startup file was pending; clearing it here keeps the next
  // window from getting the same file.
  if (!StartupFile.empty())
    StartupFile.clear();
  else
    window->setWindowTitle(qs(caption));
  UpdateMenuItems();
}

// Outside the program's own close this does nothing.
void TMainForm::WindowClosesLater(QWidget& window) {
  if (!askingWindows_) return;
  ++windowsClosingLater_;
  // Queued: the MDI area lists the window's child until it has gone.
  connect(&window, &QObject::destroyed, this, &TMainForm::CloseOnceWindowsGone, Qt::QueuedConnection);
}

// Runs once for each window that closes later; only the last, with the MDI area empty, starts the
// program's close again.
void TMainForm::CloseOnceWindowsGone() {
  if (!closeOnceWindowsGone_ || !mdiArea_->subWindowList().isEmpty()) return;
  closeOnceWindowsGone_ = false;
  close();
}

// Counts every MDI child, whatever widget it holds.
int TMainForm::QueryWindowCount() const { return int(mdiArea_->subWindowList().size()); }

void TMainForm::FileNew() {
  // With two windows open the new one is "Query - Untitled 3"; after a window closes, a number can
  // come up again.
  NewQueryWindow("Query - Untitled " + std::to_string(QueryWindowCount() + 1));
}

void TMainForm::FileOpenItemClick() {
  const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), "SQL Files (*.sql)");
  if (file.isEmpty()) return;
  StartupFile = str(file);
  // A copy, because the new window clears StartupFile.
  const std::string opened = StartupFile;
  FileNew();
  while (int position = recentFiles_.Find(opened)) RemoveRecentFile(position);
}

void TMainForm::OpenRecentFile(int position) {
  // `position` is the 1-based slot of the recent-file item that was triggered.
  StartupFile = recentFiles_.At(position).Caption;
  FileNew();
  RemoveRecentFile(position);
}

void TMainForm::FileCloseItemClick() {
  // Closing goes through the window's own close question.
  if (QMdiSubWindow* window = mdiArea_->activeSubWindow()) window->close();
}

void TMainForm::FilePrint() {
  if (TfrmWork* active = ActiveQueryWindow()) active->PrintShownPage(ChoosePrinter);
}

void TMainForm::FilePrintSetup() {
  // Static, so the page setup stays between calls for the life of the program.
  static QPrinter printer;
  QPageSetupDialog(&printer, this).exec();
}

void TMainForm::FileExit() { close(); }

void TMainForm::mnuResultTextClick() {
  // The two items are not in an exclusive group, so both check marks are set by hand here and in
  // mnuResultGridClick; the setting is stored as "0" or "1".
  mnuResultText->setChecked(true);
  mnuResultGrid->setChecked(false);
  ResultInGrid = false;
  WriteSetting("ResultInGrid", "0");
}

void TMainForm::mnuResultGridClick() {
  mnuResultText->setChecked(false);
  mnuResultGrid->setChecked(true);
  ResultInGrid = true;
  WriteSetting("ResultInGrid", "1");
}

void TMainForm::Options1Click() { TfrmConfig(this).exec(); }

void TMainForm::SyntaxHighlighting1Click() {
  // The highlighting scheme edited here belongs to the about form, so nothing happens without one.
  if (frmAbout) TfrmSyntaxStyles(this).Execute(frmAbout->parMain);
}

void TMainForm::HelpAbout() {
  if (frmAbout) frmAbout->exec();
}

void TMainForm::WindowTile() { mdiArea_->tileSubWindows(); }
void TMainForm::WindowCascade() { mdiArea_->cascadeSubWindows(); }

void TMainForm::WindowArrange() {
  // Minimized windows are lined up again along the bottom of the client area.
  for (QMdiSubWindow* window : mdiArea_->subWindowList())
    if (window->isMinimized()) {
      window->showNormal();
      window->showMinimized();
    }
}

// ---------------------------------------------------------------- recent files

void TMainForm::LoadRecentFiles() {
  // Slots are read from RecentFile1 to RecentFile<kCount>; a missing slot reads as an empty
  // string.
  std::array<std::string, TRecentFiles::kCount> values;
  for (int n = 1; n <= TRecentFiles::kCount; ++n)
    values[std::size_t(n - 1)] = ReadSetting("RecentFile" + std::to_string(n), "");
  recentFiles_.Load(values);
  ShowRecentFiles();
}

void TMainForm::AddRecentFile(const std::string& file) {
  recentFiles_.Add(file);
  ShowRecentFiles();
  for (int n = 1; n <= TRecentFiles::kCount; ++n)
    if (recentFiles_.At(n).Visible)
      WriteSetting("RecentFile" + std::to_string(n), recentFiles_.At(n).Caption);
}

// Changes the list and its menu only; nothing is written to the settings here.
void TMainForm::RemoveRecentFile(int position) {
  recentFiles_.Remove(position);
  ShowRecentFiles();
}

// The list's positions are 1-based while RC is indexed from 0; the submenu is enabled as the list
// reports.
void TMainForm::ShowRecentFiles() {
  for (int n = 1; n <= TRecentFiles::kCount; ++n) {
    const TRecentFiles::Item& item = recentFiles_.At(n);
    RC[std::size_t(n - 1)]->setText(MenuCaptionForPath(item.Caption));
    RC[std::size_t(n - 1)]->setVisible(item.Visible);
  }
  RecentFiles1->setEnabled(recentFiles_.Enabled());
}

// ---------------------------------------------------------------- menus

QAction* TMainForm::AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut) {
  // The default empty key sequence leaves the item without a shortcut.
  QAction* action = menu->addAction(caption);
  action->setShortcut(shortcut);
  return action;
}

// window() adds an item to windowItems_, tool() adds it to toolItems_, and forwardToWindow runs a
// TfrmWork command on the active window, doing nothing when there is none. An item wrapped in both
// is enabled only when a window is open and the tool is present.
void TMainForm::BuildMenus() {
  auto window = [this](QAction* action) {
    windowItems_.push_back(action);
    return action;
  };
  // A tool's item is enabled only once the tool is part of the program.
  auto tool = [this](QAction* action, std::function<bool()> available) {
    toolItems_.emplace_back(action, std::move(available));
    return action;
  };
  // The item runs `command` of the active query window.
  auto forwardToWindow = [this](QAction* action, std::function<void(TfrmWork&)> command) {
    // The frame is the context object, so the connection ends with the frame; `command` is
    // captured by value.
    connect(action, &QAction::triggered, this, [this, command] {
      if (TfrmWork* active = ActiveQueryWindow()) command(*active);
    });
  };

  QMenu* file = menuBar()->addMenu("&File");
  newItem_ = AddItem(file, "&New");
  connect(newItem_, &QAction::triggered, this, &TMainForm::FileNew);
  openItem_ = AddItem(file, "&Open...");
  connect(openItem_, &QAction::triggered, this, &TMainForm::FileOpenItemClick);
  forwardToWindow(window(AddItem(file, "&Save")), &TfrmWork::btnSaveClick);
  forwardToWindow(window(AddItem(file, "Save &As...")), &TfrmWork::SaveFileAs);
  connect(window(AddItem(file, "&Close")), &QAction::triggered, this,
          &TMainForm::FileCloseItemClick);
  connect(window(AddItem(file, "&Print")), &QAction::triggered, this, &TMainForm::FilePrint);
  connect(AddItem(file, "P&rint Setup..."), &QAction::triggered, this, &TMainForm::FilePrintSetup);
  RecentFiles1 = file->addMenu("Recen&t Files");
  // Each slot's action carries its 1-based position as data and in its lambda, matching
  // TRecentFiles::At.
  for (int n = 1; n <= TRecentFiles::kCount; ++n) {
    QAction* item = RecentFiles1->addAction(QString());
    item->setObjectName(QString("RC%1").arg(n));
    item->setData(n);
    connect(item, &QAction::triggered, this, [this, n] { OpenRecentFile(n); });
    RC[std::size_t(n - 1)] = item;
  }
  connect(AddItem(file, "E&xit"), &QAction::triggered, this, &TMainForm::FileExit);

  QMenu* edit = menuBar()->addMenu("&Edit");
  forwardToWindow(window(AddItem(edit, "&Undo", QKeySequence("Ctrl+Z"))), &TfrmWork::UndoEdit);
  // Each with the older key of the same command as its second; a hidden item's keys do nothing.
  for (auto [caption, key, olderKey, command] :
       {std::tuple{"Cu&t", "Ctrl+X", "Shift+Del", &TfrmWork::EditCut},
        std::tuple{"&Copy", "Ctrl+C", "Ctrl+Ins", &TfrmWork::EditCopy},
        std::tuple{"&Paste", "Ctrl+V", "Shift+Ins", &TfrmWork::EditPaste}}) {
    QAction* item = window(AddItem(edit, caption));
    item->setShortcuts({QKeySequence(key), QKeySequence(olderKey)});
    forwardToWindow(item, command);
  }
  forwardToWindow(window(AddItem(edit, "&Select All", QKeySequence("Ctrl+A"))),
                  &TfrmWork::SelectAllText);
  forwardToWindow(window(AddItem(edit, "Comment &Block", QKeySequence("Ctrl+B"))),
                  &TfrmWork::CommentBlock);
  forwardToWindow(window(AddItem(edit, "Uncomment Block", QKeySequence("Shift+Ctrl+B"))),
                  &TfrmWork::UncommentBlock);
  forwardToWindow(window(AddItem(edit, "Indent Code", QKeySequence("Shift+Ctrl+I"))),
                  [](TfrmWork& active) { active.IndentBlock(true); });
  forwardToWindow(window(AddItem(edit, "Undent Code", QKeySequence("Shift+Ctrl+U"))),
                  [](TfrmWork& active) { active.IndentBlock(false); });
  forwardToWindow(window(AddItem(edit, "&Find ...", QKeySequence("Ctrl+F"))),
                  [](TfrmWork& active) { active.SearchText(false); });
  forwardToWindow(window(AddItem(edit, "&Search Again", QKeySequence("F3"))),
                  [](TfrmWork& active) { active.SearchText(true); });
  forwardToWindow(window(AddItem(edit, "&Replace", QKeySequence("Ctrl+R"))), &TfrmWork::ReplaceText);
  connect(AddItem(edit, "&Options..."), &QAction::triggered, this, &TMainForm::Options1Click);
  syntaxItem_ = AddItem(edit, "Syntax Highlighting...");
  connect(syntaxItem_, &QAction::triggered, this, &TMainForm::SyntaxHighlighting1Click);

  QMenu* view = menuBar()->addMenu("&View");
  forwardToWindow(window(AddItem(view, "Quer&y", QKeySequence("Alt+Y"))), &TfrmWork::ViewQueryItemClick);
  forwardToWindow(window(AddItem(view, "&Results", QKeySequence("Alt+R"))),
                  &TfrmWork::ViewResultsItemClick);
  forwardToWindow(window(AddItem(view, "&Catalog", QKeySequence("Alt+C"))),
                  &TfrmWork::ViewCatalogItemClick);
  forwardToWindow(tool(window(AddItem(view, "SQL &Wizard", QKeySequence("Shift+Alt+W"))),
                       [] { return bool(WorkTools().QueryBuilder); }),
                  &TfrmWork::btnWizardClick);
  forwardToWindow(tool(window(AddItem(view, "New Table Wizard", QKeySequence("Alt+T"))),
                       [] { return bool(WorkTools().NewTable); }),
                  [](TfrmWork& active) { active.RunNewTableWizard(false); });
  forwardToWindow(window(AddItem(view, "&Query History")), &TfrmWork::ShowHistory);

  QMenu* query = menuBar()->addMenu("&Query");
  forwardToWindow(window(AddItem(query, "E&xecute", QKeySequence("Alt+X"))),
                  &TfrmWork::btnRunQueryClick);
  forwardToWindow(window(AddItem(query, "&Cancel")), &TfrmWork::btnStopQueryClick);
  forwardToWindow(window(AddItem(query, "&New Query")), &TfrmWork::btnNewClick);
  mnuResultText = AddItem(query, "Display Result In &Text");
  mnuResultText->setCheckable(true);
  connect(mnuResultText, &QAction::triggered, this, &TMainForm::mnuResultTextClick);
  mnuResultGrid = AddItem(query, "Display Result In &Grid");
  mnuResultGrid->setCheckable(true);
  connect(mnuResultGrid, &QAction::triggered, this, &TMainForm::mnuResultGridClick);
  forwardToWindow(tool(window(AddItem(query, "&Export")), [] { return bool(WorkTools().Export); }),
                  &TfrmWork::btnExportClick);
  forwardToWindow(window(AddItem(query, "&Publish as HTML")), &TfrmWork::btnHTMLClick);

  // Tile, Cascade and Arrange All must stay the first three items: FillWindowMenu removes
  // everything from index 3 on.
  WindowMenu = menuBar()->addMenu("&Window");
  connect(window(AddItem(WindowMenu, "&Tile")), &QAction::triggered, this, &TMainForm::WindowTile);
  connect(window(AddItem(WindowMenu, "&Cascade")), &QAction::triggered, this,
          &TMainForm::WindowCascade);
  connect(window(AddItem(WindowMenu, "&Arrange All")), &QAction::triggered, this,
          &TMainForm::WindowArrange);
  connect(WindowMenu, &QMenu::aboutToShow, this, &TMainForm::FillWindowMenu);

  QMenu* help = menuBar()->addMenu("&Help");
  aboutItem_ = AddItem(help, "&About...");
  connect(aboutItem_, &QAction::triggered, this, &TMainForm::HelpAbout);
}

// Rebuilt each time the menu is about to show. Old items are deleted later, as one of them may
// still be handling the triggered signal.
void TMainForm::FillWindowMenu() {
  // The fixed items come first; the open query windows are listed after a separator.
  const QList<QAction*> actions = WindowMenu->actions();
  for (qsizetype i = 3; i < actions.size(); ++i) {
    WindowMenu->removeAction(actions[i]);
    actions[i]->deleteLater();
  }
  const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
  if (windows.isEmpty()) return;
  WindowMenu->addSeparator();
  for (QMdiSubWindow* window : windows) {
    QAction* item = WindowMenu->addAction(window->windowTitle());
    item->setCheckable(true);
    item->setChecked(window == mdiArea_->activeSubWindow());
    connect(item, &QAction::triggered, mdiArea_,
            [this, window] { mdiArea_->setActiveSubWindow(window); });
  }
}

// Runs on each change of the active window and after each new window; a tool's availability is
// asked again on every call.
void TMainForm::UpdateMenuItems() {
  const bool haveWindow = QueryWindowCount() > 0;
  for (QAction* item : windowItems_) item->setEnabled(haveWindow);
  for (auto& [item, available] : toolItems_) item->setEnabled(haveWindow && available());
  // The about form owns the highlighting scheme; it is made right after the frame.
  syntaxItem_->setEnabled(frmAbout != nullptr);
  aboutItem_->setEnabled(frmAbout != nullptr);
  newItem_->setEnabled(bool(queryWindowFactory));
  openItem_->setEnabled(bool(queryWindowFactory));
}

QList<QKeySequence> TMainForm::MenuKeys() const {
  QList<QKeySequence> keys;
  // findChildren searches recursively, so this covers every QAction below the frame, those inside
  // the query windows included.
  for (QAction* action : findChildren<QAction*>()) keys.append(action->shortcuts());
  return keys;
}

TfrmWork* TMainForm::ActiveQueryWindow() const {
  QMdiSubWindow* active = mdiArea_->activeSubWindow();
  // Null also when the active child holds a widget that is not a TfrmWork.
  return active ? qobject_cast<TfrmWork*>(active->widget()) : nullptr;
}

QAction* TMainForm::MenuItem(const QString& caption) const {
  // The first match wins, and the search includes every QAction below the frame.
  for (QAction* action : findChildren<QAction*>())
    if (action->text() == caption) return action;
  return nullptr;
}
