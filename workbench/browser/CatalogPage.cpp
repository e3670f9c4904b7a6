/*
 * Fills and runs the catalog page of a query window: a tree of the connection's tables, views,
 * procedures and data types, a list of details for the chosen node and a grid that browses a
 * table's rows. RefreshCatalog reads the table and procedure lists off the GUI thread into
 * tableList and procList and builds nodes whose records point into them. Columns, indexes, keys
 * and parameters are read when a node is expanded or chosen and kept on the records. While a
 * LoadingScope is open, requests are refused or deferred, and a deferred close waits until
 * CallScope's count shows no page method still running.
 */
#include "CatalogPage.h"

#include "CellList.h"
#include "EventPulse.h"
#include "Glob.h"
#include "OffGuiThread.h"
#include "OwnerCombo.h"
#include "PrintCatalog.h"
#include "QryThread.h"
#include "StringGrid.h"
#include "Todbc.h"
#include "Work.h"
#include "ui_Work.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <sqlext.h>

#include <algorithm>
#include <map>

namespace {

using NodeKind = TCatalogPage::NodeKind;

// Roles under which a node answers its kind and its record; TCatalogNode keeps both in members
// instead of the item's role list.
constexpr int kKindRole = Qt::UserRole;
constexpr int kRecordRole = Qt::UserRole + 1;
constexpr int kTablesAndViews = 4;
// Percent-done status shows only for lists longer than this.
constexpr std::size_t kPercentFrom = 500;
// Nodes handed to the tree at a time; the window can handle input between slices.
constexpr std::size_t kSliceNodes = 250;
// Shortest gap, in milliseconds, between two progress names on the status panel.
constexpr qint64 kProgressMs = 20;

constexpr const char* kLoadingText =
    "The catalog is being read. Wait until it has been read.";

// Converts with the string's own length, so the text need not end at a zero byte.
QString qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The picture of one kind of node, as the style draws it.
QIcon StyleIcon(NodeKind kind) {
  const QStyle* look = QApplication::style();
  switch (kind) {
    case NodeKind::Root: return look->standardIcon(QStyle::SP_DriveNetIcon);
    case NodeKind::TablesGroup:
    case NodeKind::ViewsGroup:
    case NodeKind::ProceduresGroup: return look->standardIcon(QStyle::SP_DirIcon);
    case NodeKind::DataTypesGroup: return look->standardIcon(QStyle::SP_DirLinkIcon);
    case NodeKind::Table: return look->standardIcon(QStyle::SP_FileDialogDetailedView);
    case NodeKind::View: return look->standardIcon(QStyle::SP_FileDialogContentsView);
    case NodeKind::Procedure: return look->standardIcon(QStyle::SP_CommandLink);
    case NodeKind::DataType: return look->standardIcon(QStyle::SP_FileDialogInfoView);
    case NodeKind::Fields:
    case NodeKind::Indices:
    case NodeKind::BrowseData: return look->standardIcon(QStyle::SP_DirClosedIcon);
    case NodeKind::Column:
    case NodeKind::Index: return look->standardIcon(QStyle::SP_FileIcon);
  }
  // Reached only for a value outside the enumeration: such a node gets no picture.
  return {};
}


// A node keeps its text, picture, kind and record in members of its own: the item's list of
// roles takes several allocations a node, which for thousands of tables cost several times the
// driver's read of their names.
class TCatalogNode final : public QTreeWidgetItem {
 public:
  // The record is kept as a plain number; RecordOf turns it back into the pointer type that the
  // node's kind implies.
  TCatalogNode(QString text, QIcon icon, NodeKind kind, const void* record)
      : QTreeWidgetItem(UserType), text_(std::move(text)), icon_(std::move(icon)), kind_(kind),
        record_(quintptr(record)) {}

  // Only column 0 is served from the members; other columns, and roles not listed, fall through to
  // the base item, which stores them as usual.
  QVariant data(int column, int role) const override {
    if (column != 0) return QTreeWidgetItem::data(column, role);
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole: return text_;
      case Qt::DecorationRole: return icon_;
      case kKindRole: return int(kind_);
      case kRecordRole: return QVariant::fromValue(record_);
      default: return QTreeWidgetItem::data(column, role);
    }
  }

