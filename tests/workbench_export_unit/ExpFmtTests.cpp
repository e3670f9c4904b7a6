// The ".sxt" template file: both kinds byte for byte against golden files written from the
// layout alone, damaged files refused without touching the template in memory, passwords stored
// protected, and rewriting that replaces the file whole.
#include "DebugLogFolder.h"
#include "ExpFmt.h"
#include "Glob.h"
#include "TemplatePassword.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the file is whole before the
  // next line reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// EXPORT_GOLDEN_DIR is a macro naming the folder that holds the golden files.
std::string Golden(const std::string& name) { return ReadBytes(std::string(EXPORT_GOLDEN_DIR) + "/" + name); }

// The base gives each test a folder for its files (Path, folder) and the debug log text
// (DebugLog).
class TemplateFile : public DebugLogFolder {
 protected:

  // These values must match what the golden text.sxt holds, since the tests compare the written
  // bytes with it.
  static TExpFmt TextTemplate(const std::string& file) {
    TExpFmt t(file, '1');
    EXPECT_TRUE(t.SetTextExport("ada", "", "Sales", "/tmp/people.txt", ",", false, true,
                                "SELECT id, name FROM people ORDER BY id", 1));
    return t;
  }
  static TExpFmt TransferTemplate(const std::string& file, const std::string& sourcePassword = "",
                                  const std::string& targetPassword = "") {
    TExpFmt t(file, '0');
    EXPECT_TRUE(t.SetTransfer("ada", sourcePassword, "Sales", "bob", targetPassword, "Archive",
                              "people", "public", "SELECT id, name, note FROM people",
                              "insert into \"public\".\"people\" (\"id\", \"name\") values(?,?)"));
    // The third record, with an empty name and not included, is part of the golden transfer file.
    t.SetTargetFields({{"id", 1}, {"name", 1}, {"", 0}});
    return t;
  }
};

TEST_F(TemplateFile, BothKindsAreWrittenByteForByte) {
  TExpFmt text = TextTemplate(Path("text.sxt"));
  ASSERT_TRUE(text.WriteToFile());
  EXPECT_EQ(ReadBytes(Path("text.sxt")), Golden("text.sxt"));

  TExpFmt transfer = TransferTemplate(Path("transfer.sxt"));
  ASSERT_TRUE(transfer.WriteToFile());
  EXPECT_EQ(ReadBytes(Path("transfer.sxt")), Golden("transfer.sxt"));
}

TEST_F(TemplateFile, GoldenFilesReadIntoEveryField) {
  WriteBytes(Path("text.sxt"), Golden("text.sxt"));
  TExpFmt text(Path("text.sxt"), '0');
  ASSERT_TRUE(text.ReadFromFile());
  EXPECT_TRUE(text.IsTextExport());
  EXPECT_EQ(text.GetOutputFile(), "/tmp/people.txt");
  EXPECT_EQ(text.GetSeparator(), ",");
  EXPECT_FALSE(text.GetFixedLength());
  EXPECT_TRUE(text.GetColumnTitles());
  EXPECT_TRUE(text.GetNullFlag());
  EXPECT_EQ(text.GetSourceSQL(), "SELECT id, name FROM people ORDER BY id");
  const TExportConnectionInfo textInfo = text.GetConnectionInfo();
  EXPECT_EQ(textInfo.SourceUser, "ada");
  EXPECT_EQ(textInfo.SourceDSN, "Sales");
  EXPECT_EQ(textInfo.TargetDSN, "");

  WriteBytes(Path("transfer.sxt"), Golden("clear-passwords.sxt"));
  TExpFmt transfer(Path("transfer.sxt"), '1');
  ASSERT_TRUE(transfer.ReadFromFile());
  EXPECT_EQ(transfer.GetKind(), '0');
  const TExportConnectionInfo info = transfer.GetConnectionInfo();
  EXPECT_EQ(info.SourceUser, "ada");
  EXPECT_EQ(info.SourcePassword, "s3cret");  // written in clear by an older version
  EXPECT_EQ(info.SourceDSN, "Sales");
  EXPECT_EQ(info.TargetUser, "bob");
  EXPECT_EQ(info.TargetPassword, "top;secret");
  EXPECT_EQ(info.TargetDSN, "Archive");
  EXPECT_EQ(info.TargetTable, "people");
  EXPECT_EQ(info.TargetOwner, "public");
  EXPECT_EQ(info.SourceSQL, "SELECT id, name, note FROM people");
  EXPECT_EQ(info.TargetSQL, "insert into \"public\".\"people\" (\"id\", \"name\") values(?,?)");
  ASSERT_TRUE(transfer.GetTargetFields());
  const TTargetFieldList& fields = *transfer.GetTargetFields();
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].Name, "id");
  EXPECT_EQ(fields[1].Included, 1);
  EXPECT_EQ(fields[2].Name, "");
  EXPECT_EQ(fields[2].Included, 0);
}

