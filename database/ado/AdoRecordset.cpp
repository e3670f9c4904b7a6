/*
 * Implements a recordset over a row store that clones share. view_ lists the store indices now
 * visible, in filter and sort order, and position_ indexes view_. Opening runs a statement on the
 * connection. A forward-only, read-only cursor reads rows a block at a time through stream_; every
 * other cursor reads them whole. Edits collect in editBuffer_ until Update writes them through a
 * RowWriter when there is a connection, then replace or append the stored row. Each move first
 * finishes a pending edit. Changing the filter or sort rebuilds view_ and returns to its first
 * row.
 */
#include "AdoRecordset.h"

#include "AdoError.h"
#include "AdoSqlText.h"
#include "AdoXmlPersist.h"

#include <QStringDecoder>

#include <algorithm>

namespace ado {
namespace {

const QString kSource = QStringLiteral("ADO.Recordset");

[[noreturn]] void ThrowNoCurrentRecord() {
  throw ComError(kNoCurrentRecord, kSource, QStringLiteral("There is no current record (BOF or EOF, or the record was deleted)."));
}

[[noreturn]] void ThrowClosed() { throw ComError(kObjectClosed, kSource, QStringLiteral("The recordset is closed.")); }

[[noreturn]] void ThrowNoFieldAt(int position) {
  throw ComError(kItemNotFound, kSource, QStringLiteral("The recordset has no field at position %1.").arg(position));
}

}  // namespace

RecordsetPtr Recordset::Create() { return RecordsetPtr(new Recordset()); }

// The checks of every field read: small, their errors apart, so that they are inlined.
void Recordset::RequireOpen() const {
  if (!store_) ThrowClosed();
}

// After Delete the slot at position_ already holds the following row, so currentDeleted_ keeps
// that row from counting as current until the next move.
void Recordset::RequireCurrent() const {
  RequireOpen();
  if (currentDeleted_ || position_ < 0 || position_ >= static_cast<qsizetype>(view_.size())) ThrowNoCurrentRecord();
}

void Recordset::RequireScrollable() const {
  RequireOpen();
  if (forwardOnly_) {
    throw ComError(kFeatureNotAvailable, kSource,
                   QStringLiteral("The recordset reads forward only: it cannot move back, jump, find, filter, sort, "
                                  "save or be cloned."));
  }
}

void Recordset::RequireUpdatable() const {
  RequireOpen();
  if (lockType_ == adLockReadOnly) {
    throw ComError(kFeatureNotAvailable, kSource, QStringLiteral("The recordset is read-only (its lock type allows no changes)."));
  }
}

// Returns the row's index in the store, not its position in the view.
size_t Recordset::CurrentRow() const {
  RequireCurrent();
  return view_[position_];
}

void Recordset::Open(const QString& source, const ConnectionPtr& connection, CursorType cursorType, LockType lockType,
                     int options) {
  if (store_) throw ComError(kObjectOpen, kSource, QStringLiteral("The recordset is already open."));
  if (!connection || connection->State() != adStateOpen) {
    throw ComError(kInvalidConnection, kSource, QStringLiteral("The recordset needs an open connection."));
  }
  // Only the command-type bits of options are kept in options_. Table commands are wrapped in
  // SELECT * FROM with the name quoted, stored procedures in the ODBC call escape, and any other
  // text runs as given.
  int type = options & adCommandTypeMask;
  QString statement = source;
  if (type == adCmdTable || type == adCmdTableDirect) {
    statement = QStringLiteral("SELECT * FROM ") + QuoteTableReference(source, connection->IdentifierQuote());
  } else if (type == adCmdStoredProc) {
    statement = QStringLiteral("{call ") + source.trimmed() + u'}';
  }
  // Only a forward-only, read-only cursor asks for rows in blocks. Every other combination reads
  // the whole result at once.
  const RowReading reading =
      cursorType == adOpenForwardOnly && lockType == adLockReadOnly ? RowReading::Forward : RowReading::Whole;
  ResultSet result = connection->Run(statement, {}, connection->CommandTimeout(), reading);
  cursorType_ = cursorType;
  options_ = type;
  OpenResult(std::move(result), connection, source, lockType);
}

void Recordset::OpenResult(ResultSet result, const ConnectionPtr& connection, const QString& source, LockType lockType) {
  // cursorType_ and options_ are already set by Open when this returns early, even though the
  // recordset stays closed.
  if (!result.hasColumns) return;  // a statement without rows leaves the recordset closed
  connection_ = connection;
  source_ = source;
  lockType_ = lockType;
  store_ = std::move(result.rows);
  // Whether rows come in blocks is taken from the result, not from the cursor type that was asked
  // for.
  forwardOnly_ = result.readForward;
  stream_ = std::move(result.stream);
  rowsBefore_ = 0;
  writer_.reset();
  RebuildView();
}

// With no connection, Update and Delete change only the rows held here, and Requery refuses to
// run.
void Recordset::OpenFile(const QString& path) {
  if (store_) throw ComError(kObjectOpen, kSource, QStringLiteral("The recordset is already open."));
  ResultSet result = LoadRowsetXml(path);
  connection_.reset();
  options_ = adCmdFile;
  OpenResult(std::move(result), nullptr, path, adLockBatchOptimistic);
}

// Writes the visible rows in view order as rowset XML. Filtered-out and deleted rows are left out.
void Recordset::Save(const QString& path, PersistFormat) const {
  RequireScrollable();
  std::vector<Row> rows;
  rows.reserve(view_.size());
  for (size_t index : view_) rows.push_back(store_->Values(index));
  SaveRowsetXml(path, store_->Fields(), rows);
}

// A pending edit is dropped, not written. The connection, source, options and lock type are kept.
void Recordset::Close() {
  RequireOpen();
  editMode_ = adEditNone;
  store_.reset();
  stream_.reset();
  view_.clear();
  filter_.clear();
  filterCriteria_.reset();
  sort_.clear();
  sortKeys_.clear();
  writer_.reset();
  chunkOffsets_.clear();
  currentDeleted_ = false;
}

void Recordset::Requery(int) {
  RequireOpen();
  if (!connection_ || source_.isEmpty() || options_ == adCmdFile) {
    throw ComError(kInvalidConnection, kSource, QStringLiteral("The recordset has no connection and source to read again."));
  }
  // Reading again would drop the pending edit unseen: it is written first, as a move writes it.
  FinishPendingEdit();
  ConnectionPtr connection = connection_;
  QString source = source_;
  LockType lock = lockType_;
  int options = options_;
  // The filter and sort are copied because Close clears them. They are applied again once the rows
  // are read anew.
  QString filter = filter_;
  QString sort = sort_;
  // Close must come first, since Open refuses a recordset that is already open.
  Close();
  Open(source, connection, cursorType_, lock, options);
  if (!filter.isEmpty()) SetFilter(filter);
  if (!sort.isEmpty()) SetSort(sort);
}

// The clone shares the store, so row changes made through either one show in both. It starts with
// no filter, no sort and no stream, on its own first row.
RecordsetPtr Recordset::Clone() {
  RequireScrollable();
  RecordsetPtr clone = Create();
  clone->connection_ = connection_;
  clone->source_ = source_;
  clone->options_ = options_;
  clone->cursorType_ = cursorType_;
  clone->lockType_ = lockType_;
  clone->store_ = store_;
  clone->RebuildView();
  return clone;
}

// Deleted rows and rows the filter rejects are left out. Sorting then orders what remains, and the
// position goes to 0, which is EOF when nothing is left.
void Recordset::RebuildView() {
  view_.clear();
  for (size_t i = 0; i < store_->RowCount(); ++i) {
    if (!store_->IsDeleted(i) && (!filterCriteria_ || filterCriteria_->Matches(store_->Values(i)))) view_.push_back(i);
  }
  if (!sortKeys_.empty()) SortView();
  MoveTo(0);
}

void Recordset::SortView() {
  // The sort fields are read out of the cache once, not at every comparison.
  std::vector<std::vector<Variant>> keys(sortKeys_.size());
  // The keys are indexed by store row, so they are sized to the whole store, but only the visible
  // rows are filled.
  for (size_t k = 0; k < sortKeys_.size(); ++k) {
    keys[k].resize(store_->RowCount());
    for (size_t row : view_) keys[k][row] = store_->Value(row, sortKeys_[k].field);
  }
  // stable_sort keeps rows with equal keys in store order. Each further key breaks ties left by
  // the one before it.
  std::stable_sort(view_.begin(), view_.end(), [&](size_t a, size_t b) {
    for (size_t k = 0; k < sortKeys_.size(); ++k) {
      int order = CompareValues(keys[k][a], keys[k][b]);
      if (order != 0) return sortKeys_[k].descending ? order > 0 : order < 0;
    }
    return false;
  });
}

// Every move forgets chunk offsets, so GetChunk on the new row starts at the field's beginning.
void Recordset::MoveTo(qsizetype position) {
  position_ = position;
  currentDeleted_ = false;
  chunkOffsets_.clear();
}

// If Update throws, the caller's move does not happen and the edit stays pending.
void Recordset::FinishPendingEdit() {
  if (editMode_ != adEditNone) Update();
}

bool Recordset::IsEof() const {
  RequireOpen();
  return view_.empty() || position_ >= static_cast<qsizetype>(view_.size());
}

bool Recordset::IsBof() const {
  RequireOpen();
  return view_.empty() || position_ < 0;
}

void Recordset::MoveFirst() {
  RequireScrollable();
  FinishPendingEdit();
  if (view_.empty()) ThrowNoCurrentRecord();
  MoveTo(0);
}

void Recordset::MoveLast() {
  RequireScrollable();
  FinishPendingEdit();
  if (view_.empty()) ThrowNoCurrentRecord();
  MoveTo(static_cast<qsizetype>(view_.size()) - 1);
}

// MoveNext works on forward-only recordsets, which need no scrolling check. At the last row of a
// block it reads the next block instead.
void Recordset::MoveNext() {
  if (IsEof()) ThrowNoCurrentRecord();
  FinishPendingEdit();
  if (forwardOnly_ && position_ + 1 >= static_cast<qsizetype>(view_.size())) {
    ReadNextBlock();
    return;
  }
  // After a delete the current slot already holds the following row.
  MoveTo(currentDeleted_ ? position_ : position_ + 1);
}

// rowsBefore_ adds up the rows of the blocks already dropped, for RecordCount. Once the stream has
// ended, a further call leaves the recordset empty, which is EOF.
void Recordset::ReadNextBlock() {
  rowsBefore_ += static_cast<long>(store_->RowCount());
  store_->Clear();
  view_.clear();
  MoveTo(0);
  if (!stream_) return;
  try {
    connection_->ReadBlock(*stream_, *store_);
  } catch (const ComError&) {
    // The rows already read were the caller's; the failure ends the recordset's rows.
    store_->Clear();
    stream_.reset();
    throw;
  }
  // The stream is dropped as soon as it ends, so RecordCount then returns a real count instead of
  // -1.
  if (stream_->Ended()) stream_.reset();
  RebuildView();
}

void Recordset::MovePrevious() {
  RequireScrollable();
  // From the first row the move goes to -1, which is BOF.
  if (IsBof()) ThrowNoCurrentRecord();
  FinishPendingEdit();
  MoveTo(position_ - 1);
}

long Recordset::RecordCount() const {
  RequireOpen();
  // While rows are still unread in the stream, the count is unknown and reported as -1.
  if (stream_) return -1;
  return rowsBefore_ + static_cast<long>(view_.size());
}

// Counts every row in the store, including deleted rows and rows the filter hides.
long Recordset::RowsHeld() const {
  RequireOpen();
  return static_cast<long>(store_->RowCount());
}

Variant Recordset::Bookmark() const {
  RequireScrollable();
  RequireCurrent();
  // A bookmark is the store index plus 1, so store row 0 gives bookmark 1. It survives sorting and
  // filtering and works in a clone that shares the store.
  return Variant::FromR8(static_cast<double>(view_[position_] + 1));
}

void Recordset::SetBookmark(const Variant& bookmark) {
  RequireScrollable();
  // An empty or null bookmark becomes 0, which is refused like any row not in the view.
  double stored = bookmark.IsEmptyOrNull() ? 0 : bookmark.ToDouble();
  auto found = std::find(view_.begin(), view_.end(), static_cast<size_t>(stored) - 1);
  if (stored < 1 || found == view_.end()) {
    throw ComError(kInvalidArgument, kSource, QStringLiteral("The bookmark names no row of this recordset."));
  }
  FinishPendingEdit();
  MoveTo(found - view_.begin());
}

long Recordset::AbsolutePosition() const {
  RequireOpen();
  // Positions are 1-based. A forward-only recordset reports its position as unknown.
  if (view_.empty() || forwardOnly_) return adPosUnknown;
  if (position_ < 0) return adPosBOF;
  if (position_ >= static_cast<qsizetype>(view_.size())) return adPosEOF;
  return static_cast<long>(position_ + 1);
}

void Recordset::SetAbsolutePosition(long position) {
  RequireScrollable();
  if (position < 1 || position > static_cast<long>(view_.size())) {
    throw ComError(kInvalidArgument, kSource, QStringLiteral("Position %1 is outside the recordset.").arg(position));
  }
  FinishPendingEdit();
  MoveTo(position - 1);
}

void Recordset::SetPageSize(long size) {
  if (size < 1) throw ComError(kInvalidArgument, kSource, QStringLiteral("A page holds at least one record."));
  pageSize_ = size;
}

long Recordset::PageCount() const {
  RequireScrollable();
  // Rounds up: 25 visible rows with a page size of 10 give 3 pages.
  return static_cast<long>((view_.size() + pageSize_ - 1) / pageSize_);
}

long Recordset::AbsolutePage() const {
  long position = AbsolutePosition();
  // Position 11 with a page size of 10 is page (11 - 1) / 10 + 1 = 2. The BOF, EOF and unknown
  // values, all below 1, pass through unchanged.
  return position < 1 ? position : (position - 1) / pageSize_ + 1;
}

void Recordset::SetAbsolutePage(long page) {
  if (page < 1 || page > PageCount()) {
    throw ComError(kInvalidArgument, kSource, QStringLiteral("Page %1 is outside the recordset.").arg(page));
  }
  FinishPendingEdit();
  // Page 2 with a page size of 10 moves to position 10, the 11th record.
  MoveTo((page - 1) * pageSize_);
}

void Recordset::Find(const QString& criteria, long skipRecords, SearchDirection direction, const Variant& start) {
  RequireScrollable();
  // The criteria are parsed before anything moves, so bad criteria leave the position and any
  // pending edit as they were.
  Criteria parsed = Criteria::Parse(criteria, store_->Fields());
  if (!start.IsEmptyOrNull()) SetBookmark(start);
  FinishPendingEdit();
  qsizetype count = static_cast<qsizetype>(view_.size());
  qsizetype step = direction == adSearchBackward ? -1 : 1;
  qsizetype from = std::clamp<qsizetype>(position_, -1, count);
  // After a delete the slot holds the following row, so a backward search starts one row earlier,
  // at the row that came before the deleted one.
  if (currentDeleted_ && step < 0) --from;
  if (from == -1 && step > 0) from = 0;
  if (from == count && step < 0) from = count - 1;
  // The search includes the start row unless skipRecords moves past it. With 5 rows, position 2,
  // skip 1 and a forward search, rows 3 and 4 are tried.
  for (qsizetype i = from + step * skipRecords; i >= 0 && i < count; i += step) {
    if (parsed.Matches(store_->Values(view_[i]))) {
      MoveTo(i);
      return;
    }
  }
  // A failed search leaves the recordset at EOF when searching forward and at BOF when searching
  // backward.
  MoveTo(step > 0 ? count : -1);
}

void Recordset::SetFilter(const QString& criteria) {
  // Clearing the filter is allowed even on a forward-only recordset. Only setting one needs
  // scrolling.
  if (!criteria.trimmed().isEmpty()) RequireScrollable();
  RequireOpen();
  std::optional<Criteria> parsed;
  // Parsing happens before the pending edit is written and before any state changes, so a bad
  // filter changes nothing.
  if (!criteria.trimmed().isEmpty()) parsed = Criteria::Parse(criteria, store_->Fields());
  FinishPendingEdit();
  filter_ = criteria.trimmed();
  filterCriteria_ = std::move(parsed);
  RebuildView();
}

void Recordset::SetSort(const QString& sort) {
  // As with the filter, only a non-empty sort needs scrolling, and a bad one throws before
  // anything changes.
  if (!sort.trimmed().isEmpty()) RequireScrollable();
  RequireOpen();
  std::vector<SortKey> keys = ParseSort(sort, store_->Fields());
  FinishPendingEdit();
  sort_ = sort.trimmed();
  sortKeys_ = std::move(keys);
  RebuildView();
}

QString Recordset::GetString(StringFormat, long rows, const QString& columnDelimiter, const QString& rowDelimiter,
                             const QString& nullExpression) {
  RequireScrollable();
  RequireCurrent();
  QString text;
  qsizetype end = static_cast<qsizetype>(view_.size());
  // A rows value of 0 or less takes every row from the current one to the end. Every row, the last
  // included, ends with rowDelimiter.
  if (rows > 0) end = std::min<qsizetype>(end, position_ + rows);
  for (qsizetype i = position_; i < end; ++i) {
    const Row row = store_->Values(view_[i]);
    for (size_t column = 0; column < row.size(); ++column) {
      if (column > 0) text += columnDelimiter;
      text += row[column].IsEmptyOrNull() ? nullExpression : row[column].ToPlainText();
    }
    text += rowDelimiter;
  }
  // The position is left just past the last row written, which is EOF when every row was taken.
  MoveTo(end);
  return text;
}

long Recordset::FieldCount() const {
  RequireOpen();
  return static_cast<long>(store_->Fields().size());
}

int Recordset::FieldIndex(const QString& name) const {
  RequireOpen();
  for (size_t i = 0; i < store_->Fields().size(); ++i)
    if (store_->Fields()[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  throw ComError(kItemNotFound, kSource, QStringLiteral("The recordset has no field named \"%1\".").arg(name));
}

int Recordset::FieldIndex(int position) const {
  RequireOpen();
  if (position < 0 || position >= static_cast<int>(store_->Fields().size())) ThrowNoFieldAt(position);
  return position;
}

const FieldInfo& Recordset::Field(int index) const { return store_->Fields()[FieldIndex(index)]; }

// FieldIndex is called only for its range check. During an edit or an add the buffer is read, so a
// new row shows its pending values and needs no current row.
Variant Recordset::Value(int index) const {
  FieldIndex(index);
  if (editMode_ != adEditNone) return editBuffer_[index];
  return store_->Value(CurrentRow(), index);
}

namespace {

// The value as a field of its type holds it; an exact decimal that a double field would round
// stays exact, as the field's own values read from such a driver do.
Variant StoredValue(const FieldInfo& field, const Variant& value) {
  // Null and empty values pass unchanged. Any other value is converted to the variant type the
  // field's ADO type holds.
  if (value.IsEmptyOrNull()) return value;
  VarType held = VarTypeFor(field.type);
  if (held == vtR8 && (value.Type() == vtDecimal || value.Type() == vtText)) {
    if (std::optional<Decimal> exact = DecimalBeyondDouble(value.ToPlainText().toStdString())) return Variant::FromDecimal(*exact);
  }
  return value.ConvertTo(held);
}

}  // namespace

// Returns nullptr during an edit, when the caller must use Value instead. cell is left empty when
// the store's Cell reports false.
const FieldInfo* Recordset::StoredCell(int index, std::optional<std::string_view>& cell) const {
  FieldIndex(index);
  if (editMode_ != adEditNone) return nullptr;
  std::string_view bytes;
  cell = store_->Cell(CurrentRow(), index, bytes, cellCursor_) ? std::optional(bytes) : std::nullopt;
  return &store_->Fields()[index];
}

void Recordset::SetValue(int index, const Variant& value) {
  FieldIndex(index);
  // The checks come in order: the index, then the lock type, then the field being a table column
  // (checked only with a connection). Any of them throws before an edit starts.
  RequireUpdatable();
  // A value the table would never receive is refused rather than shown as saved.
  if (connection_ && !Writer().IsTableColumn(index)) {
    throw ComError(kFeatureNotAvailable, kSource,
                   QStringLiteral("The field \"%1\" is computed, not a column of the table selected as itself: it cannot "
                                  "be changed.")
                       .arg(store_->Fields()[index].name));
  }
  if (editMode_ == adEditNone) {
    // The first change copies the whole current row, so fields left alone keep their values.
    // changed_ marks the fields to be written.
    editBuffer_ = store_->Values(CurrentRow());
    changed_.assign(editBuffer_.size(), false);
    editMode_ = adEditInProgress;
  }
  editBuffer_[index] = StoredValue(store_->Fields()[index], value);
  changed_[index] = true;
  // A new value discards any partial character left over from AppendChunk.
  unfinishedCharacters_.erase(index);
}

std::int64_t Recordset::ActualSize(int index) const {
  FieldIndex(index);
  // During an edit this measures the pending value, not the stored one.
  return ActualSizeOf(store_->Fields()[index], Value(index));
}

namespace {

// UTF-16 units, from `start`, of the whole characters whose UTF-8 fits in `byteLimit` bytes: at
// least one character, so that a chunk always moves on.
qsizetype WholeCharactersWithin(const QString& text, qsizetype start, long byteLimit) {
  qsizetype end = start;
  long bytes = 0;
  while (end < text.size()) {
    char16_t unit = text[end].unicode();
    bool pair = QChar::isHighSurrogate(unit) && end + 1 < text.size() && text[end + 1].isLowSurrogate();
    long size = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    if (end > start && bytes + size > byteLimit) break;
    bytes += size;
    end += pair ? 2 : 1;
  }
  return end;
}

// The length of the longest start of `bytes` that ends on a character boundary: a character
// whose first bytes close the piece waits for the rest in the next one.
qsizetype CompleteUtf8Length(const QByteArray& bytes) {
  for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
    auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (byte < 0x80) return bytes.size();
    if (byte < 0xC0) continue;  // a continuation byte
    if (byte > 0xF4) return bytes.size();  // starts no character: the decoder refuses it
    qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    return needed > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

}  // namespace

// Byte values are cut by bytes. Text is returned as UTF-8 bytes, with length as a byte limit cut
// at character boundaries, while the stored offset counts UTF-16 units of the text.
Variant Recordset::GetChunk(int index, long length) {
  Variant value = Value(index);
  if (value.IsEmptyOrNull()) return Variant::Null();
  // A byte value is accepted whatever the field's type. Text is accepted only from a text field.
  if (value.Type() != vtBytes && !IsTextType(store_->Fields()[index].type)) {
    throw ComError(kIllegalOperation, kSource, QStringLiteral("Only text and binary fields are read in chunks."));
  }
  // Past the end the read is over: the next one starts again at the beginning.
  auto finished = [&] {
    chunkOffsets_.erase(index);
    return Variant::Null();
  };
  // operator[] creates the offset at 0 on a field's first read.
  qsizetype& offset = chunkOffsets_[index];
  if (value.Type() == vtBytes) {
    const QByteArray& bytes = value.BytesValue();
    if (offset >= bytes.size()) return finished();
    QByteArray chunk = bytes.mid(offset, length);
    offset += chunk.size();
    return Variant::FromBytes(chunk);
  }
  const QString& text = value.TextValue();
  if (offset >= text.size()) return finished();
  qsizetype end = WholeCharactersWithin(text, offset, length);
  QByteArray chunk = text.mid(offset, end - offset).toUtf8();
  offset = end;
  return Variant::FromBytes(chunk);
}

// The first append to a field in an edit starts from an empty value, not the stored one. Later
// appends in the same edit add to what is already in the buffer.
void Recordset::AppendChunk(int index, const Variant& data) {
  FieldIndex(index);
  const FieldInfo& field = store_->Fields()[index];
  if (!IsTextType(field.type) && !IsBinaryType(field.type)) {
    throw ComError(kIllegalOperation, kSource, QStringLiteral("Only text and binary fields take data in chunks."));
  }
  // changed_ is read only while an edit is in progress, when it has one entry per field.
  bool continuing = editMode_ != adEditNone && changed_[index];
  Variant current = continuing ? editBuffer_[index] : Variant();
  if (IsBinaryType(field.type)) {
    QByteArray bytes = current.IsEmptyOrNull() ? QByteArray() : current.BytesValue();
    SetValue(index, Variant::FromBytes(bytes + data.ConvertTo(vtBytes).BytesValue()));
    return;
  }
  // Pieces are bytes: a character cut between two of them is decoded once it is whole.
  QByteArray bytes = (continuing ? unfinishedCharacters_[index] : QByteArray()) +
                     (data.Type() == vtBytes ? data.BytesValue() : data.ToPlainText().toUtf8());
  qsizetype complete = CompleteUtf8Length(bytes);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString piece = decoder.decode(QByteArrayView(bytes).first(complete));
  // The error is thrown before SetValue, so a failed append leaves the field and its leftover
  // bytes untouched.
  if (decoder.hasError()) {
    throw ComError(kInvalidArgument, kSource,
                   QStringLiteral("The bytes appended to the text field \"%1\" are not UTF-8 text: nothing was appended.")
                       .arg(field.name));
  }
  SetValue(index, Variant::FromText((current.IsEmptyOrNull() ? QString() : current.TextValue()) + piece));
  // Stored after SetValue, because SetValue erases the field's leftover bytes.
  unfinishedCharacters_[index] = bytes.mid(complete);
}

// Leftovers of fields not changed in the current edit are ignored, such as those left by an edit
// that was cancelled.
std::optional<int> Recordset::FieldEndingInsideACharacter() const {
  if (editMode_ == adEditNone) return std::nullopt;
  for (const auto& [index, bytes] : unfinishedCharacters_) {
    if (changed_[index] && !bytes.isEmpty()) return index;
  }
  return std::nullopt;
}

void Recordset::RequireWholeCharacters() const {
  if (std::optional<int> index = FieldEndingInsideACharacter()) {
    throw ComError(kInvalidArgument, kSource,
                   QStringLiteral("The text appended to the field \"%1\" ends inside a character: append its other "
                                  "bytes or set the value anew.")
                       .arg(store_->Fields()[*index].name));
  }
}

// Built once per open recordset; OpenResult and Close drop it. With adCmdTable the source is
// passed as the table name, otherwise as the statement. It dereferences connection_, so callers
// check connection_ first.
RowWriter& Recordset::Writer() {
  if (!writer_) {
    const bool table = options_ == adCmdTable;
    writer_.emplace(*connection_, store_->Fields(), table ? source_ : QString(), table ? QString() : source_);
  }
  return *writer_;
}

// The pending edit is written first. The position is remembered so that CancelUpdate can return to
// it.
void Recordset::AddNew() {
  RequireUpdatable();
  FinishPendingEdit();
  positionBeforeAdd_ = position_;
  editBuffer_.assign(store_->Fields().size(), Variant());
  changed_.assign(store_->Fields().size(), false);
  editMode_ = adEditAdd;
}

void Recordset::Update() {
  RequireOpen();
  if (editMode_ == adEditNone) return;
  // Refused before anything is written, so a field cut inside a character reaches neither the
  // server nor the store.
  RequireWholeCharacters();
  if (editMode_ == adEditAdd) {
    // When Insert returns a row, that row is stored in place of the buffer. The new row goes to
    // the end of the view whatever the sort or filter, and becomes current.
    std::optional<Row> stored = connection_ ? Writer().Insert(editBuffer_, changed_) : std::nullopt;
    store_->AppendRow(stored ? *stored : editBuffer_);
    view_.push_back(store_->RowCount() - 1);
    editMode_ = adEditNone;
    MoveTo(static_cast<qsizetype>(view_.size()) - 1);
    return;
  }
  // The row is replaced where it stands. The view is not sorted or filtered again.
  size_t row = view_[position_];
  std::optional<Row> stored = connection_ ? Writer().Update(store_->Values(row), editBuffer_, changed_) : std::nullopt;
  store_->ReplaceRow(row, stored ? *stored : editBuffer_);
  editMode_ = adEditNone;
}

void Recordset::CancelUpdate() {
  RequireOpen();
  // Only an add moves back. Either way the buffer's values are dropped.
  if (editMode_ == adEditAdd) MoveTo(positionBeforeAdd_);
  editMode_ = adEditNone;
}

void Recordset::Delete() {
  RequireUpdatable();
  // Deleting a row being added just cancels the add.
  if (editMode_ == adEditAdd) {
    CancelUpdate();
    return;
  }
  editMode_ = adEditNone;
  size_t row = CurrentRow();
  // The server row is deleted before the local one, so a failed delete leaves the store and the
  // view unchanged. The store keeps the row marked as deleted, so other rows' bookmarks stay
  // valid.
  if (connection_) Writer().Delete(store_->Values(row));
  store_->MarkDeleted(row);
  view_.erase(view_.begin() + position_);
  currentDeleted_ = true;
}

}  // namespace ado
