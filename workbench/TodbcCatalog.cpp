// The catalog reads of TDereviDB. Each read runs on a statement handle of its own, so the
// connection's hStmt (and a script running on it) is never disturbed.
#include "EventPulse.h"
#include "Glob.h"
#include "Todbc.h"
#include "TodbcExecute.h"

#include <QCoreApplication>
#include <QThread>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <strings.h>
#include <utility>

namespace {

// ---- Statement and arguments ----

// A statement handle of a read; its cursor is closed and its columns unbound before it is freed.
class CatalogStatement {
 public:
  // Returns the driver's result unchanged; each read checks it through AllocateStatement, which
  // reports a failure on the connection handle because no statement handle exists yet.
  SQLRETURN Allocate(SQLHDBC connection) { return handle_.Allocate(connection); }
  // The destructor body runs before handle_ is destroyed, so the unbind and close below always
  // reach a live handle.
  ~CatalogStatement() { CloseCursor(); }
  SQLHSTMT Get() const { return handle_.Get(); }
  // Lets the handle run the next catalog call.
  void CloseCursor() {
    // A handle whose allocation failed is skipped, so a read that stopped at allocation still
    // destroys cleanly.
    if (!handle_) return;
    // SQL_UNBIND drops every column binding, so the next catalog call on the same handle starts
    // with none and can bind its own buffers.
    SQLFreeStmt(handle_.Get(), SQL_UNBIND);
    // SQL_CLOSE discards any unread rows. Without it, a second catalog function on this handle
    // would fail while the first cursor is still open, which is why ReadKeyText closes between its
    // calls.
    SQLFreeStmt(handle_.Get(), SQL_CLOSE);
  }

 private:
  OdbcStatementHandle handle_;
};

// A text argument of a catalog function: a null pointer (no restriction) or a NUL-terminated text.
class CatalogArgument {
 public:
  // The default object has null_ set, so Data gives a null pointer and Length gives 0; ODBC reads
  // that as "no restriction".
  static CatalogArgument Null() { return CatalogArgument(); }
  // An empty text is still a real argument, distinct from Null: GetOwners passes "" on purpose,
  // which the driver treats differently from a null pointer.
  static CatalogArgument Text(std::string text) {
    CatalogArgument argument;
    argument.text_ = std::move(text);
    argument.null_ = false;
    return argument;
  }
  // The pointer is non-const because the ODBC catalog functions take SQLCHAR*; it points into
  // text_, so the argument must stay alive and unmoved until the catalog call returns. Each read
  // keeps its arguments in named locals for that reason.
  SQLCHAR* Data() { return null_ ? nullptr : reinterpret_cast<SQLCHAR*>(text_.data()); }
  // SQL_NTS tells the driver to find the length from the terminating NUL that std::string keeps
  // after its data.
  SQLSMALLINT Length() const { return null_ ? 0 : SQL_NTS; }

 private:
  std::string text_;
  bool null_ = true;
};

// An owner that is blank after trimming restricts nothing.
CatalogArgument OwnerArgument(const std::string& owner) {
  // Only the blank test uses the trimmed text; a non-blank owner is passed exactly as given,
  // surrounding spaces included.
  return TrimText(owner).empty() ? CatalogArgument::Null() : CatalogArgument::Text(owner);
}

// The connection's own database where the driver names databases as catalogs and has no owners:
// there a null catalog reads the tables of every database on the server.
CatalogArgument CurrentCatalog(TDereviDB& db) {
  // A driver with owners (schemas) gets a null catalog, so only the owner argument narrows the
  // read.
  if (db.OwnerQualified) return CatalogArgument::Null();
  SQLUINTEGER usage = 0;
  // SQL_CATALOG_USAGE is a bitmask of where catalog names may appear; 0 means the driver has no
  // catalogs. A failed SQLGetInfo is treated the same way, giving a null catalog.
  if (!SQL_SUCCEEDED(SQLGetInfo(db.hDbc, SQL_CATALOG_USAGE, &usage, sizeof usage, nullptr)) ||
      usage == 0) {
    return CatalogArgument::Null();
  }
  // A connection that reports no database name gets no catalog restriction rather than an
  // empty-text one.
  std::string name = db.GetDatabaseName();
  return name.empty() ? CatalogArgument::Null() : CatalogArgument::Text(name);
}

// ---- Bound result columns ----
// Each value is read through its length indicator, so a NULL never shows a previous row's value.

class BoundColumn {
 public:
  virtual ~BoundColumn() = default;
  // Each column type binds its own buffer together with indicator_. The object must outlive every
  // fetch on that statement, because the driver writes into it on each SQLFetch.
  virtual SQLRETURN Bind(SQLHSTMT statement, SQLUSMALLINT column) = 0;
  bool IsNull() const { return indicator_ == SQL_NULL_DATA; }

 protected:
  // Starts as SQL_NULL_DATA, so a column read before any successful fetch reports NULL and gives
  // its empty or default value.
  SQLLEN indicator_ = SQL_NULL_DATA;
};

class TextColumn final : public BoundColumn {
 public:
  // The size includes the byte for the terminating NUL; with SQL_C_CHAR the driver writes at most
  // size-1 bytes of text followed by a NUL.
  explicit TextColumn(std::size_t bufferSize) : buffer_(bufferSize, '\0') {}
  SQLRETURN Bind(SQLHSTMT statement, SQLUSMALLINT column) override {
    // The address of buffer_'s storage is handed to the driver, so buffer_ is never resized after
    // construction; resizing would leave the driver writing into freed memory.
    return SQLBindCol(statement, column, SQL_C_CHAR, buffer_.data(),
                      static_cast<SQLLEN>(buffer_.size()), &indicator_);
  }
  // Empty for NULL; a value the buffer cut keeps only whole characters.
  std::string Value() const {
    // The copy stops at the first NUL the driver wrote. On truncation the indicator holds the full
    // length, but only the NULL case is checked here; the text is whatever fitted in the buffer.
    return IsNull() ? std::string() : DropIncompleteTail(std::string(buffer_.data()));
  }
  // Copies the value, NUL-terminated, into a record's buffer of `size` bytes.
  void CopyTo(char* target, std::size_t size) const {
    // The terminator is written at value.size(), so this relies on CutToBuffer leaving at least
    // one of the `size` bytes free for it.
    std::string value = CutToBuffer(Value(), size);
    std::memcpy(target, value.data(), value.size());
    target[value.size()] = '\0';
  }

 private:
  std::vector<char> buffer_;
};

// CType must describe a C type of exactly Number's width, since the driver writes sizeof value_
// bytes; the two aliases below pair SQLSMALLINT with SQL_C_SSHORT and SQLINTEGER with SQL_C_SLONG.
template <typename Number, SQLSMALLINT CType>
class NumberColumn final : public BoundColumn {
 public:
  SQLRETURN Bind(SQLHSTMT statement, SQLUSMALLINT column) override {
    return SQLBindCol(statement, column, CType, &value_, sizeof value_, &indicator_);
  }
  // A caller chooses what NULL reads as. For example, ReadColumns passes SQL_NULLABLE_UNKNOWN for
  // NULLABLE, and every other caller takes 0.
  Number Value(Number whenNull = 0) const { return IsNull() ? whenNull : value_; }

