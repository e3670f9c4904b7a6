/*
 * Wraps one ADO recordset, opened into recordset_ from a query, table, stored procedure, prepared
 * statement, CMorvelCommand, schema or XML file, on the connection given through the constructor's
 * database or taken at the first Open or ExecutePrepared. Moves and bookmark jumps refill an
 * optional record binding. AddNew starts an edit in editStatus_; SetField and AppendPiece need one
 * and set editBegun_, and Update, CancelUpdate, Delete and Close end it. Most methods run through
 * Caught, which records a ComError with the query and returns false; Open and ExecutePrepared
 * return error text instead, and moves, paging, counts, Close and CancelUpdate throw.
 */
#include "CMorvelRecordset.h"

#include "CMorvelCommand.h"
#include "CMorvelDatabase.h"
#include "MorvelComErrorText.h"
#include "MorvelValueText.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

const QString kSource = QStringLiteral("MorvelRecordset");
// Long data moves in pieces of this many characters or bytes.
constexpr long kChunkSize = 100;

// Only the first seven characters are compared, case-insensitively, with "Select " including its
// space: "select *" matches, while "SELECT\n*" or a statement beginning with WITH does not and
// needs an explicit mode.
bool IsSelection(const QString& query) { return query.left(7).compare(u"Select ", Qt::CaseInsensitive) == 0; }

// Open strips these so that IsSelection sees the first word: "  \tselect x" becomes "select x".
QString WithoutLeadingBlanks(const QString& text) {
  qsizetype first = 0;
  while (first < text.size() && text[first].isSpace()) ++first;
  return text.mid(first);
}

}  // namespace

// recordset_ starts as a fresh recordset and command_ is kept for the procedure and prepared
// paths; connection_ stays null until a database or an Open supplies it.
CMorvelRecordset::CMorvelRecordset()
    : recordset_(ado::Recordset::Create()), command_(std::make_shared<ado::Command>()) {}

// A null database leaves connection_ to be taken from the first Open or ExecutePrepared.
CMorvelRecordset::CMorvelRecordset(CMorvelDatabase* database) : CMorvelRecordset() {
  if (database) connection_ = database->GetActiveConnection();
}

CMorvelRecordset::~CMorvelRecordset() {
  try {
    Close();
  } catch (const ado::ComError&) {
    // Released below whatever closing reported.
  }
  // The binding is not owned; only the pointer is cleared.
  recordBinding_ = nullptr;
}

// Each guarded use of the rows goes through here, so a recordset that could not be made gives an
// invalid-pointer ComError.
ado::Recordset& CMorvelRecordset::Rows() const {
  if (!recordset_) {
    throw ado::ComError(ado::kInvalidPointer, kSource, QStringLiteral("The recordset object could not be created."));
  }
  return *recordset_;
}

// The current query heads the report, so errors from Execute or OpenSchema name whatever query_
// last held.
void CMorvelRecordset::dump_com_error(const ado::ComError& error) {
  lastErrorText_ = QStringLiteral("Query = ") + query_ + u'\n' + morvel::ErrorReport(QStringLiteral("CFerrantDatabase"), error);
  lastErrorCode_ = error.Error();
}

// The action's own false passes through unchanged, so a false result does not by itself mean an
// error was recorded.
template <typename Action>
bool CMorvelRecordset::Caught(const Action& action) {
  try {
    return action();
  } catch (const ado::ComError& error) {
    dump_com_error(error);
    return false;
  }
}

bool CMorvelRecordset::Open(QString& errorText, const ado::ConnectionPtr& connection, const QString& query, int mode) {
  // Close runs outside the try, so a ComError from cancelling a pending edit or from closing
  // reaches the caller.
  Close();
  // An empty query reopens the stored one; a non-empty one replaces it.
  if (!query.isEmpty()) query_ = query;
  // The argument is used only while no connection is held; once one is set, a different connection
  // passed later is ignored.
  if (!connection_) connection_ = connection;
  query_ = WithoutLeadingBlanks(query_);
  try {
    return OpenSelection(query_, mode);
  } catch (const ado::ComError& error) {
    errorText = morvel::ShortErrorText(error);
    return false;
  }
}

