/*
 * Drives one query window: a script editor, query pages listed in a combo, result views shown as
 * text or as grid pages, a catalog page and a four-panel status bar. A run goes from
 * btnRunQueryClick to ExecuteQuery, which prepares the SQL, sets running_ and hands it to
 * dereviDB->RunQuery. The worker reports back through HandleMessage, whose messages append output,
 * show errors and, at WM_QUERY_FINISHED, publish grids and clear running_. While running_ or
 * closing_ is set, requests that would start a run, free grids or change pages are refused.
 * SaveQuerySet and RestoreQuerySet move result grid models out of the view into each TQuerySet and
 * back. CancelRunAndWait runs before the connection is freed, both on close and on destruction.
 */
#include "Work.h"

#include "About.h"
#include "CatalogPage.h"
#include "Glob.h"
#include "GridSrch.h"
#include "Main.h"
#include "cmdHist.h"
#include "Params.h"
#include "WorkTools.h"
#include "QueryPrint.h"
#include "ResultText.h"
#include "StringGrid.h"
#include "Todbc.h"
#include "ui_Work.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cinttypes>
#include <cstdio>

namespace {

// Decodes as UTF-8 using the string's own length, so qs and utf8 round-trip text without needing a
// terminating NUL.
QString qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
std::string utf8(const QString& text) { return text.toStdString(); }

constexpr int kGlobeMs = 300;
// How long CancelRunAndWait waits for the worker to leave before it sends another cancel.
constexpr int kCancelRetryMs = 200;
constexpr int kGlobeFrames = 4;
constexpr int kInitialGridRows = 10;
// Width of column 0 in each result grid, the column that holds row numbers.
constexpr int kRowNumberPixels = 50;
// The transaction light's panel; the text panels take the width of their text.
constexpr int kLightPanelWidth = 30;
// Number of characters of the SQL text kept in a query page's combo title.
constexpr std::size_t kTitleChars = 20;

// One frame of the turning globe shown in the query-page combo while a script runs.
QIcon GlobeFrame(int frame) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(64, 128, 224));
  painter.setPen(QColor(0, 48, 128));
  painter.drawEllipse(1, 1, 14, 14);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QColor(96, 192, 96));
  // Frames 0 to 3 give widths of 12, 8, 4 and 0, centred on x = 8: frame 1 spans x 4 to 12, and
  // frame 3 shrinks to a vertical line.
  const int width = 12 - 4 * frame;  // the meridian swings round
  painter.drawEllipse(QRectF(8 - std::abs(width) / 2.0, 1, std::abs(width), 14));
  painter.drawLine(1, 8, 15, 8);
  return QIcon(pixmap);
}

// Draws a 14-pixel disc with a darker rim, used for the red or green transaction light.
QPixmap Light(const QColor& colour) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(colour);
  painter.setPen(colour.darker());
  painter.drawEllipse(1, 1, 12, 12);
  return pixmap;
}

}  // namespace

// ---------------------------------------------------------------- life