  void setData(int column, int role, const QVariant& value) override {
    if (column != 0) return QTreeWidgetItem::setData(column, role, value);
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole: text_ = value.toString(); break;
      case Qt::DecorationRole: icon_ = value.value<QIcon>(); break;
      case kKindRole: kind_ = NodeKind(value.toInt()); break;
      case kRecordRole: record_ = value.value<quintptr>(); break;
      default: return QTreeWidgetItem::setData(column, role, value);
    }
    // Views repaint only on this signal; the base setData sends its own for the roles it stores.
    emitDataChanged();
  }

 private:
  QString text_;
  QIcon icon_;
  NodeKind kind_;
  quintptr record_;
};
// The pictures of the node kinds, asked of the style once per kind for every window: a style may
// look each one up in its icon theme and decode it, which for thousands of nodes, or for each
// new window, takes longer than the catalog reads. They go with the style they came from, so a
// new style draws its own.
class TNodeIcons final : public QObject {
 public:
  // Returns the cached icon for the kind, asking the style for it at its first request.
  static const QIcon& Of(NodeKind kind) {
    static QPointer<TNodeIcons> current;
    QStyle* style = QApplication::style();
    // The cache is a child of the style it came from: deleting that style deletes the cache and
    // nulls the QPointer, and a new application style is a different parent; either way a fresh
    // cache is built.
    if (!current || current->parent() != style) current = new TNodeIcons(style);
    auto found = current->icons_.find(kind);
    if (found == current->icons_.end()) found = current->icons_.emplace(kind, StyleIcon(kind)).first;
    return found->second;
  }

 private:
  explicit TNodeIcons(QStyle* style) : QObject(style) {}
  std::map<NodeKind, QIcon> icons_;
};

std::string YesNo(bool yes) { return yes ? "Yes" : "No"; }

// Maps ODBC's nullability codes; any other value, SQL_NULLABLE_UNKNOWN among them, reads Unknown.
std::string NullValues(std::int16_t nullable) {
  switch (nullable) {
    case SQL_NO_NULLS: return "Not Allowed";
    case SQL_NULLABLE: return "Allowed";
    default: return "Unknown";
  }
}

// The data grid as the target of a synchronous browse: the browse's columns from grid column 1
// on (column 0, the numbering column, stays hidden).
class TCatalogGridTarget final : public TStringGridTarget {
 public:
  explicit TCatalogGridTarget(TStringGrid& grid) : grid_(grid) {}
  // Keeps only the hidden numbering column, so no rows remain.
  void Clear() override { grid_.Grid().SetSize(1, 1); }
  // The grid is one column wider than the browse: 3 browse columns make a 4-column grid, and each
  // width starts at 0.
  void SetSize(int columns, int rows) override {
    grid_.Grid().SetSize(columns + 1, rows);
    pixels_.assign(std::size_t(columns) + 1, 0);
  }
  void AddRow() override { grid_.Grid().AddRow(); }
  // Browse column 0 lands in grid column 1.
  void SetCell(int column, int row, const std::string& text) override {
    grid_.Grid().SetCell(column + 1, row, text);
  }
  void SetColumnPixels(int column, int pixels) override {
    // Widths for columns beyond the size set by SetSize are dropped.
    if (std::size_t(column) + 1 < pixels_.size()) pixels_[std::size_t(column) + 1] = pixels;
  }
  // Publishes the grid's contents and then applies the widths collected during the browse.
  void Show() {
    grid_.Grid().Publish();
    grid_.SetColWidths(pixels_);
  }

 private:
  TStringGrid& grid_;
  std::vector<int> pixels_;
};

}  // namespace

class TCatalogPage::LoadingScope {
 public:
  // Scopes nest: only the outermost one, on leaving, runs what was deferred while loading.
  explicit LoadingScope(TCatalogPage& page) : page_(page) {
    ++page_.loading_;
    // Without a connection there is nothing to hold, and only the count marks the page as loading.
    if (TDereviDB* db = page_.Db()) hold_.emplace(*db, kLoadingText);
  }
  ~LoadingScope() {
    // The connection is let go before the deferred close or detail view runs, so those find it
    // free.
    hold_.reset();
    if (--page_.loading_ > 0) return;
    // A close asked for while loading wins over a pending detail view.
    if (page_.closeAfterLoading_) {
      page_.closeAfterLoading_ = false;
      page_.CloseWhenLeft();
    } else if (page_.detailsAfterLoading_) {
      page_.ShowCurrentDetailsLater();
    }
  }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  TCatalogPage& page_;
  std::optional<TQryThread::Hold> hold_;
};

class TCatalogPage::CallScope {
 public:
  // Counts page methods in progress; CloseWhenLeft waits for the count to reach zero.
  explicit CallScope(TCatalogPage& page) : page_(page) { ++page_.calls_; }
  ~CallScope() { --page_.calls_; }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  TCatalogPage& page_;
};