bool CMorvelRecordset::OpenSelection(const QString& query, int mode) {
  bool selection = IsSelection(query);
  // Text that does not start with "Select " needs a mode from openQuery through openStoredProc;
  // any other mode returns false with the old recordset closed and nothing opened.
  if (!selection && (mode < openQuery || mode > openStoredProc)) return false;
  if (!connection_) throw ado::ComError(ado::kInvalidPointer, kSource, QStringLiteral("The recordset has no connection."));
  // A selection always takes this path whatever the mode; forwardOnly_ picks a forward-only
  // read-only cursor, otherwise a static one with optimistic locking.
  if (selection || mode == openQuery || mode == openText) {
    recordset_ = ado::Recordset::Create();
    recordset_->Open(query, connection_, forwardOnly_ ? ado::adOpenForwardOnly : ado::adOpenStatic,
                     forwardOnly_ ? ado::adLockReadOnly : ado::adLockOptimistic, ado::adCmdUnknown);
  } else if (mode == openTable) {
    recordset_ = ado::Recordset::Create();
    recordset_->Open(query, connection_, ado::adOpenKeyset, ado::adLockOptimistic, ado::adCmdTable);
  } else {
    command_->SetActiveConnection(connection_);
    command_->SetCommandText(query);
    command_->SetCommandType(ado::adCmdStoredProc);
    command_->SetCommandTimeout(connection_->CommandTimeout());
    // Set on the shared connection before executing, so the procedure's rows are client-side; the
    // setting stays for later users of the connection.
    connection_->SetCursorLocation(ado::adUseClient);
    recordset_ = command_->Execute(nullptr, ado::adCmdStoredProc);
  }
  // The result says whether the new recordset is open, not only whether the statement ran.
  return recordset_->State() != ado::adStateClosed;
}

bool CMorvelRecordset::Open(QString& errorText, const QString& query, int mode) {
  return Open(errorText, connection_, query, mode);
}

// Rebuilds command_'s parameters on each call, unlike CMorvelDatabase, which keeps input-only
// commands; an empty value binds NULL, and the call returns true once Execute has not thrown.
bool CMorvelRecordset::ExecutePrepared(const ado::ConnectionPtr& connection, const QString& statement,
                                       CPreparedParamArray& params, QString& errorText) {
  if (IsOpen()) Close();
  // As in Open, a connection already held wins over the argument.
  if (!connection_) connection_ = connection;
  errorText.clear();
  try {
    command_->SetCommandType(ado::adCmdText);
    command_->SetCommandText(statement);
    command_->SetPrepared(true);
    command_->SetActiveConnection(connection_);
    if (connection_) command_->SetCommandTimeout(connection_->CommandTimeout());
    // The parameters of an earlier execution on this object are not carried over.
    command_->Parameters().clear();
    for (size_t i = 0; i < params.size(); ++i) {
      const QString& value = std::get<kValue>(params[i]);
      ado::Variant bound = value.isEmpty() ? ado::Variant::Null() : ado::Variant::FromText(value);
      // Sized by the UTF-8 bytes the driver receives, not by UTF-16 units.
      long size = 2 * static_cast<long>((value.isEmpty() ? QStringLiteral("0") : value).toUtf8().size());
      ado::ParameterPtr parameter = command_->CreateParameter(QStringLiteral("FIELD%1").arg(i + 1), ado::adVarChar,
                                                              ado::adParamInput, size, bound);
      command_->Append(parameter);
      parameter->SetValue(bound);
    }
    recordset_ = command_->Execute(nullptr, ado::adCmdUnspecified,
                                   forwardOnly_ ? ado::RowReading::Forward : ado::RowReading::Whole);
    return true;
  } catch (const ado::ComError& error) {
    errorText = morvel::ShortErrorText(error);
    return false;
  }
}

// The command runs with its own GetType() as the options, on whatever connection the command holds
// rather than connection_; query_ is left as it was.
bool CMorvelRecordset::Execute(CMorvelCommand* command) {
  return Caught([&] {
    if (!command) throw ado::ComError(ado::kInvalidPointer, kSource, QStringLiteral("No command was given."));
    if (IsOpen()) Close();
    ado::Command& adoCommand = *command->GetCommand();
    // Client cursors are set on the command's connection first, and stay set for its other users.
    if (adoCommand.ActiveConnection()) adoCommand.ActiveConnection()->SetCursorLocation(ado::adUseClient);
    recordset_ = adoCommand.Execute(nullptr, command->GetType());
    return true;
  });
}

