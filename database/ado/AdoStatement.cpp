/*
 * Runs SQL through ODBC. A text's ? and :name markers are rewritten into ODBC's plain ? form, and
 * each marker is bound to its parameter's value through a Binding whose buffer lives until
 * execution ends. Results become a RowStore filled from a RowStream, either whole or a block
 * ahead; output parameters are copied back into their Parameter afterwards. PreparedStatement
 * keeps one prepared handle and rebinds the caller's current values on each Execute. RunCatalog
 * maps a schema kind to the ODBC catalog function that lists it.
 */
#include "AdoStatement.h"

#include "OdbcHandle.h"
#include "StatementDeadline.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace ado {
namespace {

const QString kSource = QStringLiteral("ODBC");

// Any Unicode letter or digit counts, as does "_".
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Index just past an escape-string literal (E'...', backslash escapes) starting at i.
qsizetype SkipEscapeString(const QString& text, qsizetype i) {
  // Starts past the E and the opening quote. A backslash hides the character after it and a
  // doubled quote stays inside, so E'a\'b' and E'it''s' each end at their last quote. An
  // unterminated literal runs to the end of the text.
  for (qsizetype j = i + 2; j < text.size(); ++j) {
    if (text[j] == u'\\') {
      ++j;
    } else if (text[j] == u'\'') {
      if (j + 1 < text.size() && text[j + 1] == u'\'') {
        ++j;
        continue;
      }
      return j + 1;
    }
  }
  return text.size();
}

// Index just past a dollar-quoted body ($$...$$, $tag$...$tag$) starting at i, or i when the
// "$" opens none ($1 is a positional parameter, a$b an identifier).
qsizetype SkipDollarQuoted(const QString& text, qsizetype i) {
  // A "$" inside a name, as in a$b, opens nothing.
  if (i > 0 && IsNameChar(text[i - 1])) return i;
  qsizetype tagEnd = i + 1;
  if (tagEnd < text.size() && text[tagEnd].isDigit()) return i;
  while (tagEnd < text.size() && IsNameChar(text[tagEnd])) ++tagEnd;
  if (tagEnd >= text.size() || text[tagEnd] != u'$') return i;
  // The tag spans both dollars: for $$body$$ starting at 0 it is "$$", found again at 6, so 8 is
  // returned.
  QStringView tag = QStringView(text).mid(i, tagEnd - i + 1);
  qsizetype close = text.indexOf(tag, tagEnd + 1);
  // An unclosed body runs to the end of the text.
  return close < 0 ? text.size() : close + tag.size();
}

// Index just past a quoted run or comment starting at i, or i when none starts there.
qsizetype SkipQuotedOrComment(const QString& text, qsizetype i) {
  QChar c = text[i];
  // An E before a quote opens an escape string only when it does not end a longer name.
  if ((c == u'E' || c == u'e') && i + 1 < text.size() && text[i + 1] == u'\'' && (i == 0 || !IsNameChar(text[i - 1]))) {
    return SkipEscapeString(text, i);
  }
  if (c == u'$') return SkipDollarQuoted(text, i);
  if (c == u'\'' || c == u'"' || c == u'`') {
    // The first matching character closes the run. A doubled quote, as in 'it''s', ends one run
    // and starts the next, so the text inside is skipped either way.
    qsizetype close = text.indexOf(c, i + 1);
    return close < 0 ? text.size() : close + 1;
  }
  if (c == u'-' && i + 1 < text.size() && text[i + 1] == u'-') {
    // A line comment stops before its newline, which is then scanned as plain text.
    qsizetype end = text.indexOf(u'\n', i);
    return end < 0 ? text.size() : end;
  }
  if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
    qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
    return end < 0 ? text.size() : end + 2;
  }
  // PostgreSQL's operators ?| ?& and ?? hold no marker.
  if (c == u'?' && i + 1 < text.size() && (text[i + 1] == u'|' || text[i + 1] == u'&' || text[i + 1] == u'?')) return i + 2;
  return i;
}

// Unnamed parameters never match. Names are compared without case, and among several with the same
// name the first wins.
ParameterPtr NamedParameter(const std::vector<ParameterPtr>& parameters, QStringView name) {
  for (const ParameterPtr& parameter : parameters)
    if (!parameter->Name().isEmpty() && parameter->Name().compare(name, Qt::CaseInsensitive) == 0) return parameter;
  return nullptr;
}