void TCatalogPage::CloseWhenLeft() {
  // Retries on each turn of the event loop while a page method is still on the stack, such as one
  // waiting inside ProcessPendingMessages, and closes the window only once none is.
  QTimer::singleShot(0, this, [this] {
    if (calls_ > 0) CloseWhenLeft();
    else window.CloseAnswered();
  });
}

// ---------------------------------------------------------------- set-up

TCatalogPage::TCatalogPage(TfrmWork& owner, QLabel& statusPanel) : window(owner), status(statusPanel) {
  // Builds the root and its four groups once; GroupNode later finds each group by kind, not by
  // position.
  Ui::TfrmWork& ui = *window.Form();
  QTreeWidgetItem* root = AddNode(nullptr, "Database Name", NodeKind::Root);
  AddNode(root, "Tables", NodeKind::TablesGroup);
  AddNode(root, "Views", NodeKind::ViewsGroup);
  AddNode(root, "Procedures", NodeKind::ProceduresGroup);
  AddNode(root, "Supported Data Types", NodeKind::DataTypesGroup);

  ui.lstCatalog->setAllColumnsShowFocus(true);
  ui.lstCatalog->setStyleSheet("QTreeView::item { border-right: 1px solid palette(mid); "
                               "border-bottom: 1px solid palette(mid); }");
  // The browse grid shares the detail panel with the list and stays hidden until a Browse Data
  // node is chosen.
  grdCatalog = new TStringGrid(ui.pnlCatalogDetails, selectRowInGrid);
  grdCatalog->setObjectName("grdCatalog");
  grdCatalog->verticalHeader()->hide();
  grdCatalog->setVisible(false);
  ui.layCatalogDetails->addWidget(grdCatalog);

  connect(ui.trvCatalog, &QTreeWidget::itemExpanded, this, &TCatalogPage::trvCatalogExpanding);
  connect(ui.trvCatalog, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { trvCatalogChanging(current); });
  // Keys that only search the list ask nothing: the owner is taken when the list is.
  connect(ui.cmbUsers, &TCellList::Taken, this, &TCatalogPage::cmbUsersClick);
}

TCatalogPage::~TCatalogPage() = default;

// Null while the window is not connected; callers check it, mostly through CanRead.
TDereviDB* TCatalogPage::Db() const { return window.IsConnected() ? window.Connection() : nullptr; }

QTreeWidgetItem* TCatalogPage::MakeNode(const QString& text, NodeKind kind, const void* record) {
  return new TCatalogNode(text, TNodeIcons::Of(kind), kind, record);
}

QTreeWidgetItem* TCatalogPage::AddNode(QTreeWidgetItem* parent, const std::string& text,
                                       NodeKind kind, const void* record) {
  // A parentless node becomes a top-level item; only the root is made that way.
  QTreeWidgetItem* node = MakeNode(qs(text), kind, record);
  if (parent) parent->addChild(node);
  else window.Form()->trvCatalog->addTopLevelItem(node);
  return node;
}

TCatalogPage::NodeKind TCatalogPage::KindOf(const QTreeWidgetItem& item) {
  return NodeKind(item.data(0, kKindRole).toInt());
}

// The caller picks Record to match the kind: TDBTables for tables and views, TDBProcs for
// procedures. A data type's record is a position, not a pointer.
template <typename Record>
Record* TCatalogPage::RecordOf(const QTreeWidgetItem& node) {
  return reinterpret_cast<Record*>(node.data(0, kRecordRole).value<quintptr>());
}

std::optional<TObjectName> TCatalogPage::TableOf(const QTreeWidgetItem& node) {
  // Only tables give a name; views and every other kind give nullopt.
  const auto* table = KindOf(node) == NodeKind::Table ? RecordOf<TDBTables>(node) : nullptr;
  if (!table) return std::nullopt;
  return TObjectName{table->Owner, table->Name};
}

QTreeWidgetItem* TCatalogPage::GroupNode(NodeKind kind) const {
  // The root is the tree's first top-level item; without it every group lookup gives null.
  QTreeWidgetItem* root = window.Form()->trvCatalog->topLevelItem(0);
  return root ? ChildOfKind(*root, kind) : nullptr;
}

QTreeWidgetItem* TCatalogPage::ChildOfKind(QTreeWidgetItem& node, NodeKind kind) {
  for (int child = 0; child < node.childCount(); ++child)
    if (KindOf(*node.child(child)) == kind) return node.child(child);
  return nullptr;
}

bool TCatalogPage::CanRead() const { return Db() && !window.RefuseWhileRunning(); }

