/*
 * Lists the value kinds a server's catalog names and builds SQL literals for each kind's boundary
 * values from fixture tables. CatalogTypes reads the names. For SQLite it uses a fixed grid of
 * affinity and storage class. For PostgreSQL it queries pg_type. For MariaDB it joins the driver's
 * type list, the active data type plugins and a fixed list, then sorts them and drops duplicates.
 * FixtureKind turns one such name into a CatalogKind: it parses SQLite names, resolves PostgreSQL
 * arrays through their element kind, and otherwise looks the name up in a static Boundary table
 * that FromBoundary turns into literals. AsKind then wraps the result as a Kind whose texts are
 * still unread.
 */
#include "CatalogKinds.h"

#include <sqlext.h>

#include <algorithm>
#include <map>

namespace valuekinds {

namespace {

// What the fixture holds of one kind: its column type (the kind itself when empty), its form and
// the texts of its values, each cast to the kind; or why it can have none.
struct Boundary {
  // When empty, FromBoundary uses the catalog name itself as the column type and as the CAST
  // target.
  std::string declared = {};
  Form form = Form::Text;
  std::vector<std::string> values = {};  // texts, each cast to the kind; raw SQL where `raw`
  // When set, each value is already SQL for the server and is put in the statement verbatim, with
  // no quoting or CAST.
  bool raw = false;
  // A non-empty reason goes with an empty value list; PostgresArray passes it on to the array of
  // such a kind.
  std::string noValue = {};
};

// One shared reason for the PostgreSQL kinds that no literal can produce.
const char* const kTakesNoInput = "the server has no input for it: it keeps only what the server itself makes";

// PostgreSQL's kinds by format_type's name.
const std::map<std::string, Boundary>& PostgresBoundaries() {
  // Built once, on the first call. FixtureKind matches keys exactly against the catalog's names,
  // so the key for `"char"` keeps its double quotes and spaced names such as "time with time zone"
  // must match word for word.
  static const std::map<std::string, Boundary> kinds = {
      {"boolean", {"", Form::Boolean, {"true", "false"}}},
      {"date", {"", Form::Text, {"4713-01-01 BC", "5874897-12-31", "infinity", "-infinity", "2024-02-29"}}},
      {"time without time zone", {"time(6)", Form::Time, {"00:00:00", "24:00:00", "23:59:59.999999"}}},
      {"time with time zone", {"time(6) with time zone", Form::Text, {"00:00:00+1559", "24:00:00-1559", "12:34:56.789012+05:30"}}},
      {"timestamp without time zone",
       {"timestamp(6)", Form::Text, {"4713-01-01 00:00:00 BC", "294276-12-31 23:59:59.999999", "infinity", "-infinity"}}},
      {"timestamp with time zone",
       {"timestamp(6) with time zone", Form::Text, {"4713-01-01 00:00:00+00 BC", "294276-12-31 23:59:59.999999+00", "infinity"}}},
      {"interval", {"", Form::Text, {"178000000 years", "-178000000 years", "1 day 04:05:06.789", "00:00:00"}}},
      {"box", {"", Form::Text, {"(1,1),(0,0)", "(1e+308,1e+308),(-1e+308,-1e+308)"}}},
      {"circle", {"", Form::Text, {"<(0,0),1>", "<(1.5,-2.5),1e-300>"}}},
      {"line", {"", Form::Text, {"{1,-1,0}"}}},
      {"lseg", {"", Form::Text, {"[(0,0),(1,1)]"}}},
      {"path", {"", Form::Text, {"[(0,0),(1,1),(2,0)]", "((0,0),(1,1))"}}},
      {"point", {"", Form::Text, {"(0,0)", "(1.7976931348623157e+308,-1.7976931348623157e+308)"}}},
      {"polygon", {"", Form::Text, {"((0,0),(1,1),(1,0))"}}},
      {"cidr", {"", Form::Text, {"0.0.0.0/0", "2001:db8::/32"}}},
      {"inet", {"", Form::Text, {"255.255.255.255", "::1", "192.168.1.5/24"}}},
      {"real", {"", Form::Single, {"3.4028235e+38", "-1.1754944e-38", "1e-45", "NaN", "Infinity", "-0"}}},
      {"double precision",
       {"", Form::Double, {"1.7976931348623157e+308", "4.9406564584124654e-324", "0.1", "NaN", "-Infinity", "-0"}}},
      {"smallint", {"", Form::Integer, {"-32768", "32767"}}},
      {"integer", {"", Form::Integer, {"-2147483648", "2147483647"}}},
      {"bigint", {"", Form::Integer, {"-9223372036854775808", "9223372036854775807"}}},
      {"money", {"", Form::Text, {"-92233720368547758.08", "92233720368547758.07"}}},
      {"numeric",
       {"", Form::Decimal, {"-99999999999999999999999999999999999999.99", "0.000000000000000000000000000001", "0", "NaN"}}},
      {"oid", {"", Form::Integer, {"0", "4294967295"}}},
      {"regclass", {"", Form::Text, {"pg_class"}}},
      {"regcollation", {"", Form::Text, {"\"C\""}}},
      {"regconfig", {"", Form::Text, {"english"}}},
      {"regdictionary", {"", Form::Text, {"simple"}}},
      {"regnamespace", {"", Form::Text, {"pg_catalog"}}},
      {"regoper", {"", Form::Text, {"||/"}}},
      {"regoperator", {"", Form::Text, {"+(integer,integer)"}}},
      {"regproc", {"", Form::Text, {"now"}}},
      {"regprocedure", {"", Form::Text, {"now()"}}},
      {"regrole", {"", Form::Text, {"pg_monitor"}}},
      {"regtype", {"", Form::Text, {"integer"}}},
      {"daterange", {"", Form::Text, {"[2024-01-01,infinity)", "empty", "(,)"}}},
      {"datemultirange", {"", Form::Text, {"{[2024-01-01,2024-02-01),[2024-03-01,)}", "{}"}}},
      {"int4range", {"", Form::Text, {"[-2147483648,2147483647)", "empty"}}},
      {"int4multirange", {"", Form::Text, {"{[1,5),[7,9)}"}}},
      {"int8range", {"", Form::Text, {"[-9223372036854775808,9223372036854775807)"}}},
      {"int8multirange", {"", Form::Text, {"{[1,5)}"}}},
      {"numrange", {"", Form::Text, {"(,)", "[0.000000000000000000000000000001,1e30]"}}},
      {"nummultirange", {"", Form::Text, {"{(,0],[1.5,2.5)}"}}},
      {"tsrange", {"", Form::Text, {"[-infinity,infinity]", "[2024-02-29 13:45:10.234567,2024-03-01)"}}},
      {"tsmultirange", {"", Form::Text, {"{[2024-01-01,2024-02-01)}"}}},
      {"tstzrange", {"", Form::Text, {"[-infinity,infinity]"}}},
      {"tstzmultirange", {"", Form::Text, {"{}"}}},
      {"character", {"", Form::Text, {"a", "z"}}},
      {"\"char\"", {"", Form::Text, {"a", "\\377"}}},
      {"name", {"", Form::Text, {std::string(63, 'n'), ""}}},
      {"text", {"", Form::Text, {"", "4-byte \xF0\x9F\x98\x80", "tab\there", "cr\rlf\n"}}},
      {"character varying", {"", Form::Text, {"", "plain"}}},
      {"bytea", {"", Form::Binary, {"\\x", "\\x00ff00"}}},
      {"bit", {"", Form::Bits, {"1", "0"}}},
      {"bit varying", {"", Form::Bits, {"", "101", std::string(100, '1')}}},
      {"aclitem", {"", Form::Text, {"pg_monitor=r/pg_monitor"}}},
      {"cid", {"", Form::Integer, {"0", "4294967295"}}},
      {"xid", {"", Form::Integer, {"0", "4294967295"}}},
      {"xid8", {"", Form::Integer, {"0", "18446744073709551615"}}},
      {"tid", {"", Form::Text, {"(0,0)", "(4294967295,65535)"}}},
      {"json", {"", Form::Text, {"{}", "[1e400, \"\\u00e9\"]", "null"}}},
      {"jsonb", {"", Form::Text, {"{\"a\": [1, 2.5e-7, null]}"}}},
      {"jsonpath", {"", Form::Text, {"$.a[*] ? (@ > 1)"}}},
      {"macaddr", {"", Form::Text, {"ff:ff:ff:ff:ff:ff"}}},
      {"macaddr8", {"", Form::Text, {"08:00:2b:01:02:03:04:05"}}},
      {"pg_lsn", {"", Form::Text, {"0/0", "FFFFFFFF/FFFFFFFF"}}},
      {"pg_snapshot", {"", Form::Text, {"10:20:10,14,15"}}},
      {"txid_snapshot", {"", Form::Text, {"10:20:10,14,15"}}},
      {"refcursor", {"", Form::Text, {"c"}}},
      {"tsquery", {"", Form::Text, {"fat & (rat | cat)"}}},
      {"tsvector", {"", Form::Text, {"a fat cat"}}},
      {"uuid", {"", Form::Text, {"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"}}},
      {"xml", {"", Form::Text, {"<a>b &amp; c</a>", ""}}},
      {"int2vector", {"", Form::Text, {"1 2 -32768"}}},
      {"oidvector", {"", Form::Text, {"1 4294967295"}}},
      {"gtsvector", {.noValue = kTakesNoInput}},
      {"pg_brin_bloom_summary", {.noValue = kTakesNoInput}},
      {"pg_brin_minmax_multi_summary", {.noValue = kTakesNoInput}},
      {"pg_dependencies", {.noValue = kTakesNoInput}},
      {"pg_mcv_list", {.noValue = kTakesNoInput}},
      {"pg_ndistinct", {.noValue = kTakesNoInput}},
      {"pg_node_tree", {.noValue = kTakesNoInput}},
  };
  return kinds;
}

// Each well-known text as a geometry, once with no SRID and once with the largest one.
std::vector<std::string> Geometries(const std::vector<std::string>& texts) {
  // Two literals per text, in input order. For example, "POINT(0 0)" gives
  // ST_GeomFromText('POINT(0 0)') followed by ST_GeomFromText('POINT(0 0)', 4294967295). The text
  // goes between the quotes as it stands, so it must hold no single quote.
  std::vector<std::string> literals;
  for (const std::string& text : texts) {
    literals.push_back("ST_GeomFromText('" + text + "')");
    literals.push_back("ST_GeomFromText('" + text + "', 4294967295)");
  }
  return literals;
}

// MariaDB's kinds by its driver's type names and those it leaves out.
const std::map<std::string, Boundary>& MariadbBoundaries() {
  // These locals are rebuilt on each call, but only the first call's copies reach the static map
  // below. The text values are not raw, so FromBoundary quotes them with backslashes doubled: the
  // two backslashes of "back\\slash" reach the server as four, which MariaDB reads back as two.
  const std::vector<std::string> texts = {"", "plain", "4-byte \xF0\x9F\x98\x80", "back\\\\slash"};
  const std::vector<std::string> bytes = {"x''", "x'00ff00'"};
  const std::vector<std::string> doubles = {"1.7976931348623157e308", "-2.2250738585072014e-308", "0.1", "-1.5"};
  // Entries marked raw are MariaDB SQL as written, such as b'101', x'00ff00' or bare numbers. The
  // rest are plain strings that Quote wraps, and the column converts them to its type on insert.
  static const std::map<std::string, Boundary> kinds = {
      {"BIT", {"BIT(64)", Form::Bits, {"b'0'", "b'101'", "0xFFFFFFFFFFFFFFFF"}, true}},
      {"BOOL", {"", Form::Boolean, {"TRUE", "FALSE"}, true}},
      {"TINYINT", {"", Form::Integer, {"-128", "127"}, true}},
      {"TINYINT UNSIGNED", {"", Form::Integer, {"0", "255"}, true}},
      {"SMALLINT", {"", Form::Integer, {"-32768", "32767"}, true}},
      {"SMALLINT UNSIGNED", {"", Form::Integer, {"0", "65535"}, true}},
      {"MEDIUMINT", {"", Form::Integer, {"-8388608", "8388607"}, true}},
      {"MEDIUMINT UNSIGNED", {"", Form::Integer, {"0", "16777215"}, true}},
      {"INT", {"", Form::Integer, {"-2147483648", "2147483647"}, true}},
      {"INTEGER", {"", Form::Integer, {"-2147483648", "2147483647"}, true}},
      {"INT UNSIGNED", {"", Form::Integer, {"0", "4294967295"}, true}},
      {"INTEGER UNSIGNED", {"", Form::Integer, {"0", "4294967295"}, true}},
      {"BIGINT", {"", Form::Integer, {"-9223372036854775808", "9223372036854775807"}, true}},
      {"BIGINT UNSIGNED", {"", Form::Integer, {"0", "18446744073709551615"}, true}},
      {"DECIMAL",
       {"DECIMAL(65,30)", Form::Decimal,
        {"99999999999999999999999999999999999.999999999999999999999999999999", "-0.000000000000000000000000000001", "0"},
        true}},
      {"NUMERIC", {"NUMERIC(65,0)", Form::Decimal, {std::string(65, '9'), "-" + std::string(65, '9')}, true}},
      {"FLOAT", {"", Form::Single, {"1.5", "-0.25", "16777216", "3.40282e38"}, true}},
      {"DOUBLE", {"", Form::Double, doubles, true}},
      {"DOUBLE PRECISION", {"", Form::Double, doubles, true}},
      {"REAL", {"", Form::Double, doubles, true}},
      {"CHAR", {"CHAR(20)", Form::Text, texts}},
      {"VARCHAR", {"VARCHAR(255)", Form::Text, texts}},
      {"TINYTEXT", {"", Form::Text, texts}},
      {"TEXT", {"", Form::Text, texts}},
      {"MEDIUMTEXT", {"", Form::Text, texts}},
      {"LONGTEXT", {"", Form::Text, texts}},
      {"LONG VARCHAR", {"", Form::Text, texts}},
      {"BINARY", {"BINARY(3)", Form::Binary, {"x'000000'", "x'00ff00'"}, true}},
      {"VARBINARY", {"VARBINARY(255)", Form::Binary, bytes, true}},
      {"TINYBLOB", {"", Form::Binary, bytes, true}},
      {"BLOB", {"", Form::Binary, bytes, true}},
      {"MEDIUMBLOB", {"", Form::Binary, bytes, true}},
      {"LONGBLOB", {"", Form::Binary, bytes, true}},
      {"LONG VARBINARY", {"", Form::Binary, bytes, true}},
      {"ENUM", {"ENUM('a','bb')", Form::Text, {"a", "bb"}}},
      {"SET", {"SET('x','yy')", Form::Text, {"", "x", "x,yy"}}},
      {"DATE", {"", Form::Date, {"1000-01-01", "9999-12-31", "0000-00-00"}}},
      {"TIME", {"TIME(6)", Form::Time, {"-838:59:59.999999", "838:59:59.999999", "00:00:00"}}},
      {"DATETIME",
       {"DATETIME(6)", Form::Timestamp, {"1000-01-01 00:00:00", "9999-12-31 23:59:59.999999", "0000-00-00 00:00:00"}}},
      {"TIMESTAMP", {"TIMESTAMP(6) NULL", Form::Timestamp, {"1970-01-02 00:00:00", "2038-01-18 03:14:07.999999"}}},
      {"YEAR", {"", Form::Integer, {"1901", "2155", "0"}, true}},
      {"JSON", {"", Form::Text, {"{\"a\": [1, 2.5e-7, null]}"}}},
      {"INET4", {"", Form::Text, {"0.0.0.0", "255.255.255.255"}}},
      {"INET6", {"", Form::Text, {"::1", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "::ffff:1.2.3.4"}}},
      {"UUID", {"", Form::Text, {"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "ffffffff-ffff-ffff-ffff-ffffffffffff"}}},
      // A geometry is kept as its SRID and well-known binary: its bytes are its exact form.
      {"GEOMETRY", {"", Form::Binary, Geometries({"POINT(0 0)", "GEOMETRYCOLLECTION EMPTY"}), true}},
      {"POINT", {"", Form::Binary, Geometries({"POINT(1.7976931348623157e308 -4.9406564584124654e-324)"}), true}},
      {"LINESTRING", {"", Form::Binary, Geometries({"LINESTRING(0 0,1 1,-1.5 2.5)"}), true}},
      {"POLYGON", {"", Form::Binary, Geometries({"POLYGON((0 0,10 0,10 10,0 10,0 0),(1 1,2 1,2 2,1 1))"}), true}},
      {"MULTIPOINT", {"", Form::Binary, Geometries({"MULTIPOINT(0 0,1e-300 1e300)"}), true}},
      {"MULTILINESTRING", {"", Form::Binary, Geometries({"MULTILINESTRING((0 0,1 1),(2 2,3 3))"}), true}},
      {"MULTIPOLYGON",
       {"", Form::Binary, Geometries({"MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))"}), true}},
      {"GEOMETRYCOLLECTION",
       {"", Form::Binary, Geometries({"GEOMETRYCOLLECTION(POINT(1 2),LINESTRING(0 0,1 1))", "GEOMETRYCOLLECTION EMPTY"}),
        true}},
  };
  return kinds;
}

// The kinds MariaDB has that neither its driver's type list nor its data type plugins name.
const std::vector<std::string> kMariadbUnlistedKinds = {
    "YEAR", "JSON", "GEOMETRY", "POINT", "LINESTRING", "POLYGON", "MULTIPOINT", "MULTILINESTRING", "MULTIPOLYGON",
    "GEOMETRYCOLLECTION"};

// SQLite's declared affinities and storage classes.
const std::vector<std::string> kAffinities = {"INTEGER", "REAL", "NUMERIC", "TEXT", "BLOB"};
const std::vector<std::string> kStorageClasses = {"integer", "real", "text", "blob", "null"};

// Takes names of the form "AFFINITY storage" as CatalogTypes builds them. The name is split at its
// first blank, and the affinity must match kAffinities exactly, upper case included. For example,
// "REAL integer" yields declared REAL with the Double form. A name with no blank, an unknown
// affinity or an unknown storage class yields none.
std::optional<CatalogKind> SqliteKind(const std::string& type) {
  const std::size_t blank = type.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  const std::string affinity = type.substr(0, blank), storage = type.substr(blank + 1);
  if (std::find(kAffinities.begin(), kAffinities.end(), affinity) == kAffinities.end()) return std::nullopt;
  // The affinity becomes the column type the table is made with. The form stays Text unless a
  // branch below sets it.
  CatalogKind kind{.type = type, .declared = affinity};
  if (storage == "integer") {
    // A REAL column keeps an integer as a double.
    kind.form = affinity == "REAL" ? Form::Double : Form::Integer;
    // Bare integer literals, the smallest and largest 64-bit values and zero, so the value is
    // stored with the integer storage class before the column's affinity applies.
    kind.literals = {"-9223372036854775808", "9223372036854775807", "0"};
  } else if (storage == "real") {
    kind.form = Form::Double;
    kind.literals = {"1.7976931348623157e308", "4.9406564584124654e-324", "0.30000000000000004", "-1.5"};
  } else if (storage == "text") {
    // These literals are already quoted SQL strings. '12abc' is a text that starts with digits but
    // is not a number.
    kind.literals = {"''", "'abc'", "'12abc'", "'4-byte \xF0\x9F\x98\x80'"};
  } else if (storage == "blob") {
    // Read as bytes where the column is a BLOB; elsewhere the target's column may be no binary one.
    kind.form = affinity == "BLOB" ? Form::Binary : Form::Text;
    kind.literals = {"x''", "x'00ff00'"};
  } else if (storage == "null") {
    // A NULL literal with the default Text form, read back as a null under each affinity.
    kind.literals = {"NULL"};
  } else {
    return std::nullopt;
  }
  return kind;
}

// Doubles each single quote, and also each backslash when `backslashes` is set, then wraps the
// text in single quotes. For example, it's becomes 'it''s', and a\b with backslashes becomes
// 'a\\b'. Other bytes, UTF-8 included, pass through unchanged.
std::string Quote(const std::string& text, bool backslashes) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'' || (backslashes && c == '\\')) quoted += c;
    quoted += c;
  }
  return quoted + "'";
}

// Always yields a kind; a noValue kind simply gets no literals. Each value takes one of three
// forms. A raw value is used as is. A MariaDB value becomes a quoted string. A PostgreSQL value is
// cast to the declared type: for example, "00:00:00" of "time without time zone" becomes
// CAST('00:00:00' AS time(6)).
std::optional<CatalogKind> FromBoundary(Server server, const std::string& type, const Boundary& b) {
  CatalogKind kind{.type = type, .declared = b.declared.empty() ? type : b.declared, .form = b.form,
                   .noValue = b.noValue};
  for (const std::string& value : b.values)
    // MariaDB casts to few types: its literals are plain strings, which the column converts.
    kind.literals.push_back(b.raw                        ? value
                            : server == Server::Mariadb ? Quote(value, true)
                                                        : "CAST(" + Quote(value, false) + " AS " + kind.declared + ")");
  return kind;
}

// A PostgreSQL array: its element kind's values in one array, and the empty array.
std::optional<CatalogKind> PostgresArray(const std::string& type) {
  // Drops the trailing "[]" and resolves the element through FixtureKind: "integer[]" looks up
  // "integer". An element the fixture does not name leaves the array unnamed as well.
  const std::optional<CatalogKind> element = FixtureKind(Server::Postgres, type.substr(0, type.size() - 2));
  if (!element) return std::nullopt;
  // The array's own name serves as its column type. The form stays Text, so the array is read back
  // as its text.
  CatalogKind kind{.type = type, .declared = type, .noValue = element->noValue};
  // An array of a kind that takes no input has no values either, and carries the same reason.
  if (!kind.noValue.empty()) return kind;
  std::string all;
  // Joins the element's literals with commas. For integer[], this gives
  // CAST(ARRAY[CAST('-2147483648' AS integer), CAST('2147483647' AS integer)] AS integer[]) plus
  // the empty array CAST('{}' AS integer[]).
  for (const std::string& literal : element->literals) all += (all.empty() ? "" : ", ") + literal;
  kind.literals = {"CAST(ARRAY[" + all + "] AS " + type + ")", "CAST('{}' AS " + type + ")"};
  return kind;
}

// Appends column 1 of each fetched row as text. A row whose value is NULL (a negative length) or
// empty is skipped, and fetching stops at the first SQLFetch that does not succeed.
bool Fetch(SQLHSTMT statement, std::vector<std::string>& names) {
  char name[256];
  SQLLEN length = 0;
  while (SQL_SUCCEEDED(SQLFetch(statement)))
    if (SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, name, sizeof name, &length)) && length > 0)
      names.emplace_back(name);
  return true;
}

