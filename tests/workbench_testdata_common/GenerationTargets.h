#pragma once
// The data sources of the test-data suites: a SQLite file, a PostgreSQL or a MariaDB database,
// each with its own data source name and a shell to look at what a run wrote ("|" between values,
// a line per row). Runs are set up as the wizard proposes them, with a fixed seed and today.
#include "GenData.h"
#include "Host.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testdatatest {

enum class Engine { Sqlite, Postgres, Maria };

struct Target {
  Engine engine = Engine::Sqlite;
  std::string dsn, user, password, database;

  std::string Shell(const std::string& sql) const;
  // The first line of the output, trimmed.
  std::string Scalar(const std::string& sql) const;
  // The DDL type of a kind: "bool", "double", "stamp".
  std::string Type(const std::string& kind) const;
  // The rows of "SELECT count(*) " + `from`.
  long Count(const std::string& from) const;
  // `expression` as text, as the engine writes it.
  std::string AsText(const std::string& expression) const;
  // `name` in the engine's identifier quotes.
  std::string Quote(const std::string& name) const;
  // A condition that the bit or boolean `column` is set.
  std::string IsTrue(const std::string& column) const;
};

// The lines of a shell's output.
std::vector<std::string> Lines(const std::string& text);

Target SqliteTarget();
// Booleans as SQL_BIT unless other driver options are given ("" keeps the driver's defaults,
// which report booleans as text).
Target PostgresTarget(const std::string& driverOptions = "BoolsAsChar=0");
Target MariaTarget();

// Records what a run sends its window: "2", "1:<rows>", "4:<text>", "3"; `onRows` runs at each
// code 1.
class ProgressRecorder final : public MessageReceiver {
 public:
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
  std::vector<std::string> codes;
  std::function<void(long)> onRows;
};

// An engine over `table` of `target` with the wizard's proposal for every column (random data,
// no NULLs), `rows` rows, seed `seed` and a fixed today.
struct Generation {
  Generation(const Target& target, const TObjectName& table, int rows, std::uint32_t seed = 42);
  // A table of no owner, or on the search path.
  Generation(const Target& target, const std::string& table, int rows, std::uint32_t seed = 42)
      : Generation(target, TObjectName{"", table}, rows, seed) {}
  TTDFieldInfo& Column(const std::string& name);
  bool Run() { return gen->generate(); }

  std::vector<TTDFieldInfo> columns;
  TDGOptions options;
  ProgressRecorder window;
  std::unique_ptr<TGenData> gen;
};

}  // namespace testdatatest