TfrmWork::TfrmWork(QWidget* parent, TMainForm* frame)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmWork>()), frameWindow(frame) {
  ui->setupUi(this);
  // The form's own title is no name for a page.
  untitledCaption_ = "Query - Untitled";
  setAttribute(Qt::WA_DeleteOnClose);
  if (frameWindow) ui->txtQuery->LeaveKeys(frameWindow->MenuKeys());
  tmrWorld = new QTimer(this);
  tmrWorld->setInterval(kGlobeMs);
  connect(tmrWorld, &QTimer::timeout, this, &TfrmWork::tmrWorldTimer);

  // Panel 0 shows the caret, 1 the connection, 2 the transaction light, and 3 messages and run
  // times; only panel 3 stretches to fill the rest of the bar.
  for (int panel = 0; panel < 4; ++panel) {
    stbPanels[panel] = new QLabel(ui->stbMain);
    ui->stbMain->addWidget(stbPanels[panel], panel == 3 ? 1 : 0);
  }
  // The caret panel keeps one width while the caret moves within a large script.
  stbPanels[0]->setMinimumWidth(stbPanels[0]->fontMetrics().horizontalAdvance("Line 99999, Pos 999"));
  stbPanels[2]->setFixedWidth(kLightPanelWidth);
  stbPanels[2]->setAlignment(Qt::AlignCenter);

  QFont messagesFont("Courier New");
  messagesFont.setPointSize(10);
  ui->txtMessages->setFont(messagesFont);
  // Tag 0 marks the messages page; result pages get tags from 1 on, and every lookup or clear by
  // tag skips tag 0.
  ui->pgcAnswer->widget(0)->setProperty("tag", 0);
  ui->btnStopQuery->setEnabled(false);
  EnableTools();
  BuildPopups();
  const QStyle* look = style();
  ui->btnNew->setIcon(look->standardIcon(QStyle::SP_FileIcon));
  ui->btnOpen->setIcon(look->standardIcon(QStyle::SP_DialogOpenButton));
  ui->btnSave->setIcon(look->standardIcon(QStyle::SP_DialogSaveButton));
  ui->btnRunQuery->setIcon(look->standardIcon(QStyle::SP_MediaPlay));
  ui->btnStopQuery->setIcon(look->standardIcon(QStyle::SP_MediaStop));
  ui->btnClearQueries->setIcon(look->standardIcon(QStyle::SP_TrashIcon));

  connect(ui->btnRunQuery, &QToolButton::clicked, this, &TfrmWork::btnRunQueryClick);
  connect(ui->btnStopQuery, &QToolButton::clicked, this, &TfrmWork::btnStopQueryClick);
  connect(ui->btnNew, &QToolButton::clicked, this, &TfrmWork::btnNewClick);
  connect(ui->btnClearQueries, &QToolButton::clicked, this, &TfrmWork::btnClearQueriesClick);
  connect(ui->btnOpen, &QToolButton::clicked, this, &TfrmWork::btnOpenClick);
  connect(ui->btnSave, &QToolButton::clicked, this, &TfrmWork::btnSaveClick);
  connect(ui->btnExport, &QToolButton::clicked, this, &TfrmWork::btnExportClick);
  connect(ui->btnHTML, &QToolButton::clicked, this, &TfrmWork::btnHTMLClick);
  // The builder is reached through the frame's menu; the button stays in the row, hidden.
  ui->btnWizard->hide();
  connect(ui->btnWizard, &QToolButton::clicked, this, &TfrmWork::btnWizardClick);
  connect(ui->btnNewTable, &QToolButton::clicked, this, [this] { RunNewTableWizard(true); });
  connect(ui->btnTestDataGen, &QToolButton::clicked, this, &TfrmWork::RunTestDataWizard);
  connect(ui->cmbQueries, &QComboBox::activated, this, &TfrmWork::cmbQueriesClick);
  connect(ui->txtQuery, &QsciScintilla::cursorPositionChanged, this, &TfrmWork::UpdateCursorPosition);
  connect(ui->txtAnswer, &TResultText::SelectionChanged, this, &TfrmWork::UpdateCursorPosition);
  // Each tab switch shows either the catalog's tool row or the query's, then refreshes the caret
  // panel for the text that is now visible.
  connect(ui->pgcMain, &QTabWidget::currentChanged, this, [this] {
    const bool catalog = ui->pgcMain->currentWidget() == ui->tbCatalog;
    ui->pnlQuery->setVisible(!catalog);
    ui->pnlCatalog->setVisible(catalog);
    UpdateCursorPosition();
    if (catalog && catalogPage) catalogPage->PageShown();
  });
  // Created after the status panels because it keeps a reference to panel 3; the null check in the
  // tab lambda covers any tab change before this line.
  catalogPage = std::make_unique<TCatalogPage>(*this, *stbPanels[3]);
  FormCreate();
}

TfrmWork::~TfrmWork() {
  // Never free the connection under a worker that still uses it.
  CancelRunAndWait();
}

void TfrmWork::CancelRunAndWait() {
  // Without a connection there is no worker to wait for.
  if (!dereviDB) return;
  // A cancel that reaches the driver before it has begun a statement is lost, and every later
  // statement still runs: cancel again until the worker has left.
  while (TQryThread::IsRunning(*dereviDB)) {
    dereviDB->Cancel();
    // Each cancel gets up to kCancelRetryMs, with pending messages processed between 2 ms sleeps;
    // if the worker is still running after that, the outer loop cancels again.
    QDeadlineTimer retry(kCancelRetryMs);
    while (TQryThread::IsRunning(*dereviDB) && !retry.hasExpired()) {
      CurrentHost().ProcessPendingMessages();
      QThread::msleep(2);
    }
  }
  TQryThread::CancelAndWait(*dereviDB);
}

void TfrmWork::FormCreate() {
  ui->pgcMain->setCurrentWidget(ui->tbQuery);
  ui->pnlCatalog->setVisible(false);
  connected = false;
  if (frmAbout) ui->txtQuery->BindScheme(frmAbout->parMain);
  ui->cmbUsers->clear();
  // Only one of the text view and the grid pages is visible, chosen by ResultInGrid.
  ui->txtAnswer->setVisible(!ResultInGrid);
  ui->pgcAnswer->setVisible(ResultInGrid);
}

// Takes the width of the wider tool row, so the window cannot shrink below the hidden row and clip
// it when the tab switches.
QSize TfrmWork::minimumSizeHint() const {
  QSize hint = QWidget::minimumSizeHint();
  for (const QWidget* row : {ui->pnlQuery, ui->pnlCatalog})
    hint.setWidth(std::max(hint.width(), row->minimumSizeHint().width()));
  return hint;
}

