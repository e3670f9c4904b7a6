#pragma once
// One recordset on a database connection: open from a statement, a table, a stored procedure,
// a prepared statement, a command, a catalog query or a saved XML file; navigate, find, keep
// bookmarks, page, edit, save; describe the fields and read their values, as text too.
#include "CADORecordBinding.h"
#include "CMorvelFieldInfo.h"
#include "ST_PreparedParam.h"
#include "ado/AdoCommand.h"
#include "ado/AdoConnection.h"
#include "ado/AdoError.h"
#include "ado/AdoRecordset.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

class CMorvelDatabase;
class CMorvelCommand;

class CMorvelRecordset {
 public:
  // Open modes.
  enum { openQuery = 0, openText = 1, openTable = 2, openStoredProc = 3 };

  CMorvelRecordset();
  explicit CMorvelRecordset(CMorvelDatabase* database);
  virtual ~CMorvelRecordset();
  // A copy would share, and on its destruction close, the original's recordset.
  CMorvelRecordset(const CMorvelRecordset&) = delete;
  CMorvelRecordset& operator=(const CMorvelRecordset&) = delete;

  // For a caller that only walks forward and reads (the broker's rows): queries and prepared
  // statements opened afterwards hold one block of rows at a time, read as MoveNext goes on,
  // and refuse moving back, finding, filtering, sorting, saving and editing. The record count
  // is -1 until the last row was read.
  void SetForwardOnly(bool forwardOnly) { forwardOnly_ = forwardOnly; }

  // Opening; failures are caught: the error text receives "Description = ..., Code meaning = ...".
  bool Open(QString& errorText, const ado::ConnectionPtr& connection, const QString& query, int mode);
  bool Open(QString& errorText, const QString& query, int mode);
  bool ExecutePrepared(const ado::ConnectionPtr& connection, const QString& statement, CPreparedParamArray& params,
                       QString& errorText);
  // These record a failure for GetLastErrorString and GetLastError.
  bool Execute(CMorvelCommand* command);
  // criteria: comma-separated restrictions of the kind (catalog, schema, name, type).
  bool OpenSchema(int schemaKind, const QString& criteria);
  bool OpenXML(const QString& fileName);
  bool SaveAsXML(const QString& fileName);
  // A pending edit is written first: when that fails, nothing is read again and the edit stays.
  bool Requery();
  bool Clone(CMorvelRecordset& target);
  bool SetFilter(const QString& filter);
  bool SetSort(const QString& sort);

  // Navigation and state. The members without a result, the counts and the end and start tests
  // throw ado::ComError; the other bool members record a failure and return false.
  void Close();
  bool IsOpen();
  bool IsConnectionOpen();
  std::int64_t GetRecordCount();
  void MoveFirst();
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  bool IsEOF();
  bool IsEof() { return IsEOF(); }
  bool IsBOF();
  bool IsBof() { return IsBOF(); }
  // direction 1 forward, -1 backward.
  bool Find(const QString& criteria, int direction = 1);
  bool FindFirst(const QString& criteria);
  bool FindNext();
  void GetBookmark();
  bool SetBookmark();
  std::int64_t GetPageCount();
  long GetPageSize();
  std::int64_t GetAbsolutePage();
  std::int64_t GetAbsolutePosition();
  void SetAbsolutePage(int page);
  void SetPageSize(int size);
  void SetAbsolutePosition(int position);

  // Editing; failures are recorded for GetLastErrorString and GetLastError. Update returns false
  // when the values set since Edit or AddNew were dropped before it (a new result was opened).
  bool AddNew();
  bool AddNew(CADORecordBinding& binding);
  bool RecordBinding(CADORecordBinding& binding);
  void Edit() { editStatus_ = kEditing; }
  bool Update();
  void CancelUpdate();
  bool Delete();
  // Only while adding or editing; otherwise false.
  bool SetFieldValue(int index, int value);
  bool SetFieldValue(const QString& name, int value);
  bool SetFieldValue(int index, long value);
  bool SetFieldValue(const QString& name, long value);
  bool SetFieldValue(int index, unsigned long value);
  bool SetFieldValue(const QString& name, unsigned long value);
  bool SetFieldValue(int index, double value);
  bool SetFieldValue(const QString& name, double value);
  bool SetFieldValue(int index, const QString& value);
  bool SetFieldValue(const QString& name, const QString& value);
  bool SetFieldValue(int index, const QDateTime& value);
  bool SetFieldValue(const QString& name, const QDateTime& value);
  bool SetFieldValue(int index, bool value);
  bool SetFieldValue(const QString& name, bool value);
  bool SetFieldValue(int index, ado::Currency value);
  bool SetFieldValue(const QString& name, ado::Currency value);
  // A literal text, so that it is not taken for a bool.
  bool SetFieldValue(int index, const char* value) { return SetFieldValue(index, QString::fromUtf8(value)); }
  bool SetFieldValue(const QString& name, const char* value) { return SetFieldValue(name, QString::fromUtf8(value)); }
  bool SetFieldValue(int index, const ado::Variant& value);
  bool SetFieldValue(const QString& name, const ado::Variant& value);
  bool SetFieldEmpty(int index);
  bool SetFieldEmpty(const QString& name);

