#pragma once
// The grid's lean anchor: the same statement read through plain ODBC, blocks of rows where the
// driver reads a cut value of any row of a block, else a row a fetch; a value longer than its
// buffer read on with SQLGetData; every value kept whole in one buffer, as the grid holds it. On
// SQLite the statement runs inside the program's query that marks a text holding a NUL, and the
// read ends before a marked row with the program's line, as the grid ends there.
#include <QByteArray>
#include <QCryptographicHash>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A digest of a result's values in order, NULL told apart from the empty text: the grid's and the
// lean loop's must be equal.
class GridValuesDigest {
 public:
  void Add(std::string_view value, bool null);
  QByteArray Result() const { return hash_.result(); }

 private:
  QCryptographicHash hash_{QCryptographicHash::Sha256};
};

// A result's values, one after another in pages of at least 1 MB, a value never split: the pages
// are never moved or copied as they fill.
struct LeanGridValues {
  long rows = 0;
  std::string refusal;  // the program's line for the row the read ended before, or empty
  std::size_t bytes = 0;
  std::vector<std::string> pages;
  std::vector<std::size_t> firstOfPage;  // the number of each page's first value
  std::vector<std::uint32_t> ends;       // the end of each value in its page
  std::vector<bool> nulls;

  void Add(std::string_view value, bool null);
  QByteArray Digest() const;
};

// Connects to `dsn`, runs `select` and keeps its values. Ends the bench when a driver call fails.
LeanGridValues RunLeanGridLoop(const std::string& dsn, const std::string& user, const std::string& password,
                            const std::string& select);
