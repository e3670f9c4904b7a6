// The job executor with MariaDB on one or both sides, PostgreSQL or SQLite on the other, and
// hostile values written for MariaDB's reading of backslashes and comments.
#include "ExecutorScenarios.h"
#include "HostileValueScenarios.h"

namespace executortest {
namespace {

INSTANTIATE_TEST_SUITE_P(Routes, ExecutorScenario,
                         ::testing::Values(Route{Engine::Maria, Engine::Postgres, "MariaToPostgres"},
                                           Route{Engine::Postgres, Engine::Maria, "PostgresToMaria"},
                                           Route{Engine::Maria, Engine::Maria, "MariaToMaria"},
                                           Route{Engine::Sqlite, Engine::Maria, "SqliteToMaria"}),
                         RouteName);

// "#" starts a comment on MariaDB: a value after it is refused, and a quote inside it opens nothing.
const std::vector<HostileCase> kHashCommentCases = {
    {"HashCommentBeforeLiteral", "INSERT INTO dst (id, note) VALUES (#id#, 'x') # '#note#'", "\n, (99, 0x70776e) #",
     false},
    {"ApostropheInHashComment", "INSERT INTO dst (id, note) # it's\nVALUES (#id#, '#note#')", "it's \\ here", true},
};

std::vector<HostileParam> MariaParams() {
  const std::vector<Destination> destinations = {Destination::MariaEscapes, Destination::MariaNoEscapes};
  std::vector<HostileParam> params = HostileParams(kHostileCases, destinations);
  for (const HostileParam& param : HostileParams(kHashCommentCases, destinations)) params.push_back(param);
  return params;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileValue, ::testing::ValuesIn(MariaParams()), HostileParamName);

}  // namespace
}  // namespace executortest
