#pragma once
// A client-side recordset: the whole result is read at open and the statement closed, then
// rows are navigated, found, filtered, sorted, paged, bookmarked, edited (written back with
// generated statements on the base table) and persisted as XML in memory.
// Opened forward-only and read-only, it holds one block of rows at a time instead, reading the
// next block as MoveNext leaves the last row of one: it only moves forward and reads values.
#include "AdoConnection.h"
#include "AdoCriteria.h"
#include "AdoEnums.h"
#include "AdoField.h"
#include "AdoRowStore.h"
#include "AdoRowWriter.h"
#include "AdoStatement.h"
#include "AdoVariant.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace ado {

class Recordset : public std::enable_shared_from_this<Recordset> {
 public:
  static RecordsetPtr Create();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  ObjectState State() const { return store_ ? adStateOpen : adStateClosed; }
  CursorType GetCursorType() const { return cursorType_; }
  LockType GetLockType() const { return lockType_; }
  const ConnectionPtr& ActiveConnection() const { return connection_; }
  const QString& Source() const { return source_; }

  // options: adCmdText, adCmdUnknown, adCmdTable, adCmdStoredProc. adOpenForwardOnly with
  // adLockReadOnly reads the rows a block at a time.
  void Open(const QString& source, const ConnectionPtr& connection, CursorType cursorType, LockType lockType, int options);
  // Takes over rows already read (a command's or a catalog call's result).
  void OpenResult(ResultSet result, const ConnectionPtr& connection, const QString& source, LockType lockType);
  void OpenFile(const QString& path);
  void Save(const QString& path, PersistFormat format) const;
  void Close();
  // Writes a pending edit first (throwing, the edit kept, when that fails), then reads again.
  void Requery(int options);
  RecordsetPtr Clone();

  bool IsEof() const;
  bool IsBof() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  // -1 for a forward-only recordset until its last row was read.
  long RecordCount() const;
  // Rows held in memory: every row, or the current block of a forward-only recordset.
  long RowsHeld() const;
  Variant Bookmark() const;
  void SetBookmark(const Variant& bookmark);
  long AbsolutePosition() const;
  void SetAbsolutePosition(long position);
  long PageSize() const { return pageSize_; }
  void SetPageSize(long size);
  long PageCount() const;
  long AbsolutePage() const;
  void SetAbsolutePage(long page);

  void Find(const QString& criteria, long skipRecords, SearchDirection direction, const Variant& start);
  const QString& Filter() const { return filter_; }
  void SetFilter(const QString& criteria);
  const QString& Sort() const { return sort_; }
  void SetSort(const QString& sort);
  QString GetString(StringFormat format, long rows, const QString& columnDelimiter, const QString& rowDelimiter,
                    const QString& nullExpression);

  long FieldCount() const;
  // The field's index; throws ComError (item not found) for an unknown name or position.
  int FieldIndex(const QString& name) const;
  int FieldIndex(int position) const;
  const FieldInfo& Field(int index) const;
  Variant Value(int index) const;
  // The current row's cell as it was read (none for NULL), to be decoded by the caller by the
  // field's description, which is returned; null while the row is being edited, its values then
  // being the edit's.
  const FieldInfo* StoredCell(int index, std::optional<std::string_view>& cell) const;
  void SetValue(int index, const Variant& value);
  std::int64_t ActualSize(int index) const;
  // The next bytes of the value, at most `length` of them (a text's UTF-8 cut between characters,
  // at least one character); null after the end, when the next read starts at the beginning again.
  Variant GetChunk(int index, long length);
  // Binary data, or the UTF-8 bytes of text, appended to the field's value in the edit.
  void AppendChunk(int index, const Variant& data);

  EditMode GetEditMode() const { return editMode_; }
  // The field of the edit whose text, appended in chunks, ends with part of a character: the edit
  // is not written until that character is whole.
  std::optional<int> FieldEndingInsideACharacter() const;
  void AddNew();
  void Update();
  void CancelUpdate();
  void Delete();

 private:
  Recordset() = default;
  void RequireOpen() const;
  void RequireCurrent() const;
  void RequireUpdatable() const;
  // Moving back, jumping, finding, filtering, sorting, saving and cloning need every row.
  void RequireScrollable() const;
  void ReadNextBlock();
  // The store's index of the current row.
  size_t CurrentRow() const;
  void RebuildView();
  void SortView();
  void MoveTo(qsizetype position);
  void FinishPendingEdit();
  void RequireWholeCharacters() const;
  RowWriter& Writer();

  ConnectionPtr connection_;
  QString source_;
  int options_ = adCmdText;
  CursorType cursorType_ = adOpenForwardOnly;
  LockType lockType_ = adLockReadOnly;
  std::shared_ptr<RowStore> store_;
  bool forwardOnly_ = false;
  std::shared_ptr<RowStream> stream_;  // open while rows after the current block remain
  long rowsBefore_ = 0;  // rows of the blocks before the current one
  std::vector<size_t> view_;
  qsizetype position_ = 0;
  mutable RowStore::CellCursor cellCursor_;  // where the last stored cell read ended
  bool currentDeleted_ = false;
  QString filter_;
  std::optional<Criteria> filterCriteria_;
  QString sort_;
  std::vector<SortKey> sortKeys_;
  long pageSize_ = 10;
  EditMode editMode_ = adEditNone;
  Row editBuffer_;
  std::vector<bool> changed_;
  qsizetype positionBeforeAdd_ = 0;
  std::map<int, qsizetype> chunkOffsets_;
  // The first bytes of a character that the last appended chunk of a text field ended with.
  std::map<int, QByteArray> unfinishedCharacters_;
  std::optional<RowWriter> writer_;
};

}  // namespace ado