bool CMorvelRecordset::OpenSchema(int schemaKind, const QString& criteria) {
  return Caught([&] {
    if (!connection_) throw ado::ComError(ado::kInvalidPointer, kSource, QStringLiteral("The recordset has no connection."));
    // Catalog, schema and name; the fourth restriction takes the rest (a table-type list has commas).
    std::vector<QString> restrictions;
    QString rest = criteria;
    // Blank criteria give no restrictions. Commas split only the first three: "cat, dbo, T1,
    // TABLE,VIEW" gives "cat", "dbo", "T1" and "TABLE,VIEW", ", , T1" gives "", "" and "T1", and
    // "a," gives "a" and "" because the loop goes on once one restriction is taken.
    while (!rest.trimmed().isEmpty() || !restrictions.empty()) {
      qsizetype comma = restrictions.size() < 3 ? rest.indexOf(u',') : -1;
      restrictions.push_back((comma < 0 ? rest : rest.left(comma)).trimmed());
      if (comma < 0) break;
      rest = rest.mid(comma + 1);
    }
    recordset_ = connection_->OpenSchema(static_cast<ado::SchemaKind>(schemaKind), restrictions);
    return true;
  });
}

bool CMorvelRecordset::OpenXML(const QString& fileName) {
  return Caught([&] {
    if (IsOpen()) Close();
    // Loaded into a local first, so a failed load leaves recordset_ as it was, closed if it had
    // been open; no connection is set here, and IsOpen needs one.
    ado::RecordsetPtr loaded = ado::Recordset::Create();
    loaded->OpenFile(fileName);
    recordset_ = loaded;
    return true;
  });
}

bool CMorvelRecordset::SaveAsXML(const QString& fileName) {
  return Caught([&] {
    Rows().Save(fileName, ado::adPersistXML);
    return true;
  });
}

bool CMorvelRecordset::Requery() {
  return Caught([&] {
    // A closed recordset gives true without requerying.
    if (!IsOpen()) return true;
    // A pending edit is written first; when that fails it stays pending and nothing is read.
    Rows().Requery(512);
    // The edit flags are cleared only after a successful requery; on a throw they stay, as the
    // edit does.
    EndEdit();
    FillBinding();
    return true;
  });
}

bool CMorvelRecordset::Clone(CMorvelRecordset& target) {
  return Caught([&] {
    // The target's recordset is replaced without closing it; the target takes this connection only
    // if it holds none, which its IsOpen needs.
    target.recordset_ = Rows().Clone();
    if (!target.connection_) target.connection_ = connection_;
    return true;
  });
}

bool CMorvelRecordset::SetFilter(const QString& filter) {
  return Caught([&] {
    Rows().SetFilter(filter);
    return true;
  });
}

bool CMorvelRecordset::SetSort(const QString& sort) {
  return Caught([&] {
    Rows().SetSort(sort);
    return true;
  });
}

void CMorvelRecordset::Close() {
  if (!IsOpen()) return;
  // A pending edit is cancelled, never written, before closing.
  if (editStatus_ != kNotEditing) {
    Rows().CancelUpdate();
    EndEdit();
  }
  Rows().SetSort(QString());
  Rows().Close();
}

bool CMorvelRecordset::IsOpen() {
  // Open only while both recordset and connection are: rows whose connection has closed, or rows
  // loaded from a file with no connection, count as closed, and Close then does nothing.
  if (!recordset_ || !IsConnectionOpen()) return false;
  return recordset_->State() != ado::adStateClosed;
}

bool CMorvelRecordset::IsConnectionOpen() { return connection_ && connection_->State() != ado::adStateClosed; }

std::int64_t CMorvelRecordset::GetRecordCount() { return Rows().RecordCount(); }

void CMorvelRecordset::MoveFirst() {
  Rows().MoveFirst();
  // Each move refills the binding, which keeps the last row's values once the move reaches EOF or
  // BOF.
  FillBinding();
}

void CMorvelRecordset::MoveNext() {
  Rows().MoveNext();
  FillBinding();
}

void CMorvelRecordset::MovePrevious() {
  Rows().MovePrevious();
  FillBinding();
}

void CMorvelRecordset::MoveLast() {
  Rows().MoveLast();
  FillBinding();
}

bool CMorvelRecordset::IsEOF() { return Rows().IsEof(); }

bool CMorvelRecordset::IsBOF() { return Rows().IsBof(); }

bool CMorvelRecordset::EndOfSearch(int direction) {
  // Direction 1 checks EOF, any other BOF; on a hit the bookmark is kept for FindNext, the binding
  // is refilled either way, and true means a row was found.
  bool ended = direction == 1 ? Rows().IsEof() : Rows().IsBof();
  if (!ended) findBookmark_ = Rows().Bookmark();
  FillBinding();
  return !ended;
}

bool CMorvelRecordset::Find(const QString& criteria, int direction) {
  findCriteria_ = criteria;
  searchDirection_ = direction;
  // Any direction but 1 and -1 resets the stored direction to 1 and returns false without
  // searching or recording an error, though the criteria are kept.
  if (direction != 1 && direction != -1) {
    searchDirection_ = 1;
    return false;
  }
  return Caught([&] {
    // Skip 0 searches from the current row itself, so a current row that matches is found again.
    Rows().Find(criteria, 0, static_cast<ado::SearchDirection>(direction), ado::Variant());
    return EndOfSearch(direction);
  });
}