bool TCatalogPage::RefuseWhileLoading() const {
  if (!IsLoading()) return false;
  ShowInfoMsg(kLoadingText);
  return true;
}

// Returns false when nothing is loading, leaving the caller to close at once; otherwise the last
// LoadingScope closes the window.
bool TCatalogPage::CloseAfterLoading() {
  if (!IsLoading()) return false;
  closeAfterLoading_ = true;
  return true;
}

void TCatalogPage::SetStatus(const std::string& text) {
  status.setText(qs(text));
  // Any other text lets the next progress name show at once.
  progressShown_.invalidate();
}

// A read reports every name it lists, and setting the panel's text costs more than reading a
// name: the panel follows the names at most every few milliseconds, oftener than the window
// repaints while a read runs. The first name after another text, and an empty text, show at once.
void TCatalogPage::CatalogProgress(std::intptr_t wParam, std::intptr_t lParam) {
  // Only messages with wParam 1 and a text carry a name; anything else is ignored.
  if (wParam != 1 || !lParam) return;
  const char* text = reinterpret_cast<const char*>(lParam);
  // Example: names arriving at 0, 8, 15 and 26 ms show at 0 and 26; the two in between came under
  // 20 ms after the last one shown.
  if (*text && progressShown_.isValid() && progressShown_.elapsed() < kProgressMs) return;
  SetStatus(text);
  progressShown_.start();
}

// ---------------------------------------------------------------- showing and owners

void TCatalogPage::PageShown() {
  CallScope call(*this);
  // Owners are read on a showing before the catalog is read, never during a read.
  if (!catalogPending || IsLoading()) return;
  // A refused login leaves catalogPending set, so the next showing tries again.
  if (window.NeedsLogin() && !window.Connect()) return;
  if (!CanRead()) return;
  LoadingScope loading(*this);
  BusyCursor busy;
  FillOwnerCombo(*window.Form()->cmbUsers, *window.Connection(), true);
  // Remembered so that an owner change refused during a later read can put the combo back.
  shownOwner_ = window.Form()->cmbUsers->currentIndex();
}

void TCatalogPage::cmbUsersClick() {
  CallScope call(*this);
  QComboBox& combo = *window.Form()->cmbUsers;
  if (RefuseWhileLoading()) {
    // Puts back the owner the tree shows, since the list must not change under a running read.
    combo.setCurrentIndex(shownOwner_);
    return;
  }
  // The chosen owner is saved per data source name, whether or not the catalog is then refreshed.
  if (TDereviDB* db = Db()) WriteOwnerSetting(db->DSN, combo.currentText().toStdString());
  // Asks only when the catalog has already been read; a pending catalog reads with the new owner
  // at the root's first expansion.
  if (window.isVisible() && !catalogPending &&
      ConfirmYesNo("Would you like to refresh the catalog information?"))
    RefreshCatalog();
}

// ---------------------------------------------------------------- expanding

void TCatalogPage::trvCatalogExpanding(QTreeWidgetItem* node) {
  CallScope call(*this);
  // Expansions during a read do nothing, so no read starts inside another.
  if (!node || IsLoading()) return;
  BusyCursor busy;
  ExpandCatalogNode(*node);
}

void TCatalogPage::ExpandCatalogNode(QTreeWidgetItem& node) {
  switch (KindOf(node)) {
    case NodeKind::Table: ExpandTableNode(node, true); break;
    case NodeKind::View: ExpandTableNode(node, false); break;
    case NodeKind::Root:
      // Cleared only after a successful read: a refused or failed one is tried again at the root's
      // next expansion.
      if (catalogPending && RefreshCatalog()) catalogPending = false;
      break;
    default: break;
  }
}

void TCatalogPage::ExpandTableNode(QTreeWidgetItem& node, bool withIndexes) {
  TDBTables& table = *RecordOf<TDBTables>(node);
  QTreeWidgetItem* fields = ChildOfKind(node, NodeKind::Fields);
  if (!fields) {
    WriteDebugLog(withIndexes ? "GetTableFieldNode function returned NULL"
                              : "GetViewFieldNode function returned NULL");
    return;
  }
  // Children are added once; the columns themselves come from the driver only when the record has
  // none cached.
  if (fields->childCount() == 0) {
    // With no cached columns and no way to read them, Fields stays empty and the next expansion
    // tries again.
    if (!table.FieldList && !CanRead()) return;
    if (!table.FieldList) Db()->FillColumnInformation(table);
    PopulateFieldNamesInTreeView(*fields, table);
  }
  if (!withIndexes) return;
  QTreeWidgetItem* indexes = ChildOfKind(node, NodeKind::Indices);
  if (!indexes) {
    WriteDebugLog("GetTableIndexNode function returned NULL");
    return;
  }
  // Indexes are read and added once, in the same way as columns.
  if (indexes->childCount() > 0) return;
  if (!table.IndexList) {
    if (!CanRead()) return;
    // FillIndexInformation logs a driver without SQLStatistics and reads nothing.
    Db()->FillIndexInformation(&table);
  }
  PopulateIndexNamesInTreeView(*indexes, table);
}

