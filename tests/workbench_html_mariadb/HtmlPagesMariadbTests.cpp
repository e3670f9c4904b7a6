// Published pages from the MariaDB driver: rows spread over linked valid pages, utf8mb4 text
// (a 4-byte character too) and markup the server sends escaped.
#include "ExportEndpoints.h"
#include "PageChecks.h"
#include "PageValueKinds.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlPagesMariadb, RowsSpreadOverLinkedValidPagesWithTheirValuesEscaped) {
  REQUIRE_SERVER(testenv::TestServer(testenv::ServerKind::Mariadb));
  const exporttest::Endpoint maria = exporttest::MariadbEndpoint();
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

}  // namespace