bool CMorvelRecordset::FindFirst(const QString& criteria) {
  return Caught([&] {
    // The rows move directly, so a failure here is recorded and the binding is filled only by the
    // search.
    Rows().MoveFirst();
    return Find(criteria, 1);
  });
}

bool CMorvelRecordset::FindNext() {
  return Caught([&] {
    // Skip 1 from the last hit passes over the row found before.
    Rows().Find(findCriteria_, 1, static_cast<ado::SearchDirection>(searchDirection_), findBookmark_);
    return EndOfSearch(searchDirection_);
  });
}

void CMorvelRecordset::GetBookmark() { keptBookmark_ = Rows().Bookmark(); }

bool CMorvelRecordset::SetBookmark() {
  // Without a kept bookmark the result is false, with no move and no error.
  if (keptBookmark_.IsEmpty()) return false;
  return Caught([&] {
    Rows().SetBookmark(keptBookmark_);
    FillBinding();
    return true;
  });
}

// The paging and position accessors run without Caught, so a ComError reaches the caller.
std::int64_t CMorvelRecordset::GetPageCount() { return Rows().PageCount(); }
long CMorvelRecordset::GetPageSize() { return Rows().PageSize(); }
std::int64_t CMorvelRecordset::GetAbsolutePage() { return Rows().AbsolutePage(); }
std::int64_t CMorvelRecordset::GetAbsolutePosition() { return Rows().AbsolutePosition(); }
void CMorvelRecordset::SetAbsolutePage(int page) { Rows().SetAbsolutePage(page); }
void CMorvelRecordset::SetPageSize(int size) { Rows().SetPageSize(size); }
void CMorvelRecordset::SetAbsolutePosition(int position) { Rows().SetAbsolutePosition(position); }

bool CMorvelRecordset::AddNew() {
  return Caught([&] {
    // Earlier edit flags are dropped without cancelling anything in the recordset, then the add
    // marks both so Update writes the new row.
    EndEdit();
    Rows().AddNew();
    editStatus_ = kAdding;
    editBegun_ = true;
    return true;
  });
}

bool CMorvelRecordset::AddNew(CADORecordBinding& binding) {
  return Caught([&] {
    // Adds, fills from the binding by ordinal and writes in one call; any failure cancels the new
    // row and rethrows to Caught, and editStatus_ is not touched.
    ado::Recordset& rows = Rows();
    rows.AddNew();
    try {
      for (const CADOBoundField& field : binding.GetBoundFields()) rows.SetValue(rows.FieldIndex(field.ordinal), *field.value);
      rows.Update();
    } catch (const ado::ComError&) {
      rows.CancelUpdate();
      throw;
    }
    return true;
  });
}

bool CMorvelRecordset::RecordBinding(CADORecordBinding& binding) {
  // The pointer is kept before the fill, so it is set even when the fill fails; the binding is not
  // owned and must outlive the moves that refill it.
  recordBinding_ = &binding;
  return Caught([&] {
    FillBinding();
    return true;
  });
}

void CMorvelRecordset::FillBinding() {
  // Quiet when there is no binding, no open rows or no current row; a ComError while reading a
  // field still propagates.
  if (!recordBinding_ || !recordset_ || recordset_->State() == ado::adStateClosed) return;
  if (recordset_->IsEof() || recordset_->IsBof()) return;
  for (const CADOBoundField& field : recordBinding_->GetBoundFields())
    *field.value = recordset_->Value(recordset_->FieldIndex(field.ordinal));
}

void CMorvelRecordset::EndEdit() {
  // Flags only; the recordset's own edit is left as it is.
  editStatus_ = kNotEditing;
  editBegun_ = false;
}

void CMorvelRecordset::RequireEditInProgress() {
  // Values were set or a row added, yet the recordset holds no edit: something (a new result,
  // a failed delete) dropped it, and the caller must not be told it was saved.
  if (editBegun_ && (!recordset_ || recordset_->State() == ado::adStateClosed || recordset_->GetEditMode() == ado::adEditNone)) {
    EndEdit();
    throw ado::ComError(ado::kIllegalOperation, kSource,
                        QStringLiteral("There is no edit in progress: the pending changes were dropped before Update, "
                                       "nothing was written."));
  }
}

