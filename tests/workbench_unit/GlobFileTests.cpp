// Typed file fields and the freedesktop ".sql" association.
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// A file descriptor on a new temporary file, closed at the end.
class TypedFileTest : public ::testing::Test {
 protected:
  // Each test gets a new, truncated file opened for reading and writing, so after a rewind the
  // readers see only what that test wrote.
  void SetUp() override {
    path = testenv::newTempPath(".bin");
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GT(fd, 0);
  }
  void TearDown() override { ::close(fd); }
  // Writers and readers share the descriptor's offset, so every read phase must start with a
  // rewind or it would begin at the end of the file.
  void rewind() { ::lseek(fd, 0, SEEK_SET); }
  off_t position() { return ::lseek(fd, 0, SEEK_CUR); }
  // Writes bytes past the typed writers, so a test can lay down fields those writers would never
  // produce.
  void writeRaw(const std::string& bytes) { ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  std::string path;
  int fd = -1;
};

// Each writer returns the bytes it wrote and each reader the bytes it consumed. An int or a bool
// takes 4; a string takes a 4-byte count plus its text.
TEST_F(TypedFileTest, FieldsRoundTripWithTheirByteCounts) {
  EXPECT_EQ(FileWriteInt(fd, -2), 4);
  EXPECT_EQ(FileWriteBool(fd, true), 4);
  // "Größe" is 7 bytes in UTF-8, because ö and ß take two bytes each, so the field is 4 + 7 = 11.
  EXPECT_EQ(FileWriteString(fd, "Größe"), 4 + 7);
  EXPECT_EQ(FileWriteString(fd, ""), 4);
  // Five characters after a 4-byte count make 9; no terminating NUL is stored.
  EXPECT_EQ(FileWriteChars(fd, "chars"), 9);
  rewind();
  std::int32_t number = 0;
  bool flag = false;
  // empty starts as "x" to show that reading a zero-length field clears the target instead of
  // leaving it unchanged.
  std::string text, empty = "x";
  char buffer[16];
  EXPECT_EQ(FileReadInt(fd, number), 4);
  EXPECT_EQ(FileReadBool(fd, flag), 4);
  EXPECT_EQ(FileReadString(fd, text), 11);
  EXPECT_EQ(FileReadString(fd, empty), 4);
  EXPECT_EQ(FileReadChars(fd, buffer, sizeof buffer), 9);
  EXPECT_EQ(number, -2);
  EXPECT_TRUE(flag);
  EXPECT_EQ(text, "Größe");
  EXPECT_EQ(empty, "");
  EXPECT_STREQ(buffer, "chars");
}

TEST_F(TypedFileTest, LayoutIsLittleEndianWithoutPadding) {
  FileWriteInt(fd, 0x01020304);
  FileWriteBool(fd, false);
  FileWriteString(fd, "ab");
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The int 0x01020304 appears lowest byte first, false takes four zero bytes, and "ab" follows a
  // count of 2. That makes 14 bytes, with nothing between the fields.
  EXPECT_EQ(bytes, std::string("\x04\x03\x02\x01\0\0\0\0\x02\0\0\0ab", 14));
}

// A bool field is a 4-byte integer, so a 7 written as an int still reads back as true.
TEST_F(TypedFileTest, AnyNonZeroBoolReadsTrue) {
  FileWriteInt(fd, 7);
  rewind();
  bool flag = false;
  EXPECT_EQ(FileReadBool(fd, flag), 4);
  EXPECT_TRUE(flag);
}

// The count is 5, so the reader consumes 4 + 5 = 9 bytes even though the text ends at the NUL.
// This keeps the following int readable.
TEST_F(TypedFileTest, TextStopsAtAnEmbeddedNulButTheWholeFieldIsConsumed) {
  FileWriteInt(fd, 5);
  writeRaw(std::string("ab\0cd", 5));
  FileWriteInt(fd, 9);
  rewind();
  std::string text;
  EXPECT_EQ(FileReadString(fd, text), 9);
  EXPECT_EQ(text, "ab");
  std::int32_t next = 0;
  EXPECT_EQ(FileReadInt(fd, next), 4);
  EXPECT_EQ(next, 9);
}

// The 300-byte field is cut to 255 characters plus a NUL in the 256-byte buffer. The reader still
// reports 304 consumed and leaves the offset there, so the next int reads 42.
TEST_F(TypedFileTest, LongFieldIntoASmallBufferIsCutAndSkipped) {
  FileWriteString(fd, std::string(300, 'z'));
  FileWriteInt(fd, 42);
  rewind();
  char buffer[256];
  // Filling with 'q' means a strlen of 255 proves the reader wrote the terminator itself.
  std::memset(buffer, 'q', sizeof buffer);
  EXPECT_EQ(FileReadChars(fd, buffer, sizeof buffer), 304);
  EXPECT_EQ(std::strlen(buffer), 255u);
  EXPECT_EQ(position(), 304);
  std::int32_t next = 0;
  FileReadInt(fd, next);
  EXPECT_EQ(next, 42);
}

// Each case's bytes cannot form a whole string field. Both string readers must return -1 and leave
// an empty result.
TEST_F(TypedFileTest, DamagedFieldsAreFailures) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"ShortCount", std::string("\x02\0", 2)},
      {"NegativeCount", std::string("\xFF\xFF\xFF\xFF", 4)},
      {"CountBeyondTheEnd", std::string("\x10\0\0\0abc", 7)},
      {"HugeCount", std::string("\xFF\xFF\xFF\x7F", 4)},
      {"Empty", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's file is reused across the loop, so each case truncates and rewinds before
    // writing its bytes.
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    rewind();
    writeRaw(c.bytes);
    rewind();
    // The target is filled with "previous" to show that a failure clears it.
    std::string text = "previous";
    EXPECT_EQ(FileReadString(fd, text), -1);
    EXPECT_EQ(text, "");
    rewind();
    // Prefilled for the same reason: on failure the buffer must become an empty C string.
    char buffer[8] = "previo";
    EXPECT_EQ(FileReadChars(fd, buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
  }
  // Two bytes are too few for a 4-byte int. Unlike the string readers, a failed int read leaves
  // its target at 99.
  ASSERT_EQ(::ftruncate(fd, 0), 0);
  rewind();
  writeRaw("\x01\x02");
  rewind();
  std::int32_t number = 99;
  EXPECT_EQ(FileReadInt(fd, number), -1);
  EXPECT_EQ(number, 99);
}

// Writes to /dev/full always fail for lack of space, so both writers must report -1 instead of a
// byte count.
TEST_F(TypedFileTest, WritesToAFullDeviceFail) {
  int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GT(full, 0);
  EXPECT_EQ(FileWriteInt(full, 1), -1);
  EXPECT_EQ(FileWriteString(full, "abc"), -1);
  ::close(full);
}

// XDG folders in a temporary place, and a settings store of its own.
class AssociationTest : public ::testing::Test {
 protected:
  // The four XDG variables point every lookup into the temporary root, so the real desktop files
  // are neither read nor changed. sysconfig is named but never created.
  void SetUp() override {
    root = QString::fromStdString(testenv::newTempPath("-xdg"));
    QDir().mkpath(root + "/config");
    QDir().mkpath(root + "/data/applications");
    QDir().mkpath(root + "/sysdata/applications");
    setenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_DIRS", (root + "/sysconfig").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_DIRS", (root + "/sysdata").toLocal8Bit().constData(), 1);
    // A settings store of its own, closed in TearDown, keeps settings such as AskAssoc from
    // passing between tests.
    OpenSettingsKey(std::make_unique<QSettings>(root + "/settings.conf", QSettings::IniFormat));
  }
  void TearDown() override { CloseSettingsKey(); }
  void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }
  QString root;
};