void TCatalogPage::PopulateFieldNamesInTreeView(QTreeWidgetItem& parent, const TDBTables& table) {
  if (!table.FieldList) return;
  for (const TDBFields& field : *table.FieldList) AddNode(&parent, field.Name, NodeKind::Column);
}

void TCatalogPage::PopulateIndexNamesInTreeView(QTreeWidgetItem& parent, const TDBTables& table) {
  if (!table.IndexList) return;
  for (const TDBIndex& index : *table.IndexList) AddNode(&parent, index.Name, NodeKind::Index);
}

// ---------------------------------------------------------------- loading

bool TCatalogPage::RefreshCatalog() {
  CallScope call(*this);
  // Refused during another read or when the connection cannot be read; the caller then sees false.
  if (RefuseWhileLoading() || !CanRead()) return false;
  LoadingScope loading(*this);
  BusyCursor busy;
  // The old nodes go before LoadTableList clears tableList, whose records they point to.
  ClearGroups();
  LoadTableList(kTablesAndViews);
  // The window closes once the reads are done: nothing more to show.
  if (closeAfterLoading_) return false;
  SetStatus("Populating controls. Please wait...");
  // Lets the window repaint the status text before the long fill.
  ProcessPendingMessages();
  PopulateTables();
  SetStatus("Retrieving stored procedures. Please wait...");
  ProcessPendingMessages();
  LoadProcedureList();
  // A close asked for during the procedure read ends the refresh as after the table read.
  if (closeAfterLoading_) return false;
  SetStatus("Populating controls. Please wait...");
  ProcessPendingMessages();
  PopulateProcedures();
  PopulateDataTypes();
  // The owner the tree now shows, which cmbUsersClick restores if a later change is refused.
  shownOwner_ = window.Form()->cmbUsers->currentIndex();
  SetStatus("");
  return true;
}

void TCatalogPage::ClearGroups() {
  // The nodes go before the records they point to.
  for (NodeKind kind : {NodeKind::TablesGroup, NodeKind::ViewsGroup, NodeKind::ProceduresGroup,
                        NodeKind::DataTypesGroup}) {
    if (QTreeWidgetItem* group = GroupNode(kind)) {
      // Collapsed first, so the emptied group shows closed when the new nodes arrive.
      window.Form()->trvCatalog->collapseItem(group);
      qDeleteAll(group->takeChildren());
    }
  }
}

void TCatalogPage::LoadTableList(int typeFilter) {
  tableList.clear();
  // The filter is a prefix: ORD becomes ORD%, and an empty filter becomes % and matches every
  // name.
  const std::string pattern = window.Form()->txtFilter->text().toStdString() + "%";
  const std::string owner = ChosenOwner(*window.Form()->cmbUsers);
  TDereviDB& db = *Db();
  // The lambda refers to these locals by reference, so it relies on RunOffGuiThread returning only
  // after the read.
  RunOffGuiThread([&] { db.GetTableList(typeFilter, tableList, owner, pattern); });
}

void TCatalogPage::LoadProcedureList() {
  procList.clear();
  const std::string owner = ChosenOwner(*window.Form()->cmbUsers);
  TDereviDB& db = *Db();
  RunOffGuiThread([&] { db.GetProcedures(procList, owner); });
}

// The nodes are made apart from the tree and handed to it a slice at a time: the tree announces
// each slice once instead of each node, and at a pulse between slices the window handles its
// input (and shows how far the fill has come).
void TCatalogPage::PopulateTables() {
  const std::size_t count = tableList.size();
  QList<QTreeWidgetItem*> tables, views;
  TEventPulse pulse;
  for (std::size_t i = 0; i < count; ++i) {
    // At every 250th entry, from the first, the nodes made so far go to the tree; at entry 0 both
    // lists are still empty and nothing is added.
    if (i % kSliceNodes == 0) {
      AddSlice(NodeKind::TablesGroup, tables);
      AddSlice(NodeKind::ViewsGroup, views);
      // Progress shows only for more than 500 entries and when the pulse is due: with 1000
      // entries, entry 500 reports 50 % done.
      if (count > kPercentFrom && pulse.Due()) {
        SetStatus("Populating table. " + std::to_string(i * 100 / count) + " % done.");
        ProcessPendingMessages();
      }
    }
    const TDBTables& table = *tableList[i];
    (table.TableType != 0 ? views : tables).append(MakeTableNode(table));
  }
  // The last, partial slice: 600 entries leave 100 here.
  AddSlice(NodeKind::TablesGroup, tables);
  AddSlice(NodeKind::ViewsGroup, views);
}