bool CMorvelRecordset::Update() {
  // With editStatus_ at kNotEditing there is nothing to write, and the result is true with no call
  // to the rows.
  if (editStatus_ == kNotEditing) return true;
  try {
    RequireEditInProgress();
    Rows().Update();
    EndEdit();
    return true;
  } catch (const ado::ComError& error) {
    dump_com_error(error);
    // A row changed by another user, or a text that ends inside a character, keeps the edit, to
    // be written again or cancelled.
    if (error.Error() == ado::kRowChanged || (recordset_ && recordset_->FieldEndingInsideACharacter())) return false;
    // Any other failure cancels the edit; a failure of that cancel is ignored, and the flags are
    // cleared either way.
    try {
      Rows().CancelUpdate();
    } catch (const ado::ComError&) {
      // The failure that matters is already recorded.
    }
    EndEdit();
    return false;
  }
}

void CMorvelRecordset::CancelUpdate() {
  // Throws to the caller; the flags are cleared only after the cancel succeeds.
  Rows().CancelUpdate();
  EndEdit();
}

bool CMorvelRecordset::Delete() {
  return Caught([&] {
    // Deleting is followed by Update, and a thrown ComError leaves the edit flags as they were.
    Rows().Delete();
    Rows().Update();
    EndEdit();
    return true;
  });
}

int CMorvelRecordset::FieldRef::operator()(const ado::Recordset& rows) const {
  // A name wins over an index; an index above 32767 wraps as a 2-byte integer, so 65537 reaches
  // the field collection as 1.
  if (name_) return rows.FieldIndex(*name_);
  // The index travels as a 2-byte integer, as the field collection takes it.
  return rows.FieldIndex(static_cast<int>(static_cast<std::int16_t>(index_)));
}

bool CMorvelRecordset::SetField(const FieldRef& field, const ado::Variant& value) {
  // With editStatus_ at kNotEditing this returns false, with no error recorded and no value
  // written.
  if (editStatus_ == kNotEditing) return false;
  return Caught([&] {
    ado::Recordset& rows = Rows();
    rows.SetValue(field(rows), value);
    // Marks that values were set, which RequireEditInProgress checks before Update.
    editBegun_ = true;
    return true;
  });
}

namespace {

// A long keeps all its bits: a 4-byte integer when it fits, else an 8-byte one.
ado::Variant LongVariant(long value) {
  if (value >= INT32_MIN && value <= INT32_MAX) return ado::Variant::FromI4(static_cast<std::int32_t>(value));
  return ado::Variant::FromI8(value);
}

ado::Variant UnsignedLongVariant(unsigned long value) {
  // 4294967295 stays a 4-byte unsigned value; 4294967296 becomes an 8-byte one.
  if (value <= UINT32_MAX) return ado::Variant::FromUI4(static_cast<std::uint32_t>(value));
  return ado::Variant::FromUI8(value);
}

ado::Variant IntVariant(int value) { return ado::Variant::FromI4(value); }

ado::Variant DateVariant(const QDateTime& value) {
  return value.isValid() ? ado::Variant::FromDate(ado::DateTimeValue::FromQDateTime(value)) : ado::Variant::Null();
}

ado::Variant CurrencyVariant(ado::Currency value) {
  // A Currency with isNull set writes NULL, which is what ToCurrency returns for a NULL field.
  return value.isNull ? ado::Variant::Null() : ado::Variant::FromCurrency(value);
}

}  // namespace

