// Published pages from the PostgreSQL driver: a run that logs in with the template's protected
// password, spreads the rows over linked valid pages and escapes what the server sends.
#include "BatchTestSupport.h"
#include "ExportEndpoints.h"
#include "OdbcTestEnv.h"
#include "PageChecks.h"
#include "PgTestServer.h"
#include "XFerHTMLData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(HtmlPagesPostgres, RowsSpreadOverLinkedValidPagesWithTheirValuesEscaped) {
  REQUIRE_PG();
  const exporttest::Endpoint pg = exporttest::PostgresEndpoint();
  const std::string folder = testenv::newTempPath("-pages");
  std::filesystem::create_directory(folder);
  const THTMLFmt t = htmltest::PageTemplate(
      folder, pg.dsn, pg.user, pg.password,
      "SELECT n AS id, '<i>' || n || '</i> & ' || chr(8364) AS label, "
      "CASE WHEN n % 2 = 0 THEN NULL ELSE n * 1.5 END AS amount FROM generate_series(1, 60) n",
      25);
  TXFerHTMLData run(nullptr);
  ASSERT_TRUE(run.Run(t, nullptr)) << run.Failure();
  EXPECT_EQ(htmltest::PageFiles(folder), (std::vector<std::string>{"p1.htm", "p2.htm", "pLast.htm"}));
  htmltest::ExpectPagesValidAndLinked(folder);
  const std::vector<std::string> cells =
      htmltest::CellValues(batchtest::ReadFile(folder + "/pLast.htm"));
  ASSERT_EQ(cells.size(), 30u);
  EXPECT_EQ(cells[0], "51");
  EXPECT_EQ(cells[1], "&lt;i&gt;51&lt;/i&gt; &amp; &#8364;");
  EXPECT_EQ(cells[2], "76.5");
  EXPECT_EQ(cells[5], "");  // NULL
}

}  // namespace
