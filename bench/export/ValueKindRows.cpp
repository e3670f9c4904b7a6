// The rows of the value-kinds transfer benchmark: PostgreSQL's common value kinds repeated to any
// number of rows, and the check of every value a MariaDB table holds of them.
// Usage: ValueKindRows make DSN USER PASSWORD ROWS
//          (PostgreSQL) creates the table of value kinds and kind_rows, ROWS rows made from it on
//          the server; prints the SELECT that reads kind_rows
//        ValueKindRows columns
//          prints the columns of kind_rows, one a line
//        ValueKindRows insert TABLE
//          prints MariaDB's INSERT of one row of kind_rows into TABLE
//        ValueKindRows check DSN USER PASSWORD TABLE ROWS
//          (MariaDB) reads every value of TABLE cast to text by the server and compares it with
//          the value kinds' text; prints the first differences and exits 1 on any
#include "LeanOdbc.h"
#include "ValueKinds.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using valuekinds::Kind;
using valuekinds::Server;
using valuekinds::Text;

constexpr const char* kRowsTable = "kind_rows";
// A value longer than this is kept in the first round of the kinds' rows only: 1,000,000 rows
// of 1 MB values would fill the disk rather than measure the transfer.
constexpr std::size_t kRepeatedBytes = 1000;
constexpr int kShownDifferences = 10;

std::vector<Kind> Kinds() { return valuekinds::CommonKindsOf(Server::Postgres); }

bool IsLong(const Kind& kind, const Text& text) {
  if (!text) return false;
  if (kind.form == valuekinds::Form::Binary) return text->size() / 2 > kRepeatedBytes;
  return kind.form == valuekinds::Form::Text && text->size() > kRepeatedBytes;
}

// The value kind_rows holds in row `id` (from 1) of `kind` (number `c`): the kinds' rows in turn.
Text ExpectedValue(const valuekinds::Rows& kindRows, std::size_t c, const Kind& kind, long id) {
  const std::size_t round = kindRows.size();
  const Text& text = kindRows[std::size_t(id - 1) % round][c];
  return std::size_t(id) > round && IsLong(kind, text) ? std::nullopt : text;
}

int Make(SQLHDBC dbc, long rows) {
  const std::vector<Kind> kinds = Kinds();
  std::string error = valuekinds::CreateValueKinds(dbc, Server::Postgres, kinds);
  if (error.empty()) error = valuekinds::CreateValueKindsTable(dbc, Server::Postgres, kinds, kRowsTable);
  const std::size_t round = valuekinds::ExpectedText(kinds).size();
  std::string values;
  for (const Kind& kind : kinds) {
    const std::string column = "v." + valuekinds::Quoted(Server::Postgres, kind.column);
    const bool mayBeLong = kind.form == valuekinds::Form::Text || kind.form == valuekinds::Form::Binary;
    values += ", " + (mayBeLong ? "CASE WHEN i <= " + std::to_string(round) + " OR octet_length(" + column +
                                      ") <= " + std::to_string(kRepeatedBytes) + " THEN " + column + " END"
                                : column);
  }
  const std::string insert = "INSERT INTO " + std::string(kRowsTable) + " (" +
                             valuekinds::ColumnList(Server::Postgres, kinds) + ") SELECT i" + values +
                             " FROM generate_series(1, " + std::to_string(rows) + ") AS i JOIN " +
                             valuekinds::kTable + " v ON v.id = (i - 1) % " + std::to_string(round) + " + 1";
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  SQLHSTMT statement = SQL_NULL_HSTMT;
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
  CheckOdbc(SQLExecDirect(statement, (SQLCHAR*)insert.c_str(), SQL_NTS), SQL_HANDLE_STMT, statement, "INSERT");
  const std::string analyze = std::string("ANALYZE ") + kRowsTable;
  CheckOdbc(SQLExecDirect(statement, (SQLCHAR*)analyze.c_str(), SQL_NTS), SQL_HANDLE_STMT, statement, "ANALYZE");
  std::printf("SELECT %s FROM %s\n", valuekinds::ColumnList(Server::Postgres, kinds).c_str(), kRowsTable);
  return 0;
}

int Check(SQLHDBC dbc, const std::string& table, long rows) {
  const std::vector<Kind> kinds = Kinds();
  const valuekinds::Rows kindRows = valuekinds::ExpectedText(kinds);
  long id = 0;
  int differing = 0;
  std::vector<Text> wanted(kinds.size());
  const std::string error =
      valuekinds::ForEachRowAsText(dbc, Server::Mariadb, kinds, table, [&](std::vector<Text>& row) {
        ++id;
        for (std::size_t c = 0; c < kinds.size(); ++c) wanted[c] = ExpectedValue(kindRows, c, kinds[c], id);
        if (row == wanted) return true;
        for (const std::string& difference : valuekinds::Differences(kinds, {wanted}, {row}))
          if (differing++ < kShownDifferences) std::fprintf(stderr, "id %ld: %s\n", id, difference.c_str());
        return true;
      });
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  if (id != rows) std::fprintf(stderr, "%s holds %ld rows instead of %ld\n", table.c_str(), id, rows);
  if (differing) std::fprintf(stderr, "%d values differ\n", differing);
  if (!error.empty() || id != rows || differing) return 1;
  std::printf("%ld rows of %zu value kinds, every value as due\n", rows, kinds.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "columns" && argc == 2) {
    std::printf("id\n");
    for (const Kind& kind : Kinds()) std::printf("%s\n", kind.column.c_str());
    return 0;
  }
  if (command == "insert" && argc == 3) {
    const std::vector<Kind> kinds = Kinds();
    std::string marks = "?";
    for (std::size_t i = 0; i < kinds.size(); ++i) marks += ", ?";
    std::printf("INSERT INTO %s (%s) VALUES (%s)\n", valuekinds::Quoted(Server::Mariadb, argv[2]).c_str(),
                valuekinds::ColumnList(Server::Mariadb, kinds).c_str(), marks.c_str());
    return 0;
  }
  if ((command == "make" && argc == 6) || (command == "check" && argc == 7)) {
    SQLHENV env = NewOdbcEnvironment();
    SQLHDBC dbc = ConnectOdbc(env, argv[2], argv[3], argv[4]);
    return command == "make" ? Make(dbc, std::stol(argv[5])) : Check(dbc, argv[5], std::stol(argv[6]));
  }
  std::fprintf(stderr, "usage: see the opening comment of ValueKindRows.cpp\n");
  return 2;
}
