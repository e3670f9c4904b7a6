// The cursor semantics the broker's loaders and agent-reply reader stand on.
#include "CMorvelMarkup.h"
#include "OdbcTestEnv.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Exercises CMorvelMarkup, a cursor reader over one XML document. SetDoc or Load replaces the
// document, FindElem moves a main position forward among siblings, and FindChildElem moves a child
// position under it. IntoElem and OutOfElem make the child the main position and back. Text
// getters return empty, never null, strings when nothing is there. Loading checks the file's
// encoding, bytes and entities, and on refusal gives a reason that starts with the line and leaves
// no document behind. A folder given to the constructor, or MORVEL_BROKER_HOME, decides where the
// database and job list files are looked for.
const char* const kDocument =
    R"(<?xml version="1.0"?>)"
    R"(<root a="1"><x id="1"><c>one</c><d/><c>two</c></x><y/><x id="2">text<![CDATA[ & <more>]]></x></root>)";

// An ASSERT inside a void helper only returns from the helper, so the test goes on after a failed
// write; the file is flushed and closed when it leaves scope.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Each call gives a fresh temporary folder, so tests do not see each other's files.
QString newFolder() {
  QString folder = QString::fromStdString(testenv::newTempPath(""));
  QDir().mkpath(folder);
  return folder;
}

TEST(CMorvelMarkup, FindElemMovesForwardAmongSiblingsAndLeavesTheCursorOnFailure) {
  CMorvelMarkup markup;
  ASSERT_TRUE(markup.SetDoc(kDocument));
  EXPECT_FALSE(markup.IntoElem()) << "no current element yet";
  EXPECT_FALSE(markup.FindElem("x")) << "x is not at the top level";
  ASSERT_TRUE(markup.FindElem("root"));
  // A second root cannot be found, since the search only goes on after the current element.
  EXPECT_FALSE(markup.FindElem("root"));
  EXPECT_EQ(markup.GetTagName(), "root");
  EXPECT_EQ(markup.GetAttrib("a"), "1");
  EXPECT_FALSE(markup.OutOfElem()) << "already at the top level";

  // The first x child has empty data because it holds only elements.
  ASSERT_TRUE(markup.FindChildElem("x"));
  EXPECT_EQ(markup.GetChildData(), "");  // x 1 holds elements only
  ASSERT_TRUE(markup.FindChildElem("x"));
  // Text and CDATA join into one value, with the CDATA content kept literally.
  EXPECT_EQ(markup.GetChildData(), "text & <more>");
  EXPECT_FALSE(markup.FindChildElem("x"));
  EXPECT_EQ(markup.GetChildData(), "text & <more>") << "a failed search keeps the child";

  ASSERT_TRUE(markup.IntoElem());
  EXPECT_EQ(markup.GetAttrib("id"), "2") << "the child became the current element";
  EXPECT_FALSE(markup.FindElem("y")) << "y lies before the current element";
  // The parent becomes the main position again and the former main element, x 2, becomes its
  // child. Since x 2 is the last x, no later x child is found.
  ASSERT_TRUE(markup.OutOfElem());
  EXPECT_EQ(markup.GetTagName(), "root");
  EXPECT_FALSE(markup.FindChildElem("x")) << "the old current element is the child now";

  // ResetPos puts the cursor back before the root, so a name-less FindElem then takes root.
  markup.ResetPos();
  ASSERT_TRUE(markup.FindElem());
  ASSERT_TRUE(markup.IntoElem());
  EXPECT_EQ(markup.GetTagName(), "") << "into an element without a child: no current element";
  // After IntoElem the position is before root's first child, so two name-less searches reach x 1
  // and then y.
  ASSERT_TRUE(markup.FindElem());
  ASSERT_TRUE(markup.FindElem());
  EXPECT_EQ(markup.GetTagName(), "y") << "a name-less search matches any element";
}

TEST(CMorvelMarkup, TextsOfAbsentThingsAreEmptyNotNull) {
  CMorvelMarkup markup;
  ASSERT_TRUE(markup.SetDoc(kDocument));
  // Straight after SetDoc nothing is current, so each getter has nothing to read.
  for (const QString& text : {markup.GetAttrib("a"), markup.GetData(), markup.GetTagName(), markup.GetElemContent(),
                              markup.GetChildData()}) {
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(text.isNull());
  }
  ASSERT_TRUE(markup.FindElem());
  // Both attribute getters give an empty, non-null text for a missing attribute.
  EXPECT_FALSE(markup.GetAttrib("missing").isNull());
  EXPECT_FALSE(markup.GetAttribute("missing").isNull());
}

