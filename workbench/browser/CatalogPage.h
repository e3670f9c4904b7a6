#pragma once
// TCatalogPage: the Catalog page of a query window. A tree of the data source's tables, views,
// procedures and data types, read lazily through the window's connection (the catalog at the
// first expansion of the root, a table's columns and indexes at its first expansion, keys and
// procedure parameters at the first selection), the details of the selected node in a list, and
// a table's first rows in a grid under its "Browse Data" node.
//
// Each node carries its kind and its record in item data, so a table named like a group or a
// fixed child ("Views", "Browse Data") is still a table. The catalog reads let the window react
// while they run (the table and procedure lists, whose driver calls alone may take longer than
// the window may stall, are read on a worker); meanwhile the page refuses whatever would free the
// lists under them (refresh, owner change) and the connection refuses other work (a run, a tool, a
// new login), and a close the user asks for happens once the read is done: a driver call cannot
// be left midway. While a script runs the page reads nothing, since the worker owns the
// connection's statement and diagnostics.
#include "DBCatalog.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPrinter;
class QTreeWidgetItem;
class TDereviDB;
class TStringGrid;
class TfrmWork;

class TCatalogPage : public QObject {
  Q_OBJECT

 public:
  // What a node of the tree stands for (kept in its item data).
  enum class NodeKind {
    Root, TablesGroup, ViewsGroup, ProceduresGroup, DataTypesGroup,
    Table, View, Procedure, DataType, Fields, Indices, BrowseData, Column, Index
  };

  // Builds the tree's fixed nodes and the data grid in `window`'s form; status texts go to
  // `statusPanel`.
  TCatalogPage(TfrmWork& window, QLabel& statusPanel);
  ~TCatalogPage() override;

  // Every showing of the page: until the catalog was loaded, connects on demand and fills the
  // owner combo.
  void PageShown();
  // Re-reads and redraws the whole catalog; false when refused (a read or a script is running).
  bool RefreshCatalog();
  // WM_CATALOG_PROGRESS: wParam 1 puts the text lParam points to in the status panel.
  void CatalogProgress(std::intptr_t wParam, std::intptr_t lParam);
  // While a catalog read lets the window react: true, after telling the user.
  bool RefuseWhileLoading() const;
  bool IsLoading() const { return loading_ > 0; }
  // A close asked for while a catalog read lets the window react: true, and the window closes
  // once the read is done; false when nothing is being read.
  bool CloseAfterLoading();
  // The first rows of `table` in the data grid (at most BrowseCount).
  void BrowseData(const TDBTables& table);
  // The catalog report of the records read so far, through the print wizard, on the printer
  // `choosePrinter` sets up; refused like a refresh while a read or a script runs.
  void PrintCatalog(const std::function<bool(QPrinter&)>& choosePrinter);
  // The table a table node of the tree stands for, owner and name apart; none for other nodes.
  static std::optional<TObjectName> TableOf(const QTreeWidgetItem& node);

 private slots:
  void trvCatalogExpanding(QTreeWidgetItem* node);
  void trvCatalogChanging(QTreeWidgetItem* node);
  void cmbUsersClick();

 private:
  // Counts nested reads that process pending messages.
  class LoadingScope;
  // Counts the page's calls on the stack (the slots and the window's calls of the page).
  class CallScope;
  // Closes the window once no call of the page is on the stack any more: the window goes with
  // its close, and a call that handles events would go on in a freed window.
  void CloseWhenLeft();
  // A node made current while a read ran (the tree takes the focus as the page shows) gets its
  // details once the read is done.
  void ShowCurrentDetailsLater();

  static NodeKind KindOf(const QTreeWidgetItem& item);
  TDereviDB* Db() const;
  // A node not in the tree yet.
  QTreeWidgetItem* MakeNode(const QString& text, NodeKind kind, const void* record = nullptr);
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::string& text, NodeKind kind,
                           const void* record = nullptr);
  QTreeWidgetItem* GroupNode(NodeKind kind) const;
  static QTreeWidgetItem* ChildOfKind(QTreeWidgetItem& node, NodeKind kind);
  template <typename Record>
  static Record* RecordOf(const QTreeWidgetItem& node);
  // Reads that need the connection to themselves: false, after telling the user, while a script
  // runs.
  bool CanRead() const;
  void SetStatus(const std::string& text);

  void ExpandCatalogNode(QTreeWidgetItem& node);
  void ExpandTableNode(QTreeWidgetItem& node, bool withIndexes);
  void ClearGroups();
  void LoadTableList(int typeFilter);
  void LoadProcedureList();
  void PopulateTables();
  void PopulateProcedures();
  void PopulateDataTypes();
  QTreeWidgetItem* MakeTableNode(const TDBTables& table);
  // Appends `nodes` to the group's children and empties the list.
  void AddSlice(NodeKind group, QList<QTreeWidgetItem*>& nodes);
  void PopulateFieldNamesInTreeView(QTreeWidgetItem& parent, const TDBTables& table);
  void PopulateIndexNamesInTreeView(QTreeWidgetItem& parent, const TDBTables& table);

  void ShowDetails(QTreeWidgetItem& node);
  void StartDetails(const std::vector<std::pair<const char*, int>>& columns);
  void AddDetailRow(const std::vector<std::string>& cells);
  void ShowSourceDetails();
  void ShowTableDetails(TDBTables& table);
  void ShowColumnDetails(const std::string& tableText, TDBTables& table, const std::string& column);
  void ShowIndexDetails(const std::string& tableText, TDBTables& table, const std::string& index);
  void ShowProcedureDetails(TDBProcs& procedure);
  void ShowDataTypeDetails(std::size_t type);

  TfrmWork& window;
  QLabel& status;
  TStringGrid* grdCatalog = nullptr;
  TDBTableList tableList;
  TDBProcList procList;
  bool catalogPending = true;
  int loading_ = 0;
  bool closeAfterLoading_ = false;
  bool detailsAfterLoading_ = false;
  int calls_ = 0;
  int shownOwner_ = 0;  // the owner entry of the last read, restored when a change is refused
  QElapsedTimer progressShown_;  // since a read's progress last reached the status panel
  QIcon detailIcon_;
};