 private:
  Number value_ = 0;
};

using ShortColumn = NumberColumn<SQLSMALLINT, SQL_C_SSHORT>;
using LongColumn = NumberColumn<SQLINTEGER, SQL_C_SLONG>;

using ColumnBinding = std::pair<SQLUSMALLINT, BoundColumn*>;

// ---- Diagnostics ----

// Writes `line` to the debug log, then reports the diagnostics of `handle` and logs the report.
void ReportAndLog(TDereviDB& db, const std::string& line, SQLRETURN rc, SQLSMALLINT handleType,
                  SQLHANDLE handle) {
  // An empty line is skipped, but the error report is always logged, so a failure is never silent.
  if (!line.empty()) WriteDebugLog(line);
  WriteDebugLog(db.ReportError(rc, handleType, handle));
}

// What a read writes around the diagnostics of a fetch.
struct FetchTexts {
  const char* errorLine = "";       // before the report of a failed fetch
  const char* afterErrorLine = "";  // after it
  const char* warningLine = "";     // for success with information
  bool reportWarning = true;        // whether success with information is reported too
};

// Allocates the read's statement; a failure is reported on the connection and logged after `line`.
bool AllocateStatement(TDereviDB& db, CatalogStatement& statement, const std::string& line) {
  // Each read allocates a handle of its own on hDbc; the connection's hStmt is never touched here.
  SQLRETURN rc = statement.Allocate(db.hDbc);
  if (SQL_SUCCEEDED(rc)) return true;
  ReportAndLog(db, line, rc, SQL_HANDLE_DBC, db.hDbc.Get());
  return false;
}

// Whether a catalog call succeeded; a failed one is reported and logged after `failureLine`, and
// the read ends there, before any fetch.
bool CatalogCallSucceeded(TDereviDB& db, SQLRETURN rc, const CatalogStatement& statement,
                          const std::string& failureLine) {
  if (SQL_SUCCEEDED(rc)) return true;
  ReportAndLog(db, failureLine, rc, SQL_HANDLE_STMT, statement.Get());
  return false;
}

// Binds in list order and stops at the first failure. Bindings already made stay in place until
// CloseCursor or the statement's destructor unbinds them.
bool BindColumns(TDereviDB& db, const CatalogStatement& statement,
                 std::initializer_list<ColumnBinding> bindings) {
  for (const auto& [column, bound] : bindings) {
    SQLRETURN rc = bound->Bind(statement.Get(), column);
    if (!SQL_SUCCEEDED(rc)) {
      ReportAndLog(db, "SQLBindCol returned an error. Message is: ", rc, SQL_HANDLE_STMT,
                   statement.Get());
      return false;
    }
  }
  return true;
}

// Fetches the next row. Errors and warnings are reported and logged as `texts` says; anything but
// success or success with information (no more rows, an error) ends the loop.
bool FetchRow(TDereviDB& db, const CatalogStatement& statement, const FetchTexts& texts) {
  // SQL_NO_DATA after the last row ends the loop without any report. SQL_ERROR is reported, and
  // SQL_SUCCESS_WITH_INFO still gives a row.
  SQLRETURN rc = SQLFetch(statement.Get());
  if (rc == SQL_ERROR) {
    ReportAndLog(db, texts.errorLine, rc, SQL_HANDLE_STMT, statement.Get());
    // The fields are read as C strings, so a FetchTexts must hold non-null pointers; the ""
    // defaults satisfy this for any field a caller leaves unset.
    if (*texts.afterErrorLine) WriteDebugLog(texts.afterErrorLine);
  } else if (rc == SQL_SUCCESS_WITH_INFO) {
    if (texts.reportWarning) ReportAndLog(db, "", rc, SQL_HANDLE_STMT, statement.Get());
    if (*texts.warningLine) WriteDebugLog(texts.warningLine);
  }
  return SQL_SUCCEEDED(rc);
}

// The search-pattern escape of the driver ("\" on most); empty when it has none.
std::string SearchPatternEscape(TDereviDB& db) {
  // The buffer is zero-filled, so the text is NUL-terminated even if the driver writes nothing
  // into it.
  char escape[8] = {};
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetInfo(db.hDbc, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape, &length);
  // When SQLGetInfo fails, the escape is empty, exactly as for a driver that reports none.
  return SQL_SUCCEEDED(rc) ? std::string(escape) : std::string();
}

// A name for a pattern argument that matches only that name.
CatalogArgument NamePattern(const std::string& name, const std::string& escape) {
  return CatalogArgument::Text(EscapeSearchPattern(name, escape));
}

// Unlike OwnerArgument, a non-blank owner is escaped here, because SQLColumns, SQLTables and
// SQLProcedures treat the schema argument as a search pattern. SQLStatistics and the key functions
// take it as a plain name.
CatalogArgument OwnerPattern(const std::string& owner, const std::string& escape) {
  return TrimText(owner).empty() ? CatalogArgument::Null() : NamePattern(owner, escape);
}

bool OnWorkerThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  // Without an application object no thread counts as a worker, so progress goes through the
  // synchronous SendMessage path.
  return application && QThread::currentThread() != application->thread();
}

// The message carries a pointer to text as its second argument. On the synchronous path, text
// lives until SendMessage returns. On the posted path, it is moved into the lambda, so the pointer
// stays valid while the lambda runs.
void SendCatalogProgress(TDereviDB& db, const std::string& owner, const std::string& name) {
  // Without an owner window, no progress is sent at all.
  if (!db.Owner) return;
  std::string text = "Retrieving info for: " + QualifiedObjectName(owner, name);
  if (OnWorkerThread()) {
    // A read on a worker does not wait for the window at each name: the wait costs more than
    // reading the name. The owner outlives the read, which waits for its hand-overs to be done.
    CurrentHost().PostWork([&receiver = *db.Owner, text = std::move(text)] {
      receiver.HandleMessage(WM_CATALOG_PROGRESS, 1, reinterpret_cast<std::intptr_t>(text.c_str()));
    });
    return;
  }
  CurrentHost().SendMessage(*db.Owner, WM_CATALOG_PROGRESS, 1,
                            reinterpret_cast<std::intptr_t>(text.c_str()));
}

// Sizes the driver reports in wider integers, kept within the records' 32-bit fields.
template <typename Integer>
std::int32_t ToInt32(Integer value) {
  // std::cmp_less and std::cmp_greater compare signed and unsigned values by their true value. For
  // example, an SQLULEN of 4294967295 clamps to 2147483647 instead of wrapping to -1.
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  if (std::cmp_less(value, lowest)) return lowest;
  if (std::cmp_greater(value, highest)) return highest;
  return static_cast<std::int32_t>(value);
}

// Both sides must be NUL-terminated; the TDBTypeInfo names are fixed char arrays that CopyTo
// always terminates.
bool EqualNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Table reads log no line before a failed fetch's report, only the line after it. Warnings get the
// line but no driver report, because reportWarning is false.
const FetchTexts kTableFetch{"", "SQLFetch returned error while getting table name thru SQLTables",
                             "SQLFetch returned a warning while getting table name thru SQLTables",
                             false};