// Returns the first diagnostic record's SQLSTATE and message joined by a space. The buffers start
// zeroed, so both stay terminated when there is no record.
std::string Failure(SQLHSTMT statement) {
  SQLCHAR state[6] = {}, message[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message, sizeof message, &length);
  return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
}

}  // namespace

// For SQLite no connection is used: the result is the 5 × 5 grid "INTEGER integer" through "BLOB
// null", in the form SqliteKind parses. Other servers need a statement on `dbc`; if it cannot be
// allocated, `error` is set and the list is empty.
std::vector<std::string> CatalogTypes(SQLHDBC dbc, Server server, std::string& error) {
  std::vector<std::string> names;
  if (server == Server::Sqlite) {
    for (const std::string& affinity : kAffinities)
      for (const std::string& storage : kStorageClasses) names.push_back(affinity + " " + storage);
    return names;
  }
  SQLHSTMT statement = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement))) {
    error = "no statement handle";
    return names;
  }
  SQLRETURN rc;
  if (server == Server::Mariadb) {
    // The types a data type plugin adds (INET4, INET6, UUID, ...), by the names columns take.
    const std::string sql = "SELECT UPPER(PLUGIN_NAME) FROM information_schema.PLUGINS "
                            "WHERE PLUGIN_TYPE = 'DATA TYPE' AND PLUGIN_STATUS = 'ACTIVE'";
    // A failure here sets `error`, but the driver's type list is still read below. The cursor is
    // closed so that the same statement can run SQLGetTypeInfo.
    if (SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)sql.c_str(), SQL_NTS))) Fetch(statement, names);
    else error = Failure(statement);
    SQLCloseCursor(statement);
  }
  if (server == Server::Postgres) {
    // Base, enum, range and multirange types of the catalog, and the arrays of them (pseudo-types
    // and composite row types are no column's kinds).
    const std::string sql =
        "SELECT format_type(t.oid, NULL) FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
        "WHERE n.nspname = 'pg_catalog' AND t.typtype IN ('b', 'e', 'r', 'm') AND t.typcategory <> 'A' "
        "UNION SELECT format_type(a.oid, NULL) FROM pg_type a JOIN pg_type e ON e.oid = a.typelem "
        "JOIN pg_namespace n ON n.oid = e.typnamespace WHERE n.nspname = 'pg_catalog' AND a.typcategory = 'A' "
        "AND e.typtype IN ('b', 'e', 'r', 'm') AND e.typcategory <> 'A' ORDER BY 1";
    // UNION drops duplicate names and ORDER BY 1 sorts them. FixtureKind takes a name ending in
    // "[]" for an array of the kind named before it.
    rc = SQLExecDirect(statement, (SQLCHAR*)sql.c_str(), SQL_NTS);
  } else {
    // Covers MariaDB, and any other server besides SQLite and PostgreSQL. Column 1 of the type
    // info result is the type name, which is what Fetch reads.
    rc = SQLGetTypeInfo(statement, SQL_ALL_TYPES);
  }
  if (SQL_SUCCEEDED(rc)) Fetch(statement, names);
  else if (error.empty()) error = Failure(statement);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  // Adding the fixed names can repeat names that the type list or plugins already gave. Sorting
  // then unique leaves each name once, in sorted order.
  if (server == Server::Mariadb) {
    names.insert(names.end(), kMariadbUnlistedKinds.begin(), kMariadbUnlistedKinds.end());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
  }
  return names;
}