void TCatalogPage::AddSlice(NodeKind group, QList<QTreeWidgetItem*>& nodes) {
  if (nodes.isEmpty()) return;
  GroupNode(group)->addChildren(nodes);
  nodes.clear();
}

QTreeWidgetItem* TCatalogPage::MakeTableNode(const TDBTables& table) {
  // A TableType other than 0 makes a view, matching the split in PopulateTables.
  const bool view = table.TableType != 0;
  QTreeWidgetItem* node = MakeNode(qs(QualifiedObjectName(table.Owner, table.Name)),
                                   view ? NodeKind::View : NodeKind::Table, &table);
  // Literal texts: every table's fixed children share them.
  node->addChild(MakeNode(QStringLiteral("Fields"), NodeKind::Fields));
  // Views get no Indices node; ExpandTableNode reads indexes only for tables.
  if (!view) node->addChild(MakeNode(QStringLiteral("Indices"), NodeKind::Indices));
  // Browse Data carries no record of its own: ShowDetails takes the table from its parent.
  node->addChild(MakeNode(QStringLiteral("Browse Data"), NodeKind::BrowseData));
  return node;
}

void TCatalogPage::PopulateProcedures() {
  QList<QTreeWidgetItem*> procedures;
  TEventPulse pulse;
  for (std::size_t i = 0; i < procList.size(); ++i) {
    if (i % kSliceNodes == 0) {
      AddSlice(NodeKind::ProceduresGroup, procedures);
      pulse.Beat();
    }
    const TDBProcs& procedure = *procList[i];
    // Example: owner dbo and name GetOrders give dbo.GetOrders; an empty owner gives the bare
    // name.
    const std::string text =
        procedure.Owner.empty() ? procedure.Name : procedure.Owner + "." + procedure.Name;
    procedures.append(MakeNode(qs(text), NodeKind::Procedure, &procedure));
  }
  AddSlice(NodeKind::ProceduresGroup, procedures);
}

void TCatalogPage::PopulateDataTypes() {
  QTreeWidgetItem* group = GroupNode(NodeKind::DataTypesGroup);
  const std::vector<TDBTypeInfo>& types = Db()->TypeInfoList;
  for (std::size_t type = 0; type < types.size(); ++type)
    AddNode(group, types[type].TypeName, NodeKind::DataType, reinterpret_cast<const void*>(type));
}

// ---------------------------------------------------------------- details

void TCatalogPage::trvCatalogChanging(QTreeWidgetItem* node) {
  CallScope call(*this);
  // A change during a read is remembered and replayed against the item that is current when the
  // last LoadingScope ends.
  if (node && IsLoading()) detailsAfterLoading_ = true;
  if (!node || IsLoading()) return;
  BusyCursor busy;
  const bool browse = KindOf(*node) == NodeKind::BrowseData;
  // The grid shows only for Browse Data; every other node shows the list.
  grdCatalog->setVisible(browse);
  window.Form()->lstCatalog->setVisible(!browse);
  ShowDetails(*node);
}

void TCatalogPage::ShowCurrentDetailsLater() {
  detailsAfterLoading_ = false;
  // Runs from the event loop, after the loading scope and its callers have returned.
  QTimer::singleShot(0, this, [this] { trvCatalogChanging(window.Form()->trvCatalog->currentItem()); });
}