// The default texts report errors and warnings with no extra lines.
const FetchTexts kPlainFetch{};

// A name column's buffer: the driver's longest name in characters of up to four UTF-8 bytes, and
// never less than 255 characters, so a listed name is never cut (a cut name names another table).
std::size_t NameBufferSize(std::uint16_t maxCharacters) {
  constexpr std::size_t kAtLeast = 255;
  // Worked example: MaxTableNameLen 128 gives max(128, 255) = 255 characters, so 4 * 255 + 1 =
  // 1021 bytes. A driver reporting 0 also gets 1021, and 1000 gets 4001. The +1 is the NUL.
  return 4 * std::max<std::size_t>(maxCharacters, kAtLeast) + 1;
}

// SQLTables for a type filter, an owner name and a table pattern; `onRow` gets each row.
bool ReadTables(TDereviDB& db, int typeFilter, const std::string& owner,
                const std::string& tablePattern,
                const std::function<void(const TDBTables&)>& onRow) {
  CatalogStatement statement;
  // Only a failed allocation clears the busy cursor here; the other early returns below leave it
  // as it was.
  if (!AllocateStatement(db, statement, "SQLAllocHandle returned an error. Message is: ")) {
    SetBusyCursor(false);
    return false;
  }
  // A blank owner means every owner's tables; asked with a null owner and a name pattern, some
  // drivers list only the tables on the session's search path.
  CatalogArgument ownerArgument = TrimText(owner).empty() && db.OwnerQualified
                                      ? CatalogArgument::Text(SQL_ALL_SCHEMAS)
                                      : OwnerPattern(owner, SearchPatternEscape(db));
  // The table pattern is passed unescaped, so "%" and "_" in it act as wildcards. An empty pattern
  // becomes null, which lists every table.
  CatalogArgument tableArgument = tablePattern.empty() ? CatalogArgument::Null()
                                                       : CatalogArgument::Text(tablePattern);
  CatalogArgument typeArgument = CatalogArgument::Text(TableTypeList(typeFilter));
  CatalogArgument catalog = CurrentCatalog(db);
  // The arguments must stay in these locals until SQLTables returns, since Data() points into
  // them.
  SQLRETURN rc = SQLTables(statement.Get(), catalog.Data(), catalog.Length(), ownerArgument.Data(),
                           ownerArgument.Length(), tableArgument.Data(), tableArgument.Length(),
                           typeArgument.Data(), typeArgument.Length());
  if (!CatalogCallSucceeded(db, rc, statement, "SQLTables returned an error. Message:")) {
    return false;
  }
  // The fixed sizes count the NUL. A longer schema, type or remarks value is cut to the buffer,
  // while the name buffer is sized so names are never cut.
  TextColumn schema(256), name(NameBufferSize(db.MaxTableNameLen)), type(50), remarks(256);
  // SQLTables result columns: 2 is TABLE_SCHEM, 3 TABLE_NAME, 4 TABLE_TYPE, 5 REMARKS; column 1,
  // the catalog, is not read.
  if (!BindColumns(db, statement, {{2, &schema}, {3, &name}, {4, &type}, {5, &remarks}})) {
    return false;
  }
  TEventPulse pulse;
  while (FetchRow(db, statement, kTableFetch)) {
    TDBTables table;
    table.Name = name.Value();
    table.Owner = schema.Value();
    table.Remarks = remarks.Value();
    // Only the exact, case-sensitive text "TABLE" gives 0; views, system tables and any other type
    // give 1.
    table.TableType = type.Value() == "TABLE" ? 0 : 1;
    // Progress is sent before the row is handed on, so the window shows the name while onRow
    // handles it.
    SendCatalogProgress(db, table.Owner, table.Name);
    onRow(table);
    pulse.Beat();
  }
  // Runs once after the loop, whether the loop ended at the last row or at a fetch error. Either
  // way the read returns true, because the call and bindings succeeded.
  ProcessPendingMessages();
  return true;
}

// SQLColumns for one table (and one column when `columnName` is given); `onRow` gets each column.
bool ReadColumns(TDereviDB& db, const std::string& owner, const std::string& table,
                 const std::string* columnName, const char* fetchErrorLine,
                 const std::function<void(const TDBFields&)>& onRow) {
  CatalogStatement statement;
  if (!AllocateStatement(db, statement, "SQLAllocHandle returned an error. Message is: ")) {
    return false;
  }
  // Read once and shared by the owner, table and column patterns. SQLColumns treats all three as
  // patterns, so a table named "a_b" must not also match "axb".
  std::string escape = SearchPatternEscape(db);
  CatalogArgument ownerArgument = OwnerPattern(owner, escape);
  CatalogArgument tableArgument = NamePattern(table, escape);
  CatalogArgument columnArgument =
      columnName ? NamePattern(*columnName, escape) : CatalogArgument::Null();
  CatalogArgument catalog = CurrentCatalog(db);
  SQLRETURN rc = SQLColumns(statement.Get(), catalog.Data(), catalog.Length(), ownerArgument.Data(),
                            ownerArgument.Length(), tableArgument.Data(), tableArgument.Length(),
                            columnArgument.Data(), columnArgument.Length());
  if (!CatalogCallSucceeded(db, rc, statement, "SQLColumns returned an error. Message is: ")) {
    return false;
  }
  // SQLColumns result columns: 4 COLUMN_NAME, 5 DATA_TYPE, 6 TYPE_NAME, 7 COLUMN_SIZE, 9
  // DECIMAL_DIGITS, 11 NULLABLE.
  TextColumn name(256), typeName(129);
  ShortColumn dataType, decimals, nullable;
  LongColumn columnSize;
  if (!BindColumns(db, statement,
                   {{4, &name}, {5, &dataType}, {6, &typeName}, {7, &columnSize},
                    {9, &decimals}, {11, &nullable}})) {
    return false;
  }
  FetchTexts texts;
  texts.errorLine = fetchErrorLine;
  while (FetchRow(db, statement, texts)) {
    TDBFields field;
    field.Name = name.Value();
    field.TypeName = typeName.Value();
    // A NULL DATA_TYPE, COLUMN_SIZE or DECIMAL_DIGITS reads as 0.
    field.SQLType = dataType.Value();
    field.ColumnSize = columnSize.Value();
    // The catalog gives no display size, so the column size stands in for it.
    field.DisplaySize = field.ColumnSize;
    field.Decimals = decimals.Value();
    // Only an explicit SQL_NO_NULLS gives false. A NULL indicator reads as SQL_NULLABLE_UNKNOWN,
    // so an unknown column counts as nullable.
    field.Nullable = nullable.Value(SQL_NULLABLE_UNKNOWN) != SQL_NO_NULLS;
    onRow(field);
  }
  return true;
}