// Walks the markers of `text`, calling onMarker(start, end, parameter-or-null-for-"?").
template <typename OnMarker>
void WalkMarkers(const QString& text, const std::vector<ParameterPtr>& parameters, OnMarker onMarker) {
  // Quoted runs and comments are skipped first, so a ? or :name inside a literal stays text.
  for (qsizetype i = 0; i < text.size();) {
    qsizetype skipped = SkipQuotedOrComment(text, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    if (text[i] == u'?') {
      onMarker(i, i + 1, nullptr);
      ++i;
      continue;
    }
    // A colon starts a marker only when it is not part of "::" (as in x::int) and is followed by a
    // name character.
    bool colonMarker = text[i] == u':' && (i == 0 || text[i - 1] != u':') && i + 1 < text.size() &&
                       text[i + 1] != u':' && IsNameChar(text[i + 1]);
    if (colonMarker) {
      qsizetype end = i + 1;
      while (end < text.size() && IsNameChar(text[end])) ++end;
      if (ParameterPtr parameter = NamedParameter(parameters, QStringView(text).mid(i + 1, end - i - 1))) {
        onMarker(i, end, parameter);
        i = end;
        continue;
      }
      // A :name that names no parameter stays in the text and is skipped whole, so its tail is not
      // rescanned as another marker.
      i = end;
      continue;
    }
    ++i;
  }
}

// One bound marker: its buffer and indicator live until the statement is done.
struct Binding {
  ParameterPtr parameter;
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN columnSize = 0;
  SQLSMALLINT digits = 0;
  // The bytes the driver reads the value from, or writes an output into. Its address is bound, so
  // it must not move after binding.
  QByteArray buffer;
  // The value's length in bytes, or SQL_NULL_DATA. For an output, the driver writes the received
  // length here.
  SQLLEN indicator = 0;
};

void PutFixed(Binding& binding, const void* data, size_t size) {
  // Copies a fixed-size C value, a number or a bit; a NULL is marked later through the indicator.
  binding.buffer = QByteArray(static_cast<const char*>(data), static_cast<int>(size));
  binding.indicator = 0;
}

// Output values are sized by the parameter, else by the driver's description of the marker.
constexpr SQLULEN kUndescribedOutputBytes = 8000;
// Room for the text of any number.
constexpr SQLULEN kNumberTextBytes = 40;

SQLULEN DescribedSize(const OdbcHandle& statement, SQLUSMALLINT marker, const Parameter& parameter) {
  // Inputs, and outputs given their own size, return 0, so the other terms decide the column size.
  if (!parameter.IsOutput() || parameter.Size() > 0) return 0;
  // Example: a marker the driver describes as VARCHAR(50) gets 50 × 4 = 200 bytes.
  SQLSMALLINT type = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  if (!SQL_SUCCEEDED(SQLDescribeParam(statement.Get(), marker, &type, &size, &digits, &nullable)) || size == 0) {
    // A driver that cannot describe the marker, or reports size 0, gets 8000 bytes.
    return kUndescribedOutputBytes;
  }
  // Characters of UTF-8 take up to four bytes.
  return size * 4;
}

// Every marker takes a value and every value a marker: a surplus value is an error, never
// silently dropped.
void RequireOneValuePerMarker(const MarkerPlan& plan, const std::vector<ParameterPtr>& parameters) {
  // Counts the given parameters used by at least one marker; a named one used twice counts once.
  // Example: "a = ? AND b = ?" with one value has markerCount 2 but one marker parameter, and is
  // refused.
  size_t used = 0;
  for (const ParameterPtr& parameter : parameters)
    if (std::find(plan.markers.begin(), plan.markers.end(), parameter) != plan.markers.end()) ++used;
  // markers falls short of markerCount when a ? finds no positional value left.
  if (used != parameters.size() || plan.markers.size() != plan.markerCount) {
    throw ComError(kInvalidParameter, kSource,
                   QStringLiteral("The statement has %1 parameter markers but %2 values were given.")
                       .arg(plan.markerCount)
                       .arg(parameters.size()));
  }
}

// An output value longer than its buffer was cut by the driver: an error, not a success.
void RequireWholeOutput(const Binding& binding) {
  bool text = binding.cType == SQL_C_CHAR;
  // A text buffer keeps one byte for the terminating zero, so its room is one less than its size.
  SQLLEN room = static_cast<SQLLEN>(binding.buffer.size()) - (text ? 1 : 0);
  // SQL_NO_TOTAL means the driver could not say how long the value was, and that is treated as
  // cut.
  if (binding.indicator == SQL_NO_TOTAL || (binding.indicator != SQL_NULL_DATA && binding.indicator > room)) {
    throw ComError(kOutOfRange, kSource,
                   QStringLiteral("The output parameter \"%1\" holds more than its size of %2 bytes.")
                       .arg(binding.parameter->Name())
                       .arg(room));
  }
}

// An unsigned type goes as the SQL type that holds its largest value: 32 bits as BIGINT, 64 bits
// (more than any integer type of SQL holds) as an exact numeric.
SQLSMALLINT IntegerSqlType(DataType type) {
  // Other types, unsigned 8- and 16-bit included, go as INTEGER, which holds them.
  switch (type) {
    case adTinyInt: return SQL_TINYINT;
    case adSmallInt: return SQL_SMALLINT;
    case adBigInt:
    case adUnsignedInt: return SQL_BIGINT;
    case adUnsignedBigInt: return SQL_NUMERIC;
    default: return SQL_INTEGER;
  }
}

void PrepareBinding(Binding& binding, SQLULEN describedSize) {
  const Parameter& parameter = *binding.parameter;
  const Variant& value = parameter.Value();
  // A parameter of no type is bound as text.
  DataType type = parameter.Type() == adEmpty ? adVarChar : parameter.Type();
  bool isNull = value.IsEmptyOrNull();
  switch (VarTypeFor(type)) {
    case vtI1:
    case vtI2:
    case vtI4:
    case vtI8:
    case vtUI1:
    case vtUI2:
    case vtUI4:
    case vtUI8: {
      // Unsigned 64-bit numbers and every number coming back go as text: a driver's 64-bit C types
      // cap what does not fit them without a word, and a text is checked against the type here.
      binding.sqlType = IntegerSqlType(type);
      // Example: the unsigned value 18446744073709551615 goes as its 20 digits, which no signed
      // 64-bit C type holds.
      if (VarTypeFor(type) == vtUI8 || parameter.IsOutput()) {
        binding.cType = SQL_C_CHAR;
        binding.buffer = isNull ? QByteArray() : value.ConvertTo(VarTypeFor(type)).ToPlainText().toUtf8();
        binding.indicator = binding.buffer.size();
        // An output sent as a short text, such as "7", still gets room for a longer answer.
        describedSize = std::max(describedSize, kNumberTextBytes);
        break;
      }
      binding.cType = SQL_C_SBIGINT;
      // A NULL writes 0 here; the indicator set at the end marks it NULL.
      std::int64_t number = isNull ? 0 : value.ConvertTo(vtI8).IntegerValue();
      PutFixed(binding, &number, sizeof number);
      break;
    }
    case vtR4:
    case vtR8: {
      binding.cType = SQL_C_DOUBLE;
      // adSingle goes as REAL, and every other real as DOUBLE.
      binding.sqlType = type == adSingle ? SQL_REAL : SQL_DOUBLE;
      double number = isNull ? 0.0 : value.ToDouble();
      PutFixed(binding, &number, sizeof number);
      break;
    }
    case vtBool: {
      binding.cType = SQL_C_BIT;
      binding.sqlType = SQL_BIT;
      unsigned char bit = isNull ? 0 : value.ConvertTo(vtBool).BoolValue() ? 1 : 0;
      PutFixed(binding, &bit, 1);
      break;
    }
    case vtBytes: {
      binding.cType = SQL_C_BINARY;
      binding.sqlType = type == adLongVarBinary ? SQL_LONGVARBINARY : SQL_VARBINARY;
      binding.buffer = isNull ? QByteArray() : value.ConvertTo(vtBytes).BytesValue();
      binding.indicator = binding.buffer.size();
      break;
    }
    case vtDate:
      if (type == adDBTime || type == adDBDate) {
        // A time of day or a date alone as text: a driver's TIME type takes no fraction of a
        // second (MariaDB), and where the server keeps text (SQLite) whatever else is sent is
        // stored as it stands, so that the user's own `day = '2024-01-02'` would no longer match.
        binding.cType = SQL_C_CHAR;
        // A time goes as VARCHAR and a date as DATE, both as their text.
        binding.sqlType = type == adDBTime ? SQL_VARCHAR : SQL_TYPE_DATE;
        if (!isNull) {
          DateTimeValue moment = value.ConvertTo(vtDate).DateValue();
          binding.buffer = (type == adDBTime ? moment.ToTimeText() : moment.ToDateText()).toUtf8();
        }
        binding.indicator = binding.buffer.size();
        break;
      }
      // Any other date type goes on as timestamp text below.
      [[fallthrough]];
    default: {
      binding.cType = SQL_C_CHAR;
      VarType held = VarTypeFor(type);
      // Decimal and currency go as NUMERIC, other dates as TIMESTAMP, long text types as
      // LONGVARCHAR and everything else as VARCHAR, all carrying the value's text.
      binding.sqlType = held == vtDecimal || held == vtCurrency ? SQL_NUMERIC
                        : held == vtDate                        ? SQL_TYPE_TIMESTAMP
                        : type == adLongVarChar || type == adLongVarWChar ? SQL_LONGVARCHAR
                                                                          : SQL_VARCHAR;
      binding.buffer = isNull ? QByteArray() : value.ConvertTo(held).ToPlainText().toUtf8();
      binding.indicator = binding.buffer.size();
      // A decimal's digits are its scale; a timestamp's 6 digits keep microseconds.
      if (held == vtDecimal || held == vtCurrency) binding.digits = static_cast<SQLSMALLINT>(parameter.NumericScale());
      if (held == vtDate) binding.digits = 6;
      break;
    }
  }
  // The MariaDB driver answers an output parameter sent as NULL in text, whatever its C type (and
  // past a number's buffer): such a number or bit is bound as text, with room for its text.
  bool sizedByValue = binding.cType == SQL_C_CHAR || binding.cType == SQL_C_BINARY;
  // Only a number or bit output sent as NULL is switched to text; text and binary are already
  // sized by their value.
  if (isNull && parameter.IsOutput() && !sizedByValue) {
    sizedByValue = true;
    binding.cType = SQL_C_CHAR;
    binding.buffer.clear();
    describedSize = std::max(describedSize, kNumberTextBytes);
  }
  // Sizes count bytes of the UTF-8 text, so a value never outgrows its declared size.
  std::int64_t valueBytes = binding.buffer.size();
  // The size is the largest of the declared size, the value's bytes, the precision, the described
  // size and 1, so it is never 0. Example: a declared size of 10 with a 6-byte value gives 10.
  binding.columnSize = static_cast<SQLULEN>(std::max<std::int64_t>(
      {parameter.Size(), valueBytes, parameter.Precision(), static_cast<std::int64_t>(describedSize), 1}));
  // Numbers keep the size of their C type.
  if (parameter.IsOutput() && sizedByValue) {
    // Output text and binary buffers grow to the column size plus a terminating byte, so a NULL
    // output sized 40 gets 41 bytes with a zero at 0. The value's own bytes stay in front,
    // followed by a zero.
    std::int64_t capacity = std::max<std::int64_t>(binding.columnSize, binding.buffer.size()) + 1;
    binding.buffer.resize(static_cast<int>(capacity));
    binding.buffer[static_cast<int>(std::min<std::int64_t>(valueBytes, capacity - 1))] = '\0';
  }
  // Set last, so that NULL overrides the value length computed above.
  if (isNull) binding.indicator = SQL_NULL_DATA;
}

// Never null, even for an empty value: a driver takes a null pointer for a NULL value.
SQLPOINTER ValuePointer(Binding& binding) {
  static char emptyValue = 0;
  return binding.buffer.isEmpty() ? &emptyValue : binding.buffer.data();
}

SQLSMALLINT OdbcDirection(ParameterDirection direction) {
  // Return values are fetched like output parameters.
  switch (direction) {
    case adParamOutput:
    case adParamReturnValue: return SQL_PARAM_OUTPUT;
    case adParamInputOutput: return SQL_PARAM_INPUT_OUTPUT;
    default: return SQL_PARAM_INPUT;
  }
}

Variant VariantFromOutput(const Binding& binding) {
  if (binding.indicator == SQL_NULL_DATA) return Variant::Null();
  DataType type = binding.parameter->Type() == adEmpty ? adVarChar : binding.parameter->Type();
  switch (binding.cType) {
    case SQL_C_DOUBLE: {
      double number = 0;
      // The C double is copied out of the byte buffer; adSingle narrows it to float.
      std::memcpy(&number, binding.buffer.constData(), sizeof number);
      return type == adSingle ? Variant::FromR4(static_cast<float>(number)) : Variant::FromR8(number);
    }
    case SQL_C_BIT: return Variant::FromBool(binding.buffer[0] != 0);
    case SQL_C_BINARY: {
      // The binary length comes from the indicator, clamped to the buffer.
      SQLLEN length = binding.indicator == SQL_NO_TOTAL ? binding.buffer.size() : binding.indicator;
      return Variant::FromBytes(binding.buffer.left(static_cast<int>(std::min<SQLLEN>(length, binding.buffer.size()))));
    }
    default: {
      // The text ends at the first zero byte within the buffer, then converts to the parameter's
      // type. A failed conversion is reported with the parameter's name and the text received.
      QString text = QString::fromUtf8(binding.buffer.constData(), static_cast<int>(qstrnlen(binding.buffer.constData(), binding.buffer.size())));
      try {
        return Variant::FromText(text).ConvertTo(VarTypeFor(type));
      } catch (const ComError& error) {
        throw ComError(error.Error(), kSource,
                       QStringLiteral("The output parameter \"%1\" received %2, which its type does not hold: %3")
                           .arg(binding.parameter->Name(), text, error.Description()));
      }
    }
  }
}

QString TextAttribute(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field) {
  char buffer[512] = {0};
  SQLSMALLINT length = 0;
  // Optional descriptive attributes: a driver that lacks one simply leaves it empty.
  if (!SQL_SUCCEEDED(SQLColAttribute(statement, column, field, buffer, sizeof buffer, &length, nullptr))) return {};
  return QString::fromUtf8(buffer);
}

SQLLEN NumericAttribute(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field) {
  SQLLEN value = 0;
  // An attribute the driver does not report reads as 0.
  if (!SQL_SUCCEEDED(SQLColAttribute(statement, column, field, nullptr, 0, nullptr, &value))) return 0;
  return value;
}

std::vector<FieldInfo> DescribeColumns(const OdbcHandle& statement, SQLSMALLINT columnCount) {
  std::vector<FieldInfo> fields;
  // ODBC numbers result columns from 1.
  for (SQLUSMALLINT column = 1; column <= columnCount; ++column) {
    QByteArray name(512, '\0');
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    CheckOdbc(SQLDescribeCol(statement.Get(), column, reinterpret_cast<SQLCHAR*>(name.data()), static_cast<SQLSMALLINT>(name.size()),
                             &nameLength, &sqlType, &size, &digits, &nullable),
              statement, kSource);
    FieldInfo field;
    // The reported length may exceed the buffer, so at most 511 bytes are taken.
    field.name = QString::fromUtf8(name.constData(), qMin<int>(nameLength, name.size() - 1));
    // Whether the driver reports the column as unsigned goes into the type mapping.
    field.type = DataTypeForOdbc(sqlType, NumericAttribute(statement.Get(), column, SQL_DESC_UNSIGNED) == SQL_TRUE);
    std::int64_t fixed = FixedSizeOf(field.type);
    // Fixed-size types take their own size; others take the driver's column size.
    field.definedSize = fixed ? fixed : static_cast<std::int64_t>(size);
    // For decimal types, ODBC's column size is the precision.
    field.precision = VarTypeFor(field.type) == vtDecimal ? static_cast<int>(size) : 0;
    field.numericScale = digits;
    // Anything but SQL_NO_NULLS, unknown included, counts as nullable.
    field.attributes = (nullable != SQL_NO_NULLS ? adFldIsNullable | adFldMayBeNull : 0) | (fixed ? adFldFixed : 0) |
                       (IsLongType(field.type) ? adFldLong : 0);
    field.baseCatalog = TextAttribute(statement.Get(), column, SQL_DESC_CATALOG_NAME);
    field.baseSchema = TextAttribute(statement.Get(), column, SQL_DESC_SCHEMA_NAME);
    field.baseTable = TextAttribute(statement.Get(), column, SQL_DESC_BASE_TABLE_NAME);
    field.baseColumn = TextAttribute(statement.Get(), column, SQL_DESC_BASE_COLUMN_NAME);
    field.typeName = TextAttribute(statement.Get(), column, SQL_DESC_TYPE_NAME);
    fields.push_back(field);
  }
  return fields;
}

SQLSMALLINT ResultColumns(const OdbcHandle& statement) {
  SQLSMALLINT columns = 0;
  CheckOdbc(SQLNumResultCols(statement.Get(), &columns), statement, kSource);
  return columns;
}

long AffectedRows(const OdbcHandle& statement) {
  SQLLEN affected = 0;
  CheckOdbc(SQLRowCount(statement.Get(), &affected), statement, kSource);
  return static_cast<long>(affected);
}

ResultSet ReadResult(SQLHDBC connection, OdbcHandle statement, RowReading reading, SQLULEN driverFetchRows) {
  ResultSet result;
  const SQLSMALLINT columns = ResultColumns(statement);
  // A statement without columns reports its affected count instead.
  if (columns == 0) {
    result.recordsAffected = AffectedRows(statement);
    return result;
  }
  result.hasColumns = true;
  // None records only that columns came back; no rows are read.
  if (reading == RowReading::None) return result;
  result.rows = std::make_shared<RowStore>(DescribeColumns(statement, columns));
  // The statement handle moves into the stream, which fetches from it later.
  auto stream = std::make_shared<RowStream>(std::move(statement), connection, result.rows->Fields(), driverFetchRows);
  if (reading == RowReading::Forward) {
    result.readForward = true;
    stream->ReadBlock(*result.rows);
    // Forward reads one block now, and the stream is kept only while rows remain.
    if (!stream->Ended()) result.stream = std::move(stream);
    return result;
  }
  // Whole reads blocks until one brings no rows, then finishes the store.
  while (stream->ReadBlock(*result.rows) > 0) {
  }
  result.rows->FinishReading();
  return result;
}

// NULL for an empty restriction, so that it restricts nothing.
struct CatalogArgument {
  QByteArray bytes;
  bool given = false;
  SQLCHAR* Pointer() { return given ? reinterpret_cast<SQLCHAR*>(bytes.data()) : nullptr; }
  SQLSMALLINT Length() const { return given ? SQL_NTS : 0; }
};

// Closes the statement's cursor and pending results however the statement ended.
class ClosedAfterUse {
 public:
  explicit ClosedAfterUse(const OdbcHandle& statement) : statement_(statement) {}
  // SQL_CLOSE ends the cursor and pending results but keeps the statement prepared, so a
  // PreparedStatement can run it again.
  ~ClosedAfterUse() { SQLFreeStmt(statement_.Get(), SQL_CLOSE); }
  ClosedAfterUse(const ClosedAfterUse&) = delete;
  ClosedAfterUse& operator=(const ClosedAfterUse&) = delete;

 private:
  const OdbcHandle& statement_;
};

}  // namespace