void TfrmWork::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FormShow runs on the first show only; later shows, such as a restore, skip it.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TfrmWork::FormShow() {
  // Restores the maximised state that FormCloseQuery saved, but only when this is the only child
  // window.
  if (OnlyQueryWindow() && ReadSetting("ChildMax", "0") == "1") {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  }
  if (!connected) Connect();
  // Keys typed right after the login go into the query, not to the first tool button.
  ui->txtQuery->setFocus();
  if (StartupFile.empty()) {
    NewQuerySet("");
    return;
  }
  NewQuerySet(fileName);
  LoadQueryFile(StartupFile);
}

bool TfrmWork::OnlyQueryWindow() const {
  // The count includes this window, so 1 means no other query windows are open; without a frame
  // the result is false.
  return frameWindow && frameWindow->MdiArea()->subWindowList().size() <= 1;
}

void TfrmWork::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
}

void TfrmWork::CloseAnswered() {
  // Set first so that FormCloseQuery skips its question; it is cleared again when the close is
  // refused, as happens while the catalog is still loading.
  closeAnswered_ = true;
  // The MDI child is the window the user sees: closing only this widget would leave it empty.
  QWidget* shown = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
  if (!shown->close()) closeAnswered_ = false;
}

bool TfrmWork::FormCloseQuery() {
  if (!closeAnswered_ && !ConfirmYesNo("Are you sure you want to close this query window?")) return false;
  // While the catalog is still loading, the close is refused now and the frame is told, through
  // WindowClosesLater, to close the window later.
  if (catalogPage->CloseAfterLoading()) {
    if (frameWindow) frameWindow->WindowClosesLater(*this);
    return false;
  }
  // The worker must be gone before the transaction is ended and the connection freed.
  closing_ = true;
  CancelRunAndWait();
  closing_ = false;
  // Only a connection with AutoCommit off asks this question.
  if (dereviDB && connected && !dereviDB->AutoCommit) {
    // "No" ends the transaction too: work the user declined to commit is rolled back.
    dereviDB->EndTransaction(ConfirmYesNo("Would you like you commit the transaction?"));
  }
  if (OnlyQueryWindow()) {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // FormShow reads this setting back for the next window.
    WriteSetting("ChildMax", sub && sub->isMaximized() ? "1" : "0");
  }
  if (frameWindow && !fileName.empty()) {
    frameWindow->AddRecentFile(fileName);
    frameWindow->LoadRecentFiles();
  }
  return true;
}

// ---------------------------------------------------------------- connection

bool TfrmWork::Connect() {
  if (RefuseWhileRunning()) return false;
  // The old connection object is freed before a new one is made. A failed login leaves connected
  // false, and ShowTransactionLight then clears the light panel.
  dereviDB.reset();
  connected = false;
  dereviDB = std::make_unique<TDereviDB>(this, false);
  if (!dereviDB->Connected) {
    ShowTransactionLight();
    return false;
  }
  connected = true;
  transactionEnded_ = false;
  dereviDB->Quiet = true;
  if (QTreeWidgetItem* root = ui->trvCatalog->topLevelItem(0)) root->setText(0, qs(dereviDB->DSN));
  stbPanels[1]->setText(qs("Conn.: " + dereviDB->DSN + " (" + dereviDB->GetDBMSName() + ")"));
  ShowTransactionLight();
  return true;
}

// dereviDB is dereferenced only when connected is true, and Connect sets that only after creating
// the object.
bool TfrmWork::NeedsLogin() const { return !connected || dereviDB->ConnectionLost; }

void TfrmWork::ShowTransactionLight() {
  if (!dereviDB || !connected) {
    stbPanels[2]->clear();
    return;
  }
  // Red while work may wait for a commit: from the first run after login, commit or rollback on.
  const bool open = !dereviDB->AutoCommit && !transactionEnded_;
  // With AutoCommit on, the light is always green.
  stbPanels[2]->setPixmap(Light(open ? QColor(224, 0, 0) : QColor(0, 192, 0)));
}

// ---------------------------------------------------------------- running

bool TfrmWork::RefuseWhileRunning() {
  // When no run is going, the catalog page's loading check decides, and it may refuse as well.
  if (!running_) return catalogPage->RefuseWhileLoading();
  ShowInfoMsg(TQryThread::kRunningText);
  return true;
}

void TfrmWork::btnRunQueryClick() {
  if (running_ || closing_) return;  // a further run request while one runs is ignored
  // A lost connection is reconnected before the run; if the login fails, nothing runs.
  if (NeedsLogin() && !Connect()) return;
  ExecuteQuery();
}

