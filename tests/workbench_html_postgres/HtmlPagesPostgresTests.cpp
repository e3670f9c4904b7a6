// Published pages from the PostgreSQL driver: a run that logs in with the template's protected
// password, spreads the rows over linked valid pages and escapes what the server sends.
#include "ExportEndpoints.h"
#include "PageChecks.h"
#include "PageValueKinds.h"
#include "PgTestServer.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlPagesPostgres, RowsSpreadOverLinkedValidPagesWithTheirValuesEscaped) {
  REQUIRE_PG();
  const exporttest::Endpoint pg = exporttest::PostgresEndpoint();
  htmltest::ExpectSixtyRowsPublished(
      pg.dsn, pg.user, pg.password,
      "SELECT n AS id, '<i>' || n || '</i> & ' || chr(8364) || chr(128512) AS label, "
      "CASE WHEN n % 2 = 0 THEN NULL ELSE n * 1.5 END AS amount FROM generate_series(1, 60) n");
}

TEST(HtmlPagesPostgres, EveryValueKindReachesThePageAsItsText) {
  REQUIRE_PG();
  htmltest::ExpectValueKindsPublished(exporttest::PostgresEndpoint());
}

}  // namespace

namespace {

TEST(HtmlPagesPostgres, EveryCatalogKindReachesThePageWholeOrIsRefusedByName) {
  REQUIRE_SERVER(testenv::TestServer(testenv::ServerKind::Postgres));
  htmltest::ExpectCatalogKindsPublished(exporttest::PostgresEndpoint());
}

}  // namespace