// Runs one key call on `statement` and joins what `item` makes of each row with ", ". The text
// is set only when the call succeeded; the statement is ready for the next call afterwards.
void ReadKeyText(TDereviDB& db, CatalogStatement& statement, SQLRETURN rc,
                 const char* failureLine, std::initializer_list<ColumnBinding> bindings,
                 const std::function<std::string()>& item, std::string& text) {
  // The && skips binding when the call failed. Then `text` keeps whatever it held before, which
  // lets FillKeyInformation's markers or earlier texts stand.
  if (CatalogCallSucceeded(db, rc, statement, failureLine) &&
      BindColumns(db, statement, bindings)) {
    std::string joined;
    while (FetchRow(db, statement, kPlainFetch)) {
      // Example: a key over columns "id" and "code" gives "id, code".
      if (!joined.empty()) joined += ", ";
      joined += item();
    }
    // Assigned even when no row came back, so a successful call with no keys leaves an empty text.
    text = joined;
  }
  // Runs whether or not the call succeeded. It closes the cursor and drops the bindings, so the
  // next key call on the same handle can run and bind its own columns.
  statement.CloseCursor();
}

// A result column's descriptor field as text; empty where the driver has none.
std::string ColumnAttributeText(SQLHSTMT handle, SQLUSMALLINT column, SQLUSMALLINT field) {
  // Longer attribute texts are cut by the driver; the zeroed buffer keeps the result terminated
  // when nothing is written.
  SQLCHAR text[256] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLColAttribute(handle, column, field, text, sizeof text, &length, nullptr))) return {};
  return reinterpret_cast<const char*>(text);
}

// Whether `name` ends in "." and `tail`: a name its driver cut at that dot.
bool EndsInPartAfterDot(const std::string& name, const std::string& tail) {
  // Example: name "a b.c" with tail "c": 5 > 1, name[3] is '.', and the last character is "c", so
  // true. Name "c" gives false because it is not longer than the tail. Name "abc" gives false
  // because name[1] is 'b'.
  return name.size() > tail.size() && name[name.size() - tail.size() - 1] == '.' &&
         name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsIntegerSqlType(SQLSMALLINT type) {
  // Only these four types are asked whether they are unsigned in GetResultColumns.
  return type == SQL_TINYINT || type == SQL_SMALLINT || type == SQL_INTEGER || type == SQL_BIGINT;
}

// The SQLite driver names a result column only from its last dot ("a b.c" arrives as "c").
// The label keeps the whole name where the query names the column unqualified; else the one
// column of its table whose name ends in the part the driver gave is it. Where several could be,
// the column's NameProblem says so.
void RestoreCutName(TDereviDB& db, SQLHSTMT handle, SQLUSMALLINT column, TDBFields& field,
                    std::map<std::string, std::vector<std::string>>& tableColumns) {
  const std::string label = ColumnAttributeText(handle, column, SQL_DESC_LABEL);
  // Example: the label "a b.c" with the driver's name "c" passes, and the whole label becomes the
  // name.
  if (EndsInPartAfterDot(label, field.Name)) {
    field.Name = label;
    return;
  }
  // An expression has no table: its name is the query's own text.
  const std::string table = ColumnAttributeText(handle, column, SQL_DESC_BASE_TABLE_NAME);
  // An empty base table leaves the driver's name as it is.
  if (table.empty()) return;
  // tableColumns lives for one GetResultColumns call, so each table's columns are read at most
  // once, however many of its columns were cut.
  const auto [entry, added] = tableColumns.try_emplace(table);
  std::vector<std::string>& names = entry->second;
  // Uses a separate statement handle, so the result statement being described is not disturbed.
  // The blank owner gives no owner restriction. A failed read leaves names empty, so no fit is
  // found and the name stays as it was.
  if (added) ReadColumns(db, "", table, nullptr, "", [&names](const TDBFields& f) { names.push_back(f.Name); });
  std::vector<std::string> fits;
  for (const std::string& name : names)
    if (name == field.Name || EndsInPartAfterDot(name, field.Name)) fits.push_back(name);
  if (fits.size() == 1) {
    field.Name = fits.front();
    return;
  }
  // With no fit the driver's name stays and no problem is recorded.
  if (fits.size() < 2) return;
  field.NameProblem = "the source's driver gives only the part of a column's name after its last dot, "
                      "and that part fits the columns";
  // Example: a table with columns "a.c" and "b.c" and a result column named "c" gives the text
  // "... fits the columns a.c b.c of table t; name the column with AS in the query".
  for (const std::string& name : fits) field.NameProblem += " " + name;
  field.NameProblem += " of table " + table + "; name the column with AS in the query";
}

}  // namespace

// ---- Tables and owners ----

bool TDereviDB::GetTableList(int typeFilter, TDBTableList& list, const std::string& owner,
                             const std::string& tablePattern) {
  // Each row is copied into a new heap record and appended, so the list is not cleared first. The
  // returned value is ReadTables' own result.
  return ReadTables(*this, typeFilter, owner, tablePattern, [&list](const TDBTables& row) {
    auto table = std::make_unique<TDBTables>(row);
    // Marks the keys as not yet read, so FillKeyInformation reads them once for this table.
    table->KeysPending = true;
    table->Selected = true;
    list.push_back(std::move(table));
  });
}

bool TDereviDB::GetTableNames(int typeFilter, std::vector<std::string>* names,
                              const std::string& owner, const std::string& tablePattern) {
  if (!names) {
    ShowErrorMsg("Memory for TableList is not allocated");
    return false;
  }
  // Cleared here, unlike GetTableList, which appends to what the caller already has.
  names->clear();
  return ReadTables(*this, typeFilter, owner, tablePattern, [names](const TDBTables& row) {
    // Each entry is the qualified form, which GetTableFromList and the other lookups split back
    // into owner and name.
    names->push_back(QualifiedObjectName(row.Owner, row.Name));
  });
}

bool TDereviDB::GetOwners(std::vector<std::string>& owners) {
  CatalogStatement statement;
  if (!AllocateStatement(*this, statement, "SQLAllocHandle returned an error. Message is: ")) {
    // As in ReadTables, only a failed allocation clears the busy cursor.
    SetBusyCursor(false);
    return false;
  }
  // Empty catalog, table and type with "%" as schema asks for the list of schemas.
  CatalogArgument empty = CatalogArgument::Text("");
  CatalogArgument allSchemas = CatalogArgument::Text(SQL_ALL_SCHEMAS);
  SQLRETURN rc = SQLTables(statement.Get(), empty.Data(), empty.Length(), allSchemas.Data(),
                           allSchemas.Length(), empty.Data(), empty.Length(), empty.Data(),
                           empty.Length());
  if (!CatalogCallSucceeded(*this, rc, statement, "SQLTables returned an error. Message:")) {
    return false;
  }
  TextColumn schema(256);
  if (!BindColumns(*this, statement, {{2, &schema}})) return false;
  while (FetchRow(*this, statement, kTableFetch)) {
    std::string owner = schema.Value();
    // Blank schemas are skipped and duplicates dropped by a linear search, keeping first-seen
    // order. The list is not cleared, so names already in it also count as duplicates.
    if (!TrimText(owner).empty() &&
        std::find(owners.begin(), owners.end(), owner) == owners.end()) {
      owners.push_back(owner);
    }
    ProcessPendingMessages();
  }
  return true;
}