void TfrmWork::ExecuteQuery(const std::string& given) {
  // All refusals happen before anything is cleared, so a refused request leaves the views as they
  // were.
  if (running_ || closing_ || querySets.empty() || catalogPage->RefuseWhileLoading()) return;
  // An empty given means the text comes from the editor. A history run passes its own text, so it
  // is neither added to history again nor used to retitle the page.
  const bool fromEditor = given.empty();
  std::string sql = fromEditor ? utf8(ui->txtQuery->SelectionOrAll()) : given;
  if (ParseComments)
    sql = StripComments(sql, dereviDB ? SqlDialectOf(dereviDB->GetDBMSName()) : TSqlDialect::Standard);
  // Checked after stripping, so a script made only of comments counts as empty.
  if (TrimText(sql).empty()) {
    stbPanels[3]->setText("Nothing to run: the query is empty.");
    return;
  }
  ui->txtAnswer->Clear();
  ClearResultPages();
  TQuerySet& set = *querySets[std::size_t(currentSet)];
  const QString head = qs(sql).left(qsizetype(kTitleChars));
  // For example, set 3 running "SELECT * FROM orders WHERE id = 1" is titled "#3 SELECT * FROM
  // orders...", keeping its first 20 characters.
  const std::string title = "#" + std::to_string(set.Number) + " " + utf8(head) + "...";
  if (fromEditor)
    ui->cmbQueries->setItemText(currentSet, qs(ReplaceChar(ReplaceChar(title, '\r', ' '), '\n', ' ')));
  // With no connection object, the old results are cleared and the title is set, but nothing runs.
  if (!dereviDB) return;
  if (fromEditor) AddToHistory(sql);
  if (!paramDialog) paramDialog = new TfrmParam(this);
  // A false return from the parameter dialog abandons the run before running_ is set, so the
  // controls stay as they were.
  if (!paramDialog->Execute(sql, dereviDB->TypeInfoList, "::", dereviDB->ReadsBackslashEscapes())) return;
  startTime.start();
  ui->pgcMain->setCurrentWidget(ui->tbResult);
  // The mode is fixed for the whole run: OutputView uses this copy while running_ is set, so
  // changing ResultInGrid mid-run does not move the run's output.
  runInGrid_ = ResultInGrid;
  // The run replaces the grids the search window may be searching.
  if (runInGrid_ && frmGridSearch) frmGridSearch->hide();
  ui->pgcAnswer->setVisible(runInGrid_);
  ui->txtAnswer->setVisible(!runInGrid_);
  // The run counts from here, not from the worker's "started": nothing may free its grids or its
  // connection in between.
  running_ = true;
  transactionEnded_ = false;
  SetRunControls(true);
  // In grid mode the worker gets this form as the sink for result pages; in text mode it gets
  // none.
  dereviDB->RunQuery(sql, runInGrid_ ? static_cast<TResultPages*>(this) : nullptr);
}

void TfrmWork::SetRunControls(bool running) {
  ui->btnRunQuery->setEnabled(!running);
  ui->btnStopQuery->setEnabled(running);
  if (!frameWindow) return;
  // Menu items are found by their captions, ampersands included; a missing item is skipped.
  if (QAction* execute = frameWindow->MenuItem("E&xecute")) execute->setEnabled(!running);
  if (QAction* cancel = frameWindow->MenuItem("&Cancel")) cancel->setEnabled(running);
}

void TfrmWork::StopQuery() {
  // Only asks for a cancel; running_ stays set until WM_QUERY_FINISHED runs FinishRun.
  if (running_ && dereviDB) dereviDB->Cancel();
}

void TfrmWork::btnStopQueryClick() { StopQuery(); }

void TfrmWork::AddToHistory(const std::string& text) {
  // A limit of 0 keeps only the newest entry.
  const int limit = std::max(TextToInt(ReadSetting("MaxHistory", "10"), 10), 0);
  while (!cmdHistory.empty() && int(cmdHistory.size()) >= limit) cmdHistory.pop_back();
  cmdHistory.push_front(TCmdHistory{text});
  // The history window's numbers must keep naming the texts it shows.
  if (historyWindow) historyWindow->Refresh();
}

std::string TfrmWork::ExecutionTimeText(qint64 elapsedMs) {
  // Hours do not wrap: 3723456 ms gives "Execution time: 1:02:03.456", and 25 hours shows as 25.
  const qint64 hours = elapsedMs / 3600000;
  char clock[32];
  std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(hours),
                static_cast<long long>(elapsedMs / 60000 % 60),
                static_cast<long long>(elapsedMs / 1000 % 60),
                static_cast<long long>(elapsedMs % 1000));
  return std::string("Execution time: ") + clock;
}

std::string TfrmWork::ErrorRecordText(const std::string& message, const std::string& state,
                                      std::int32_t nativeError) {
  char code[16];
  // The native code is shown as unsigned hex: 1045 gives 415, and -1 gives FFFFFFFF.
  std::snprintf(code, sizeof code, "%" PRIX32, std::uint32_t(nativeError));
  const std::string text = message + " (State:" + state + ", Native Code: " + code + ")";
  return TrimText(StripBracketPrefixes(text, 1));
}

