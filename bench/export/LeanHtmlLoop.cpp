// The lean anchor of the HTML pages benchmark: what a careful C programmer writes to publish a
// SELECT as linked pages of the workbench's layout. Every column bound as text (516-byte buffers:
// values of up to 515 bytes), rows fetched in blocks of 1000, each template split at its "::DATA"
// once, values trimmed and escaped by hand into one page buffer; a page is written when the
// next one is complete, as its Next link names the last page when no row follows that one, under a
// temporary name that the last page's end renames into place. On SQLite the SELECT runs inside the
// program's query that marks a text holding a NUL, and a marked row ends the run as the program
// ends it: no page written, the program's refusal on standard error, exit 1.
// Usage: LeanHtmlLoop DSN USER PASSWORD SELECT ROWS_PER_PAGE HEADER_FILE FOOTER_FILE FOLDER PREFIX
//                     HEADING_CELL EVEN_ROW ODD_ROW EVEN_CELL ODD_CELL
#include "LeanNulMark.h"
#include "LeanOdbc.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr SQLULEN kRowsPerBlock = 1000;
constexpr SQLLEN kValueBytes = 516;

std::string ReadFile(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(1);
  }
  std::string text;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
  std::fclose(in);
  return text;
}

// A template cut at its first "::DATA" (any case); without one it shows no value.
struct Slot {
  std::string before, after;
  bool place = false;
};

Slot Split(const char* text) {
  Slot slot;
  const char* at = strcasestr(text, "::DATA");
  slot.place = at != nullptr;
  slot.before.assign(text, at ? std::size_t(at - text) : std::strlen(text));
  if (at) slot.after = at + 6;
  return slot;
}

void Replacement(std::string& out) { out += "&#xFFFD;"; }

// HTML special characters as entities, everything past ASCII as a numeric reference, controls
// but TAB, LF and CR and broken UTF-8 as U+FFFD.
void Escape(std::string& out, const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&#39;"; continue;
      }
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) Replacement(out);
      else out += char(c);
      continue;
    }
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    unsigned code = c & (0x7F >> length);
    bool valid = length != 0 && i + length <= n;
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (p[i + k] & 0xC0) == 0x80;
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    static const unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) &&
            (code < 0x80 || code >= 0xA0) && (code & 0xFFFE) != 0xFFFE && (code < 0xFDD0 || code > 0xFDEF);
    if (valid) {
      char reference[16];
      out.append(reference, std::size_t(std::snprintf(reference, sizeof reference, "&#%u;", code)));
      i += length;
    } else {
      Replacement(out);
      ++i;
    }
  }
}

struct Pages {
  std::string folder, prefix, footer;
  int columns = 0;
  mode_t mode = 0644;  // a page's, as the user's mask leaves it
  // Each finished page's temporary file and its name.
  std::vector<std::pair<std::string, std::string>> finished{};

  std::string Name(int number) const { return prefix + "p" + std::to_string(number) + ".htm"; }
  std::string Last() const { return prefix + "pLast.htm"; }

