#include "ConnectionStringMask.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase {
  const char* input;
  const char* expected;
};

TEST(MaskConnectionString, HidesEveryPasswordItem) {
  const MaskCase cases[] = {
      {"DSN=a;UID=u;PWD=secret;", "DSN=a;UID=u;PWD=****;"},
      {"DSN=a;pwd=secret", "DSN=a;pwd=****"},
      {"Password=secret;User ID=sa", "Password=****;User ID=sa"},
      {"PASSWORD=a;Pwd=b;", "PASSWORD=****;Pwd=****;"},
      {" Pwd =secret;DSN=x", " Pwd =****;DSN=x"},
      {"DSN=a;PWD={se;cr}}et};UID=u", "DSN=a;PWD=****;UID=u"},
      {"DSN=a;PWD={unterminated;UID=u", "DSN=a;PWD=****"},
      {"DSN=a;PWD=;UID=u", "DSN=a;PWD=****;UID=u"},
      {"DSN=a;UID=pwd;Database=x", "DSN=a;UID=pwd;Database=x"},
      {"Provider=x;Password Hint=abc;", "Provider=x;Password Hint=abc;"},
      {"Driver={SQLite3};Database=x.db;\r\nPWD=secret;", "Driver={SQLite3};Database=x.db;\r\nPWD=****;"},
      {"DSN=x;\n\tPassword = secret\n;UID=u", "DSN=x;\n\tPassword =****;UID=u"},
      {"DSN=x;PWD='se;cret'", "DSN=x;PWD=****"},
      {"DSN=x;PWD=\"se;\"\"cret\";UID=u", "DSN=x;PWD=****;UID=u"},
      {"DSN=x;Extended Properties=\"PWD=secret\"", "DSN=x;Extended Properties=\"PWD=****\""},
      {"DSN=x;extended properties={UID=u;Pwd={a;b}}};X=1};Y=2", "DSN=x;extended properties={UID=u;Pwd=****};X=1};Y=2"},
      {"DSN=x;Extended Properties='Server=s'", "DSN=x;Extended Properties='Server=s'"},
      {"", ""},
      {"no items at all", "no items at all"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskConnectionString(c.input), c.expected) << c.input;
}

}  // namespace