// ---------------------------------------------------------------- window messages

std::intptr_t TfrmWork::HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) {
  // Messages posted by the worker arrive here; for WM_QUERY_OUTPUT, lParam points to the text.
  // Unknown messages are ignored, and the result is always 0.
  switch (message) {
    case WM_ODBC_ERROR: WMODBCError(); break;
    case WM_QUERY_OUTPUT: WMQueryOutput(reinterpret_cast<const char*>(lParam)); break;
    case WM_QUERY_STARTED: WMQueryStarted(); break;
    case WM_QUERY_FINISHED: WMQueryFinished(); break;
    case WM_RUN_HISTORY: WMRunHistory(wParam); break;
    case WM_ODBC_WARNING: WMODBCWarning(); break;
    case WM_CATALOG_PROGRESS: catalogPage->CatalogProgress(wParam, lParam); break;
    case WM_RESULTSET_READY: WMResultsetReady(); break;
    default: break;
  }
  return 0;
}

TResultText& TfrmWork::OutputView() const {
  // While describing_ is set, output goes to the answer text. Otherwise grid mode sends lines to
  // the messages pane, because the answer text is hidden then.
  if (describing_) return *ui->txtAnswer;
  const bool grid = running_ ? runInGrid_ : ResultInGrid;
  return grid ? *ui->txtMessages : *ui->txtAnswer;
}

