// The cursor semantics the broker's loaders and agent-reply reader stand on.
#include "CMorvelMarkup.h"
#include "OdbcTestEnv.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

const char* const kDocument =
    R"(<?xml version="1.0"?>)"
    R"(<root a="1"><x id="1"><c>one</c><d/><c>two</c></x><y/><x id="2">text<![CDATA[ & <more>]]></x></root>)";

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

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
  EXPECT_FALSE(markup.FindElem("root"));
  EXPECT_EQ(markup.GetTagName(), "root");
  EXPECT_EQ(markup.GetAttrib("a"), "1");
  EXPECT_FALSE(markup.OutOfElem()) << "already at the top level";

  ASSERT_TRUE(markup.FindChildElem("x"));
  EXPECT_EQ(markup.GetChildData(), "");  // x 1 holds elements only
  ASSERT_TRUE(markup.FindChildElem("x"));
  EXPECT_EQ(markup.GetChildData(), "text & <more>");
  EXPECT_FALSE(markup.FindChildElem("x"));
  EXPECT_EQ(markup.GetChildData(), "text & <more>") << "a failed search keeps the child";

  ASSERT_TRUE(markup.IntoElem());
  EXPECT_EQ(markup.GetAttrib("id"), "2") << "the child became the current element";
  EXPECT_FALSE(markup.FindElem("y")) << "y lies before the current element";
  ASSERT_TRUE(markup.OutOfElem());
  EXPECT_EQ(markup.GetTagName(), "root");
  EXPECT_FALSE(markup.FindChildElem("x")) << "the old current element is the child now";

  markup.ResetPos();
  ASSERT_TRUE(markup.FindElem());
  ASSERT_TRUE(markup.IntoElem());
  EXPECT_EQ(markup.GetTagName(), "") << "into an element without a child: no current element";
  ASSERT_TRUE(markup.FindElem());
  ASSERT_TRUE(markup.FindElem());
  EXPECT_EQ(markup.GetTagName(), "y") << "a name-less search matches any element";
}

TEST(CMorvelMarkup, TextsOfAbsentThingsAreEmptyNotNull) {
  CMorvelMarkup markup;
  ASSERT_TRUE(markup.SetDoc(kDocument));
  for (const QString& text : {markup.GetAttrib("a"), markup.GetData(), markup.GetTagName(), markup.GetElemContent(),
                              markup.GetChildData()}) {
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(text.isNull());
  }
  ASSERT_TRUE(markup.FindElem());
  EXPECT_FALSE(markup.GetAttrib("missing").isNull());
  EXPECT_FALSE(markup.GetAttribute("missing").isNull());
}

TEST(CMorvelMarkup, ElemContentIsTheMarkupInsideTheElement) {
  CMorvelMarkup markup;
  ASSERT_TRUE(markup.SetDoc(kDocument));
  ASSERT_TRUE(markup.FindElem());
  ASSERT_TRUE(markup.IntoElem());
  ASSERT_TRUE(markup.FindElem("x"));
  EXPECT_EQ(markup.GetElemContent(), "<c>one</c><d/><c>two</c>");
  ASSERT_TRUE(markup.SetDoc(R"(<?xml version="1.0"?><Response><ROW kind="a"><ID>1</ID></ROW></Response>)"));
  ASSERT_TRUE(markup.FindElem());
  EXPECT_EQ(markup.GetElemContent(), R"(<ROW kind="a"><ID>1</ID></ROW>)");
}

TEST(CMorvelMarkup, MalformedOrMissingFilesFailWithAReason) {
  QString folder = newFolder();
  writeFile(folder + "/bad.xml", "<root><item></root>");
  CMorvelMarkup markup;
  EXPECT_FALSE(markup.Load(folder + "/bad.xml"));
  EXPECT_TRUE(markup.GetLoadError().contains("byte")) << markup.GetLoadError().toStdString();
  EXPECT_FALSE(markup.FindElem()) << "nothing of a failed document stays";
  EXPECT_FALSE(markup.Load(folder + "/missing.xml"));
  EXPECT_FALSE(markup.SetDoc("not xml at all"));
  EXPECT_FALSE(markup.SetDoc(""));
  EXPECT_TRUE(markup.SetDoc("<ok/>"));
  EXPECT_TRUE(markup.GetLoadError().isEmpty());
}

TEST(CMorvelMarkup, ReadsUtf8AndUtf16Files) {
  QString folder = newFolder();
  QString text = QStringLiteral("<?xml version=\"1.0\"?><a name=\"Zoë\">Grüße 東京</a>");
  writeFile(folder + "/utf8.xml", text.toUtf8());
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

TEST(CMorvelMarkup, ConfigurationPathsAndCountsFollowTheProgramFolder) {
  QString folder = newFolder();
  CMorvelMarkup markup(folder);
  EXPECT_EQ(markup.GetDBFileName(), folder + "/Morvel Database.xml");
  EXPECT_EQ(markup.GetJobFileName(), folder + "/Morvel Joblist.xml");
  EXPECT_EQ(markup.GetDatabaseCount(), 0) << "missing file";

  struct Case {
    const char* databaseList;
    int count;
  };
  const Case cases[] = {
      {"<morvel_database><item/><item><x><item/></x></item><other/><item/></morvel_database>", 3},
      {"<morvel_database></morvel_database>", 0},
      {"<wrong_root><item/></wrong_root>", 0},
      {"<morvel_database><item></morvel_database>", 0},
  };
  for (const Case& c : cases) {
    writeFile(markup.GetDBFileName(), c.databaseList);
    EXPECT_EQ(markup.GetDatabaseCount(), c.count) << c.databaseList;
  }
  writeFile(markup.GetJobFileName(), "<morvel_joblist><job_item/><job_item/></morvel_joblist>");
  EXPECT_EQ(markup.GetJobListCount(), 2);
}

TEST(CMorvelMarkup, DefaultProgramFolderComesFromTheEnvironment) {
  QString folder = newFolder();
  qputenv("MORVEL_BROKER_HOME", folder.toUtf8());
  EXPECT_EQ(CMorvelMarkup().GetDBFileName(), folder + "/Morvel Database.xml");
  qunsetenv("MORVEL_BROKER_HOME");
  // Beside the test program, which CMake puts into build/bin.
  EXPECT_TRUE(CMorvelMarkup().GetJobFileName().endsWith("/bin/Morvel Joblist.xml"))
      << CMorvelMarkup().GetJobFileName().toStdString();
}

}  // namespace