TDBTables* TDereviDB::GetTableFromList(TDBTableList& list, const std::string& qualifiedName) {
  // On a driver without owners the owner is "" and the whole text is the name. Both comparisons
  // are exact and case-sensitive.
  auto [owner, name] = SplitQualifiedName(qualifiedName);
  for (auto& table : list) {
    if (table->Name == name && table->Owner == owner) return table.get();
  }
  // A miss also shows a message box to the user, not just a null return.
  ShowInfoMsg("Table not found");
  return nullptr;
}

// ---- Columns ----

void TDereviDB::FillColumnInformation(TDBTables& table) {
  // FieldList is an optional: an existing list is emptied and reused, otherwise one is created, so
  // a second call never duplicates fields.
  if (table.FieldList) {
    table.FieldList->clear();
  } else {
    table.FieldList.emplace();
  }
  std::vector<TDBFields>& fields = *table.FieldList;
  // The result is ignored. On failure the field list is simply left empty, or partly filled if a
  // fetch failed midway.
  ReadColumns(*this, table.Owner, table.Name, nullptr,
              "Inside FillColumnInformation. SQLFetch return an error. Message is: ",
              [&fields](const TDBFields& field) { fields.push_back(field); });
}

bool TDereviDB::getColumnInfo(const std::string& qualifiedName, std::vector<TDBFields>* fieldList) {
  return getColumnInfo(SplitQualifiedName(qualifiedName), fieldList);
}

bool TDereviDB::getColumnInfo(const TObjectName& table, std::vector<TDBFields>* fieldList) {
  if (!fieldList) {
    WriteDebugLog("Memory is not allocated for FieldList in getColumnInfo");
    return false;
  }
  const auto& [owner, name] = table;
  // Appends to *fieldList without clearing it, unlike the names overload below.
  return ReadColumns(*this, owner, name, nullptr, "",
                     [fieldList](const TDBFields& field) { fieldList->push_back(field); });
}

TObjectName TDereviDB::SplitQualifiedName(const std::string& qualifiedName) const {
  // Example: on a driver without owners, "a.b" is the table named "a.b", with no owner part.
  if (!OwnerQualified) return {std::string(), qualifiedName};
  return {GetOwnerPart(qualifiedName), GetNamePart(qualifiedName)};
}

bool TDereviDB::getColumnInfo(const std::string& qualifiedName, std::vector<std::string>* names) {
  return getColumnInfo(SplitQualifiedName(qualifiedName), names);
}

bool TDereviDB::getColumnInfo(const TObjectName& table, std::vector<std::string>* names) {
  if (!names) return false;
  // Cleared first, so the names hold only this table's columns.
  names->clear();
  return ReadColumns(*this, table.Owner, table.Name, nullptr, "",
                     [names](const TDBFields& field) { names->push_back(field.Name); });
}

bool TDereviDB::getColumnInfo(const std::string& qualifiedName, const std::string& columnName,
                              TDBTypeInfo& typeInfo) {
  return getColumnInfo(SplitQualifiedName(qualifiedName), columnName, typeInfo);
}

bool TDereviDB::getColumnInfo(const TObjectName& table, const std::string& columnName,
                              TDBTypeInfo& typeInfo) {
  // Relies on FillTypeInfo having run on this connection first; without that the lookup cannot
  // succeed.
  if (TypeInfoList.empty()) {
    WriteDebugLog("List of supported datatypes is empty. Error from getColumnInfo.");
    return false;
  }
  std::optional<TDBFields> column;
  bool read = ReadColumns(*this, table.Owner, table.Name, &columnName, "", [&column](const TDBFields& field) {
    // Only the first row counts, in case several rows come back for the pattern.
    if (!column) column = field;
  });
  if (!read || !column) return false;
  // A type of the column's own name wins over an earlier one that only shares its data type.
  auto byName = std::find_if(TypeInfoList.begin(), TypeInfoList.end(), [&](const TDBTypeInfo& t) {
    return EqualNoCase(column->TypeName, t.TypeName);
  });
  auto found = byName != TypeInfoList.end()
                   ? byName
                   : std::find_if(TypeInfoList.begin(), TypeInfoList.end(),
                                  [&](const TDBTypeInfo& t) { return t.DataType == column->SQLType; });
  if (found == TypeInfoList.end()) return false;
  typeInfo = *found;
  return true;
}

TDBFields* TDereviDB::GetFieldFromList(TDBTables* table, const std::string& columnName,
                                       int& index) {
  // Set to -1 before any check, so every miss, including a null table, leaves -1.
  index = -1;
  if (!table) return nullptr;
  if (table->FieldList) {
    std::vector<TDBFields>& fields = *table->FieldList;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].Name == columnName) {
        index = static_cast<int>(i);
        return &fields[i];
      }
    }
  }
  // Reached both when the name is absent and when FieldList was never filled.
  ShowInfoMsg("Field not found");
  WriteDebugLog("Inside GetFieldFromList. Field not found");
  return nullptr;
}

bool TDereviDB::GetResultColumns(std::vector<TDBFields>& list, SQLHSTMT statement) {
  // A null handle means the connection's own hStmt, the one a script or query runs on.
  SQLHSTMT handle = statement ? statement : hStmt.Get();
  SQLSMALLINT count = 0;
  SQLRETURN rc = SQLNumResultCols(handle, &count);
  if (!SQL_SUCCEEDED(rc)) {
    ReportAndLog(*this, "SQLNumResultCols returned an error. Message is: ", rc, SQL_HANDLE_STMT,
                 handle);
    return false;
  }
  // A statement with no result columns, such as an update, fails here after logging.
  if (count == 0) {
    WriteDebugLog("The query did not return any data. You cannot export this query. ");
    return false;
  }
  // Both answers are computed once for the whole result, not per column.
  const bool sizesAreLimits = DeclaredLengthsAreLimits();
  const bool cutsNames = NamesColumnsFromLastDot(GetDBMSName());
  std::map<std::string, std::vector<std::string>> tableColumns;
  // Result columns are numbered from 1. The cast is in range because count is positive here.
  for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
    // 100-byte buffers: a longer name or type name is cut by the driver.
    SQLCHAR name[100] = {};
    SQLCHAR typeName[100] = {};
    SQLSMALLINT nameLength = 0, sqlType = 0, decimals = 0, nullable = 0, typeNameLength = 0;
    SQLULEN columnSize = 0;
    SQLLEN displaySize = 0;
    rc = SQLDescribeCol(handle, column, name, sizeof name, &nameLength, &sqlType, &columnSize,
                        &decimals, &nullable);
    // The three describe calls are chained; the first failure skips the rest and ends the whole
    // read with false.
    if (SQL_SUCCEEDED(rc)) {
      rc = SQLColAttribute(handle, column, SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                           &typeNameLength, nullptr);
    }
    if (SQL_SUCCEEDED(rc)) {
      // SQL_DESC_DISPLAY_SIZE is numeric, so it arrives in the last argument and the character
      // buffer is null.
      rc = SQLColAttribute(handle, column, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr,
                           &displaySize);
    }
    if (!SQL_SUCCEEDED(rc)) {
      ReportAndLog(*this, "Describing a result column returned an error. Message is: ", rc,
                   SQL_HANDLE_STMT, handle);
      return false;
    }
    TDBFields field;
    field.Name = reinterpret_cast<const char*>(name);
    field.TypeName = reinterpret_cast<const char*>(typeName);
    // Both sizes are clamped into the 32-bit fields by ToInt32.
    field.DisplaySize = ToInt32(displaySize);
    field.SQLType = sqlType;
    field.CType = GetCType(sqlType);
    field.ColumnSize = ToInt32(columnSize);
    field.Decimals = decimals;
    // Only these three SQL types count as long data.
    field.IsLong = sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR ||
                   sqlType == SQL_LONGVARBINARY;
    field.SizeIsLimit = sizesAreLimits;
    if (IsIntegerSqlType(sqlType)) {
      SQLLEN isUnsigned = SQL_FALSE;
      // The result of this call is not checked. If the call fails, isUnsigned stays SQL_FALSE and
      // the column counts as signed.
      SQLColAttribute(handle, column, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
      field.Unsigned = isUnsigned == SQL_TRUE;
    }
    // Only for a driver whose names arrive cut; the map lets several cut columns of one table
    // share a single catalog read.
    if (cutsNames) RestoreCutName(*this, handle, column, field, tableColumns);
    list.push_back(field);
  }
  return true;
}