OdbcHandle NewStatement(SQLHDBC connection, long timeoutSeconds, RowReading reading) {
  OdbcHandle statement(SQL_HANDLE_STMT, connection, kSource);
  // A timeout of 0 or less leaves the driver's own.
  if (timeoutSeconds > 0) {
    CheckOdbc(SQLSetStmtAttr(statement.Get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0),
              statement, kSource);
  }
  // A whole result is held anyway, so a scrollable cursor costs little and lets the rows come in
  // blocks. A driver that refuses one keeps a forward-only cursor, read a row at a time.
  if (reading == RowReading::Whole && RowStream::WantsScrollableCursor(connection)) {
    SQLSetStmtAttr(statement.Get(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
  }
  return statement;
}

long RunWithoutRows(const OdbcHandle& statement, const QString& text, long timeoutSeconds) {
  const ClosedAfterUse closed(statement);
  QByteArray sql = ToOdbcText(text);
  SQLRETURN rc = ExecuteWithin(statement, timeoutSeconds, [&] { return SQLExecDirect(statement.Get(), OdbcChars(sql), SQL_NTS); });
  // SQL_NO_DATA comes back from CheckOdbc here and means no row was touched, so 0 is returned.
  if (CheckOdbc(rc, statement, kSource, true) == SQL_NO_DATA) return 0;
  // A statement that produced columns returns -1, as it has no affected count.
  return ResultColumns(statement) == 0 ? AffectedRows(statement) : -1;
}

MarkerPlan PlanMarkers(const QString& text, const std::vector<ParameterPtr>& parameters) {
  std::vector<ParameterPtr> named;
  // The first walk finds which parameters the text names, so the rest fill the ? markers in the
  // order given.
  WalkMarkers(text, parameters, [&](qsizetype, qsizetype, const ParameterPtr& parameter) {
    if (parameter) named.push_back(parameter);
  });
  std::vector<ParameterPtr> positional;
  for (const ParameterPtr& parameter : parameters)
    if (std::find(named.begin(), named.end(), parameter) == named.end()) positional.push_back(parameter);

  MarkerPlan plan;
  size_t nextPositional = 0;
  qsizetype copied = 0;
  // The second walk copies the text between markers and writes each marker as ?. Example: "x = :a
  // AND y = ?" with [a, b] gives "x = ? AND y = ?", markers [a, b] and a count of 2.
  WalkMarkers(text, parameters, [&](qsizetype start, qsizetype end, const ParameterPtr& parameter) {
    plan.odbcText += QStringView(text).mid(copied, start - copied);
    plan.odbcText += u'?';
    ++plan.markerCount;
    copied = end;
    if (parameter) {
      plan.markers.push_back(parameter);
    } else if (nextPositional < positional.size()) {
      plan.markers.push_back(positional[nextPositional++]);
    }
  });
  plan.odbcText += QStringView(text).mid(copied);
  return plan;
}

namespace {

// Prepares the statement's text with its markers in ODBC's form; the plan of its markers.
MarkerPlan PrepareMarkers(const OdbcHandle& statement, const QString& text, const std::vector<ParameterPtr>& parameters) {
  MarkerPlan plan = PlanMarkers(text, parameters);
  RequireOneValuePerMarker(plan, parameters);
  QByteArray sql = ToOdbcText(plan.odbcText);
  CheckOdbc(SQLPrepare(statement.Get(), OdbcChars(sql), SQL_NTS), statement, kSource);
  return plan;
}

// Binds each marker's parameter value as it is now; the buffers must outlive the execution.
void BindMarkers(const OdbcHandle& statement, const std::vector<ParameterPtr>& markers, std::vector<Binding>& bindings) {
  // Sized once before binding, so no buffer or indicator moves after its address is given to the
  // driver.
  bindings.resize(markers.size());
  for (size_t i = 0; i < markers.size(); ++i) {
    Binding& binding = bindings[i];
    binding.parameter = markers[i];
    // Marker numbers start at 1; the driver is asked for a description only for unsized outputs.
    PrepareBinding(binding, DescribedSize(statement, static_cast<SQLUSMALLINT>(i + 1), *binding.parameter));
    CheckOdbc(SQLBindParameter(statement.Get(), static_cast<SQLUSMALLINT>(i + 1), OdbcDirection(binding.parameter->Direction()),
                               binding.cType, binding.sqlType, binding.columnSize, binding.digits,
                               ValuePointer(binding), binding.buffer.size(),
                               &binding.indicator),
              statement, kSource);
  }
}

}  // namespace

ResultSet RunStatement(SQLHDBC connection, const QString& text, const std::vector<ParameterPtr>& parameters,
                       long timeoutSeconds, RowReading reading, SQLULEN driverFetchRows) {
  OdbcHandle statement = NewStatement(connection, timeoutSeconds, reading);
  SQLRETURN rc;
  // Declared outside the branches, so the buffers outlive execution and the reading of outputs.
  std::vector<Binding> bindings;
  // Without parameters the text is not scanned, so a ? or :name in it reaches the driver as
  // written.
  if (parameters.empty()) {
    QByteArray sql = ToOdbcText(text);
    rc = ExecuteWithin(statement, timeoutSeconds, [&] { return SQLExecDirect(statement.Get(), OdbcChars(sql), SQL_NTS); });
  } else {
    BindMarkers(statement, PrepareMarkers(statement, text, parameters).markers, bindings);
    rc = ExecuteWithin(statement, timeoutSeconds, [&] { return SQLExecute(statement.Get()); });
  }
  if (CheckOdbc(rc, statement, kSource, true) == SQL_NO_DATA) {
    ResultSet none;
    none.recordsAffected = 0;
    return none;
  }
  // Outputs are read after the result, as ODBC drivers may deliver output values only once results
  // are processed.
  ResultSet result = ReadResult(connection, std::move(statement), reading, driverFetchRows);
  for (Binding& binding : bindings) {
    if (!binding.parameter->IsOutput()) continue;
    RequireWholeOutput(binding);
    binding.parameter->SetValue(VariantFromOutput(binding));
  }
  return result;
}

// Prepared with no timeout; Execute sets one when asked.
PreparedStatement::PreparedStatement(SQLHDBC connection, const QString& text, const std::vector<ParameterPtr>& parameters)
    : statement_(NewStatement(connection, 0, RowReading::None)) {
  for (const ParameterPtr& parameter : parameters) {
    // Outputs are refused, since Execute returns only a count and never reads values back.
    if (parameter->IsOutput()) {
      throw ComError(kInvalidArgument, kSource, QStringLiteral("A kept prepared statement takes input parameters only."));
    }
    names_.push_back(parameter->Name());
  }
  for (const ParameterPtr& marker : PrepareMarkers(statement_, text, parameters).markers) {
    // Maps each marker to the index of its parameter: "a = :x OR b = :x" with [x] gives [0, 0].
    markerParameters_.push_back(static_cast<size_t>(std::find(parameters.begin(), parameters.end(), marker) - parameters.begin()));
  }
}

bool PreparedStatement::Fits(const std::vector<ParameterPtr>& parameters) const {
  // Requires the same count, the same names in the same order and case, and no output.
  if (parameters.size() != names_.size()) return false;
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i]->IsOutput() || parameters[i]->Name() != names_[i]) return false;
  return true;
}

