// Runs the test-data engine once: ROWS rows into TABLE (id, name, amount, placed) in one
// transaction committed at the end, with a fixed seed. The id is a key sequence, the name a mask,
// the amount a random number with decimals, the date a random date of 2000 to 2020.
// Usage: GenerateRows DSN USER PASSWORD TABLE ROWS
#include "GenData.h"
#include "Glob.h"
#include "Todbc.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s DSN USER PASSWORD TABLE ROWS\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  std::vector<TTDFieldInfo> columns(4);
  const struct {
    const char* name;
    int type;
  } shape[] = {{"id", SQL_INTEGER}, {"name", SQL_VARCHAR}, {"amount", SQL_DOUBLE}, {"placed", SQL_TYPE_DATE}};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    columns[i].name = shape[i].name;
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
  // The driver's own type names: the catalog's, read at the run, are what the engine binds.
  TDereviDB db(argv[2], argv[3], argv[1], "");
  std::vector<TDBFields> fields;
  db.getColumnInfo(argv[4], &fields);
  for (std::size_t i = 0; i < columns.size() && i < fields.size(); ++i) {
    columns[i].dataType = fields[i].SQLType;
    columns[i].typeName = fields[i].TypeName;
  }
  return engine.generate() ? 0 : 1;
}