void TCatalogPage::ShowDetails(QTreeWidgetItem& node) {
  QTreeWidgetItem* parent = node.parent();
  // Columns and indexes sit under Fields or Indices, under their table, so the table is the
  // grandparent.
  QTreeWidgetItem* table = parent ? parent->parent() : nullptr;
  switch (KindOf(node)) {
    case NodeKind::Root: ShowSourceDetails(); break;
    case NodeKind::Table:
    case NodeKind::View: {
      TDBTables& record = *RecordOf<TDBTables>(node);
      // Without a way to read pending keys, the list keeps whatever it showed before.
      if (record.KeysPending && !CanRead()) return;
      Db()->FillKeyInformation(record);
      ShowTableDetails(record);
      break;
    }
    // The Browse Data node's parent is its table or view.
    case NodeKind::BrowseData: BrowseData(*RecordOf<TDBTables>(*parent)); break;
    case NodeKind::Column:
      ShowColumnDetails(table->text(0).toStdString(), *RecordOf<TDBTables>(*table),
                        node.text(0).toStdString());
      break;
    case NodeKind::Index:
      ShowIndexDetails(table->text(0).toStdString(), *RecordOf<TDBTables>(*table),
                       node.text(0).toStdString());
      break;
    case NodeKind::Procedure: {
      TDBProcs& record = *RecordOf<TDBProcs>(node);
      if (!record.Fields && !CanRead()) return;
      // Parameters are read once and kept on the record.
      if (!record.Fields) Db()->FillProcedureDetail(&record);
      ShowProcedureDetails(record);
      break;
    }
    case NodeKind::DataType: ShowDataTypeDetails(node.data(0, kRecordRole).value<quintptr>()); break;
    default: break;  // groups, "Fields" and "Indices" leave the list as it is
  }
}

// Each column is a caption paired with its starting width in pixels.
void TCatalogPage::StartDetails(const std::vector<std::pair<const char*, int>>& columns) {
  QTreeWidget& list = *window.Form()->lstCatalog;
  // Clearing drops the previous node's rows, so a lookup that fails afterwards leaves an empty
  // list.
  list.clear();
  list.setHeaderHidden(false);
  list.setColumnCount(int(columns.size()));
  QStringList captions;
  for (const auto& [caption, pixels] : columns) captions << caption;
  list.setHeaderLabels(captions);
  for (std::size_t column = 0; column < columns.size(); ++column)
    list.setColumnWidth(int(column), columns[column].second);
}

void TCatalogPage::AddDetailRow(const std::vector<std::string>& cells) {
  auto* row = new QTreeWidgetItem(window.Form()->lstCatalog);
  // The arrow is asked of the style once, at the first row.
  if (detailIcon_.isNull()) detailIcon_ = QApplication::style()->standardIcon(QStyle::SP_ArrowRight);
  row->setIcon(0, detailIcon_);
  for (std::size_t cell = 0; cell < cells.size(); ++cell) row->setText(int(cell), qs(cells[cell]));
  // A column as wide as its longest text, or as first laid out where that is wider.
  QTreeWidget& list = *window.Form()->lstCatalog;
  for (int column = 0; column < list.columnCount(); ++column) {
    // Example: a column laid out at 130 px whose text needs 90 keeps 130, one whose text needs 200
    // widens to 200; no column narrows below its start.
    const int laidOut = list.columnWidth(column);
    list.resizeColumnToContents(column);
    list.setColumnWidth(column, std::max(laidOut, list.columnWidth(column)));
  }
}

void TCatalogPage::ShowSourceDetails() {
  TDereviDB* db = Db();
  if (!db) return;
  StartDetails({{"Variable", 170}, {"Value", 350}});
  AddDetailRow({"Supported ODBC version.", db->DriverODBCVer});
  AddDetailRow({"Max statements per connection",
                db->MaxConcurrentActivities == 0 ? "Unlimited"
                                                 : std::to_string(db->MaxConcurrentActivities)});
}

void TCatalogPage::ShowTableDetails(TDBTables& table) {
  StartDetails({{"Variable", 130}, {"Value", 350}});
  AddDetailRow({"Table Name", table.Name});
  AddDetailRow({"Remarks", table.Remarks});
  AddDetailRow({"Primary Key", table.PrimaryKeys});
  AddDetailRow({"Foreign Key(s)", table.ForeignKeys});
  AddDetailRow({"Dependent Table(s)", table.DependentTables});
}

void TCatalogPage::ShowColumnDetails(const std::string& tableText, TDBTables& table,
                                     const std::string& column) {
  int position = -1;
  // Looked up by name among the record's columns; with no connection or no such column the list is
  // left as it was.
  const TDBFields* field = Db() ? Db()->GetFieldFromList(&table, column, position) : nullptr;
  if (!field) return;
  StartDetails({{"Variable", 130}, {"Value", 350}});
  AddDetailRow({"Table Name", tableText});
  AddDetailRow({"Column Name", field->Name});
  AddDetailRow({"Data Type", field->TypeName});
  AddDetailRow({"Size", std::to_string(field->DisplaySize)});
  AddDetailRow({"Null Allowed", YesNo(field->Nullable)});
}