// ---- Indexes and keys ----

void TDereviDB::FillIndexInformation(TDBTables* table) {
  if (!IsFunctionSupported(SQL_API_SQLSTATISTICS)) {
    WriteDebugLog("SQLStatistics function is not supported");
    return;
  }
  if (!table) {
    ShowInfoMsg("Table not found");
    WriteDebugLog("Inside FillIndexInformation. Table  not found");
    return;
  }
  CatalogStatement statement;
  if (!AllocateStatement(*this, statement, "SQLAllocHandle returned an error. Message is: ")) {
    return;
  }
  WriteDebugLog("About to call SQLStatistics to query the Index information");
  // SQLStatistics takes the schema and table as plain names, so they are not escaped as in
  // OwnerPattern.
  CatalogArgument owner = OwnerArgument(table->Owner);
  CatalogArgument name = CatalogArgument::Text(table->Name);
  CatalogArgument catalog = CurrentCatalog(*this);
  // SQL_INDEX_ALL lists unique and non-unique indexes; SQL_QUICK lets the driver return
  // CARDINALITY and PAGES without recomputing them.
  SQLRETURN rc = SQLStatistics(statement.Get(), catalog.Data(), catalog.Length(), owner.Data(), owner.Length(),
                               name.Data(), name.Length(), SQL_INDEX_ALL, SQL_QUICK);
  if (!CatalogCallSucceeded(*this, rc, statement,
                            "SQLStatistics returned an error. Message is: ")) {
    return;
  }
  WriteDebugLog(rc == SQL_SUCCESS ? "SQLStatistics returned success"
                                  : "SQLStatistics returned success with info");
  // SQLStatistics result columns: 4 NON_UNIQUE, 6 INDEX_NAME, 7 TYPE, 9 COLUMN_NAME, 10
  // ASC_OR_DESC, 12 PAGES.
  ShortColumn nonUnique, type;
  TextColumn indexName(129), columnName(129), ascOrDesc(5);
  LongColumn pages;
  if (!BindColumns(*this, statement,
                   {{4, &nonUnique}, {6, &indexName}, {7, &type}, {9, &columnName},
                    {10, &ascOrDesc}, {12, &pages}})) {
    return;
  }
  // A second read starts over, so columns are never listed twice.
  if (table->IndexList) {
    table->IndexList->clear();
  } else {
    table->IndexList.emplace();
  }
  std::vector<TDBIndex>& indexes = *table->IndexList;
  WriteDebugLog("About to call SQLFetch");
  int rows = 0;
  int created = 0;
  while (FetchRow(*this, statement, kPlainFetch)) {
    ++rows;
    // An SQL_TABLE_STAT row describes the table itself rather than an index and has no index name.
    // Such rows count in `rows` but make no record.
    if (type.Value() == SQL_TABLE_STAT || indexName.IsNull()) continue;
    std::string index = indexName.Value();
    // The rows of one index arrive one per column. Example: index "ix" over "a" then "b" gives one
    // record with Columns "a, b", while Unique, Ascending and Pages come from its first row.
    auto existing = std::find_if(indexes.begin(), indexes.end(),
                                 [&index](const TDBIndex& i) { return i.Name == index; });
    if (existing != indexes.end()) {
      existing->Columns += ", " + columnName.Value();
      continue;
    }
    TDBIndex record;
    record.Name = index;
    record.Columns = columnName.Value();
    // NON_UNIQUE is SQL_FALSE (0) for a unique index. A NULL also reads as 0, so only 1 marks the
    // index as non-unique.
    record.Unique = nonUnique.Value() != 1;
    // Only "D" is descending; "A" or a NULL (read as "") counts as ascending.
    record.Ascending = ascOrDesc.Value() != "D";
    record.Pages = pages.Value();
    indexes.push_back(record);
    ++created;
  }
  // rows counts every fetched row, created only the distinct indexes. For example, two two-column
  // indexes give 4 rows and 2 indexes.
  WriteDebugLog("SQLFetch ran " + std::to_string(rows) +
                "; total index count: " + std::to_string(created));
}

bool TDereviDB::IsIndexInList(const std::vector<TDBIndex>& list, const std::string& indexName) {
  // An exact, case-sensitive name match.
  return std::any_of(list.begin(), list.end(),
                     [&indexName](const TDBIndex& index) { return index.Name == indexName; });
}

TDBIndex* TDereviDB::GetIndexFromList(TDBTables* table, const std::string& indexName) {
  // A null table or a list never filled gives null, with no message, unlike GetFieldFromList.
  if (!table || !table->IndexList) return nullptr;
  for (TDBIndex& index : *table->IndexList) {
    if (index.Name == indexName) return &index;
  }
  return nullptr;
}