TEST_F(TemplateFile, ATemplateReadAndWrittenAgainKeepsItsBytes) {
  // Reading a golden file and writing it again must give the same bytes; this holds even for the
  // file with clear passwords.
  for (const char* name : {"text.sxt", "transfer.sxt", "clear-passwords.sxt"}) {
    SCOPED_TRACE(name);
    WriteBytes(Path(name), Golden(name));
    TExpFmt t(Path(name), '0');
    ASSERT_TRUE(t.ReadFromFile());
    ASSERT_TRUE(t.WriteToFile());
    EXPECT_EQ(ReadBytes(Path(name)), Golden(name));
  }
}

// Each case damages a golden file; the read fails with the debug line and the template that was
// read before stays as it was.
struct Damage {
  const char* name;
  const char* golden;
  std::function<void(std::string&)> apply;
  const char* reason;
};

// Writes 4 bytes in the machine's byte order over bytes already present, so at + 4 must not exceed
// the size. The cases below use offsets 1, 5 and 9, which their names and reasons tie to the
// SELECT length, the INSERT length and the count of column records.
void PutInt(std::string& bytes, std::size_t at, std::int32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);
}

TEST_F(TemplateFile, ShortAndCorruptFilesAreRefused) {
  const std::vector<Damage> cases = {
      {"empty file", "text.sxt", [](std::string& b) { b.clear(); }, "it is empty."},
      {"kind byte only", "text.sxt", [](std::string& b) { b.resize(1); }, "it ends inside its header."},
      {"text header cut", "text.sxt", [](std::string& b) { b.resize(300); }, "it ends inside its header."},
      {"SELECT cut", "text.sxt", [](std::string& b) { b.resize(b.size() - 1); }, "it ends inside its SELECT text."},
      {"SELECT length beyond the file", "text.sxt", [](std::string& b) { PutInt(b, 1, 100000); },
       "it ends inside its SELECT text."},
      {"SELECT length beyond any template", "text.sxt", [](std::string& b) { PutInt(b, 1, 1 << 30); },
       "its SELECT text is longer than 16777216 bytes."},
      {"negative SELECT length", "text.sxt", [](std::string& b) { PutInt(b, 1, -5); }, "its SELECT length is negative."},
      {"transfer header cut", "transfer.sxt", [](std::string& b) { b.resize(600); }, "it ends inside its header."},
      {"INSERT length beyond the file", "transfer.sxt", [](std::string& b) { PutInt(b, 5, 100000); },
       "it ends inside its INSERT text."},
      {"more records than the file holds", "transfer.sxt", [](std::string& b) { PutInt(b, 9, 4); },
       "it ends inside its column records."},
      {"more records than a result has columns", "transfer.sxt", [](std::string& b) { PutInt(b, 9, 40000); },
       "it holds more column records than a result has columns."},
      {"negative record count", "transfer.sxt", [](std::string& b) { PutInt(b, 9, -1); }, "its column count is negative."},
      {"file ends inside a record", "transfer.sxt", [](std::string& b) { b.resize(b.size() - 1); },
       "it ends inside its column records."},
  };
  // Each case first reads a good template, so the checks at the end can show that the failed read
  // left its kind, password and records as they were.
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.name);
    WriteBytes(Path("good.sxt"), Golden("clear-passwords.sxt"));
    TExpFmt t(Path("good.sxt"), '0');
    ASSERT_TRUE(t.ReadFromFile());
    std::string bytes = Golden(damage.golden);
    damage.apply(bytes);
    WriteBytes(Path("bad.sxt"), bytes);
    // The log is searched from its earlier size on, so only a line written by this read counts.
    const std::size_t logBefore = DebugLog().size();
    // FileName is a public member; changing it points the same object at the damaged file.
    t.FileName = Path("bad.sxt");
    EXPECT_FALSE(t.ReadFromFile());
    EXPECT_EQ(t.LastError, "The export template file " + Path("bad.sxt") + " is damaged: " + damage.reason);
    EXPECT_NE(DebugLog().find("Unexpected number of bytes read from the file. Inside "
                              "TExpFmt::ReadFromFile",
                              logBefore),
              std::string::npos);
    EXPECT_EQ(t.GetKind(), '0');
    EXPECT_EQ(t.GetConnectionInfo().TargetPassword, "top;secret");
    EXPECT_EQ(t.GetTargetFields()->size(), 3u);
  }
}