bool CMorvelRecordset::SetFieldValue(int index, int value) { return SetField(ByIndex(index), IntVariant(value)); }
bool CMorvelRecordset::SetFieldValue(const QString& name, int value) { return SetField(ByName(name), IntVariant(value)); }
bool CMorvelRecordset::SetFieldValue(int index, long value) { return SetField(ByIndex(index), LongVariant(value)); }
bool CMorvelRecordset::SetFieldValue(const QString& name, long value) { return SetField(ByName(name), LongVariant(value)); }
bool CMorvelRecordset::SetFieldValue(int index, unsigned long value) {
  return SetField(ByIndex(index), UnsignedLongVariant(value));
}
bool CMorvelRecordset::SetFieldValue(const QString& name, unsigned long value) {
  return SetField(ByName(name), UnsignedLongVariant(value));
}
bool CMorvelRecordset::SetFieldValue(int index, double value) { return SetField(ByIndex(index), ado::Variant::FromR8(value)); }
bool CMorvelRecordset::SetFieldValue(const QString& name, double value) {
  return SetField(ByName(name), ado::Variant::FromR8(value));
}
bool CMorvelRecordset::SetFieldValue(int index, const QString& value) {
  return SetField(ByIndex(index), ado::Variant::FromText(value));
}
bool CMorvelRecordset::SetFieldValue(const QString& name, const QString& value) {
  return SetField(ByName(name), ado::Variant::FromText(value));
}
bool CMorvelRecordset::SetFieldValue(int index, const QDateTime& value) { return SetField(ByIndex(index), DateVariant(value)); }
bool CMorvelRecordset::SetFieldValue(const QString& name, const QDateTime& value) {
  return SetField(ByName(name), DateVariant(value));
}
bool CMorvelRecordset::SetFieldValue(int index, bool value) { return SetField(ByIndex(index), ado::Variant::FromBool(value)); }
bool CMorvelRecordset::SetFieldValue(const QString& name, bool value) {
  return SetField(ByName(name), ado::Variant::FromBool(value));
}
bool CMorvelRecordset::SetFieldValue(int index, ado::Currency value) { return SetField(ByIndex(index), CurrencyVariant(value)); }
bool CMorvelRecordset::SetFieldValue(const QString& name, ado::Currency value) {
  return SetField(ByName(name), CurrencyVariant(value));
}
bool CMorvelRecordset::SetFieldValue(int index, const ado::Variant& value) { return SetField(ByIndex(index), value); }
bool CMorvelRecordset::SetFieldValue(const QString& name, const ado::Variant& value) { return SetField(ByName(name), value); }
// Writes a default ado::Variant, not Variant::Null().
bool CMorvelRecordset::SetFieldEmpty(int index) { return SetField(ByIndex(index), ado::Variant()); }
bool CMorvelRecordset::SetFieldEmpty(const QString& name) { return SetField(ByName(name), ado::Variant()); }

QString CMorvelRecordset::GetString(const QString& columnDelimiter, const QString& rowDelimiter, const QString& nullText,
                                    long rows) {
  ado::Recordset& recordset = Rows();
  // rows 0 asks for as many rows as the record count; empty delimiters default to a tab between
  // columns and a carriage return between rows.
  long count = rows == 0 ? static_cast<long>(GetRecordCount()) : rows;
  return recordset.GetString(ado::adClipString, count, columnDelimiter.isEmpty() ? QStringLiteral("\t") : columnDelimiter,
                             rowDelimiter.isEmpty() ? QStringLiteral("\r") : rowDelimiter, nullText);
}

long CMorvelRecordset::GetFieldCount() { return Rows().FieldCount(); }

bool CMorvelRecordset::FillFieldInfo(const FieldRef& field, CMorvelFieldInfo* info) {
  // info is zeroed first, so after a failure it holds an empty name and zero sizes, and at EOF
  // actualSize stays 0.
  std::memset(info, 0, sizeof *info);
  return Caught([&] { return DescribeField(field, info); });
}

bool CMorvelRecordset::DescribeField(const FieldRef& field, CMorvelFieldInfo* info) {
  ado::Recordset& rows = Rows();
  int index = field(rows);
  const ado::FieldInfo& description = rows.Field(index);
  // Names are cut to 29 UTF-16 units, leaving room for the NUL from the memset; if the 29th unit
  // would be a high surrogate only 28 are kept.
  qsizetype length = std::min<qsizetype>(description.name.size(), CMorvelFieldInfo::kNameCapacity - 1);
  // A surrogate pair is never cut in half.
  if (length > 0 && length < description.name.size() && description.name[length - 1].isHighSurrogate()) --length;
  std::copy_n(reinterpret_cast<const char16_t*>(description.name.utf16()), length, info->name);
  info->definedSize = description.definedSize;
  info->type = static_cast<std::int16_t>(description.type);
  info->attributes = description.attributes;
  if (!rows.IsEof()) info->actualSize = rows.ActualSize(index);
  return true;
}

bool CMorvelRecordset::GetFieldInfo(int index, CMorvelFieldInfo* info) { return FillFieldInfo(ByIndex(index), info); }
bool CMorvelRecordset::GetFieldInfo(const QString& name, CMorvelFieldInfo* info) { return FillFieldInfo(ByName(name), info); }

template <typename Convert>
bool CMorvelRecordset::ReadField(const FieldRef& field, const Convert& convert) {
  // The converter's result is the result, so for IsFieldNull and IsFieldEmpty a failed read also
  // gives false.
  return Caught([&] {
    ado::Recordset& rows = Rows();
    return convert(rows.Value(field(rows)));
  });
}