void TfrmWork::WMQueryOutput(const char* line) {
  if (!line) return;
  // A value with line breaks makes several lines, as in any text control.
  std::string_view rest(line);
  // For example, "a\r\nb" gives the lines "a" and "b", and a text ending in "\n" gives a final
  // empty line.
  for (;;) {
    const std::size_t end = rest.find('\n');
    std::string_view piece = rest.substr(0, end);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    OutputView().AppendLine(piece);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

void TfrmWork::WMODBCError() {
  if (!dereviDB || !connected) return;
  // Stops at a cancel; records already marked Shown and those with SQLSTATE S1010 are skipped.
  for (const TDBError& record : dereviDB->ErrorList) {
    if (dereviDB->Cancelled) break;
    if (record.Shown || record.SQLState == "S1010") continue;
    const std::string line = "Error: " + ErrorRecordText(record.Message, record.SQLState, record.NativeError);
    WMQueryOutput(line.c_str());
  }
  // A run shows a lost connection when it has ended. A read outside a run (the catalog, a
  // chooser) shows it at once, but keeps the connection object, which the read still holds.
  if (dereviDB->ConnectionLost && !running_) ShowConnectionLostPanel();
}

void TfrmWork::WMODBCWarning() {
  if (!dereviDB || !connected) return;
  for (const TDBError& record : dereviDB->ErrorList) {
    if (dereviDB->Cancelled) break;
    // Warnings show only their message, with no state or native code.
    if (!record.Shown) WMQueryOutput(record.Message.c_str());
  }
}

void TfrmWork::WMQueryStarted() {
  // The controls were already set in ExecuteQuery; this call also starts the globe.
  SetRunControls(true);
  tmrWorld->start();
}

void TfrmWork::WMQueryFinished() {
  SetRunControls(false);
  stbPanels[3]->setText(qs(ExecutionTimeText(startTime.elapsed())));
  SetBusyCursor(false);
  // The timer stops before the icons are cleared, so no later tick paints a globe back in.
  tmrWorld->stop();
  for (int item = 0; item < ui->cmbQueries->count(); ++item) ui->cmbQueries->setItemIcon(item, QIcon());
  FinishRun();
  // FinishRun has cleared running_ by now. The light is updated last, after ShowDisconnected may
  // have cleared connected, which blanks it.
  if (dereviDB && dereviDB->ConnectionLost) ShowDisconnected();
  ShowTransactionLight();
}

void TfrmWork::ShowDisconnected() {
  connected = false;
  ShowConnectionLostPanel();
}

void TfrmWork::ShowConnectionLostPanel() {
  stbPanels[1]->setText(qs("Disconnected: " + dereviDB->DSN));
  stbPanels[1]->setToolTip(qs("The connection to " + dereviDB->DSN +
                              " was lost. Run logs in again; the query pages are kept."));
}

void TfrmWork::FinishRun() {
  // Publish and ReleaseSpare run on each page's grid model before running_ is cleared.
  for (int page = 0; page < ui->pgcAnswer->count(); ++page)
    if (auto* grid = ui->pgcAnswer->widget(page)->findChild<TStringGrid*>()) {
      grid->Grid().Publish();
      grid->Grid().ReleaseSpare();
    }
  running_ = false;
}

void TfrmWork::WMResultsetReady() {
  // A count of 2 means the messages page plus the first result, and that first result set is then
  // brought to the front.
  if (ui->pgcAnswer->count() >= 2) ui->pgcAnswer->setCurrentWidget(FindSheetByTag(1));
}

void TfrmWork::WMRunHistory(std::intptr_t index) {
  if (RefuseWhileRunning()) return;
  if (index >= 0 && std::size_t(index) < cmdHistory.size())
    ExecuteQuery(cmdHistory[std::size_t(index)].Text);
}

void TfrmWork::tmrWorldTimer() {
  // Cycles through 0, 1, 2, 3 and back to 0.
  globeFrame = (globeFrame + 1) % kGlobeFrames;
  const QIcon frame = GlobeFrame(globeFrame);
  for (int item = 0; item < ui->cmbQueries->count(); ++item) ui->cmbQueries->setItemIcon(item, frame);
}

// ---------------------------------------------------------------- result pages

QWidget* TfrmWork::NewResultPage(bool wholeRows, TStringGrid*& grid) {
  auto* page = new QWidget(ui->pgcAnswer);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  grid = new TStringGrid(page, wholeRows);
  layout->addWidget(grid);
  // Inserted before the last tab, so the last page stays last; the tag is the page count before
  // insertion, for example 1 when only one page exists.
  const int last = ui->pgcAnswer->count() - 1;
  const int tag = ui->pgcAnswer->count();  // the page count after insertion less one
  ui->pgcAnswer->insertTab(last, page, qs("Resultset # " + std::to_string(tag)));
  page->setProperty("tag", tag);
  grid->Tag = tag;
  // One column and kInitialGridRows rows until AddResultGrid resizes it.
  grid->Grid().SetSize(1, kInitialGridRows);
  return page;
}

int TfrmWork::AddResultGrid(const std::vector<std::string>& headings, const std::vector<int>& pixels) {
  TStringGrid* grid = nullptr;
  NewResultPage(selectRowInGrid, grid);
  TStringGridModel& model = grid->Grid();
  // The heading row only; the rows follow as they arrive.
  model.SetSize(int(headings.size()) + 1, 1);
  model.SetRow(0, "", headings);
  std::vector<int> widths{kRowNumberPixels};
  widths.insert(widths.end(), pixels.begin(), pixels.end());
  grid->SetColWidths(widths);
  return grid->Tag;
}

void TfrmWork::AddResultGridRows(int tag, const TGridRows& rows) {
  // Rows for an unknown tag are dropped.
  if (TStringGrid* grid = GridOnSheet(tag)) grid->Grid().AppendRows(rows);
}

TStringGrid* TfrmWork::NewResultGrid() {
  TStringGrid* grid = nullptr;
  NewResultPage(true, grid);
  return grid;
}

void TfrmWork::CopyGrid(const TStringGridModel& from, TStringGridModel& to) { to.CopyFrom(from); }

QWidget* TfrmWork::FindSheetByTag(int tag) const {
  for (int page = 0; page < ui->pgcAnswer->count(); ++page)
    if (ui->pgcAnswer->widget(page)->property("tag").toInt() == tag) return ui->pgcAnswer->widget(page);
  return nullptr;
}

TStringGrid* TfrmWork::GridOnSheet(int tag) const {
  // A tag of 0 or less never matches, so the messages page never yields a grid.
  QWidget* page = tag > 0 ? FindSheetByTag(tag) : nullptr;
  return page ? page->findChild<TStringGrid*>() : nullptr;
}

void TfrmWork::ClearResultPages() {
  // Checked even on the path from ExecuteQuery, which calls this before running_ is set.
  if (RefuseWhileRunning()) return;
  ui->txtMessages->Clear();
  // Walks backwards so that removing a page does not shift the pages still to be visited; only
  // pages tagged above 0 are removed.
  for (int page = ui->pgcAnswer->count() - 1; page >= 0; --page) {
    QWidget* sheet = ui->pgcAnswer->widget(page);
    if (sheet->property("tag").toInt() > 0) {
      ui->pgcAnswer->removeTab(page);
      delete sheet;
    }
  }
}

// ---------------------------------------------------------------- query pages

void TfrmWork::SetCaptionFile(const std::string& name) {
  // A page without a file keeps the name the window was given ("Query - Untitled 2").
  settingCaption_ = true;
  // settingCaption_ keeps changeEvent from storing file captions as the untitled one; any other
  // title change is remembered.
  setWindowTitle(name.empty() ? untitledCaption_ : qs("Query - " + name));
  settingCaption_ = false;
}

void TfrmWork::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowTitleChange && !settingCaption_) untitledCaption_ = windowTitle();
  QWidget::changeEvent(event);
}