  // Navigation and footer of page `number` (its Next link to `next`, none when empty), then out.
  void Finish(std::string& page, int number, const std::string& next, const std::string& name) {
    page += "<tr> <td>&nbsp; </td></tr> \r\n<tr><td align=\"center\" colspan=\"" + std::to_string(columns) +
            "\"> \r\n";
    if (number > 1) {
      page += " <a href=\"" + Name(1) + "\">First page </a> |\r\n";
      page += " <a href=\"" + Name(number - 1) + "\">Prev page </a> |\r\n";
    }
    if (!next.empty()) {
      page += " <a href=\"" + next + "\">Next page </a> |\r\n";
      page += " <a href=\"" + Last() + "\">Last page </a> |\r\n";
    }
    page += "</td></tr>\r\n" + footer + "\r\n";
    std::string temporary = folder + "/" + name + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    std::FILE* out = fd < 0 || fchmod(fd, mode) != 0 ? nullptr : fdopen(fd, "wb");
    if (!out || std::fwrite(page.data(), 1, page.size(), out) != page.size() || std::fclose(out) != 0) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      std::exit(1);
    }
    finished.emplace_back(std::move(temporary), name);
  }

  void Publish() const {
    for (const auto& [temporary, name] : finished)
      if (std::rename(temporary.c_str(), (folder + "/" + name).c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        std::exit(1);
      }
  }

  // Ends the run with `refusal`, leaving the folder as it was.
  [[noreturn]] void Refuse(const std::string& refusal) const {
    for (const auto& page : finished) std::remove(page.first.c_str());
    std::fprintf(stderr, "%s\n", refusal.c_str());
    std::exit(1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 15) {
    std::fprintf(stderr, "usage: see the opening comment of LeanHtmlLoop.cpp\n");
    return 2;
  }
  const long rowsPerPage = std::atol(argv[5]);
  const std::string header = ReadFile(argv[6]);
  Pages pages{argv[8], argv[9], ReadFile(argv[7])};
  const mode_t mask = umask(0);
  umask(mask);
  pages.mode = 0666 & ~mask;
  const Slot heading = Split(argv[10]);
  const Slot rowSlots[] = {Split(argv[11]), Split(argv[12])};
  const Slot cellSlots[] = {Split(argv[13]), Split(argv[14])};

  SQLHENV env = NewOdbcEnvironment();
  SQLHDBC dbc = ConnectOdbc(env, argv[1], argv[2], argv[3]);
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  const TLeanNulMark mark = ExecuteWithNulMark(dbc, stmt, argv[4]);
  const SQLSMALLINT columns = mark.Shown;
  pages.columns = columns;
  std::vector<std::string> names;
  std::string headingRow = "<tr>\r\n";
  for (SQLSMALLINT c = 1; c <= columns; ++c) {
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    SQLDescribeCol(stmt, SQLUSMALLINT(c), name, sizeof name, &length, nullptr, nullptr, nullptr, nullptr);
    names.emplace_back(reinterpret_cast<char*>(name));
    headingRow += heading.before;
    if (heading.place) {
      Escape(headingRow, name, std::strlen(reinterpret_cast<char*>(name)));
      headingRow += heading.after;
    }
    headingRow += "\r\n";
  }
  headingRow += "</tr>\r\n";
  if (mark.Sqlite && !mark.Marked && columns > 0) pages.Refuse(UnmarkedSqliteRefusal(names.front()));

  SQLULEN fetched = 0;
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowsPerBlock), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  std::vector<char> values(std::size_t(columns) * kRowsPerBlock * kValueBytes);
  std::vector<SQLLEN> indicators(std::size_t(columns) * kRowsPerBlock);
  for (SQLSMALLINT c = 0; c < columns; ++c)
    SQLBindCol(stmt, SQLUSMALLINT(c + 1), SQL_C_CHAR, &values[std::size_t(c) * kRowsPerBlock * kValueBytes],
               kValueBytes, &indicators[std::size_t(c) * kRowsPerBlock]);
  std::vector<char> marks(mark.Marked ? kRowsPerBlock * kNulMarkBytes : 0);
  std::vector<SQLLEN> markIndicators(marks.empty() ? 0 : kRowsPerBlock);
  if (mark.Marked)
    SQLBindCol(stmt, SQLUSMALLINT(columns + 1), SQL_C_CHAR, marks.data(), kNulMarkBytes, markIndicators.data());

  std::string held, page;  // the finished page waiting for the next one, the page being filled
  int number = 0;
  long rowOnPage = 0, rows = 0;
  for (;;) {
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    CheckOdbc(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
    for (SQLULEN r = 0; r < fetched; ++r) {
      if (mark.Marked && markIndicators[r] != SQL_NULL_DATA)
        pages.Refuse(NulTextRowRefusal(rows + 1, &marks[r * kNulMarkBytes], names));
      if (rowOnPage == 0) {
        // A new page: the one before it is complete, the one before that learns its Next link.
        if (number >= 2) pages.Finish(held, number - 1, pages.Name(number), pages.Name(number - 1));
        held.swap(page);
        page = header + headingRow;
        ++number;
      }
      const Slot& row = rowSlots[rowOnPage % 2];
      page += row.before;
      if (row.place) {
        for (SQLSMALLINT c = 0; c < columns; ++c) {
          const Slot& cell = cellSlots[c % 2];
          page += cell.before;
          if (!cell.place) continue;
          const std::size_t slot = std::size_t(c) * kRowsPerBlock + r;
          const SQLLEN indicator = indicators[slot];
          if (indicator != SQL_NULL_DATA) {
            const auto* text = reinterpret_cast<const unsigned char*>(&values[slot * kValueBytes]);
            std::size_t n = strnlen(reinterpret_cast<const char*>(text), kValueBytes);
            std::size_t from = 0;
            while (from < n && text[from] <= ' ') ++from;
            while (n > from && text[n - 1] <= ' ') --n;
            Escape(page, text + from, n - from);
          }
          page += cell.after;
        }
        page += row.after;
      }
      page += "\r\n";
      ++rows;
      if (++rowOnPage == rowsPerPage) rowOnPage = 0;
    }
  }
  if (number == 0) {
    std::fprintf(stderr, "no rows\n");
    return 1;
  }
  // The last page is complete: the one before it links to it by its last name.
  if (number >= 2) pages.Finish(held, number - 1, pages.Last(), pages.Name(number - 1));
  pages.Finish(page, number, "", pages.Last());
  pages.Publish();
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  std::printf("%ld rows, %d pages\n", rows, number);
  return 0;
}