// A file that does not exist and a name of blanks both fail without writing to the debug log. A
// blank name cannot be written either.
TEST_F(TemplateFile, MissingOrUnnamedFilesFailWithoutALogLine) {
  TExpFmt missing(Path("none.sxt"), '0');
  EXPECT_FALSE(missing.ReadFromFile());
  TExpFmt blank("  ", '1');
  EXPECT_FALSE(blank.ReadFromFile());
  EXPECT_FALSE(blank.WriteToFile());
  EXPECT_EQ(DebugLog(), "");
}

TEST_F(TemplateFile, ATransferWithoutColumnRecordsIsNotWritten) {
  // A new transfer template has no column records, so the write fails before any file is created.
  TExpFmt t(Path("t.sxt"), '0');
  EXPECT_FALSE(t.WriteToFile());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("t.sxt"))));
  EXPECT_NE(DebugLog().find("targetFields List is NULL. Inside TExpFmt::WriteToFile function"),
            std::string::npos);
}

TEST_F(TemplateFile, AShorterTemplateReplacesALongerFileWhole) {
  // 40 records make this file longer than the golden one. The next write must leave no tail of it,
  // or the bytes would not match.
  TExpFmt longer = TransferTemplate(Path("t.sxt"));
  longer.SetTargetFields(TTargetFieldList(40, TTargetField{"column", 1}));
  ASSERT_TRUE(longer.WriteToFile());
  TExpFmt shorter = TransferTemplate(Path("t.sxt"));
  ASSERT_TRUE(shorter.WriteToFile());
  EXPECT_EQ(ReadBytes(Path("t.sxt")), Golden("transfer.sxt"));
}

TEST_F(TemplateFile, AFailedWriteLeavesTheOldTemplate) {
  WriteBytes(Path("t.sxt"), Golden("transfer.sxt"));
  // The folder in this path does not exist, so this write fails.
  TExpFmt t = TextTemplate(Path("missing-folder/t.sxt"));
  EXPECT_FALSE(t.WriteToFile());
  // A template whose name is a folder cannot be replaced either.
  ASSERT_EQ(::mkdir(Path("folder.sxt").c_str(), 0755), 0);
  t.FileName = Path("folder.sxt");
  EXPECT_FALSE(t.WriteToFile());
  EXPECT_EQ(t.LastError, "Could not write the template file " + Path("folder.sxt") + ": Is a directory.");
  EXPECT_EQ(ReadBytes(Path("t.sxt")), Golden("transfer.sxt"));
  // Only regular files are counted, and the directory made above is not one of them.
  EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 2);  // no leftovers
  t.FileName = Path("missing-folder/t.sxt");
  EXPECT_FALSE(t.WriteToFile());
  EXPECT_EQ(t.LastError, "Could not write the template file " + t.FileName + ": No such file or directory.");
}

// A name that is not UTF-8 would come back changed from every write: it is refused as it is read.
TEST_F(TemplateFile, AColumnNameThatIsNotUtf8IsRefusedWithTheReason) {
  // Each string ends in or contains a multibyte sequence that is incomplete or out of place.
  for (const std::string broken : {"caf\xC3", "\xC3\xC3", "a\x80", "x\xF0\x9F\x98"}) {
    SCOPED_TRACE(broken);
    TExpFmt t = TransferTemplate(Path("t.sxt"));
    // Assigned straight to the member, so ToBytes produces a record with the broken name and the
    // reader is what refuses it.
    t.targetFields = TTargetFieldList{{"id", 1}, {broken, 1}};
    TExpFmt read(Path("t.sxt"), '0');
    EXPECT_FALSE(read.ReadFromBytes(t.ToBytes()));
    EXPECT_EQ(read.LastError, "Column record 2 of the template " + Path("t.sxt") +
                                  " holds a name that is not valid UTF-8.");
    // After the refusal the reader holds no column records at all.
    EXPECT_FALSE(read.GetTargetFields());
  }
  TExpFmt valid = TransferTemplate(Path("t.sxt"));
  // Complete two- and four-byte sequences pass, and a second write gives the same bytes.
  valid.targetFields = TTargetFieldList{{"caf\xC3\xA9", 1}, {"\xF0\x9F\x98\x80", 0}};
  TExpFmt read(Path("t.sxt"), '0');
  ASSERT_TRUE(read.ReadFromBytes(valid.ToBytes()));
  EXPECT_EQ(read.ToBytes(), valid.ToBytes());
}

