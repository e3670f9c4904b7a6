// The small text formats of the broker's configuration: settings file, numbers, query files,
// filter lines and connection-string values.
#include "BrokerSettings.h"
#include "BrokerTestFolder.h"
#include "CJobData.h"
#include "CPrivateProfile.h"
#include "FilterFile.h"
#include "LeadingInteger.h"
#include "QueryFile.h"

#include <gtest/gtest.h>

namespace {

// Leading blanks and one sign are skipped, and reading stops at the first non-digit: "30s" gives
// 30 and "1.5" gives 1. Text with no digits gives 0, and a value past the int range is clamped to
// INT_MAX or INT_MIN instead of wrapping.
TEST(LeadingInteger, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"15", 15},   {"  7", 7},       {"\t-3", -3}, {"+4", 4},         {"30s", 30},       {"1.5", 1},
      {"", 0},      {"abc", 0},       {"-", 0},     {"x12", 0},        {"0012", 12},      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.value) << '"' << c.text << '"';
}

// Section and key names match without regard to case. Values are trimmed unless quoted, and a line
// without "=" is passed over. A repeated key or section name counts only at its first appearance.
TEST(CPrivateProfile, ReadsLikeTheWindowsProfileFunctions) {
  BrokerTestFolder folder;
  folder.Write("settings.ini",
               "; broker settings\r\n"
               "[mutex]\r\n"
               "  NAME = Morvel Broker One  \r\n"
               "[LogLevel]\r\n"
               "level=4 (detail)\r\n"
               "Period=\r\n"
               "Quoted=\"  padded  \"\r\n"
               "Empty=\r\n"
               "Broken line without equals\r\n"
               "level=5\r\n"
               "[STARTUP]\r\n"
               "SHOW=0\r\n"
               "[LOGLEVEL]\r\n"
               "Extra=ignored, the first section of a name decides\r\n");
  CPrivateProfile profile(folder.Path() + "/settings.ini");
  // The value is trimmed on both sides, "  NAME = Morvel Broker One  " gives "Morvel Broker One",
  // and "MUTEX" finds "[mutex]".
  EXPECT_EQ(profile.GetString("MUTEX", "Name", "x"), "Morvel Broker One");
  // The fourth argument caps the result at that many characters: 6 keeps "Morvel".
  EXPECT_EQ(profile.GetString("Mutex", "Name", "x", 6), "Morvel");
  // "level=4 (detail)" reads as 4 from its leading digits. The later "level=5" in the same section
  // is never seen.
  EXPECT_EQ(profile.GetInt("LOGLEVEL", "LEVEL", 2), 4) << "the first key of a name wins";
  EXPECT_EQ(profile.GetInt("LogLevel", "Period", 15), 15) << "an empty number takes the default";
  // Surrounding quotes are removed, and the blanks inside them are kept.
  EXPECT_EQ(profile.GetString("LogLevel", "Quoted", ""), "  padded  ");
  // A key that is present with an empty value gives "", not the default.
  EXPECT_EQ(profile.GetString("LogLevel", "Empty", "default"), "");
  // "Extra" sits in a second [LOGLEVEL] section, which is ignored, so the default comes back.
  EXPECT_EQ(profile.GetString("LogLevel", "Extra", "none"), "none");
  EXPECT_EQ(profile.GetInt("STARTUP", "SHOW", 1), 0);
  EXPECT_EQ(profile.GetInt("STARTUP", "Missing", 42), 42);
  EXPECT_EQ(profile.GetString("Nowhere", "Name", "dflt"), "dflt");
}

TEST(BrokerSettings, DefaultsWhenTheFileOrItsKeysAreMissing) {
  BrokerTestFolder folder;
  BrokerSettings missing = ReadBrokerSettings(folder.Path());
  EXPECT_EQ(missing.mutexName, "");
  EXPECT_EQ(missing.show, 1);
  EXPECT_EQ(missing.logLevel, 2);
  EXPECT_EQ(missing.logPeriod, 15);

  // A 300-character name shows the cap below: only the first 254 characters are kept.
  QString longName(300, 'n');
  // FF FE marks the file as UTF-16 little-endian, and the text's UTF-16 code units are appended
  // after it as raw bytes.
  QByteArray utf16("\xFF\xFE", 2);
  QString text = "[MUTEX]\nName=" + longName + "\n[LogLevel]\nPeriod=30 days\n[StartUp]\nshow=abc\n";
  utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  folder.Write("Morvel Broker.ini", utf16);
  BrokerSettings read = ReadBrokerSettings(folder.Path());
  EXPECT_EQ(read.mutexName, longName.left(254));
  EXPECT_EQ(read.logPeriod, 30);
  EXPECT_EQ(read.logLevel, 2);
  // Unlike an empty value, which takes the default, "abc" is a value and reads as 0. Meanwhile "30
  // days" gives 30 from its leading digits.
  EXPECT_EQ(read.show, 0) << "a value without digits reads as 0, not as the default";
}

// BOM removal, CR LF to LF, removal of <!-- --> comments (also across lines) and trimming of both
// ends. Blanks around a comment stay: "a <!-- one --> , b" gives "a  , b". An unclosed "<!--"
// stays as text, and a lone CR is kept.
TEST(QueryFile, JoinsLinesCutsCommentsAndTrims) {
  struct Case {
    QByteArray bytes;
    const char* text;
  };
  const Case cases[] = {
      {"SELECT 1", "SELECT 1"},
      {"\xEF\xBB\xBFSELECT 1\r\nFROM t\r\n", "SELECT 1\nFROM t"},
      {"<!-- head -->\nSELECT a <!-- one --> , b <!--two-->FROM t\n", "SELECT a  , b FROM t"},
      {"<!--\r\nmulti\r\nline\r\n-->\r\nUPDATE t SET x = 1\r\n", "UPDATE t SET x = 1"},
      {"SELECT '<!--' <!-- not closed", "SELECT '<!--' <!-- not closed"},
      {"a\rb\n", "a\rb"},
      {"  \n\t\n", ""},
      {"", ""},
      {"fail", "fail"},
  };
  for (const Case& c : cases) EXPECT_EQ(QueryTextFromBytes(c.bytes).text, c.text) << c.bytes.toStdString();
}

