#pragma once
// The catalog page and the choosers on real widgets against one driver's fresh database holding a
// small schema: tables "Customers" and "Orders" (a key, a foreign key, an index), a table named
// "Views", one whose name holds a quote of every kind, and the view "BigOrders". Each suite
// (sqlite, postgres, mariadb) defines MakeGuiSchemaDriver(); the shared tests run on it.
#include "QueryWindowFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractItemView;
class QLabel;
class QModelIndex;
class QTreeWidgetItem;

// A table name with a single quote, a double quote and a backquote: every driver's identifier
// quote appears in it and must be doubled.
inline constexpr const char* kOddTable = "Tom's \"Big\" `List`";

class GuiSchemaDriver {
 public:
  virtual ~GuiSchemaDriver() = default;
  virtual bool Available() = 0;
  // Makes a new database with the schema and a data source for it; returns the data source.
  virtual std::string NewDataSource() = 0;
  virtual std::string User() const = 0;
  virtual std::string Password() const = 0;
  // Owner of the schema's tables ("" where the driver has none).
  virtual std::string Owner() const = 0;
  // Statements of the schema's session before the common ones.
  virtual std::vector<std::string> SessionSetup() const { return {}; }
  // Further statements after the common ones.
  virtual std::vector<std::string> ExtraSchema() const { return {}; }
  // The table "Big" of 200,000 rows (ids 1 to 200,000 in reading order) and the view
  // "BigChecked" of its ids, whose row 101 fails with an error when it is read.
  virtual std::vector<std::string> BrowsedTableSchema() const = 0;

  std::string Qualified(const std::string& name) const {
    return Owner().empty() ? name : Owner() + "." + name;
  }
};

std::unique_ptr<GuiSchemaDriver> MakeGuiSchemaDriver();

// A recording notify window of the table chooser.
class AddTableRecorder final : public MessageReceiver {
 public:
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
  std::vector<std::string> names;
};

class CatalogGuiTest : public QueryWindowFixture {
 protected:
  // Makes the schema's data source; skips the test (fails it under CI) without a server.
  void SetUp() override;

  // The next login answers with the schema's data source.
  void QueueSchemaLogin();
  // A query window logged in to the schema's data source.
  TfrmWork* OpenSchemaWindow();
  // A quiet connection of its own to the schema's data source, its session set up.
  std::unique_ptr<TDereviDB> ConnectSchema();
  // Runs one statement on `db`; false when it failed.
  static bool Execute(TDereviDB& db, const std::string& sql);

  // Runs `step` once `dialog` is shown (inside its modal loop).
  static void WhenShown(QWidget& dialog, std::function<void()> step);
  // Double-clicks the entry of a list widget or tree that shows `text`.
  static void DoubleClickEntry(QAbstractItemView& view, const QModelIndex& index);

  std::unique_ptr<GuiSchemaDriver> driver;
  std::string dsn;
};

// The catalog page of a window logged in to the schema's data source.
class CatalogPageTest : public CatalogGuiTest {
 protected:
  using Rows = std::vector<std::vector<std::string>>;

  // Opens the window and shows its catalog page.
  Ui::TfrmWork& ShowCatalog();
  QTreeWidgetItem* Root() const;
  // The root's group node with that text.
  QTreeWidgetItem* Group(const std::string& text) const;
  void Expand(QTreeWidgetItem* node) const;
  void Select(QTreeWidgetItem* node) const;
  // The detail list's column captions and rows.
  std::vector<std::string> Headers() const;
  Rows Details() const;
  TStringGrid& DataGrid() const;
  QLabel* StatusPanel() const;

  static std::vector<std::string> ChildTexts(const QTreeWidgetItem* node);
  // The child with that text (a test failure when there is none).
  static QTreeWidgetItem* Child(QTreeWidgetItem* node, const std::string& text);

  TfrmWork* window = nullptr;
};
