// The format catalogue: its lines, the wizard's list, saving and where the file lives.
#include "FormatCatalogue.h"

#include "Glob.h"
#include "OdbcTestEnv.h"
#include "TemplateBytes.h"

#include <QCoreApplication>
#include <QDir>

#include <fstream>

#include <gtest/gtest.h>

namespace {

const std::string kBlanks70(70, ' ');

// A line splits at its first run of 25 or more blanks followed by a comma. The description before
// that run is trimmed, and any later run with a comma stays in the format, as "Tight" shows.
TEST(FormatCatalogue, LinesSplitAtTheFirstRunOf25BlanksAndAComma) {
  struct Case {
    // Without such a run, the description is empty and the format is the text from character 25
    // on. So "short" gives "", and "Few blanks" plus 24 blanks (34 characters) gives its last 9
    // characters, 8 blanks and the comma, followed by "##".
    std::string line, description, format;
  } cases[] = {
      {"Zip code" + kBlanks70 + ",#####", "Zip code", "#####"},
      {"  Padded  " + kBlanks70 + ",#,###", "Padded", "#,###"},
      {"Thirty" + std::string(30, ' ') + ",$$", "Thirty", "$$"},
      {"Tight" + std::string(25, ' ') + ",a, b" + std::string(25, ' ') + ",c", "Tight",
       "a, b" + std::string(25, ' ') + ",c"},
      {"No separator here at all, really: XYZ", "", " really: XYZ"},
      {"short", "", ""},
      {"Few blanks" + std::string(24, ' ') + ",##", "", std::string(9, ' ') + ",##"},
  };
  for (const Case& c : cases) {
    const TFormatEntry entry = ParseFormatLine(c.line);
    EXPECT_EQ(entry.description, c.description) << c.line;
    EXPECT_EQ(entry.format, c.format) << c.line;
    // formatOfItem must take the same format straight from the raw line as ParseFormatLine does.
    EXPECT_EQ(formatOfItem(c.line), c.format) << c.line;
  }
}

TEST(FormatCatalogue, TheListStartsWithTheFourBuiltInEntries) {
  // The list holds the four built-in entries, with <<Custom>> first, and then the user's own lines
  // in order.
  const std::vector<std::string> items = PredefinedFormatItems({FormatLine("Mine", "@@-##")});
  ASSERT_EQ(items.size(), 5u);
  const char* masks[] = {"<<Custom>>", "###-##-####", "(###) ###-####", "#########", "@@-##"};
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(formatOfItem(items[i]), masks[i]);
  // A built-in item is padded with 50 blanks, unlike the 70 that saved lines use; either way the
  // run is over 25, so the split still works.
  EXPECT_EQ(items[1], "Social Security Number" + std::string(50, ' ') + ",###-##-####");
  // With no user lines, the list is only the four built-in entries.
  EXPECT_EQ(PredefinedFormatItems({}).size(), 4u);
}

TEST(FormatCatalogue, OnlyCompleteRowsAreSavedAsEntered) {
  // Rows with a blank description or a blank format are dropped. Line breaks, \n and \r alike,
  // become one blank each. A leading blank of the description is kept as entered.
  const std::vector<std::string> lines = FormatLinesOf({{" Lead", "#,###"},
                                                        {"No format", "  "},
                                                        {"", "##"},
                                                        {"Two\nlines", "#\r#"},
                                                        {"  ", ""}});
  EXPECT_EQ(lines, (std::vector<std::string>{" Lead" + kBlanks70 + ",#,###",
                                             "Two lines" + kBlanks70 + ",# #"}));
}

TEST(FormatCatalogue, SavedLinesReadBackAndAnEmptySaveKeepsTheFile) {
  // The folder does not exist yet, so saving must create it.
  const std::string path = testenv::newTempPath("") + "/folder/sFormat.dat";
  ASSERT_TRUE(SaveFormatLines(path, {FormatLine("A", "#,##"), FormatLine(" B", "$")}));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  // Each line ends in CR LF.
  EXPECT_EQ(bytes, "A" + kBlanks70 + ",#,##\r\n B" + kBlanks70 + ",$\r\n");
  // The saved " B" reads back as description "B", because parsing trims it.
  EXPECT_EQ(ParseFormatLine(ReadFormatLines(path)[1]).description, "B");
  EXPECT_TRUE(SaveFormatLines(path, {}));
  // Saving an empty list leaves the two earlier lines in the file instead of emptying it.
  EXPECT_EQ(ReadFormatLines(path).size(), 2u);
  // A missing file reads as no lines, not as a failure.
  EXPECT_TRUE(ReadFormatLines(path + ".missing").empty());
  // A path whose folder cannot be made makes the save return false.
  EXPECT_FALSE(SaveFormatLines("/proc/no-such/sFormat.dat", {FormatLine("A", "#")}));
}

TEST(FormatCatalogue, TheUsersFileLivesBesideTheSettingsAndTheProgramsIsAFallback) {
  int argc = 1;
  char name[] = "FormatCatalogueTests";
  char* argv[] = {name};
  // QCoreApplication must exist before applicationDirPath() can name the program's folder.
  QCoreApplication app(argc, argv);
  const std::string folder = testenv::newTempPath("");
  QDir().mkpath(QString::fromStdString(folder));
  // The settings file sits in the temporary folder, and the user's catalogue path is taken from
  // its folder.
  OpenSettingsKey(std::make_unique<QSettings>(QString::fromStdString(folder + "/Sabrel.conf"),
                                              QSettings::IniFormat));
  EXPECT_EQ(UserFormatCatalogue(), folder + "/sFormat.dat");
  // Before the user's file exists, the readable catalogue falls back to the one beside the
  // program.
  EXPECT_EQ(ReadableFormatCatalogue(),
            QCoreApplication::applicationDirPath().toStdString() + "/sFormat.dat");
  // Once the user's file is saved, it takes precedence over the program's file.
  ASSERT_TRUE(SaveFormatLines(UserFormatCatalogue(), {FormatLine("A", "#")}));
  EXPECT_EQ(ReadableFormatCatalogue(), folder + "/sFormat.dat");
  // The settings key opened above is closed so that it does not carry over into other tests.
  CloseSettingsKey();
}

}  // namespace