  // Throws ado::ComError. Empty delimiters mean a tab and a carriage return; rows 0 means all.
  QString GetString(const QString& columnDelimiter, const QString& rowDelimiter, const QString& nullText, long rows = 0);

  // Fields. GetFieldCount throws ado::ComError; the rest record failures.
  long GetFieldCount();
  bool GetFieldInfo(int index, CMorvelFieldInfo* info);
  bool GetFieldInfo(const QString& name, CMorvelFieldInfo* info);
  bool GetFieldValue(int index, int& value);
  bool GetFieldValue(const QString& name, int& value);
  bool GetFieldValue(int index, long& value);
  bool GetFieldValue(const QString& name, long& value);
  bool GetFieldValue(int index, unsigned long& value);
  bool GetFieldValue(const QString& name, unsigned long& value);
  bool GetFieldValue(int index, double& value);
  bool GetFieldValue(const QString& name, double& value);
  bool GetFieldValue(int index, QDateTime& value);
  bool GetFieldValue(const QString& name, QDateTime& value);
  bool GetFieldValue(int index, ado::Currency& value);
  bool GetFieldValue(const QString& name, ado::Currency& value);
  bool GetFieldValue(int index, ado::Variant& value);
  bool GetFieldValue(const QString& name, ado::Variant& value);
  bool GetFieldValue(const QString& name, bool& value);
  // The value as text (see MorvelValueText.h); dateFormat uses strftime codes.
  bool GetFieldValue(int index, QString& value, const QString& dateFormat);
  bool GetFieldValue(const QString& name, QString& value, const QString& dateFormat);
  bool IsFieldNull(int index);
  bool IsFieldNull(const QString& name);
  bool IsFieldEmpty(int index);
  bool IsFieldEmpty(const QString& name);
  // Long data in chunks of 100 characters or bytes.
  bool GetChunk(int index, QString& value);
  bool GetChunk(const QString& name, QString& value);
  bool GetChunk(int index, QByteArray& value);
  bool GetChunk(const QString& name, QByteArray& value);
  bool AppendChunk(int index, const void* bytes, unsigned long count);
  bool AppendChunk(const QString& name, const void* bytes, unsigned long count);

  void SetQuery(const char* query) { query_ = QString::fromUtf8(query); }
  QString GetQuery() const { return query_; }
  QString GetLastErrorString() const { return lastErrorText_; }
  unsigned long GetLastError() const { return lastErrorCode_; }
  ado::RecordsetPtr GetRecordset() const { return recordset_; }
  ado::ConnectionPtr GetActiveConnection() const { return connection_; }
  void dump_com_error(const ado::ComError& error);

 private:
  enum EditStatus { kNotEditing = 0, kAdding = 1, kEditing = 2 };
  // A field by position or by name, found in the rows when it is read.
  class FieldRef {
   public:
    explicit FieldRef(int index) : index_(index) {}
    explicit FieldRef(const QString& name) : name_(&name) {}
    int operator()(const ado::Recordset& rows) const;

   private:
    int index_ = 0;
    const QString* name_ = nullptr;  // the caller's, alive for the call
  };

  static FieldRef ByIndex(int index) { return FieldRef(index); }
  static FieldRef ByName(const QString& name) { return FieldRef(name); }
  ado::Recordset& Rows() const;
  bool SetField(const FieldRef& field, const ado::Variant& value);
  // Runs `action` and turns a layer failure into dump_com_error and false. A template, not a
  // std::function, since a field read goes through it and must not allocate for it.
  template <typename Action>
  bool Caught(const Action& action);
  template <typename Convert>
  bool ReadField(const FieldRef& field, const Convert& convert);
  bool ReadText(const FieldRef& field, QString& value, const QString& dateFormat);
  // The field's whole value as its chunks' bytes; `bytes` is left as it was on an error.
  bool ReadChunks(const FieldRef& field, QByteArray& bytes);
  bool FillFieldInfo(const FieldRef& field, CMorvelFieldInfo* info);
  bool DescribeField(const FieldRef& field, CMorvelFieldInfo* info);
  void EndEdit();
  // Throws ado::ComError when the edit begun by this object no longer exists in the recordset.
  void RequireEditInProgress();
  bool AppendPiece(const FieldRef& field, const void* bytes, unsigned long count);
  bool EndOfSearch(int direction);
  void FillBinding();
  bool OpenSelection(const QString& query, int mode);

  ado::ConnectionPtr connection_;
  ado::RecordsetPtr recordset_;
  std::shared_ptr<ado::Command> command_;
  std::int32_t searchDirection_ = 1;
  std::int32_t editStatus_ = kNotEditing;
  QString findCriteria_;
  QString lastErrorText_;
  QString query_;
  ado::Variant findBookmark_;
  ado::Variant keptBookmark_;
  CADORecordBinding* recordBinding_ = nullptr;
  std::uint32_t lastErrorCode_ = 0;
  bool forwardOnly_ = false;
  // Values were set or a row added since Edit or AddNew.
  bool editBegun_ = false;
};
