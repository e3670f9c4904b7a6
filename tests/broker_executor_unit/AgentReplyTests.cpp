// Reading the agent's reply: which elements are rows, what a row's fields are, and what is not
// a reply at all.
#include "AgentReply.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ReplyCase {
  const char* what;
  const char* reply;
  AgentReplyRows expected;
  const char* rowName;
  std::vector<AgentRowMap> rows;
};

std::vector<AgentRowMap> ReadRows(CMorvelMarkup& reader, const QString& rowName) {
  std::vector<AgentRowMap> rows;
  while (reader.FindElem(rowName)) {
    AgentRowMap row;
    ReadAgentRows(reader, row);
    rows.push_back(row);
  }
  return rows;
}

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
      {"not XML", "Internal Server Error", AgentReplyRows::Invalid, "", {}},
      {"cut short", "<Response><ROW><ID>1</ID>", AgentReplyRows::Invalid, "", {}},
      {"empty", "", AgentReplyRows::Invalid, "", {}},
  };
  for (const ReplyCase& c : cases) {
    CMorvelMarkup reader;
    QString rowName = "stale";
    EXPECT_EQ(ParseAgentResponse(reader, QString::fromUtf8(c.reply), rowName), c.expected) << c.what;
    EXPECT_EQ(rowName, QString::fromUtf8(c.rowName)) << c.what;
    if (c.expected == AgentReplyRows::Rows) {
      EXPECT_EQ(ReadRows(reader, rowName), c.rows) << c.what;
    }
  }
}

}  // namespace