TEST_F(AssociationTest, NothingRegisteredReadsEmpty) { EXPECT_EQ(GetFileAssociation("sql"), ""); }

TEST_F(AssociationTest, WrittenPathReadsBackQuotedAndEscaped) {
  // Paths with blanks, percent signs, dollars, quotes and backslashes must read back exactly as
  // written.
  for (std::string program : {"/opt/sabrel/bin/Sabrel", "/home/a b/Sabrel", "/x/100%/$HOME \"q\"/Sabrel",
                              "/x/back\\slash/Sabrel"}) {
    ASSERT_TRUE(SetFileAssociation("sql", program));
    EXPECT_EQ(GetFileAssociation("sql"), program);
  }
  QFile desktop(root + "/data/applications/pellow-sabrel.desktop");
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(desktop.readAll());
  // Only the last path is checked in the file. Its single backslash is written as four (eight in
  // this C++ literal): it is escaped once for the quoted Exec argument and again for the desktop
  // file's string escaping.
  EXPECT_TRUE(text.contains("Exec=\"/x/back\\\\\\\\slash/Sabrel\" %f")) << text.toStdString();
}

// The sql default and unrelated lines in two sections are written in advance. Only the
// application/sql value may change.
TEST_F(AssociationTest, OtherEntriesOfMimeappsListAreKept) {
  writeFile(root + "/config/mimeapps.list",
            "[Default Applications]\ntext/plain=editor.desktop\napplication/sql=gone.desktop\n\n"
            "[Added Associations]\nimage/png=viewer.desktop;\n");
  ASSERT_TRUE(SetFileAssociation("sql", "/opt/Sabrel"));
  QFile list(root + "/config/mimeapps.list");
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(list.readAll());
  EXPECT_TRUE(text.contains("text/plain=editor.desktop"));
  EXPECT_TRUE(text.contains("image/png=viewer.desktop;"));
  EXPECT_TRUE(text.contains("application/sql=pellow-sabrel.desktop"));
  EXPECT_FALSE(text.contains("gone.desktop"));
}