void TfrmWork::NewQuerySet(const std::string& name) {
  auto set = std::make_unique<TQuerySet>();
  set->FileName = name;
  // Numbers are never reused: after deleting #2 of three pages, the next new page is #4.
  set->Number = ++setCount;
  querySets.push_back(std::move(set));
  ui->cmbQueries->addItem(qs("#" + std::to_string(setCount) + " New query"));
  ui->cmbQueries->setCurrentIndex(ui->cmbQueries->count() - 1);
  fileName = name;
  fileLatin1 = false;
  SetCaptionFile(name);
  currentSet = ui->cmbQueries->currentIndex();
  ui->txtQuery->clear();
  ui->txtAnswer->Clear();
}

void TfrmWork::SaveQuerySet(int index) {
  if (index < 0 || index >= QuerySetCount()) {
    ShowErrorMsg("Invalid index for Query Set");
    return;
  }
  TQuerySet& set = *querySets[std::size_t(index)];
  set.QueryText = ui->txtQuery->text();
  set.ResultGrids.clear();
  // The results move into the page's store; the view gets empty grids that go with its pages.
  for (int tag = 1; TStringGrid* grid = GridOnSheet(tag); ++tag)
    set.ResultGrids.push_back(grid->Exchange(std::make_unique<TStringGridModel>()));
  set.MessageText = ui->txtMessages->Text();
  set.ResultText = ui->txtAnswer->Text();
  // Runs after the exchange, so only the new empty grids are deleted and the results survive in
  // the store.
  ClearResultPages();
  ui->txtAnswer->Clear();
  set.FileName = fileName;
  set.Latin1 = fileLatin1;
}

void TfrmWork::RestoreQuerySet(int index) {
  if (index < 0 || index >= QuerySetCount()) {
    ShowErrorMsg("Invalid index for Query Set");
    return;
  }
  TQuerySet& set = *querySets[std::size_t(index)];
  ui->txtQuery->setText(set.QueryText);
  ClearResultPages();
  // The new grids take tags 1 to n in saved order. The store is then emptied, so until the next
  // save the results live only in the view.
  for (std::unique_ptr<TStringGridModel>& saved : set.ResultGrids)
    NewResultGrid()->Exchange(std::move(saved));
  set.ResultGrids.clear();
  ui->txtMessages->SetText(set.MessageText);
  ui->txtAnswer->SetText(set.ResultText);
  // Visibility follows the current ResultInGrid setting, not the mode in which the results were
  // made.
  ui->pgcAnswer->setVisible(ResultInGrid);
  ui->txtAnswer->setVisible(!ResultInGrid);
  fileName = set.FileName;
  fileLatin1 = set.Latin1;
  SetCaptionFile(fileName);
}

void TfrmWork::DeleteQuerySet(int index) {
  if (RefuseWhileRunning()) return;
  // The last page is never deleted; the user is offered closing the window instead.
  if (QuerySetCount() <= 1) {
    if (ConfirmYesNo("This is the last query page in the set and if you try to delete this, it "
                     "will close the window as well the database connection. Do you wish to "
                     "continue?"))
      CloseAnswered();
    return;
  }
  if (index < 0 || index >= QuerySetCount()) {
    ShowErrorMsg("Invalid index for Query Set");
    return;
  }
  // Nothing is saved: the deleted page's text and results are dropped.
  querySets.erase(querySets.begin() + index);
  ui->cmbQueries->removeItem(index);
  // Deleting index 2 of three pages leaves two and shows index 1; deleting index 0 shows the new
  // index 0.
  const int next = std::min(index, QuerySetCount() - 1);
  // setCurrentIndex does not emit activated, so cmbQueriesClick does not run here.
  ui->cmbQueries->setCurrentIndex(next);
  RestoreQuerySet(next);
  currentSet = ui->cmbQueries->currentIndex();
  ui->cmbQueries->update();
}

void TfrmWork::btnNewClick() {
  if (RefuseWhileRunning()) return;
  // Saving first moves the current results into their store before the new page clears the views.
  SaveQuerySet(ui->cmbQueries->currentIndex());
  NewQuerySet("");
}

void TfrmWork::btnClearQueriesClick() {
  if (RefuseWhileRunning()) return;
  // The last page asks whether to close the window instead; its text stays until then.
  if (QuerySetCount() <= 1) {
    DeleteQuerySet(currentSet);
    return;
  }
  if (!ConfirmYesNo("This will clear all the query. Do you wish to continue?")) return;
  ui->txtQuery->clear();
  DeleteQuerySet(currentSet);
}

void TfrmWork::cmbQueriesClick(int index) {
  if (RefuseWhileRunning()) {
    // While a run is going, the combo snaps back to the current page.
    ui->cmbQueries->setCurrentIndex(currentSet);
    return;
  }
  // Saving must come first, so the current grids are moved out before RestoreQuerySet builds the
  // chosen page's grids.
  SaveQuerySet(currentSet);
  RestoreQuerySet(index);
  currentSet = index;
}

void TfrmWork::ViewQueryItemClick() { ui->pgcMain->setCurrentWidget(ui->tbQuery); }

