// The export wizard's decisions without its widgets: separators, paths, cells, table entries, the
// temporary template's name and the recent-template list.
#include "ExportWizardRules.h"
#include "Glob.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <fstream>

namespace {

// Each wizard choice maps to the separator written. Braced names such as {TAB} stand for a
// character, and surrounding blanks are trimmed, so " , " gives ",". A choice that trims to
// nothing gives no separator, and "||" is kept whole.
TEST(ExportWizardRules, SeparatorsPathsCellsAndEntries) {
  const struct { const char* choice; const char* separator; } separators[] = {
      {"{TAB}", "\t"}, {" {SPACE} ", " "}, {"{NONE}", ""}, {" , ", ","}, {"||", "||"}, {"   ", ""}};
  for (const auto& c : separators) EXPECT_EQ(SeparatorFromChoice(c.choice), c.separator) << c.choice;

  EXPECT_EQ(JoinOutputPath("/tmp", "a.txt"), "/tmp/a.txt");
  EXPECT_EQ(JoinOutputPath("/tmp/", "a.txt"), "/tmp/a.txt");
  // A blank folder leaves the file name alone, without a leading slash.
  EXPECT_EQ(JoinOutputPath("  ", "a.txt"), "a.txt");

  TDBFields name{"Name", "VARCHAR", 40, 12};
  TDBFields wide{"W", "NVARCHAR", 8, -9};
  TDBFields id{"ID", "INTEGER", 11, 4};
  TDBFields declared{"Name", "varchar(40)", 40, 12};
  // A cell reads as the name, " - " and the lowercased type. A bare VARCHAR or NVARCHAR gains its
  // size in parentheses, INTEGER gains none, and a type already written with its size is only
  // lowercased.
  EXPECT_EQ(ColumnCellText(declared), "Name - varchar(40)");
  EXPECT_EQ(ColumnCellText(name), "Name - varchar(40)");
  EXPECT_EQ(ColumnCellText(wide), "W - nvarchar(8)");
  EXPECT_EQ(ColumnCellText(id), "ID - integer");
}

// The summary of a transfer says which of the four table choices was made.
TEST(ExportWizardRules, ATableSummaryNamesTheChosenTarget) {
  const struct { int option; const char* line; } cases[] = {
      {2, "Export to: Existing table in current database."},
      {3, "Export to: New table in current database."},
      {4, "Export to: Existing table in another database."},
      {5, "Export to: New table in another database."}};
  for (const auto& c : cases) {
    const std::vector<std::string> lines = TableSummary(c.option, "people", "insert into people (a) values(?)");
    // Only the second and third summary lines are checked; asserting the size first keeps the
    // indexing inside the vector.
    ASSERT_GE(lines.size(), 3u) << c.option;
    EXPECT_EQ(lines[1], c.line);
    EXPECT_EQ(lines[2], "Target table name: people");
  }
}

TEST(ExportWizardRules, TheTemporaryTemplateNeverTakesAnExistingFile) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  // The bare name fmtTemp.sxt comes first. Once it and fmtTemp1.sxt exist, the next free numbered
  // name is fmtTemp2.sxt.
  EXPECT_EQ(UnusedTemplatePath(folder), folder + "/fmtTemp.sxt");
  std::ofstream(folder + "/fmtTemp.sxt") << "mine";
  std::ofstream(folder + "/fmtTemp1.sxt") << "mine too";
  EXPECT_EQ(UnusedTemplatePath(folder), folder + "/fmtTemp2.sxt");
}

TEST(ExportWizardRules, RecentTemplatesKeepTenAndRememberTheLast) {
  QTemporaryDir dir;
  // The settings go to an INI file inside a temporary folder, so the test reads and writes nothing
  // else. CloseSettingsKey at the end releases it.
  OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat));
  WriteSetting("MRFormat0", "a.sxt");
  WriteSetting("MRFormat1", "  ");
  WriteSetting("MRFormat2", "b.sxt");
  // The blank MRFormat1 entry is skipped when reading, so two names come back.
  EXPECT_EQ(ReadRecentTemplates(), (std::vector<std::string>{"a.sxt", "b.sxt"}));

  RememberTemplate(ReadRecentTemplates(), "c.sxt");
  EXPECT_EQ(ReadRecentTemplates(), (std::vector<std::string>{"a.sxt", "b.sxt", "c.sxt"}));
  EXPECT_EQ(ReadLastTemplate(), "c.sxt");

  // A name already in the list is not stored twice, but it still becomes the last template.
  RememberTemplate(ReadRecentTemplates(), "a.sxt");
  EXPECT_EQ(ReadRecentTemplates().size(), 3u) << "a known name is not added again";
  EXPECT_EQ(ReadLastTemplate(), "a.sxt");

  std::vector<std::string> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(std::to_string(i) + ".sxt");
  // The ten given names fill the list, so "new.sxt" is left out of it yet is still remembered as
  // the last one.
  RememberTemplate(ten, "new.sxt");
  EXPECT_EQ(ReadRecentTemplates(), ten) << "a full list takes no eleventh name";
  EXPECT_EQ(ReadLastTemplate(), "new.sxt");
  CloseSettingsKey();
}

}  // namespace
