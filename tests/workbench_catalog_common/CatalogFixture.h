#pragma once
// A fresh database holding the catalog fixture schema, reached through a TDereviDB, for one driver.
// The sqlite and postgres suites each define MakeCatalogDriver(); the shared reads tests run on
// whichever driver their suite made.
#include "ScriptedHost.h"
#include "Todbc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What differs between the drivers on the same fixture schema.
struct FixtureColumn {
  std::string name;
  std::string typeName;
  int sqlType;
  int columnSize;
  int decimals;
  bool nullable;
};

class CatalogDriver {
 public:
  virtual ~CatalogDriver() = default;
  // Makes a new database with the fixture schema and connects to it (quiet, `owner` notified).
  virtual std::unique_ptr<TDereviDB> Connect(MessageReceiver* owner) = 0;
  // Whether the test can run here (a missing PostgreSQL server skips or fails it).
  virtual bool Available() = 0;
  // Tables of the owner's fixture schema beyond the common ones.
  virtual std::vector<std::string> ExtraTables() const = 0;
  // Owner of the fixture's tables ("" where the driver has none).
  virtual std::string Owner() const = 0;
  // The columns of "Orders" as this driver describes them, in table order.
  virtual std::vector<FixtureColumn> OrdersColumns() const = 0;
  // Whether the driver reports a descending index column as descending.
  virtual bool ReportsDescendingIndexes() const = 0;
  // A type with a NULL CREATE_PARAMS that directly follows a type with one in the type list.
  virtual std::string TypeAfterCreateParams() const = 0;
  // Tables that refer to "Orders" besides none ("Items.OrderRef" on PostgreSQL).
  virtual std::string OrdersDependents() const = 0;
  // Indexes of "Orders": ix1, ixAmount, the primary key's and any the server adds for its keys.
  virtual std::size_t OrdersIndexCount() const { return 3; }
  // Runs one statement on a connection of the fixture database.
  static bool Execute(TDereviDB& db, const std::string& sql);

  // «owner.name» as the catalog page writes it.
  std::string Qualified(const std::string& name) const {
    return Owner().empty() ? name : Owner() + "." + name;
  }
};

// Defined by each suite.
std::unique_ptr<CatalogDriver> MakeCatalogDriver();

// The statements of the fixture schema that every driver takes.
const std::vector<std::string>& CommonFixtureSchema();

// Records the catalog progress texts a connection sends its owner.
class ProgressRecorder final : public MessageReceiver {
 public:
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
  std::vector<std::string> texts;
};

// A connection to a fresh fixture database, with a scripted host and a progress recorder.
class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Info and error boxes the host was asked to show, as texts.
  std::vector<std::string> BoxTexts() const { return host.BoxTexts(); }
  // Records of `list` by qualified name.
  std::vector<std::string> Names(const TDBTableList& list) const;

  ScriptedHost host;
  ProgressRecorder progress;
  std::unique_ptr<CatalogDriver> driver;
  std::unique_ptr<TDereviDB> db;
};