void TCatalogPage::ShowIndexDetails(const std::string& tableText, TDBTables& table,
                                    const std::string& indexName) {
  // Started before the lookup, so a missing index leaves headers with no rows rather than the
  // previous node's details.
  StartDetails({{"Variable", 130}, {"Value", 350}});
  const TDBIndex* index = Db() ? Db()->GetIndexFromList(&table, indexName) : nullptr;
  if (!index) {
    WriteDebugLog("GetIndexFromList returned a NULL. ");
    return;
  }
  AddDetailRow({"Table Name", tableText});
  AddDetailRow({"Columns", index->Columns});
  AddDetailRow({"Unique", YesNo(index->Unique)});
  AddDetailRow({"Descending", YesNo(!index->Ascending)});
  AddDetailRow({"Pages", std::to_string(index->Pages)});
}

void TCatalogPage::ShowProcedureDetails(TDBProcs& procedure) {
  // A procedure whose parameters were never read shows nothing.
  if (!procedure.Fields) return;
  StartDetails({{"Parameter Name", 130}, {"Type", 110}, {"Data Type", 80}, {"Size", 60},
                {"Null Values", 60}});
  for (const TDBProcFields& field : *procedure.Fields) {
    // An entry with this name stands for a driver that cannot list parameters; it fills only the
    // first column.
    if (field.Name == kCapabilityNotSupported) {
      AddDetailRow({field.Name});
      continue;
    }
    AddDetailRow({field.Name, ParameterTypeText(field.ColumnType), field.TypeName,
                  std::to_string(field.ColumnSize), NullValues(field.Nullable)});
  }
}

void TCatalogPage::ShowDataTypeDetails(std::size_t type) {
  TDereviDB* db = Db();
  // The record is a position in TypeInfoList, so it is checked against the list as it stands now.
  if (!db || type >= db->TypeInfoList.size()) {
    ShowInfoMsg("Data type not found");
    return;
  }
  const TDBTypeInfo& info = db->TypeInfoList[type];
  StartDetails({{"Parameter", 130}, {"Value", 220}});
  AddDetailRow({"Type name", info.TypeName});
  AddDetailRow({"Type size", std::to_string(info.ColumnSize)});
  AddDetailRow({"Auto increment", YesNo(info.AutoUniqueValue != 0)});
  AddDetailRow({"Nullable", YesNo(info.Nullable != 0)});
  AddDetailRow({"Prefix", info.LiteralPrefix});
  AddDetailRow({"Suffix", info.LiteralSuffix});
  AddDetailRow({"Min scale", std::to_string(info.MinimumScale)});
  AddDetailRow({"Max scale", std::to_string(info.MaximumScale)});
  AddDetailRow({"Create param", info.CreateParams});
  AddDetailRow({"Searchable", SearchableText(info.Searchable)});
}

// ---------------------------------------------------------------- browsing

void TCatalogPage::BrowseData(const TDBTables& table) {
  // The browse runs on the connection's own statement, which a running script holds.
  if (!CanRead()) return;
  TDereviDB& db = *Db();
  // Rows or single cells are selected according to selectRowInGrid.
  grdCatalog->setSelectionBehavior(selectRowInGrid ? QAbstractItemView::SelectRows
                                                   : QAbstractItemView::SelectItems);
  TCatalogGridTarget target(*grdCatalog);
  // BrowseCount goes both into the statement and to QueryToGrid; the identifier quote and DBMS
  // name shape the statement's text.
  const std::string sql = BrowseStatement(table.Owner, table.Name, db.IdentifierQuote, db.GetDBMSName(), BrowseCount);
  // A failed browse (reported through the connection) leaves no other table's rows behind.
  if (db.QueryToGrid(sql, target, BrowseCount) < 0) target.Clear();
  // Shown after a failure too, so the cleared grid replaces the last table's rows.
  target.Show();
}

// ---------------------------------------------------------------- printing

void TCatalogPage::PrintCatalog(const std::function<bool(QPrinter&)>& choosePrinter) {
  CallScope call(*this);
  if (RefuseWhileLoading() || !CanRead()) return;
  // The report lists what the tree lists: a catalog not read yet is read first, as the tree
  // reads it at the root's first expansion.
  if (catalogPending) {
    // A refused or failed read ends printing with nothing printed.
    if (!RefreshCatalog()) return;
    catalogPending = false;
  }
  // The status texts let the window react; meanwhile nothing may free the records.
  LoadingScope loading(*this);
  ::PrintCatalog(&window, {*Db(), tableList, procList}, choosePrinter, [this](const std::string& text) {
    SetStatus(text);
    ProcessPendingMessages();
  });
}