void TDereviDB::FillKeyInformation(TDBTables& table) {
  // Keys are read only while KeysPending is set, which GetTableList sets on each new record, so
  // each table's keys are read once.
  if (!table.KeysPending) return;
  CatalogStatement statement;
  if (!AllocateStatement(*this, statement, "SQLAllocHandle returned an error. Message is: ")) {
    return;
  }
  bool primaryKeysSupported = IsFunctionSupported(SQL_API_SQLPRIMARYKEYS);
  if (!primaryKeysSupported) {
    table.PrimaryKeys = kCapabilityNotSupported;
    WriteDebugLog("SQLPrimaryKeys function is not supported");
  }
  // Without SQLForeignKeys the method returns here, before the primary-key read below, so
  // PrimaryKeys keeps its earlier text or the marker set above.
  if (!IsFunctionSupported(SQL_API_SQLFOREIGNKEYS)) {
    table.ForeignKeys = kCapabilityNotSupported;
    table.DependentTables = kCapabilityNotSupported;
    WriteDebugLog("SQLForeignKeys function is not supported");
    table.KeysPending = false;
    return;
  }
  CatalogArgument owner = OwnerArgument(table.Owner);
  CatalogArgument name = CatalogArgument::Text(table.Name);
  CatalogArgument catalog = CurrentCatalog(*this);
  // The five buffers are shared by the three reads; ReadKeyText's CloseCursor unbinds them between
  // calls so each call binds only its own.
  TextColumn keyColumn(127), pkTable(127), pkColumn(127), fkTable(127), fkColumn(127);
  if (primaryKeysSupported) {
    WriteDebugLog("About to call SQLPrimaryKeys function.");
    SQLRETURN rc = SQLPrimaryKeys(statement.Get(), catalog.Data(), catalog.Length(), owner.Data(), owner.Length(),
                                  name.Data(), name.Length());
    ReadKeyText(*this, statement, rc, "SQLPrimaryKeys returned an error. Message is: ",
                {{4, &keyColumn}}, [&] { return keyColumn.Value(); }, table.PrimaryKeys);
  }
  WriteDebugLog("About to call SQLForeignKeys function.");
  // The foreign-key table arguments name this table, so the rows are the keys it holds. Columns 3,
  // 4 and 8 are PKTABLE_NAME, PKCOLUMN_NAME and FKCOLUMN_NAME. Example: "dept_id (dept.id)".
  SQLRETURN rc = SQLForeignKeys(statement.Get(), nullptr, 0, nullptr, 0, nullptr, 0, catalog.Data(),
                                catalog.Length(), owner.Data(), owner.Length(), name.Data(), name.Length());
  ReadKeyText(*this, statement, rc, "SQLForeignKeys returned an error. Message is: ",
              {{3, &pkTable}, {4, &pkColumn}, {8, &fkColumn}},
              [&] { return fkColumn.Value() + " (" + pkTable.Value() + "." + pkColumn.Value() + ")"; },
              table.ForeignKeys);
  // Here the primary-key table arguments name this table, so the rows are the tables referring to
  // it. Columns 7 and 8 are FKTABLE_NAME and FKCOLUMN_NAME. Example: "emp.dept_id".
  rc = SQLForeignKeys(statement.Get(), catalog.Data(), catalog.Length(), owner.Data(), owner.Length(), name.Data(),
                      name.Length(), nullptr, 0, nullptr, 0, nullptr, 0);
  ReadKeyText(*this, statement, rc, "SQLForeignKeys returned an error. Message is: ",
              {{7, &fkTable}, {8, &fkColumn}},
              [&] { return fkTable.Value() + "." + fkColumn.Value(); }, table.DependentTables);
  // Cleared even when a call failed, so a failed read is not retried on the next call.
  table.KeysPending = false;
}

bool TDereviDB::GetForeignKeyFields(const std::string& qualifiedName,
                                    std::vector<TFKField>* list) {
  return GetForeignKeyFields(SplitQualifiedName(qualifiedName), list);
}

// Appends one record per key column to *list without clearing it.
bool TDereviDB::GetForeignKeyFields(const TObjectName& table, std::vector<TFKField>* list) {
  if (!IsFunctionSupported(SQL_API_SQLFOREIGNKEYS)) {
    WriteDebugLog("SQLForeignKeys function is not supported");
    return false;
  }
  if (!list) {
    ShowInfoMsg("Memory for fList is not allocated");
    return false;
  }
  CatalogStatement statement;
  if (!AllocateStatement(*this, statement, "SQLAllocHandle returned an error. Message is: ")) {
    return false;
  }
  const auto& [ownerName, tableName] = table;
  CatalogArgument owner = OwnerArgument(ownerName);
  CatalogArgument name = CatalogArgument::Text(tableName);
  CatalogArgument catalog = CurrentCatalog(*this);
  SQLRETURN rc = SQLForeignKeys(statement.Get(), nullptr, 0, nullptr, 0, nullptr, 0, catalog.Data(),
                                catalog.Length(), owner.Data(), owner.Length(), name.Data(), name.Length());
  if (!CatalogCallSucceeded(*this, rc, statement,
                            "SQLForeignKeys returned an error. Message is: ")) {
    return false;
  }
  TextColumn pkOwner(127), pkTable(127), pkColumn(127), fkColumn(127);
  // Column 2 is PKTABLE_SCHEM, the owner of the referenced table; the others are as in
  // FillKeyInformation's first foreign-key read.
  if (!BindColumns(*this, statement,
                   {{2, &pkOwner}, {3, &pkTable}, {4, &pkColumn}, {8, &fkColumn}})) {
    return false;
  }
  while (FetchRow(*this, statement, kPlainFetch)) {
    list->push_back({pkOwner.Value(), pkTable.Value(), pkColumn.Value(), fkColumn.Value()});
  }
  return true;
}

// ---- Procedures ----

bool TDereviDB::GetProcedures(TDBProcList& list, const std::string& owner) {
  if (!IsFunctionSupported(SQL_API_SQLPROCEDURES)) {
    WriteDebugLog("SQLProcedures function is not support by the driver.");
    return false;
  }
  CatalogStatement statement;
  if (!AllocateStatement(*this, statement, "SQLAllocHandle return an error. Message is: ")) {
    return false;
  }
  CatalogArgument ownerArgument = OwnerPattern(owner, SearchPatternEscape(*this));
  CatalogArgument catalog = CurrentCatalog(*this);
  // The null procedure argument lists every procedure of the matching owners.
  SQLRETURN rc = SQLProcedures(statement.Get(), catalog.Data(), catalog.Length(), ownerArgument.Data(),
                               ownerArgument.Length(), nullptr, 0);
  if (!CatalogCallSucceeded(*this, rc, statement, "SQLProcedures return an error. Message is: ")) {
    return false;
  }
  TextColumn schema(129), name(129);
  if (!BindColumns(*this, statement, {{2, &schema}, {3, &name}})) return false;
  FetchTexts texts;
  texts.errorLine = "SQLFetch return an error. Message is: ";
  TEventPulse pulse;
  while (FetchRow(*this, statement, texts)) {
    auto procedure = std::make_unique<TDBProcs>();
    procedure->Name = name.Value();
    procedure->Owner = schema.Value();
    // Every procedure starts selected, as tables do in GetTableList.
    procedure->Selected = true;
    SendCatalogProgress(*this, procedure->Owner, procedure->Name);
    // Appended, so the caller's list is not cleared first.
    list.push_back(std::move(procedure));
    pulse.Beat();
  }
  return true;
}