// A missing or unreadable file reads as an empty string instead of failing, so the checks below
// can simply look for text.
QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the desktop holds for ".sql" files before the start-up check runs, and what the check must
// leave: the program's entry is always installed (so it is offered); it becomes the default only
// where nothing else would open the files.
struct StartupCase {
  const char* name;
  const char* otherEntry;     // sysdata/applications/other.desktop, or null
  const char* systemDefault;  // sysdata/applications/mimeapps.list, or null
  const char* userDefault;    // config/mimeapps.list, or null
  const char* askAssoc;       // the setting, or null for none stored
  // What GetFileAssociation must return after the check. It is empty where no listed default leads
  // to a program, even when some handler exists.
  const char* expectedDefault;
};

// Inherits the temporary XDG folders and settings store, and takes one StartupCase per instance.
class AssociationAtStartup : public AssociationTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(AssociationAtStartup, OffersTheProgramAndTakesTheDefaultOnlyWhereNoneIsSet) {
  const StartupCase& c = GetParam();
  if (c.otherEntry) writeFile(root + "/sysdata/applications/other.desktop", c.otherEntry);
  if (c.systemDefault) writeFile(root + "/sysdata/applications/mimeapps.list", c.systemDefault);
  if (c.userDefault) writeFile(root + "/config/mimeapps.list", c.userDefault);
  if (c.askAssoc) WriteSetting("AskAssoc", c.askAssoc);
  CheckFileAssociation("sql", "/opt/sabrel/Sabrel");
  EXPECT_EQ(GetFileAssociation("sql"), c.expectedDefault);
  const QString entry = readText(root + "/data/applications/pellow-sabrel.desktop");
  // The entry is checked in every case, declined ones included. The surrounding line feeds make
  // each key match a whole line.
  EXPECT_TRUE(entry.contains("\nMimeType=application/sql;\n")) << entry.toStdString();
  EXPECT_TRUE(entry.contains("\nExec=\"/opt/sabrel/Sabrel\" %f\n")) << entry.toStdString();
  EXPECT_TRUE(entry.contains("\nIcon=pellow-sabrel\n")) << entry.toStdString();
}

// Names application/sql directly. SystemDefaultKept expects only "/usr/bin/other-editor", the
// first word of this Exec line, without its option or %U.
constexpr const char* kOtherEditor =
    "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other-editor --open %U\n"
    "MimeType=text/plain;application/sql;\n";
// Names only the alias text/x-sql, which must count as the sql type.
constexpr const char* kOtherEditorByAlias =
    "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other-editor %U\n"
    "MimeType=text/x-sql;\n";
// Names only text/plain, so it is no handler for sql files.
constexpr const char* kTextOnlyEditor =
    "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other-editor %U\n"
    "MimeType=text/plain;\n";
// Hidden=true makes this entry count as removed, although it names the type.
constexpr const char* kRemovedEditor =
    "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other-editor %U\n"
    "MimeType=application/sql;\nHidden=true\n";

