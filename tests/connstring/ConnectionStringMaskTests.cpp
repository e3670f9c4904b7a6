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
      {"", ""},
      {"no items at all", "no items at all"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskConnectionString(c.input), c.expected) << c.input;
}

}  // namespace
