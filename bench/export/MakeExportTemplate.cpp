// Writes the export templates the benchmark runs.
// Usage: MakeExportTemplate text FILE DSN USER PASSWORD OUTPUT SEPARATOR SELECT
//        MakeExportTemplate transfer FILE SRC_DSN SRC_USER SRC_PASSWORD DST_DSN DST_USER
//                           DST_PASSWORD TABLE SELECT COLUMN...
//        MakeExportTemplate html FILE DSN USER PASSWORD FOLDER PREFIX ROWS_PER_PAGE HEADER FOOTER
//                           HEADING_CELL EVEN_ROW ODD_ROW EVEN_CELL ODD_CELL SELECT
//        MakeExportTemplate propose SRC_DSN SRC_USER SRC_PASSWORD DST_DSN DST_USER DST_PASSWORD
//                           TABLE SELECT
//          creates TABLE on the target with the statement the export wizard proposes for SELECT
//          and prints it.
#include "CreateTable.h"
#include "ExpFmt.h"
#include "HTMLFmt.h"
#include "Todbc.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (kind == "text" && argc == 9) {
    TExpFmt t(argv[2], '1');
    return t.SetTextExport(argv[4], argv[5], argv[3], argv[6], argv[7], false, false, argv[8], 0) &&
                   t.WriteToFile()
               ? 0
               : 1;
  }
  if (kind == "transfer" && argc > 11) {
    TExpFmt t(argv[2], '0');
    TTargetFieldList fields;
    for (int i = 11; i < argc; ++i) fields.push_back({argv[i], 1});
    t.SetTargetFields(fields);
    return t.SetTransfer(argv[4], argv[5], argv[3], argv[7], argv[8], argv[6], argv[9], "",
                         argv[10], "") &&
                   t.WriteToFile()
               ? 0
               : 1;
  }
  if (kind == "html" && argc == 17) {
    using Field = THTMLFmt::Field;
    THTMLFmt t;
    t.setFileName(argv[2]);
    const std::pair<Field, const char*> fields[] = {
        {Field::DataSource, argv[3]}, {Field::User, argv[4]},         {Field::TargetFolder, argv[6]},
        {Field::Prefix, argv[7]},     {Field::HeaderFile, argv[9]},   {Field::FooterFile, argv[10]},
        {Field::HeadingCell, argv[11]}, {Field::EvenRow, argv[12]},   {Field::OddRow, argv[13]},
        {Field::EvenColumn, argv[14]}, {Field::OddColumn, argv[15]}};
    for (const auto& [field, value] : fields) t.Set(field, value);
    t.SetRowsPerPage(std::stoi(argv[8]));
    t.SelectText = argv[16];
    return t.SetPassword(argv[5]) && t.writeToFile() ? 0 : 1;
  }
  if (kind == "propose" && argc == 10) {
    TDereviDB source(nullptr, argv[3], argv[4], argv[2], true);
    TDereviDB target(nullptr, argv[6], argv[7], argv[5], true);
    std::vector<TDBFields> columns;
    if (!source.Connected || !target.Connected || !source.Prepare(argv[9]) ||
        !source.GetResultColumns(columns, nullptr))
      return 1;
    std::string table = argv[8];
    const std::string create = BuildCreateTable(table, columns, CreateTableTargetOf(target));
    std::printf("%s\n", create.c_str());
    return target.ExecDerevi(create) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: see the opening comment of MakeExportTemplate.cpp\n");
  return 2;
}