TEST(CMorvelMarkup, ElemContentIsTheMarkupInsideTheElement) {
  CMorvelMarkup markup;
  ASSERT_TRUE(markup.SetDoc(kDocument));
  ASSERT_TRUE(markup.FindElem());
  ASSERT_TRUE(markup.IntoElem());
  ASSERT_TRUE(markup.FindElem("x"));
  // The content is the inner markup as written, without the element's own tags.
  EXPECT_EQ(markup.GetElemContent(), "<c>one</c><d/><c>two</c>");
  // SetDoc on a used object replaces the document and starts the cursor over at the new root.
  ASSERT_TRUE(markup.SetDoc(R"(<?xml version="1.0"?><Response><ROW kind="a"><ID>1</ID></ROW></Response>)"));
  ASSERT_TRUE(markup.FindElem());
  EXPECT_EQ(markup.GetElemContent(), R"(<ROW kind="a"><ID>1</ID></ROW>)");
}

TEST(CMorvelMarkup, MalformedOrMissingFilesFailWithAReason) {
  QString folder = newFolder();
  writeFile(folder + "/bad.xml", "<root><item></root>");
  CMorvelMarkup markup;
  EXPECT_FALSE(markup.Load(folder + "/bad.xml"));
  EXPECT_TRUE(markup.GetLoadError().startsWith("line 1: ")) << markup.GetLoadError().toStdString();
  EXPECT_FALSE(markup.FindElem()) << "nothing of a failed document stays";
  EXPECT_FALSE(markup.Load(folder + "/missing.xml"));
  // Text with no element, and the empty string, are refused too; a good document afterwards clears
  // the old reason.
  EXPECT_FALSE(markup.SetDoc("not xml at all"));
  EXPECT_FALSE(markup.SetDoc(""));
  EXPECT_TRUE(markup.SetDoc("<ok/>"));
  EXPECT_TRUE(markup.GetLoadError().isEmpty());
}

TEST(CMorvelMarkup, ReadsUtf8AndUtf16Files) {
  QString folder = newFolder();
  QString text = QStringLiteral("<?xml version=\"1.0\"?><a name=\"Zoë\">Grüße 東京</a>");
  writeFile(folder + "/utf8.xml", text.toUtf8());
  // FF FE is the little-endian UTF-16 byte-order mark, and the text's UTF-16 units are appended in
  // the host's byte order.
  QByteArray utf16("\xFF\xFE", 2);
  utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  writeFile(folder + "/utf16.xml", utf16);
  for (const char* name : {"/utf8.xml", "/utf16.xml"}) {
    CMorvelMarkup markup;
    ASSERT_TRUE(markup.Load(folder + name)) << name << markup.GetLoadError().toStdString();
    ASSERT_TRUE(markup.FindElem("a"));
    EXPECT_EQ(markup.GetAttrib("name"), QStringLiteral("Zoë"));
    EXPECT_EQ(markup.GetData(), QStringLiteral("Grüße 東京"));
  }
}

