// The ".het" template file: golden files written from the layout alone read into every field and
// written back byte for byte, damaged files refused with a reason and without touching the
// template in memory, passwords stored protected, fields cut to fit.
#include "BatchTestSupport.h"
#include "DebugLogFolder.h"
#include "HTMLFmt.h"
#include "TemplatePassword.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Field = THTMLFmt::Field;

using batchtest::ReadFile;
using batchtest::WriteFile;

// HTML_GOLDEN_DIR is the folder of reference .het files checked in beside the tests.
std::string Golden(const std::string& name) {
  return ReadFile(std::string(HTML_GOLDEN_DIR) + "/" + name);
}

// The fixture's Path() names files in a folder per test, and DebugLog() returns the log text
// written so far.
class HtmlTemplateFile : public DebugLogFolder {
 protected:
  // The template that pages.het holds, filled through the setters.
  static THTMLFmt PagesTemplate(const std::string& file) {
    // Called with an empty name, it serves only as the expected field values to compare against a
    // read template.
    THTMLFmt t;
    t.setFileName(file);
    t.Set(Field::HeaderFile, "/srv/inc/DHeader.inc");
    t.Set(Field::FooterFile, "/srv/inc/DFooter.inc");
    t.Set(Field::HeadingCell, "<th bgcolor=\"#000000\"><font color=\"#FFFFFF\"> ::DATA </font></th>");
    t.Set(Field::EvenRow, "<tr BGCOLOR=\"#FFFFCC\"> ::DATA </tr>");
    t.Set(Field::OddRow, "<tr BGCOLOR=\"#FFFFFF\"> ::DATA </tr>");
    t.Set(Field::EvenColumn, "<td> ::DATA </td>");
    t.Set(Field::OddColumn, "<td align=\"right\"> ::DATA </td>");
    t.Set(Field::TargetFolder, "/srv/www/people");
    t.Set(Field::Prefix, "staff_");
    t.Set(Field::User, "ada");
    // An empty password must be accepted, since pages.het stores none.
    EXPECT_TRUE(t.SetPassword(""));
    t.Set(Field::DataSource, "Sales");
    t.SetRowsPerPage(25);
    t.SelectText = "SELECT id, name FROM people ORDER BY id";
    return t;
  }
};

TEST_F(HtmlTemplateFile, ATemplateIsWrittenByteForByte) {
  THTMLFmt t = PagesTemplate(Path("pages.het"));
  // A template filled only through the setters must produce exactly the golden bytes.
  ASSERT_TRUE(t.writeToFile());
  EXPECT_EQ(ReadFile(Path("pages.het")), Golden("pages.het"));
}

TEST_F(HtmlTemplateFile, GoldenFilesReadIntoEveryField) {
  WriteFile(Path("pages.het"), Golden("pages.het"));
  THTMLFmt pages;
  pages.setFileName(Path("pages.het"));
  ASSERT_TRUE(pages.readFromFile());
  const THTMLFmt expected = PagesTemplate("");
  // This walks every Field value from 0 up to DataSource, so it relies on those values being
  // numbered without gaps.
  for (int field = 0; field <= int(Field::DataSource); ++field)
    EXPECT_EQ(pages.Get(Field(field)), expected.Get(Field(field))) << "field " << field;
  EXPECT_EQ(pages.GetPassword(), "");
  EXPECT_EQ(pages.GetRowsPerPage(), 25);
  EXPECT_EQ(pages.SelectText, expected.SelectText);

  WriteFile(Path("images.het"), Golden("images-clear-password.het"));
  THTMLFmt images;
  images.setFileName(Path("images.het"));
  ASSERT_TRUE(images.readFromFile());
  EXPECT_EQ(images.Get(Field::FirstImage), "img/first.gif");
  EXPECT_EQ(images.Get(Field::PreviousImage), "img/prev.gif");
  EXPECT_EQ(images.Get(Field::NextImage), "img/next.gif");
  EXPECT_EQ(images.Get(Field::LastImage), "img/last.gif");
  EXPECT_EQ(images.GetPassword(), "s3cret");  // written in clear by an older version
  EXPECT_EQ(images.GetRowsPerPage(), -1);
  EXPECT_EQ(images.SelectText, "SELECT name FROM people WHERE city = 'Zürich'");
}

// Reading and rewriting keeps each file as it was, so a password stored in clear stays in clear
// until it is set again.
TEST_F(HtmlTemplateFile, AGoldenFileReadAndWrittenAgainKeepsItsBytes) {
  for (const char* name : {"pages.het", "images-clear-password.het"}) {
    SCOPED_TRACE(name);
    WriteFile(Path(name), Golden(name));
    THTMLFmt t;
    t.setFileName(Path(name));
    ASSERT_TRUE(t.readFromFile());
    ASSERT_TRUE(t.writeToFile());
    EXPECT_EQ(ReadFile(Path(name)), Golden(name));
  }
}

TEST_F(HtmlTemplateFile, APasswordIsStoredProtectedAndReadBack) {
  THTMLFmt t = PagesTemplate(Path("secret.het"));
  ASSERT_TRUE(t.SetPassword("top;secret"));
  ASSERT_TRUE(t.writeToFile());
  // The clear text must appear nowhere in the file, yet it reads back exactly, semicolon included.
  EXPECT_EQ(ReadFile(Path("secret.het")).find("top;secret"), std::string::npos);
  THTMLFmt read;
  read.setFileName(Path("secret.het"));
  ASSERT_TRUE(read.readFromFile());
  EXPECT_EQ(read.GetPassword(), "top;secret");
  // A password one byte over the protected limit for 64 is refused and leaves the earlier password
  // in place.
  EXPECT_FALSE(t.SetPassword(std::string(MaxProtectedPasswordBytes(64) + 1, 'x')));
  EXPECT_EQ(t.GetPassword(), "top;secret");
}