long PreparedStatement::Execute(const std::vector<ParameterPtr>& parameters, long timeoutSeconds) {
  if (!Fits(parameters)) {
    throw ComError(kInvalidParameter, kSource, QStringLiteral("The values do not fit the prepared statement's parameters."));
  }
  // The timeout attribute is set only when it differs from the last one set.
  if (timeoutSeconds != timeout_) {
    CheckOdbc(SQLSetStmtAttr(statement_.Get(), SQL_ATTR_QUERY_TIMEOUT,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0),
              statement_, kSource);
    timeout_ = timeoutSeconds;
  }
  std::vector<ParameterPtr> markers;
  // Each marker takes the value of this call's parameter at its index.
  for (size_t index : markerParameters_) markers.push_back(parameters[index]);
  std::vector<Binding> bindings;
  BindMarkers(statement_, markers, bindings);
  // Declared after binding and before running, so the cursor closes on every exit from here.
  const ClosedAfterUse closed(statement_);
  SQLRETURN rc = ExecuteWithin(statement_, timeoutSeconds, [&] { return SQLExecute(statement_.Get()); });
  if (CheckOdbc(rc, statement_, kSource, true) == SQL_NO_DATA) return 0;
  return ResultColumns(statement_) == 0 ? AffectedRows(statement_) : -1;
}