// Nor is such a name written: the file would be one its own reader refuses. The old file stays.
TEST_F(TemplateFile, AColumnNameThatIsNotUtf8IsNotWritten) {
  WriteBytes(Path("t.sxt"), Golden("transfer.sxt"));
  for (const std::string broken : {"caf\xC3", "\xC3\xC3", "a\x80", "x\xF0\x9F\x98"}) {
    SCOPED_TRACE(broken);
    TExpFmt t = TransferTemplate(Path("t.sxt"));
    t.SetTargetFields({{"id", 1}, {"name", 1}, {broken, 1}});
    EXPECT_FALSE(t.WriteToFile());
    EXPECT_EQ(t.LastError, "The template " + Path("t.sxt") + " was not written: the name of column 3 is not "
                           "valid UTF-8.");
    EXPECT_EQ(ReadBytes(Path("t.sxt")), Golden("transfer.sxt"));
  }
}

TEST_F(TemplateFile, PasswordsAreStoredProtectedInTheirFieldAndReadBack) {
  // The longest password that still fits the protected field once protected; a byte more is
  // refused in the next test.
  const std::string longest(MaxProtectedPasswordBytes(TExpFmt::kPasswordFieldSize), 'p');
  TExpFmt t = TransferTemplate(Path("t.sxt"), "hunter2", longest);
  ASSERT_TRUE(t.WriteToFile());
  const std::string bytes = ReadBytes(Path("t.sxt"));
  EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
  EXPECT_EQ(bytes.find(longest), std::string::npos);
  // Both password fields end in their terminator.
  EXPECT_EQ(bytes[77 + 63], '\0');
  EXPECT_EQ(bytes[269 + 63], '\0');
  EXPECT_NE(bytes[77], '\0');
  struct stat info {};
  ASSERT_EQ(::stat(Path("t.sxt").c_str(), &info), 0);
  // The file is created readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  TExpFmt read(Path("t.sxt"), '0');
  ASSERT_TRUE(read.ReadFromFile());
  EXPECT_EQ(read.GetConnectionInfo().SourcePassword, "hunter2");
  EXPECT_EQ(read.GetConnectionInfo().TargetPassword, longest);
  // The password must not reach the debug log either.
  EXPECT_EQ(DebugLog().find("hunter2"), std::string::npos);

  TExpFmt text(Path("x.sxt"), '1');
  // A non-ASCII password goes through the same protection in a text template.
  ASSERT_TRUE(text.SetTextExport("u", "pässwort", "d", "o", ",", false, false, "s", 0));
  ASSERT_TRUE(text.WriteToFile());
  TExpFmt textRead(Path("x.sxt"), '1');
  ASSERT_TRUE(textRead.ReadFromFile());
  EXPECT_EQ(textRead.GetConnectionInfo().SourcePassword, "pässwort");
}

TEST_F(TemplateFile, APasswordTooLongToProtectIsRefusedAndChangesNothing) {
  const std::size_t longest = MaxProtectedPasswordBytes(TExpFmt::kPasswordFieldSize);
  EXPECT_GE(longest, 28u);
  TExpFmt t = TransferTemplate(Path("t.sxt"), "first");
  // The refused call changes nothing: the user and password set before stay.
  EXPECT_FALSE(t.SetTransfer("x", std::string(longest + 1, 'p'), "y", "z", "", "w", "t", "", "s", "i"));
  EXPECT_EQ(t.GetConnectionInfo().SourceUser, "ada");
  EXPECT_EQ(t.GetConnectionInfo().SourcePassword, "first");
  TExpFmt text = TextTemplate(Path("x.sxt"));
  EXPECT_FALSE(text.SetTextExport("u", std::string(longest + 1, 'p'), "d", "o", ",", 0, 0, "s", 0));
  EXPECT_EQ(text.GetConnectionInfo().SourceUser, "ada");
}

TEST_F(TemplateFile, LongTextsAreCutToTheirFieldsWithoutSplittingCharacters) {
  TExpFmt t(Path("t.sxt"), '1');
  // The output file field holds 254 bytes of text. The two-byte character at the end would not fit
  // whole, so it is dropped and not split.
  const std::string output = std::string(254, 'o') + "é";  // the é would straddle byte 255
  ASSERT_TRUE(t.SetTextExport(std::string(80, 'u'), "", "d", output, "", true, false, "s", 2));
  // 80 bytes of user name are cut to 63.
  EXPECT_EQ(t.GetConnectionInfo().SourceUser, std::string(63, 'u'));
  EXPECT_EQ(t.GetOutputFile(), std::string(254, 'o'));
  EXPECT_FALSE(t.GetNullFlag());  // only exactly 1 turns the option on
  EXPECT_TRUE(t.GetFixedLength());
  ASSERT_TRUE(t.WriteToFile());
  TExpFmt read(Path("t.sxt"), '0');
  ASSERT_TRUE(read.ReadFromFile());
  EXPECT_EQ(read.GetOutputFile(), std::string(254, 'o'));
  // An empty separator is stored and read back empty.
  EXPECT_EQ(read.GetSeparator(), "");
}

}  // namespace
