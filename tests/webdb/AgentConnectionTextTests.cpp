#include "AgentConnectionText.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase {
  const char* input;
  const char* expected;
};

// The client splits at every ";", so an earlier quoted or braced value never hides the endpoint
// from the mask; the agent reads its own items joined, so a braced password among them is
// masked whole.
TEST(MaskAgentConnectionText, HidesWhatTheClientAndTheAgentReadAsSecret) {
  const MaskCase cases[] = {
      {"Endpoint=http://u:secret@h:1/soap;Database=x.db", "Endpoint=http://****@h:1/soap;Database=x.db"},
      {"x='//a@b;Endpoint=http://u:secret@host/soap;y='", "x=****"},
      {"x={a;Endpoint=http://u:secret@host/soap;y=}", "x={a;Endpoint=http://****@host/soap;y=}"},
      {"Database=x.db;x='q;Endpoint=http://u:secret@h/soap", "Database=x.db;x='q;Endpoint=http://****@h/soap"},
      {"Endpoint=http://user:Pa5/5word@host/soap", "Endpoint=http://****@host/soap"},
      {"Endpoint=http://user:Pa;55word@host/soap;Timeout=5", "Endpoint=http://****;****;Timeout=5"},
      {"Endpoint=user:Pa55word@host", "Endpoint=****"},
      {"Endpoint=http:\\\\user:Pa55word@host", "Endpoint=****"},
      {" endpoint = http:/user:secret@host/b ;MaxReplyMB=2", " endpoint = **** ;MaxReplyMB=2"},
      {"Endpoint=http://h/soap;PWD={se;cret};UID=u", "Endpoint=http://h/soap;PWD=****;UID=u"},
      {"Endpoint=http://h/soap;PWD=secret", "Endpoint=http://h/soap;PWD=****"},
      {"Endpoint=http://h/soap;Server=http://u:secret@db/", "Endpoint=http://h/soap;Server=http://****@db/"},
      {"Endpoint=http://h/soap;Database=x.db;Timeout=60", "Endpoint=http://h/soap;Database=x.db;Timeout=60"},
      {"Endpoint=;Database=x", "Endpoint=;Database=x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskAgentConnectionText(c.input), c.expected) << c.input;
}

TEST(SplitAgentConnectionText, SplitsAtEverySemicolonAndTrimsKeyAndValue) {
  const auto items = SplitAgentConnectionText(" Endpoint = http://h/a ;;x={a;b}=c;flag");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].key, "Endpoint");
  EXPECT_EQ(items[0].value, "http://h/a");
  EXPECT_EQ(items[1].key, "x");
  EXPECT_EQ(items[1].value, "{a");
  EXPECT_EQ(items[2].key, "b}");
  EXPECT_EQ(items[2].value, "c");
  EXPECT_EQ(items[3].key, "flag");
  EXPECT_FALSE(items[3].hasValue);
}

}  // namespace
