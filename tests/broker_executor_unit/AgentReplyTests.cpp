// Reading the agent's reply: which elements are rows, what a row's fields are, and what is not
// a reply at all.
#include "AgentReply.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One reply to parse: its label, the reply text, the expected result, the expected row element
// name, and the rows read from that element.
struct ReplyCase {
  const char* what;
  const char* reply;
  AgentReplyRows expected;
  const char* rowName;
  std::vector<AgentRowMap> rows;
};

// Each FindElem(rowName) moves to the next element with the row name and passes over any others,
// as TOTAL is passed over. Each row's fields are gathered into one map.
std::vector<AgentRowMap> ReadRows(CMorvelMarkup& reader, const QString& rowName) {
  std::vector<AgentRowMap> rows;
  while (reader.FindElem(rowName)) {
    AgentRowMap row;
    ReadAgentRows(reader, row);
    rows.push_back(row);
  }
  return rows;
}

// The row element is whichever element comes first under the root. Field keys are the upper-cased
// field name in # signs, so both ID and id become #ID#.
TEST(ParseAgentResponse, FindsTheRowsByTheFirstChildsName) {
  const ReplyCase cases[] = {
      {"declaration and empty root", "<?xml version=\"1.0\"?><Response></Response>", AgentReplyRows::None, "", {}},
      {"self-closing root", "<Response/>", AgentReplyRows::None, "", {}},
      {"rows", "<Response><ROW><ID>1</ID><name>a</name></ROW><ROW><ID>2</ID><name/></ROW></Response>",
       AgentReplyRows::Rows, "ROW", {{{"#ID#", "1"}, {"#NAME#", "a"}}, {{"#ID#", "2"}, {"#NAME#", ""}}}},
      {"white space before the first row", "<?xml version=\"1.0\"?>\n<Response>\n  <ROW>\n    <ID>7</ID>\n  </ROW>\n</Response>",
       AgentReplyRows::Rows, "ROW", {{{"#ID#", "7"}}}},
      {"a row with attributes", "<Response><ROW n=\"1\"><ID>1</ID></ROW><ROW n=\"2\"><ID>2</ID></ROW></Response>",
       AgentReplyRows::Rows, "ROW", {{{"#ID#", "1"}}, {{"#ID#", "2"}}}},
      {"a self-closing row", "<Response><ROW/><ROW><ID>2</ID></ROW></Response>", AgentReplyRows::Rows, "ROW",
       {{}, {{"#ID#", "2"}}}},
      {"other elements between rows", "<R><ROW><ID>1</ID></ROW><TOTAL>9</TOTAL><ROW><ID>2</ID></ROW></R>",
       AgentReplyRows::Rows, "ROW", {{{"#ID#", "1"}}, {{"#ID#", "2"}}}},
      {"a field twice: the later wins", "<R><ROW><ID>1</ID><id>2</id></ROW></R>", AgentReplyRows::Rows, "ROW",
       {{{"#ID#", "2"}}}},
      {"entities read as text", "<R><ROW><NAME>a &amp; b &lt; c</NAME></ROW></R>", AgentReplyRows::Rows, "ROW",
       {{{"#NAME#", "a & b < c"}}}},
      {"a document type whose parameter entity nothing references",
       "<!DOCTYPE R [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><R><ROW><ID>1</ID></ROW></R>",
       AgentReplyRows::Rows, "ROW", {{{"#ID#", "1"}}}},
      {"not XML", "Internal Server Error", AgentReplyRows::Invalid, "", {}},
      {"cut short", "<Response><ROW><ID>1</ID>", AgentReplyRows::Invalid, "", {}},
      {"empty", "", AgentReplyRows::Invalid, "", {}},
  };
  for (const ReplyCase& c : cases) {
    CMorvelMarkup reader;
    // Preset so that the test sees the name emptied when there are no rows or the reply is
    // invalid.
    QString rowName = "stale";
    EXPECT_EQ(ParseAgentResponse(reader, QString::fromUtf8(c.reply), rowName), c.expected) << c.what;
    EXPECT_EQ(rowName, QString::fromUtf8(c.rowName)) << c.what;
    if (c.expected == AgentReplyRows::Rows) {
      // Rows are read only when there are rows, from where ParseAgentResponse left the reader.
      EXPECT_EQ(ReadRows(reader, rowName), c.rows) << c.what;
    }
  }
}

// A reference the reader does not expand would arrive as "&x;" in the row: the reply is refused
// as a list with the same text is.
TEST(ParseAgentResponse, RefusesEntityReferencesAsTheListsDo) {
  // A refused reply: its label, its text, and the start of the load error it must give.
  struct Case {
    const char* what;
    const char* reply;
    const char* error;
  };
  const Case cases[] = {
      {"an external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
       "<R><ROW><ID>1</ID><NAME>&x;</NAME></ROW></R>",
       "line 2: the undefined entity &x;"},
      {"an expansion bomb",
       "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
       "<R><ROW><ID>1</ID><NAME>&b;</NAME></ROW></R>",
       "line 1: the undefined entity &b;"},
      {"a reference in an attribute", "<R><ROW kind=\"&k;\"><ID>1</ID></ROW></R>", "line 1: the undefined entity &k;"},
      {"a reference without its semicolon", "<R><ROW><ID>1&x</ID></ROW></R>", "line 1: the undefined entity &x"},
  };
  for (const Case& c : cases) {
    CMorvelMarkup reader;
    QString rowName;
    EXPECT_EQ(ParseAgentResponse(reader, QString::fromUtf8(c.reply), rowName), AgentReplyRows::Invalid) << c.what;
    EXPECT_TRUE(reader.GetLoadError().startsWith(QString::fromUtf8(c.error))) << c.what << ": "
                                                                               << reader.GetLoadError().toStdString();
    // After a refusal the reader holds nothing, so no part of a refused reply can be read as rows.
    EXPECT_FALSE(reader.FindElem()) << c.what << ": nothing of the reply stays readable";
  }
}

}  // namespace
