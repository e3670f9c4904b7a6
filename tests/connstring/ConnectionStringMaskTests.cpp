#include "ConnectionStringMask.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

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
      {"Endpoint=http://u:secret@h:1/soap;Timeout=5", "Endpoint=http://****@h:1/soap;Timeout=5"},
      {"Endpoint={https://u:se;cret@h};PWD=x", "Endpoint={https://****@h};PWD=****"},
      {"Endpoint=http://h:1/soap;UID=me@example.org", "Endpoint=http://h:1/soap;UID=me@example.org"},
      {"Endpoint=http:/u:secret@h/soap;X=1", "Endpoint=http:/****@h/soap;X=1"},
      {"Server=//u:secret@h", "Server=//****@h"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskConnectionString(c.input), c.expected) << c.input;
}

bool LibcurlLoaded() {
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  if (library) ::dlclose(library);
  return library != nullptr;
}

// Every program masks connection texts; libcurl and its libraries are loaded only once a URL is
// to be masked, not at each program's start. A fresh process of its own shows it.
TEST(MaskConnectionString, LoadsLibcurlAtTheFirstUrlOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool atStart = LibcurlLoaded();
        const bool masked = MaskConnectionString("DSN=a;PWD=secret") == "DSN=a;PWD=****";
        const bool afterText = LibcurlLoaded();
        const bool maskedUrl = MaskConnectionString("E=http://u:secret@h/soap") == "E=http://****@h/soap";
        std::exit(!atStart && masked && !afterText && maskedUrl && LibcurlLoaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// By position, whether or not the URL is well-formed, and never less than the user-info libcurl
// reads and sends: its URL API takes any run of slashes either way round after the scheme, and
// a missing scheme.
TEST(MaskUrlUserInfo, HidesEverythingTheTransportCouldSendAsUserInfo) {
  const MaskCase cases[] = {
      {"http://agent:Pa55@host:8080/soap", "http://****@host:8080/soap"},
      {"https://agent:Pa55@host", "https://****@host"},
      {"http://agent:Pa55@@host/", "http://****@host/"},
      {"http://agent:Pa55@host:99999/", "http://****@host:99999/"},
      {"http://agent:Pa 55@[::1/", "http://****@[::1/"},
      {"//agent:Pa55@host", "//****@host"},
      {"http://@host/", "http://****@host/"},
      {"http://host:1/path?mail=a@b", "http://host:1/path?mail=a@b"},
      {"http://u:Pa55@host/p?mail=a@b#x@y", "http://****@host/p?mail=a@b#x@y"},
      {"http://host", "http://host"},
      {"http://host:99999/", "http://host:99999/"},
      {"", ""},
      // No parser reads these, so the last "@" closes the user-info, whatever it holds.
      {"http://agent:Pa@55@host/x@y", "http://****@y"},
      {"http://user:Pa5/5word@host/soap", "http://****@host/soap"},
      {"http://user:Pa?5#word@host/soap", "http://****@host/soap"},
      {"http://user:p@ss/word@host", "http://****@host"},
      {"http:///@x", "http:///****@x"},
      // libcurl reads and sends these.
      {"http:/user:secret@host/b", "http:/****@host/b"},
      {"http:///user:secret@host/e", "http:///****@host/e"},
      {"HTTP:/user:secret@host/f", "HTTP:/****@host/f"},
      {"http:/\\user:secret@host/g", "http:/\\****@host/g"},
      {"http:\\\\user:Pa55word@host", "http:\\\\****@host"},
      {"user:Pa55word@host", "****@host"},
      {"http:user:Pa55word@host/", "****@host/"},
      {"mailto:a@b", "****@b"},
      {"http://user:Pa;55@host/", "http://****@host/"},
      // "user:pass" cut short: the port is no number, so the part is masked up to the path.
      {"http://user:Pa", "http://****"},
      {"http://user:Pa/soap", "http://****/soap"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskUrlUserInfo(c.input), c.expected) << c.input;
}

}  // namespace