TEST_F(HtmlTemplateFile, LongValuesAreCutToTheirFieldsWithoutSplittingACharacter) {
  THTMLFmt t;
  t.Set(Field::Prefix, std::string(30, 'a') + "é");  // é would need bytes 31 and 32
  EXPECT_EQ(t.Get(Field::Prefix), std::string(30, 'a'));
  t.Set(Field::EvenRow, std::string(600, 'r'));
  // A 600-byte row template keeps its first 511 bytes.
  EXPECT_EQ(t.Get(Field::EvenRow), std::string(511, 'r'));
  EXPECT_EQ(t.Get(Field::OddRow), "");  // the neighbour keeps its zeros
}

void PutInt(std::string& bytes, std::size_t at, std::int32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);
}

struct Damage {
  const char* name;
  std::function<void(std::string&)> apply;
  const char* reason;
};

// Offset 5348 holds the 4-byte SELECT length. Cutting the file to 5351 bytes ends it inside the
// settings record, which is why "record cut" gets the record message rather than the SELECT one.
TEST_F(HtmlTemplateFile, ShortAndCorruptFilesAreRefusedWithTheirReason) {
  const std::vector<Damage> cases = {
      {"empty file", [](std::string& b) { b.clear(); }, "it ends inside its settings record."},
      {"record cut", [](std::string& b) { b.resize(5351); }, "it ends inside its settings record."},
      {"SELECT cut", [](std::string& b) { b.resize(b.size() - 1); }, "it ends inside its SELECT text."},
      {"SELECT length beyond the file", [](std::string& b) { PutInt(b, 5348, 100000); },
       "it ends inside its SELECT text."},
      {"SELECT length beyond any template", [](std::string& b) { PutInt(b, 5348, 1 << 30); },
       "its SELECT text is longer than 16777216 bytes."},
      {"negative SELECT length", [](std::string& b) { PutInt(b, 5348, -1); },
       "its SELECT length is negative."},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.name);
    // The good file's values (password s3cret, rows -1, the Zürich query) differ from pages.het.
    // Any field a refused read copied in would therefore show in the checks at the end.
    WriteFile(Path("good.het"), Golden("images-clear-password.het"));
    THTMLFmt t;
    t.setFileName(Path("good.het"));
    ASSERT_TRUE(t.readFromFile());
    std::string bytes = Golden("pages.het");
    damage.apply(bytes);
    WriteFile(Path("bad.het"), bytes);
    // The log search starts here, so only what this read logged can match.
    const std::size_t logBefore = DebugLog().size();
    t.setFileName(Path("bad.het"));
    EXPECT_FALSE(t.readFromFile());
    EXPECT_EQ(t.LastError, "The HTML template file " + Path("bad.het") + " is damaged: " + damage.reason);
    EXPECT_NE(DebugLog().find("Unexpected number of bytes read from the file. Inside "
                              "THTMLFmt::readFromFile",
                              logBefore),
              std::string::npos);
    // A refused read leaves the template in memory exactly as the good file filled it.
    EXPECT_EQ(t.GetPassword(), "s3cret");
    EXPECT_EQ(t.GetRowsPerPage(), -1);
    EXPECT_EQ(t.SelectText, "SELECT name FROM people WHERE city = 'Zürich'");
  }
}

TEST_F(HtmlTemplateFile, MissingUnnamedAndUnwritableFilesAreReported) {
  const std::string missingLine =
      "Either the HTML template file name is empty or the file does not exist. Cannot read";
  // A name of blanks counts as empty and gets the same message as a file that does not exist.
  for (const std::string& name : {Path("none.het"), std::string("  ")}) {
    SCOPED_TRACE(name);
    THTMLFmt t;
    t.setFileName(name);
    EXPECT_FALSE(t.readFromFile());
    EXPECT_EQ(t.LastError, missingLine);
  }
  THTMLFmt aFolder;
  // The test's folder exists but is a directory, which gets its own message.
  aFolder.setFileName(folder);
  EXPECT_FALSE(aFolder.readFromFile());
  EXPECT_EQ(aFolder.LastError, "HTML template file \"" + folder + "\": is a folder.");
  THTMLFmt unnamed;
  EXPECT_FALSE(unnamed.writeToFile());
  EXPECT_EQ(unnamed.LastError, "File name for HTML Export template is empty. Cannot save.");
  THTMLFmt nowhere;
  nowhere.setFileName(Path("no-folder/t.het"));
  EXPECT_FALSE(nowhere.writeToFile());
  EXPECT_EQ(nowhere.LastError, "Could not write the HTML template file " + Path("no-folder/t.het") + ".");
  // The missing-file message is also written to the debug log.
  EXPECT_NE(DebugLog().find(missingLine), std::string::npos);
}

TEST_F(HtmlTemplateFile, AShorterTemplateReplacesALongerFileWhole) {
  THTMLFmt t = PagesTemplate(Path("t.het"));
  t.SelectText = std::string(5000, 'x');
  ASSERT_TRUE(t.writeToFile());
  t.SelectText = "SELECT 1";
  ASSERT_TRUE(t.writeToFile());
  // The second write truncates the file, leaving the record and the 8 bytes of "SELECT 1" with
  // nothing of the 5000-byte text after them.
  EXPECT_EQ(ReadFile(Path("t.het")).size(), THTMLFmt::kRecordSize + 8);
}

}  // namespace