// List files are read in the encoding they declare, and only as they are: a file in another
// encoding, with bytes its encoding does not allow or with an entity the reader does not know is
// refused with its line, never read differently.
TEST(CMorvelMarkup, ListFilesAreReadInTheirDeclaredEncoding) {
  const QString folder = newFolder();
  const QString expected = QStringLiteral("Zoë “x” €");
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Each UTF-16 unit is appended low byte first for LE and high byte first for BE, so the two
  // files hold the same text in both orders.
  QByteArray utf16le("\xFF\xFE", 2);
  QByteArray utf16be("\xFE\xFF", 2);
  const QString utf16Text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>") + expected + "</a>";
  for (QChar c : utf16Text) {
    const char16_t unit = c.unicode();
    utf16le.append(char(unit & 0xFF)).append(char(unit >> 8));
    utf16be.append(char(unit >> 8)).append(char(unit & 0xFF));
  }
  // Every case holds the same text, so one expected value checks every decoding, with and without
  // a declaration or byte-order mark.
  const Case cases[] = {
      {"utf-8", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>") + expected.toUtf8() + "</a>"},
      {"utf-8 undeclared with mark", QByteArray("\xEF\xBB\xBF<a>") + expected.toUtf8() + "</a>"},
      {"utf-16le", utf16le},
      {"utf-16be", utf16be},
      // ISO-8859-1 has no curly quotes or euro sign: its characters by character reference.
      {"iso-8859-1", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Zo\xEB &#x201C;x&#x201D; &#8364;</a>")},
      {"windows-1252", QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>Zo\xEB \x93x\x94 \x80</a>")},
  };
  for (const Case& c : cases) {
    writeFile(folder + "/list.xml", c.bytes);
    CMorvelMarkup markup;
    ASSERT_TRUE(markup.Load(folder + "/list.xml")) << c.name << ": " << markup.GetLoadError().toStdString();
    ASSERT_TRUE(markup.FindElem("a")) << c.name;
    EXPECT_EQ(markup.GetData(), expected) << c.name;
  }
}

TEST(CMorvelMarkup, ListFilesThatCannotBeReadAsTheyAreAreRefusedWithLineAndReason) {
  const QString folder = newFolder();
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* error;
  };
  // Each reason starts with the line counted from the file's start, so a newline before the fault
  // moves the number. An entity declared in a document type is still refused as undefined.
  const Case cases[] = {
      {"undefined entity", "<?xml version=\"1.0\"?>\n<a>\n<b>x&lol9;y</b></a>", "line 3: the undefined entity &lol9;"},
      {"entity declared in the document type",
       "<!DOCTYPE a [<!ENTITY lol \"lol\">]>\n<a b=\"&lol;\"/>", "line 2: the undefined entity &lol;"},
      {"latin-1 bytes declared utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\nZo\xEB</a>",
       "line 3: bytes that are not valid UTF-8"},
      {"latin-1 bytes undeclared", "<a>\nZo\xEB</a>", "line 2: bytes that are not valid UTF-8"},
      {"overlong utf-8", "<a>\xC0\xAF</a>", "line 1: bytes that are not valid UTF-8"},
      {"byte windows-1252 leaves undefined", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a>\x81</a>",
       "line 2: the byte 0x81, which windows-1252 does not define"},
      {"other encoding", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><a/>",
       "line 1: the encoding EUC-KR, which the broker does not read"},
      {"utf-16 declared, bytes single", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
       "line 1: a file that declares UTF-16 but is not written in it"},
      {"utf-8 mark, latin-1 declared", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
       "line 1: a UTF-8 byte-order mark in a file that declares ISO-8859-1"},
      {"unpaired surrogate", QByteArray("\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0", 18), "line 1: an unpaired UTF-16 surrogate"},
      {"malformed", "<a>\n<b></a>", "line 2: "},
  };
  // A new object for each case, so no earlier document can hide a refusal.
  for (const Case& c : cases) {
    writeFile(folder + "/list.xml", c.bytes);
    CMorvelMarkup markup;
    EXPECT_FALSE(markup.Load(folder + "/list.xml")) << c.name;
    EXPECT_TRUE(markup.GetLoadError().startsWith(QString::fromUtf8(c.error)))
        << c.name << ": " << markup.GetLoadError().toStdString();
    EXPECT_FALSE(markup.FindElem()) << c.name;
  }
  // Entities in comments, CDATA sections and the five predefined ones are text, not references.
  writeFile(folder + "/list.xml", "<!-- &lol; --><a x=\"&lt;&#65;&#x42;\"><![CDATA[&lol;]]>&amp;&quot;&apos;&gt;</a>");
  CMorvelMarkup markup;
  ASSERT_TRUE(markup.Load(folder + "/list.xml")) << markup.GetLoadError().toStdString();
  ASSERT_TRUE(markup.FindElem("a"));
  // The references &lt;, &#65; and &#x42; give <, A and B.
  EXPECT_EQ(markup.GetAttrib("x"), QStringLiteral("<AB"));
  // CDATA keeps &lol; as plain text, and the predefined entities after it are resolved.
  EXPECT_EQ(markup.GetData(), QStringLiteral("&lol;&\"'>"));
}

TEST(CMorvelMarkup, ConfigurationPathsAndCountsFollowTheProgramFolder) {
  QString folder = newFolder();
  // Passing a folder fixes where both list files are looked for.
  CMorvelMarkup markup(folder);
  EXPECT_EQ(markup.GetDBFileName(), folder + "/Morvel Database.xml");
  EXPECT_EQ(markup.GetJobFileName(), folder + "/Morvel Joblist.xml");
  EXPECT_EQ(markup.GetDatabaseCount(), 0) << "missing file";

  struct Case {
    const char* databaseList;
    int count;
  };
  // Only item elements directly under a morvel_database root count, so the nested item and other
  // are skipped. A wrong root or an unparsable file gives 0.
  const Case cases[] = {
      {"<morvel_database><item/><item><x><item/></x></item><other/><item/></morvel_database>", 3},
      {"<morvel_database></morvel_database>", 0},
      {"<wrong_root><item/></wrong_root>", 0},
      {"<morvel_database><item></morvel_database>", 0},
  };
  for (const Case& c : cases) {
    // Each case overwrites the file, and the count changes with it, so it is read from the file at
    // each call.
    writeFile(markup.GetDBFileName(), c.databaseList);
    EXPECT_EQ(markup.GetDatabaseCount(), c.count) << c.databaseList;
  }
  writeFile(markup.GetJobFileName(), "<morvel_joblist><job_item/><job_item/></morvel_joblist>");
  EXPECT_EQ(markup.GetJobListCount(), 2);
}

TEST(CMorvelMarkup, DefaultProgramFolderComesFromTheEnvironment) {
  QString folder = newFolder();
  // The variable decides the folder for a default-constructed object; it is unset again right
  // after.
  qputenv("MORVEL_BROKER_HOME", folder.toUtf8());
  EXPECT_EQ(CMorvelMarkup().GetDBFileName(), folder + "/Morvel Database.xml");
  qunsetenv("MORVEL_BROKER_HOME");
  // Beside the test program, which CMake puts into build/bin.
  EXPECT_TRUE(CMorvelMarkup().GetJobFileName().endsWith("/bin/Morvel Joblist.xml"))
      << CMorvelMarkup().GetJobFileName().toStdString();
}

}  // namespace
