// The catalog page and the choosers through the MariaDB ODBC driver: databases are catalogs, no
// owners, names quoted with backquotes.
#include "CatalogGuiFixture.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"

namespace {

class MariaSchema final : public GuiSchemaDriver {
 public:
  bool Available() override { return testenv::mariaServer().has_value(); }
  std::string NewDataSource() override {
    static int sources = 0;
    const std::string database = testenv::createMariaDatabase("catgui");
    const std::string dsn = "catguimaria" + std::to_string(++sources);
    testenv::addMariaDsn(dsn, database);
    return dsn;
  }
  std::string User() const override { return testenv::mariaServer()->user; }
  std::string Password() const override { return testenv::mariaServer()->password; }
  std::string Owner() const override { return ""; }
  // The subquery returns two rows, an error, only for row 101.
  std::vector<std::string> BrowsedTableSchema() const override {
    return {R"(CREATE TABLE "Big" ("id" INTEGER PRIMARY KEY))",
            R"(INSERT INTO "Big" SELECT seq FROM seq_1_to_200000)",
            R"(CREATE VIEW "BigChecked" AS SELECT "id",
                 (SELECT 1 UNION ALL SELECT 2 FROM DUAL WHERE "Big"."id" = 101) AS "check" FROM "Big")"};
  }
  // The shared statements quote names the standard way; the window's own session does not.
  std::vector<std::string> SessionSetup() const override {
    return {"SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"};
  }
};

}  // namespace

std::unique_ptr<GuiSchemaDriver> MakeGuiSchemaDriver() { return std::make_unique<MariaSchema>(); }