ResultSet RunCatalog(SQLHDBC connection, SchemaKind kind, const std::vector<QString>& restrictions,
                     SQLULEN driverFetchRows) {
  OdbcHandle statement = NewStatement(connection, 0, RowReading::Whole);
  CatalogArgument argument[4];
  for (size_t i = 0; i < 4 && i < restrictions.size(); ++i) {
    // Takes up to four restrictions: an empty one is not given, and any beyond four are ignored.
    argument[i].given = !restrictions[i].isEmpty();
    argument[i].bytes = ToOdbcText(restrictions[i]);
  }
  SQLHSTMT handle = statement.Get();
  SQLRETURN rc;
  switch (kind) {
    case adSchemaTables:
      rc = SQLTables(handle, argument[0].Pointer(), argument[0].Length(), argument[1].Pointer(), argument[1].Length(),
                     argument[2].Pointer(), argument[2].Length(), argument[3].Pointer(), argument[3].Length());
      break;
    case adSchemaColumns:
      rc = SQLColumns(handle, argument[0].Pointer(), argument[0].Length(), argument[1].Pointer(), argument[1].Length(),
                      argument[2].Pointer(), argument[2].Length(), argument[3].Pointer(), argument[3].Length());
      break;
    // Procedures take three restrictions, so a fourth is not passed.
    case adSchemaProcedures:
      rc = SQLProcedures(handle, argument[0].Pointer(), argument[0].Length(), argument[1].Pointer(), argument[1].Length(),
                         argument[2].Pointer(), argument[2].Length());
      break;
    case adSchemaProcedureParameters:
      rc = SQLProcedureColumns(handle, argument[0].Pointer(), argument[0].Length(), argument[1].Pointer(),
                               argument[1].Length(), argument[2].Pointer(), argument[2].Length(), argument[3].Pointer(),
                               argument[3].Length());
      break;
    // Primary keys take three restrictions as well.
    case adSchemaPrimaryKeys:
      rc = SQLPrimaryKeys(handle, argument[0].Pointer(), argument[0].Length(), argument[1].Pointer(), argument[1].Length(),
                          argument[2].Pointer(), argument[2].Length());
      break;
    // SQL_INDEX_ALL lists every index; SQL_QUICK takes statistics only where they are readily
    // available.
    case adSchemaIndexes:
      rc = SQLStatistics(handle, argument[0].Pointer(), argument[0].Length(), argument[1].Pointer(), argument[1].Length(),
                         argument[2].Pointer(), argument[2].Length(), SQL_INDEX_ALL, SQL_QUICK);
      break;
    case adSchemaForeignKeys:
      // The first three restrictions name the primary-key table and the fourth the foreign-key
      // table; the foreign-key catalog and schema stay unrestricted.
      rc = SQLForeignKeys(handle, argument[0].Pointer(), argument[0].Length(), argument[1].Pointer(), argument[1].Length(),
                          argument[2].Pointer(), argument[2].Length(), nullptr, 0, nullptr, 0, argument[3].Pointer(),
                          argument[3].Length());
      break;
    // Provider types take no restrictions.
    case adSchemaProviderTypes: rc = SQLGetTypeInfo(handle, SQL_ALL_TYPES); break;
    default:
      throw ComError(kInvalidArgument, QStringLiteral("ADO.Connection"),
                     QStringLiteral("Schema kind %1 is not supported.").arg(static_cast<int>(kind)));
  }
  CheckOdbc(rc, statement, kSource);
  return ReadResult(connection, std::move(statement), RowReading::Whole, driverFetchRows);
}

}  // namespace ado