namespace {

// Integer conversions keep the whole value; a value the target cannot hold is an error.
template <typename Target>
bool ToInteger(const ado::Variant& value, Target& out, ado::VarType wide) {
  if (value.IsEmptyOrNull()) {
    out = 0;
    return true;
  }
  ado::Variant converted = value.ConvertTo(wide);
  // The wide conversion decides which accessor reads it: signed types through IntegerValue,
  // unsigned ones such as vtUI8 through UnsignedValue.
  out = static_cast<Target>(converted.IsSignedInteger() ? converted.IntegerValue() : converted.UnsignedValue());
  return true;
}

}  // namespace

bool CMorvelRecordset::GetFieldValue(int index, int& value) {
  return ReadField(ByIndex(index), [&](const ado::Variant& v) { return ToInteger(v, value, ado::vtI4); });
}
bool CMorvelRecordset::GetFieldValue(const QString& name, int& value) {
  return ReadField(ByName(name), [&](const ado::Variant& v) { return ToInteger(v, value, ado::vtI4); });
}
bool CMorvelRecordset::GetFieldValue(int index, long& value) {
  return ReadField(ByIndex(index), [&](const ado::Variant& v) { return ToInteger(v, value, ado::vtI8); });
}
bool CMorvelRecordset::GetFieldValue(const QString& name, long& value) {
  return ReadField(ByName(name), [&](const ado::Variant& v) { return ToInteger(v, value, ado::vtI8); });
}
bool CMorvelRecordset::GetFieldValue(int index, unsigned long& value) {
  return ReadField(ByIndex(index), [&](const ado::Variant& v) { return ToInteger(v, value, ado::vtUI8); });
}
bool CMorvelRecordset::GetFieldValue(const QString& name, unsigned long& value) {
  return ReadField(ByName(name), [&](const ado::Variant& v) { return ToInteger(v, value, ado::vtUI8); });
}

namespace {

bool ToDouble(const ado::Variant& value, double& out) {
  // Unlike the parameter reader, this one takes any type, currency included.
  out = value.IsEmptyOrNull() ? 0.0 : value.ToDouble();
  return true;
}

bool ToDate(const ado::Variant& value, QDateTime& out) {
  if (value.IsEmptyOrNull()) {
    out = QDateTime();
    return true;
  }
  if (value.Type() != ado::vtDate) return false;
  out = value.DateValue().ToQDateTime();
  return true;
}

bool ToCurrency(const ado::Variant& value, ado::Currency& out) {
  if (value.IsEmptyOrNull()) {
    // NULL gives a zero Currency with isNull set, so writing it back with SetFieldValue stores
    // NULL again.
    out = ado::Currency{0, true};
    return true;
  }
  if (value.Type() != ado::vtCurrency) return false;
  out = value.CurrencyValue();
  return true;
}

bool ToBool(const ado::Variant& value, bool& out) {
  if (value.IsEmptyOrNull()) {
    out = false;
    return true;
  }
  // Only a true boolean is read; a number 0 or 1 gives false and leaves value unchanged.
  if (value.Type() != ado::vtBool) return false;
  out = value.BoolValue();
  return true;
}

}  // namespace

bool CMorvelRecordset::GetFieldValue(int index, double& value) {
  return ReadField(ByIndex(index), [&](const ado::Variant& v) { return ToDouble(v, value); });
}
bool CMorvelRecordset::GetFieldValue(const QString& name, double& value) {
  return ReadField(ByName(name), [&](const ado::Variant& v) { return ToDouble(v, value); });
}
bool CMorvelRecordset::GetFieldValue(int index, QDateTime& value) {
  return ReadField(ByIndex(index), [&](const ado::Variant& v) { return ToDate(v, value); });
}
bool CMorvelRecordset::GetFieldValue(const QString& name, QDateTime& value) {
  return ReadField(ByName(name), [&](const ado::Variant& v) { return ToDate(v, value); });
}
bool CMorvelRecordset::GetFieldValue(int index, ado::Currency& value) {
  return ReadField(ByIndex(index), [&](const ado::Variant& v) { return ToCurrency(v, value); });
}
bool CMorvelRecordset::GetFieldValue(const QString& name, ado::Currency& value) {
  return ReadField(ByName(name), [&](const ado::Variant& v) { return ToCurrency(v, value); });
}
bool CMorvelRecordset::GetFieldValue(int index, ado::Variant& value) {
  return ReadField(ByIndex(index), [&](const ado::Variant& v) {
    value = v;
    return true;
  });
}
bool CMorvelRecordset::GetFieldValue(const QString& name, ado::Variant& value) {
  return ReadField(ByName(name), [&](const ado::Variant& v) {
    value = v;
    return true;
  });
}
bool CMorvelRecordset::GetFieldValue(const QString& name, bool& value) {
  return ReadField(ByName(name), [&](const ado::Variant& v) { return ToBool(v, value); });
}

