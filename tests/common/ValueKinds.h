#pragma once
// One table of value kinds for every path that moves data: per kind, a column of the server's own
// type (as the server names it), the values that server keeps of that kind and the text of each
// value as the server gives it cast to text. Texts are compared in one form per kind, so that the
// same value reads the same on every server: doubles as "%.17g" of the double, exact numbers
// without trailing fraction zeros, times and timestamps without trailing fraction zeros, booleans
// as 1 and 0, binary as upper-case hexadecimal; integers, dates and text as the server gives them.
//
// Use: CreateValueKinds on a connection, move the table through a path, then ReadAsText on the
// target's connection and compare with ExpectedText (or with ReadAsText of the source).
#include <sql.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace valuekinds {

enum class Server { Sqlite, Postgres, Mariadb };

// How a kind's values are cast to text and compared.
// Bits: binary digits without leading zeros (a BIT's bytes or a bit string's text); Single: a
// single-precision number, as "%.9g" of it.
enum class Form { Integer, Double, Decimal, Date, Time, Timestamp, Boolean, Text, Binary, Bits, Single };

using Text = std::optional<std::string>;  // nullopt: NULL
using Rows = std::vector<std::vector<Text>>;

struct Kind {
  std::string column;                      // unquoted
  std::string type;                        // the column's type on the server, as it names it
  Form form = Form::Text;
  std::vector<std::string> literals = {};  // SQL for the value of row i + 1; "NULL" for none
  std::vector<Text> texts = {};            // the server's text of each value, in the kind's form
  bool common = true;                      // every server has the kind; false: a server's own range
  std::string counterpart = {};            // of a server's own kind: the common kind another server
                                           // would store it as
};

inline constexpr const char* kTable = "value_kinds";

// The kinds `server` has, in column order.
std::vector<Kind> KindsOf(Server server);
// Only the kinds every server has (no unsigned integers, no years beyond 1-9999, no times beyond
// 0-24 h): what a path between any two servers must carry whole.
std::vector<Kind> CommonKindsOf(Server server);

// `server`'s columns for `kinds`: its own kind of the same name, else its counterpart's type under
// the kind's name, else the kind as it is.
std::vector<Kind> ColumnsOn(Server server, const std::vector<Kind>& kinds);

// `name` in the server's identifier quotes.
std::string Quoted(Server server, const std::string& name);
// "id" and the kinds' quoted columns, separated by ", ".
std::string ColumnList(Server server, const std::vector<Kind>& kinds);
// The server's text of `quotedColumn` in `form`, as an SQL expression.
std::string TextExpression(Server server, Form form, const std::string& quotedColumn);
// A text read from a server put into the form's comparison form.
Text InForm(Form form, Text text);

// Creates `table` (id INTEGER, then one column per kind), empty. Returns why it failed, empty on
// success.
std::string CreateValueKindsTable(SQLHDBC dbc, Server server, const std::vector<Kind>& kinds,
                                  const std::string& table = kTable);
// Creates `table` and fills it: ids from 1, a kind with fewer values than rows NULL beyond them.
std::string CreateValueKinds(SQLHDBC dbc, Server server, const std::vector<Kind>& kinds,
                             const std::string& table = kTable);
// The kinds of `kinds` whose columns are named in `columns`, in their order in `kinds`.
std::vector<Kind> KindsNamed(const std::vector<Kind>& kinds, const std::vector<std::string>& columns);
// Every row of `table` ordered by id, each kind's column cast to text by the server in the
// kind's form (the "id" column not included), over plain ODBC. `error` says why it failed.
Rows ReadAsText(SQLHDBC dbc, Server server, const std::vector<Kind>& kinds, std::string& error,
                const std::string& table = kTable);
// Each row of `table` ordered by id as ReadAsText gives it, handed to `take` in turn until it
// returns false, without keeping the rows. Why it failed, empty on success.
std::string ForEachRowAsText(SQLHDBC dbc, Server server, const std::vector<Kind>& kinds, const std::string& table,
                             const std::function<bool(std::vector<Text>&)>& take);
// What ReadAsText gives for a table made by CreateValueKinds.
Rows ExpectedText(const std::vector<Kind>& kinds);
// "row 3, column dbl: "inf" instead of "1.7976931348623157e+308"" for each differing value
// (long texts shortened), empty when `actual` equals `expected`.
std::vector<std::string> Differences(const std::vector<Kind>& kinds, const Rows& expected,
                                     const Rows& actual);

}  // namespace valuekinds
