// Published pages from the MariaDB driver: rows spread over linked valid pages, utf8mb4 text
// (a 4-byte character too) and markup the server sends escaped.
#include "ExportEndpoints.h"
#include "PageChecks.h"
#include "PageValueKinds.h"

#include "BatchTestSupport.h"
#include "OdbcTestEnv.h"
#include "Todbc.h"
#include "XFerHTMLData.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

TEST(HtmlPagesMariadb, RowsSpreadOverLinkedValidPagesWithTheirValuesEscaped) {
  // The build connects only when a MariaDB test server is set up; otherwise REQUIRE_SERVER keeps
  // the body from running.
  REQUIRE_SERVER(testenv::TestServer(testenv::ServerKind::Mariadb));
  const exporttest::Endpoint maria = exporttest::MariadbEndpoint();
  // The recursive query yields ids 1 to 60. Each label mixes markup, an ampersand, the euro sign
  // and a 4-byte emoji, and every even id gets a NULL amount, so the shared check covers escaping,
  // utf8mb4 text and empty cells over several pages.
  htmltest::ExpectSixtyRowsPublished(
      maria.dsn, maria.user, maria.password,
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 60) "
      "SELECT n AS id, concat('<i>', n, '</i> & ', '\u20AC\U0001F600') AS label, "
      "CASE WHEN n % 2 = 0 THEN NULL ELSE n * 1.5 END AS amount FROM r");
}

TEST(HtmlPagesMariadb, EveryValueKindReachesThePageAsItsText) {
  REQUIRE_SERVER(testenv::TestServer(testenv::ServerKind::Mariadb));
  htmltest::ExpectValueKindsPublished(exporttest::MariadbEndpoint());
}

// The driver gives a BIT(1) as a raw byte: a page shows 0 or 1.
TEST(HtmlPagesMariadb, ABitOfOneShowsAsZeroOrOne) {
  REQUIRE_SERVER(testenv::TestServer(testenv::ServerKind::Mariadb));
  const exporttest::Endpoint maria = exporttest::MariadbEndpoint();
  {
    // The block ends the setup connection's life before the export run opens its own connection.
    TDereviDB db(nullptr, maria.user, maria.password, maria.dsn, true);
    ASSERT_TRUE(db.ExecDerevi("CREATE TABLE page_bits (id INTEGER, b BIT(1))"));
    ASSERT_TRUE(db.ExecDerevi("INSERT INTO page_bits VALUES (1, b'1'), (2, b'0'), (3, NULL)"));
  }
  const std::string folder = testenv::newTempPath("-pages");
  std::filesystem::create_directory(folder);
  // With no progress window and no connection handed to Run, the run connects by itself.
  TXFerHTMLData run(nullptr);
  // Rows per page of -1 puts every row on the single page pLast.htm.
  ASSERT_TRUE(run.Run(htmltest::PageTemplate(folder, maria.dsn, maria.user, maria.password,
                                             "SELECT id, b FROM page_bits ORDER BY id", -1),
                      nullptr))
      << run.Failure();
  // Cells alternate id and bit value: b'1' shows as "1", b'0' as "0" and the NULL bit as an empty
  // cell.
  EXPECT_EQ(htmltest::CellValues(batchtest::ReadFile(folder + "/pLast.htm")),
            (std::vector<std::string>{"1", "1", "2", "0", "3", ""}));
}

}  // namespace

namespace {

TEST(HtmlPagesMariadb, EveryCatalogKindReachesThePageWholeOrIsRefusedByName) {
  REQUIRE_SERVER(testenv::TestServer(testenv::ServerKind::Mariadb));
  htmltest::ExpectCatalogKindsPublished(exporttest::MariadbEndpoint());
}

}  // namespace