// Dispatches on the server: SQLite names are parsed, PostgreSQL names ending in "[]" are arrays,
// and every other name is an exact key lookup. A name with no entry yields none, which callers
// treat as a kind missing from the fixture.
std::optional<CatalogKind> FixtureKind(Server server, const std::string& type) {
  if (server == Server::Sqlite) return SqliteKind(type);
  // The size check keeps the bare name "[]" from being read as an array of an empty element name.
  if (server == Server::Postgres && type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0)
    return PostgresArray(type);
  // Every server other than SQLite and PostgreSQL uses the MariaDB table.
  const auto& boundaries = server == Server::Postgres ? PostgresBoundaries() : MariadbBoundaries();
  const auto found = boundaries.find(type);
  if (found == boundaries.end()) return std::nullopt;
  return FromBoundary(server, type, found->second);
}

// The declared type becomes the column type. Texts gets one unset slot per literal, to be filled
// from what the server returns, and the kind is marked not common.
Kind AsKind(const CatalogKind& catalogKind, const std::string& column) {
  Kind kind{.column = column, .type = catalogKind.declared, .form = catalogKind.form, .literals = catalogKind.literals};
  kind.texts.assign(kind.literals.size(), std::nullopt);
  kind.common = false;
  return kind;
}

}  // namespace valuekinds
