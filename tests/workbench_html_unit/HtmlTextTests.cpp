// What goes into a page beside the templates: escaped values, the include files, the checks of
// the prefix and the rows per page.
#include "BatchTestSupport.h"
#include "Glob.h"
#include "HTMLIncludes.h"
#include "HtmlText.h"
#include "XFerHTMLData.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

// One case: the input text and the exact text the escaper must return for it.
struct Escape {
  std::string value;
  std::string written;
};

TEST(HtmlEscape, ValuesNeverBecomeMarkup) {
  // Markup characters and both quote marks become entity references, so a value stays text in
  // element content or in an attribute quoted either way; non-ASCII characters and control bytes
  // become decimal references, ill-formed bytes become &#xFFFD;, and tab, CR and LF pass
  // unchanged.
  const Escape cases[] = {
      {"plain 42", "plain 42"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"&amp;", "&amp;amp;"},
      {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
      {"\" onmouseover=\"x", "&quot; onmouseover=&quot;x"},
      {"Zürich €", "Z&#252;rich &#8364;"},
      {"\xF0\x9F\x98\x80", "&#128512;"},
      {"caf\xE9", "caf&#xFFFD;"},                    // a Latin-1 byte
      {"\xC3", "&#xFFFD;"},                          // a sequence cut short
      {"\xE0\x80\xAF", "&#xFFFD;&#xFFFD;&#xFFFD;"},  // an overlong "/"
      {"\xED\xA0\x80", "&#xFFFD;&#xFFFD;&#xFFFD;"},  // a surrogate
      {"a\x01\x02\x03" "b\x7F" "c\xC2\x81", "a&#1;&#2;&#3;b&#127;c&#129;"},  // read as these characters
      {"c\xC2\x85", "c&#xFFFD;"},  // read as Windows-1252's ellipsis
      {"tab\tline\r\nend", "tab\tline\r\nend"},
      {"\xEF\xBF\xBF", "&#65535;"},  // a non-character
  };
  // Streaming the input after the check names the failing case in the report.
  for (const Escape& c : cases) EXPECT_EQ(HtmlEscape(c.value), c.written) << c.value;
}

TEST(HtmlEscape, PathsBecomeUrlPathsInAttributes) {
  // Spaces, quotes, %, ?, #, backslash, angle brackets and non-ASCII (as its UTF-8 bytes) are
  // percent-encoded, while & and ' become entity references; a full URL with a scheme passes
  // unchanged.
  const Escape cases[] = {
      {"img/next.gif", "img/next.gif"},
      {"img/next \"1\".gif", "img/next%20%221%22.gif"},
      {"a&b's (1).gif", "a&amp;b&#39;s%20(1).gif"},
      {"50%?#.gif", "50%25%3F%23.gif"},
      {"Zürich\\x<y>.gif", "Z%C3%BCrich%5Cx%3Cy%3E.gif"},
      {"http://example.com/n.gif", "http://example.com/n.gif"},
  };
  for (const Escape& c : cases) EXPECT_EQ(UrlPathAttribute(c.value), c.written) << c.value;
}

TEST(PageChecks, PrefixesThatLeaveTheFolderAndBadRowCountsAreRefused) {
  // Dots, hyphens and non-ASCII letters pass, even ".." alone, which holds no separator; any
  // forward or backward slash is refused with a message holding "may not hold".
  for (const char* prefix : {"", "staff_", "..", "a.b-", "é"}) EXPECT_EQ(PagePrefixFailure(prefix), "") << prefix;
  for (const char* prefix : {"../", "/etc/", "sub/x", "..\\x", "\\"})
    EXPECT_NE(PagePrefixFailure(prefix).find("may not hold"), std::string::npos) << prefix;
  // Minus one is accepted with every tested positive count up to the largest 32-bit value; zero
  // and the other negatives are refused.
  for (long rows : {-1L, 1L, 25L, 2147483647L}) EXPECT_EQ(RowsPerPageFailure(rows), "") << rows;
  for (long rows : {0L, -2L, -25L}) EXPECT_NE(RowsPerPageFailure(rows), "") << rows;
}

using batchtest::ReadFile;

TEST(IncludeFiles, MissingFilesAreGeneratedAndExistingOnesKept) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string header = folder + "/DHeader.inc", footer = folder + "/DFooter.inc";
  // The footer exists beforehand, so only the header must be generated while the footer keeps its
  // own text.
  std::ofstream(footer) << "</table>mine";
  EXPECT_EQ(GenerateIncludeFiles(header, footer), "");
  EXPECT_EQ(ReadFile(header),
            "<html>\r\n<head>\r\n<title>SQL query result</title>\r\n</head>\r\n"
            "<body bgcolor=\"#FFFFFF\">\r\n<div align=\"center\"><center>\r\n"
            "<table border=\"0\" cellpadding=\"2\"> \r\n"
            "<!-- Note, this file must always end with the beginning of table tag -->\r\n");
  EXPECT_EQ(ReadFile(footer), "</table>mine");
  struct stat info {};
  ASSERT_EQ(::stat(header.c_str(), &info), 0);
  // umask can only be read by setting it, so the old mask goes straight back on the next line; the
  // header must carry 0666 less that mask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);  // published files are for everyone to read

  THTMLIncludes includes;
  EXPECT_EQ(ReadIncludeFiles(header, footer, includes), "");
  // The generated header equals the built-in default text.
  EXPECT_EQ(includes.Header, DefaultHeaderText());
  EXPECT_EQ(includes.Footer, "</table>mine");
  EXPECT_EQ(ReadIncludeFiles(" ", "", includes), "");  // blank: the built-in texts
  EXPECT_EQ(includes.Footer,
            "<!-- This file must always start </table> tag. -->\r\n"
            "</table></center></div></body></html>\r\n");
  // A named file that is missing is reported with its full path, header or footer alike.
  EXPECT_EQ(ReadIncludeFiles(folder + "/none.inc", footer, includes),
            "Could not find HTML header file " + folder + "/none.inc");
  EXPECT_EQ(ReadIncludeFiles(header, folder + "/none.inc", includes),
            "Could not find HTML footer file " + folder + "/none.inc");
}

TEST(IncludeFiles, AFolderWithoutAFileNameOrThatIsMissingIsReported) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  // A header path ending in a slash has no file name; an empty header name draws no report of its
  // own, and the footer fails because its folder does not exist.
  EXPECT_EQ(GenerateIncludeFiles(folder + "/new/", ""), "The header file name is null");
  EXPECT_EQ(GenerateIncludeFiles("", folder + "/none/DFooter.inc"),
            "Could not write the HTML footer file " + folder + "/none/DFooter.inc.");
}

}  // namespace