bool CMorvelRecordset::ReadText(const FieldRef& field, QString& value, const QString& dateFormat) {
  return Caught([&] {
    ado::Recordset& rows = Rows();
    const int index = field(rows);
    // A stored cell is written as text straight from its bytes, without a typed value between.
    std::optional<std::string_view> cell;
    if (const ado::FieldInfo* description = rows.StoredCell(index, cell)) {
      if (cell) return morvel::CellText(*cell, *description, dateFormat, value);
      value = QString();  // NULL stays apart from an empty text
      return true;
    }
    // Otherwise the typed value is formatted; when ValueText gives nothing the result is false and
    // value is unchanged.
    std::optional<QString> text = morvel::ValueText(rows.Value(index), dateFormat, morvel::ValueTextOwner::Field);
    if (!text) return false;
    value = *std::move(text);
    return true;
  });
}

bool CMorvelRecordset::GetFieldValue(int index, QString& value, const QString& dateFormat) {
  return ReadText(ByIndex(index), value, dateFormat);
}
bool CMorvelRecordset::GetFieldValue(const QString& name, QString& value, const QString& dateFormat) {
  return ReadText(ByName(name), value, dateFormat);
}

bool CMorvelRecordset::IsFieldNull(int index) {
  return ReadField(ByIndex(index), [](const ado::Variant& v) { return v.IsNull(); });
}
bool CMorvelRecordset::IsFieldNull(const QString& name) {
  return ReadField(ByName(name), [](const ado::Variant& v) { return v.IsNull(); });
}
bool CMorvelRecordset::IsFieldEmpty(int index) {
  return ReadField(ByIndex(index), [](const ado::Variant& v) { return v.IsEmptyOrNull(); });
}
bool CMorvelRecordset::IsFieldEmpty(const QString& name) {
  return ReadField(ByName(name), [](const ado::Variant& v) { return v.IsEmptyOrNull(); });
}

bool CMorvelRecordset::ReadChunks(const FieldRef& field, QByteArray& bytes) {
  return Caught([&] {
    ado::Recordset& rows = Rows();
    int index = field(rows);
    // Read until the field has no more, so the next read starts at its beginning; a text's chunks
    // end between characters and may hold fewer bytes than asked for.
    QByteArray work;
    for (ado::Variant chunk = rows.GetChunk(index, kChunkSize); !chunk.IsEmptyOrNull(); chunk = rows.GetChunk(index, kChunkSize)) {
      work += chunk.BytesValue();
    }
    // The result replaces bytes only after the last chunk, so a failure midway leaves the caller's
    // bytes untouched.
    bytes = std::move(work);
    return true;
  });
}

bool CMorvelRecordset::GetChunk(int index, QString& value) {
  QByteArray bytes;
  if (!ReadChunks(ByIndex(index), bytes)) return false;
  value = QString::fromUtf8(bytes);
  return true;
}
bool CMorvelRecordset::GetChunk(const QString& name, QString& value) {
  QByteArray bytes;
  if (!ReadChunks(ByName(name), bytes)) return false;
  value = QString::fromUtf8(bytes);
  return true;
}

bool CMorvelRecordset::GetChunk(int index, QByteArray& value) { return ReadChunks(ByIndex(index), value); }
bool CMorvelRecordset::GetChunk(const QString& name, QByteArray& value) { return ReadChunks(ByName(name), value); }

bool CMorvelRecordset::AppendPiece(const FieldRef& field, const void* bytes, unsigned long count) {
  // A null pointer is refused only with a nonzero count; null with 0 appends an empty piece.
  if (!bytes && count > 0) return false;
  return Caught([&] {
    // Outside Edit or AddNew a chunk would open a hidden edit that a later Close writes.
    if (editStatus_ == kNotEditing) {
      throw ado::ComError(ado::kIllegalOperation, kSource, QStringLiteral("AppendChunk needs Edit or AddNew first."));
    }
    ado::Recordset& rows = Rows();
    // Each call adds one piece to the field's pending value, written at Update.
    rows.AppendChunk(field(rows), ado::Variant::FromBytes(QByteArray(static_cast<const char*>(bytes), static_cast<int>(count))));
    editBegun_ = true;
    return true;
  });
}

bool CMorvelRecordset::AppendChunk(int index, const void* bytes, unsigned long count) {
  return AppendPiece(ByIndex(index), bytes, count);
}
bool CMorvelRecordset::AppendChunk(const QString& name, const void* bytes, unsigned long count) {
  return AppendPiece(ByName(name), bytes, count);
}
