// Runs the test-data engine once: ROWS rows into TABLE (id, name, amount, placed) in one
// transaction committed at the end, with a fixed seed. The id is a key sequence, the name a mask,
// the amount a random number with decimals, the date a random date of 2000 to 2020.
// The columns' driver types come from COLUMNS, as the generator's window holds them from the
// catalog read when the table was chosen; a run reads the catalog again only on its own
// connection. `--columns` writes that file: the catalog's type number and name of each column,
// one column a line.
// Usage: GenerateRows DSN USER PASSWORD TABLE ROWS COLUMNS
//        GenerateRows --columns DSN USER PASSWORD TABLE > COLUMNS
#include "GenData.h"
#include "Glob.h"
#include "Todbc.h"

#include <QCoreApplication>
#include <QDateTime>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Prints each column of `table` as "type-number type-name"; 0 when the catalog named any.
int PrintColumnTypes(const char* dsn, const char* user, const char* password, const char* table) {
  TDereviDB db(user, password, dsn, "");
  std::vector<TDBFields> fields;
  db.getColumnInfo(table, &fields);
  for (const TDBFields& field : fields) std::printf("%d %s\n", int(field.SQLType), field.TypeName.c_str());
  return fields.empty() ? 1 : 0;
}

// The driver types of `columns`, a line each from `path`; false when the file does not hold one
// well-formed line for every column.
bool ReadColumnTypes(const char* path, std::vector<TTDFieldInfo>& columns) {
  std::ifstream in(path);
  std::string line;
  for (TTDFieldInfo& column : columns) {
    if (!std::getline(in, line)) return false;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || space + 1 == line.size()) return false;
    const auto [end, error] = std::from_chars(line.data(), line.data() + space, column.dataType);
    if (error != std::errc() || end != line.data() + space) return false;
    column.typeName = line.substr(space + 1);
  }
  return !std::getline(in, line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--columns") == 0) return PrintColumnTypes(argv[2], argv[3], argv[4], argv[5]);
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s DSN USER PASSWORD TABLE ROWS COLUMNS\n       %s --columns DSN USER PASSWORD TABLE\n",
                 argv[0], argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  std::vector<TTDFieldInfo> columns(4);
  if (!ReadColumnTypes(argv[6], columns)) {
    std::fprintf(stderr, "%s does not hold a type line for each of the %zu columns\n", argv[6], columns.size());
    return 2;
  }
  const char* const names[] = {"id", "name", "amount", "placed"};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    columns[i].name = names[i];
    columns[i].kind = kKindFormatted;
    columns[i].nullPercent = 0;
  }
  columns[0].isPrimaryKey = true;
  columns[1].format = "name ######";
  columns[2].rangeFrom = "0";
  columns[2].rangeTo = "100000";
  columns[2].allowDecimals = true;
  columns[3].rangeFrom = DateTimeToCommaText(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  columns[3].rangeTo = DateTimeToCommaText(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
  columns[3].withTime = false;
  TDGOptions options;
  options.tableName = argv[4];
  options.table.Name = argv[4];
  options.rowCount = argv[5];
  options.useTransaction = true;
  TGenData engine(nullptr, &columns, &options, argv[1], argv[2], argv[3]);
  engine.SeedSource = [] { return 42u; };
  return engine.generate() ? 0 : 1;
}