// A trailing ";" and everything after it are cut off. The {…} form sets braced to 1, and a missing
// ")" is still accepted. Leading "=" signs are skipped, so "==#B#=F(x)" gives column "#B#".
TEST(FilterFile, ParsesBothFormsWithChains) {
  struct Case {
    const char* line;
    ST_Filter filter;
  };
  const Case cases[] = {
      {"#B#=BASE64_ENCODING(#A#)", {"#B#", "BASE64_ENCODING", "#A#", "", 0}},
      {"#B#=BASE64_ENCODING(#A#);", {"#B#", "BASE64_ENCODING", "#A#", "", 0}},
      {"#B#=BASE64_ENCODING(#A#)LEFT(1,xy)^RIGHT(0,z);rest", {"#B#", "BASE64_ENCODING", "#A#", "LEFT(1,xy)^RIGHT(0,z)", 0}},
      {"#B#={BASE64_DECODING(#A#)LEFT(1,2)}", {"#B#", "BASE64_DECODING", "#A#", "LEFT(1,2)", 1}},
      {"#B#={BASE64_DECODING(#A#)}", {"#B#", "BASE64_DECODING", "#A#", "", 1}},
      {"#B#=BASE64_ENCODING(#A#", {"#B#", "BASE64_ENCODING", "#A#", "", 0}},
      {"==#B#=F(x)", {"#B#", "F", "x", "", 0}},
  };
  for (const Case& c : cases) {
    std::optional<ST_Filter> parsed = ParseFilterLine(c.line);
    ASSERT_TRUE(parsed) << c.line;
    EXPECT_EQ(parsed->column, c.filter.column) << c.line;
    EXPECT_EQ(parsed->function, c.filter.function) << c.line;
    EXPECT_EQ(parsed->argument, c.filter.argument) << c.line;
    EXPECT_EQ(parsed->chain, c.filter.chain) << c.line;
    EXPECT_EQ(parsed->braced, c.filter.braced) << c.line;
  }
  // Each of these is rejected: no "=", no "(…)", an empty column, an empty function name, or a
  // lone "{".
  for (const char* malformed : {"#B#", "#B#=BASE64_ENCODING", "=F(x)", "#B#=(x)", "#B#={"}) {
    EXPECT_FALSE(ParseFilterLine(malformed)) << malformed;
  }
}

// Blanks are removed throughout a line, so "LEFT(1, a b)" becomes "LEFT(1,ab)" and "F( #X# )"
// yields argument "#X#". Empty and blank-only lines yield no filter.
TEST(FilterFile, BlanksAndEmptyLinesGoAndTheFirstBadLineIsReported) {
  FilterFileContent content = ParseFilterText("#A# = F( #X# ) LEFT(1, a b)\n\n   \n#B#={G(#Y#)}");
  ASSERT_EQ(content.filters.size(), 2u);
  EXPECT_EQ(content.filters[0].argument, "#X#");
  EXPECT_EQ(content.filters[0].chain, "LEFT(1,ab)");
  EXPECT_EQ(content.filters[1].braced, 1);
  EXPECT_TRUE(content.malformedLine.isEmpty());

  content = ParseFilterText("#A#=F(#X#)\nno filter here\n#B#=G(#Y#)");
  // The bad line is reported with its blanks removed as well: "no filter here" becomes
  // "nofilterhere".
  EXPECT_EQ(content.malformedLine, "nofilterhere");
}

// User is read from UID or User ID, and password from Password or PWD, without regard to case. The
// first matching item wins: "UID=a;User ID=b" gives "a". A blank before the key stops it matching,
// as does a longer key such as "UIDX". A braced value may hold ";", and "}}" inside it stands for
// "}": "{a;b}}c}" gives "a;b}c".
TEST(GetConnectionValue, FindsUserAndPasswordItems) {
  struct Case {
    const char* connectionString;
    const char* user;
    const char* password;
  };
  const Case cases[] = {
      {"Driver=x;user id=scott;PWD=tiger", "scott", "tiger"},
      {"UID=a;User ID=b;Password=p;PWD=q", "a", "p"},
      {"Driver=x; UID=spaced; PWD=spaced", "", ""},
      {"Uid=u;pwd=", "u", ""},
      {"Driver=x;Password={a;b}}c};UID=after", "after", "a;b}c"},
      {"", "", ""},
      {"UIDX=no;PWDX=no", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CJobData::GetConnectionValue(c.connectionString, ConnectionValueKey::User), c.user) << c.connectionString;
    EXPECT_EQ(CJobData::GetConnectionValue(c.connectionString, ConnectionValueKey::Password), c.password)
        << c.connectionString;
  }
}

// Levels 1 and 5 have their own names; 0 and 9 fall outside and both name Broker_Error_Only.
TEST(BrokerLogLevel, NamesLevelsOutsideTheRangeAsErrorOnly) {
  EXPECT_EQ(BrokerLogLevelName(1), "Broker_Nolog");
  EXPECT_EQ(BrokerLogLevelName(5), "Broker_Developer");
  EXPECT_EQ(BrokerLogLevelName(0), "Broker_Error_Only");
  EXPECT_EQ(BrokerLogLevelName(9), "Broker_Error_Only");
}

}  // namespace