void TfrmWork::ViewResultsItemClick() { ui->pgcMain->setCurrentWidget(ui->tbResult); }

void TfrmWork::ViewCatalogItemClick() { ui->pgcMain->setCurrentWidget(ui->tbCatalog); }

void TfrmWork::RefreshCatalog() { catalogPage->RefreshCatalog(); }

void TfrmWork::UpdateCursorPosition() {
  int line = 0, column = 0;
  if (ui->pgcMain->currentWidget() == ui->tbQuery) {
    line = ui->txtQuery->CaretLine();
    column = ui->txtQuery->CaretColumn();
  } else {
    line = ui->txtAnswer->CaretLine();
    column = ui->txtAnswer->CaretColumn();
  }
  const QString caret = qs("Line " + std::to_string(line + 1) + ", Pos " + std::to_string(column));
  stbPanels[0]->setText(caret);
  // The panel only grows, so that it does not jump while the caret moves.
  const int needed = stbPanels[0]->fontMetrics().horizontalAdvance(caret) + stbPanels[0]->margin() * 2 + 4;
  if (needed > stbPanels[0]->minimumWidth()) stbPanels[0]->setMinimumWidth(needed);
}

// ---------------------------------------------------------------- clipboard and printing

void TfrmWork::EditCut() { RunEditCommand(EditCommand::Cut); }
void TfrmWork::EditCopy() { RunEditCommand(EditCommand::Copy); }
void TfrmWork::EditPaste() { RunEditCommand(EditCommand::Paste); }

void TfrmWork::RunEditCommand(EditCommand command) {
  // Checks in order: a focused line edit, then a grid (copy only), then result text (copy only),
  // then the query editor when it has focus or its tab is current, and finally a copy from the
  // shown result. Cut and paste do nothing anywhere else.
  QWidget* focused = focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focused)) {
    if (command == EditCommand::Cut) line->cut();
    else if (command == EditCommand::Copy) line->copy();
    else line->paste();
    return;
  }
  if (auto* grid = qobject_cast<TStringGrid*>(focused)) {
    if (command == EditCommand::Copy) CopySelectedCells(*grid);
    return;
  }
  if (auto* text = qobject_cast<TResultText*>(focused)) {
    if (command == EditCommand::Copy) text->Copy();
    return;
  }
  if (focused == ui->txtQuery || ui->pgcMain->currentWidget() == ui->tbQuery) {
    if (command == EditCommand::Cut) ui->txtQuery->cut();
    else if (command == EditCommand::Copy) ui->txtQuery->copy();
    else ui->txtQuery->paste();
    return;
  }
  if (command != EditCommand::Copy) return;
  if (ResultInGrid) CopyGridSelection();
  else ui->txtAnswer->Copy();
}

TStringGrid* TfrmWork::ShownResultGrid() const {
  QWidget* page = ui->pgcAnswer->currentWidget();
  const int tag = page ? page->property("tag").toInt() : 0;
  // Both the messages page (tag 0) and no page at all give no grid.
  return tag > 0 ? page->findChild<TStringGrid*>() : nullptr;
}

void TfrmWork::CopyGridSelection() {
  if (TStringGrid* grid = ShownResultGrid()) CopySelectedCells(*grid);
}

void TfrmWork::CopySelectedCells(const TStringGrid& grid) {
  const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  // Copies the bounding rectangle of the selection, so unselected cells inside it are copied too.
  int top = selected.front().row(), bottom = top;
  int left = selected.front().column(), right = left;
  for (const QModelIndex& index : selected) {
    top = std::min(top, index.row());
    bottom = std::max(bottom, index.row());
    left = std::min(left, index.column());
    right = std::max(right, index.column());
  }
  // Model rows and columns are the grid's from 1 on (row 0 and column 0 are the headers).
  QString text;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      if (col > left) text += '\t';
      // Tabs go between columns and CRLF after every row, the last included: selecting rows 0–1
      // and columns 2–3 copies cells (3,1), (4,1), then (3,2), (4,2).
      text += grid.Grid().CellText(col + 1, row + 1);
    }
    text += "\r\n";
  }
  QApplication::clipboard()->setText(text);
}

void TfrmWork::PrintShownPage(const std::function<bool(QPrinter&)>& choosePrinter) {
  QWidget* page = ui->pgcMain->currentWidget();
  if (page == ui->tbQuery) {
    PrintEditor(*ui->txtQuery, windowTitle(), choosePrinter);
  } else if (page == ui->tbResult) {
    // Grid results cannot be printed; the results must be shown as text first.
    if (ResultInGrid) {
      ShowInfoMsg("You must display the result in Text in order to print");
      return;
    }
    PrintText(ui->txtAnswer->Text(), ui->txtAnswer->font(), "Query Result", choosePrinter);
  } else if (page == ui->tbCatalog) {
    catalogPage->PrintCatalog(choosePrinter);
  }
}