void TDereviDB::FillProcedureDetail(TDBProcs* procedure) {
  if (!procedure) {
    WriteDebugLog("Inside FillProcedureDetail. GetProcFromList returned null");
    return;
  }
  // Cleared or created first, so even the unsupported path below leaves exactly one notice row.
  if (procedure->Fields) {
    procedure->Fields->clear();
  } else {
    procedure->Fields.emplace();
  }
  std::vector<TDBProcFields>& fields = *procedure->Fields;
  if (!IsFunctionSupported(SQL_API_SQLPROCEDURECOLUMNS)) {
    WriteDebugLog("SQLProcedureColumns function is not support by the driver.");
    TDBProcFields notice;
    notice.Name = kCapabilityNotSupported;
    fields.push_back(notice);
    return;
  }
  CatalogStatement statement;
  if (!AllocateStatement(*this, statement, "SQLAllocHandle returned an error. Message is: ")) {
    return;
  }
  std::string escape = SearchPatternEscape(*this);
  CatalogArgument owner = OwnerPattern(procedure->Owner, escape);
  CatalogArgument name = NamePattern(procedure->Name, escape);
  CatalogArgument catalog = CurrentCatalog(*this);
  // SQLProcedureColumns takes patterns, so the owner and name are escaped; the null column
  // argument lists every parameter and result column.
  SQLRETURN rc = SQLProcedureColumns(statement.Get(), catalog.Data(), catalog.Length(), owner.Data(), owner.Length(),
                                     name.Data(), name.Length(), nullptr, 0);
  if (!CatalogCallSucceeded(*this, rc, statement,
                            "SQLProcedureColumns returned an error. Message is: ")) {
    return;
  }
  // SQLProcedureColumns result columns: 3 PROCEDURE_NAME, 4 COLUMN_NAME, 5 COLUMN_TYPE, 6
  // DATA_TYPE, 7 TYPE_NAME, 8 COLUMN_SIZE, 10 DECIMAL_DIGITS, 12 NULLABLE.
  TextColumn columnName(129), procedureName(129), typeName(65);
  ShortColumn columnType, dataType, decimals, nullable;
  LongColumn columnSize;
  if (!BindColumns(*this, statement,
                   {{3, &procedureName}, {4, &columnName}, {5, &columnType}, {6, &dataType},
                    {7, &typeName}, {8, &columnSize}, {10, &decimals}, {12, &nullable}})) {
    return;
  }
  while (FetchRow(*this, statement, kPlainFetch)) {
    TDBProcFields field;
    field.Name = columnName.Value();
    field.TypeName = typeName.Value();
    field.ColumnSize = columnSize.Value();
    field.ColumnType = columnType.Value();
    field.DataType = dataType.Value();
    field.Decimals = decimals.Value();
    // The raw ODBC value is kept; a NULL reads as 0, the same value as SQL_NO_NULLS.
    field.Nullable = nullable.Value();
    fields.push_back(field);
  }
}

TDBProcs* TDereviDB::GetProcFromList(TDBProcList& list, const std::string& qualifiedName) {
  auto [owner, name] = SplitQualifiedName(qualifiedName);
  for (auto& procedure : list) {
    if (procedure->Name == name && procedure->Owner == owner) return procedure.get();
  }
  ShowInfoMsg("Procedure not found");
  return nullptr;
}

// ---- Types ----

void TDereviDB::FillTypeInfo() {
  // Fills the TypeInfoList that the getColumnInfo type lookup and FindTypeInfo search, so they
  // find nothing until this has run.
  if (!IsFunctionSupported(SQL_API_SQLGETTYPEINFO)) {
    WriteDebugLog("SQLGetTypeInfo function is not support by the driver.");
    return;
  }
  CatalogStatement statement;
  if (!AllocateStatement(*this, statement, "SQLAllocHandle returned an error. Message is: ")) {
    return;
  }
  // SQL_ALL_TYPES asks for every type the data source supports, one row per type.
  SQLRETURN rc = SQLGetTypeInfo(statement.Get(), SQL_ALL_TYPES);
  if (!CatalogCallSucceeded(*this, rc, statement,
                            "SQLGetTypeInfo returned an error. Message is: ")) {
    return;
  }
  // SQLGetTypeInfo result columns: 1 TYPE_NAME, 2 DATA_TYPE, 3 COLUMN_SIZE, 4 LITERAL_PREFIX, 5
  // LITERAL_SUFFIX, 6 CREATE_PARAMS, 7 NULLABLE, 9 SEARCHABLE, 10 UNSIGNED_ATTRIBUTE, 12
  // AUTO_UNIQUE_VALUE, 14 MINIMUM_SCALE, 15 MAXIMUM_SCALE.
  TextColumn typeName(63), prefix(32), suffix(32), createParams(64);
  ShortColumn dataType, nullable, searchable, unsignedAttribute, autoUnique, minimumScale, maximumScale;
  LongColumn columnSize;
  if (!BindColumns(*this, statement,
                   {{1, &typeName}, {2, &dataType}, {3, &columnSize}, {4, &prefix},
                    {5, &suffix}, {6, &createParams}, {7, &nullable}, {9, &searchable},
                    {10, &unsignedAttribute}, {12, &autoUnique}, {14, &minimumScale}, {15, &maximumScale}})) {
    return;
  }
  while (FetchRow(*this, statement, kPlainFetch)) {
    TDBTypeInfo type;
    // The record's names are fixed char arrays, so each text is cut to fit and NUL-terminated; a
    // NULL prefix or suffix becomes "".
    typeName.CopyTo(type.TypeName, sizeof type.TypeName);
    createParams.CopyTo(type.CreateParams, sizeof type.CreateParams);
    prefix.CopyTo(type.LiteralPrefix, sizeof type.LiteralPrefix);
    suffix.CopyTo(type.LiteralSuffix, sizeof type.LiteralSuffix);
    type.DataType = dataType.Value();
    type.ColumnSize = columnSize.Value();
    // UNSIGNED_ATTRIBUTE is NULL for non-numeric types, which reads as 0 and so as signed.
    type.Unsigned = unsignedAttribute.Value() == SQL_TRUE;
    type.AutoUniqueValue = autoUnique.Value();
    type.MinimumScale = minimumScale.Value();
    type.MaximumScale = maximumScale.Value();
    type.Searchable = searchable.Value();
    type.Nullable = nullable.Value();
    TypeInfoList.push_back(type);
  }
}

// Example: a list holding "varchar" then "text", both SQL_VARCHAR. Asked for SQL_VARCHAR "TEXT",
// it returns "text" by its name. Asked for "clob", it returns the last SQL_VARCHAR entry, "text".
// A type with no entry gives null. This differs from getColumnInfo, which falls back to the first
// entry of the type.
const TDBTypeInfo* TDereviDB::FindTypeInfo(std::int16_t sqlType, const std::string& typeName) const {
  const TDBTypeInfo* lastOfType = nullptr;
  for (const TDBTypeInfo& type : TypeInfoList) {
    if (type.DataType != sqlType) continue;
    if (EqualNoCase(typeName, type.TypeName)) return &type;
    lastOfType = &type;
  }
  return lastOfType;
}

const TDBTypeInfo* TDereviDB::FindTypeInfoByName(const std::string& typeName) const {
  const auto named = std::find_if(TypeInfoList.begin(), TypeInfoList.end(),
                                  [&](const TDBTypeInfo& type) { return EqualNoCase(typeName, type.TypeName); });
  // The first case-insensitive name match wins, whatever its SQL type; a miss gives null.
  return named == TypeInfoList.end() ? nullptr : &*named;
}

// Delegates to CTypeForSQLType; GetResultColumns stores the result as each field's CType.
std::int16_t TDereviDB::GetCType(std::int16_t sqlType) { return CTypeForSQLType(sqlType); }