// A stored AskAssoc of "No" or lowercase "yes" leaves no default, while no stored value lets the
// check take it. The last argument names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Desktops, AssociationAtStartup,
    ::testing::Values(
        StartupCase{"NothingAtAll", nullptr, nullptr, nullptr, nullptr, "/opt/sabrel/Sabrel"},
        StartupCase{"SystemDefaultKept", kOtherEditor,
                    "[Default Applications]\napplication/sql=other.desktop\n", nullptr, nullptr,
                    "/usr/bin/other-editor"},
        StartupCase{"UserDefaultByAliasKept", kOtherEditorByAlias, nullptr,
                    "[Default Applications]\ntext/x-sql=other.desktop\n", nullptr,
                    "/usr/bin/other-editor"},
        // An application that names the type opens the files even without a written default.
        StartupCase{"HandlerWithoutDefaultKept", kOtherEditor, nullptr, nullptr, nullptr, ""},
        StartupCase{"HandlerByAliasKept", kOtherEditorByAlias, nullptr, nullptr, nullptr, ""},
        StartupCase{"PlainTextEditorIsNoHandler", kTextOnlyEditor, nullptr, nullptr, nullptr,
                    "/opt/sabrel/Sabrel"},
        StartupCase{"RemovedHandlerIsNone", kRemovedEditor, nullptr, nullptr, nullptr,
                    "/opt/sabrel/Sabrel"},
        StartupCase{"DefaultOfAMissingEntryIsNone", nullptr,
                    "[Default Applications]\napplication/sql=gone.desktop\n", nullptr, nullptr,
                    "/opt/sabrel/Sabrel"},
        StartupCase{"DeclinedInTheOptions", nullptr, nullptr, nullptr, "No", ""},
        StartupCase{"OnlyExactYesTakesIt", nullptr, nullptr, nullptr, "yes", ""}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

// The user default points at other.desktop, so the start-up check must leave it and report that
// editor.
TEST_F(AssociationTest, OptionsTakeTheDefaultOverAndGiveItBack) {
  writeFile(root + "/sysdata/applications/other.desktop", kOtherEditor);
  writeFile(root + "/config/mimeapps.list",
            "[Default Applications]\napplication/sql=other.desktop\ntext/plain=other.desktop\n");
  CheckFileAssociation("sql", "/opt/Sabrel");
  ASSERT_EQ(GetFileAssociation("sql"), "/usr/bin/other-editor");
  EXPECT_FALSE(IsSabrelAssociation(GetFileAssociation("sql"), "/opt/Sabrel"));

  // Choosing to take the association makes this program the default and stores AskAssoc as "Yes".
  ChooseFileAssociation("sql", "/opt/Sabrel", true);
  EXPECT_EQ(GetFileAssociation("sql"), "/opt/Sabrel");
  EXPECT_TRUE(IsSabrelAssociation(GetFileAssociation("sql"), "/opt/Sabrel"));
  EXPECT_EQ(ReadSetting("AskAssoc", ""), "Yes");

  // Giving it back takes only our line out; the desktop falls back on what it had.
  ChooseFileAssociation("sql", "/opt/Sabrel", false);
  // Giving the association back stores "No", which the later start-up check honours.
  EXPECT_EQ(ReadSetting("AskAssoc", ""), "No");
  const QString list = readText(root + "/config/mimeapps.list");
  EXPECT_FALSE(list.contains("pellow-sabrel")) << list.toStdString();
  EXPECT_TRUE(list.contains("text/plain=other.desktop")) << list.toStdString();
  // It reads empty although other.desktop still names the type; as in HandlerWithoutDefaultKept, a
  // handler without a listed default reads as none.
  EXPECT_EQ(GetFileAssociation("sql"), "");
  // ... and a later start does not take it again.
  CheckFileAssociation("sql", "/opt/Sabrel");
  // AskAssoc is now "No", so the check does not take the default again.
  EXPECT_EQ(GetFileAssociation("sql"), "");
}

// Giving back removes only pellow-sabrel.desktop from a list. other.desktop then becomes the
// default, and the trailing semicolon stays.
TEST_F(AssociationTest, GivingBackKeepsOtherProgramsOfTheSameLine) {
  writeFile(root + "/sysdata/applications/other.desktop", kOtherEditor);
  writeFile(root + "/config/mimeapps.list",
            "[Default Applications]\napplication/sql=pellow-sabrel.desktop;other.desktop;\n");
  // Installing the entry makes the existing list line lead to /opt/Sabrel before it is given back.
  ASSERT_TRUE(InstallDesktopEntry("sql", "/opt/Sabrel"));
  ASSERT_EQ(GetFileAssociation("sql"), "/opt/Sabrel");
  ChooseFileAssociation("sql", "/opt/Sabrel", false);
  EXPECT_EQ(GetFileAssociation("sql"), "/usr/bin/other-editor");
  EXPECT_TRUE(readText(root + "/config/mimeapps.list").contains("application/sql=other.desktop;"));
}

}  // namespace
