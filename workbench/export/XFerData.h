#pragma once
// TXFerData: runs one loaded export template, on the user-interface thread. It opens its own quiet
// connections from the template's credentials, appends to the transfer log beside the template
// and reports progress to the owner window with WM_TASK_PROGRESS (code 1 every 100 rows, code 2
// with the success text only when the run succeeded).
//
// Text export: every value is read whole; in delimited mode a value or title holding the
// separator, a double quote, CR or LF is written between double quotes (embedded quotes doubled),
// any other is trimmed; fixed-length mode pads or cuts to the column widths (at most 255) and
// writes CR, LF and TAB inside a value as blanks, so that every row is one line.
// Transfer: one prepared SELECT and one prepared INSERT: the template's own statement (as the
// user may have edited it), or, where it has none, one built from the template's target columns
// matched by name; each fetched row goes to the INSERT through the same buffers. A long value
// is read before its row into a buffer of 65,530 bytes: one that fits goes bound as the others do,
// a longer one at execution in chunks of at most 65,530 bytes. A value longer than its buffer is
// read again whole. Each column is read by a conversion exact for its kind or as the server's own
// text (SourceRoutes); a value the target would keep changed, or takes only with a warning that
// it cut or converted it, fails its row, named (TargetKeeps).
#include "DBCatalog.h"
#include "EventPulse.h"
#include "ExactValueText.h"
#include "ExpFmt.h"
#include "Host.h"
#include "InsertStatement.h"
#include "NulTextMark.h"
#include "SourceRoutes.h"
#include "TargetKeeps.h"
#include "TransferLog.h"

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDereviDB;
class TTextRowReader;

// "Successfully exported " n " in " time " minutes." and "Records exported so far: " n.
std::string ProgressText(long rows);
std::string SuccessText(long rows, std::chrono::milliseconds elapsed);
// hours * 60 + minutes ":" seconds "." milliseconds, plain numbers; a day part is dropped.
std::string ElapsedTimeText(std::chrono::milliseconds elapsed);
// One delimited value or title: quoted when it holds the separator, a double quote, CR or LF,
// else trimmed.
void AppendDelimitedValue(std::string& line, std::string_view value, const std::string& separator);
// One fixed-length value: padded or cut to `width` characters, CR, LF and TAB as blanks.
void AppendFixedWidthValue(std::string& line, std::string_view value, int width);

// Why the INSERT statement a user edited cannot take the included columns (its markers are not
// one per included column), or an empty text when it can.
std::string InsertMarkersProblem(const std::string& insert, std::size_t includedColumns,
                                 const std::string& dbmsName);

// Marks the long columns and tells whether they all come after the others, as ODBC's
// data-at-execution needs.
bool LongColumnsAreLast(std::vector<TDBFields>& columns);

// One data buffer and its length-or-indicator word, shared by a fetch column and an INSERT
// parameter.
struct TBufferPair {
  std::vector<char> Data;
  SQLLEN Indicator = 0;
  std::int16_t CType = 0;       // the parameter's
  std::int16_t FetchCType = 0;  // the column's: the same bytes, read as text or bytes
  std::int16_t RowCType = 0;    // this row's parameter's, where it differs from CType
  TTargetRule Rule;             // what the target would keep changed
  int BitWidth = 0;             // a bit string's bytes written as this many binary digits
  bool DoubleAsText = false;    // a double or float written as its shortest text
  SQLUSMALLINT SourceColumn = 0;  // from 1
  SQLUSMALLINT FetchColumn = 0;   // in the statement read, from 1
  SQLUSMALLINT Parameter = 0;     // from 1
  bool IsLong = false;
  std::string UpFront;            // a value read whole before the INSERT
  bool ReadAhead = false;         // data at execution come from UpFront
  bool Streamed = false;          // data at execution come from the source: the first Head bytes
  SQLLEN Head = 0;                // from Data, the rest read as they are sent
  bool Rebound = false;           // this row's parameter is bound apart from Data
  const TDBFields* Target = nullptr;
};

class TXFerData {
 public:
  explicit TXFerData(MessageReceiver* ownerForm);
  ~TXFerData();
  TXFerData(const TXFerData&) = delete;
  TXFerData& operator=(const TXFerData&) = delete;

  // True when the export or transfer succeeded. One run per object.
  bool Run(const TExpFmt& exportTemplate);
  // During a run, from the window it pumps events for: the run ends before the next row, the
  // rows before it written as a finished run writes them (each transfer row is committed on its
  // own, text rows stay in the file), and it fails saying where it stopped.
  void RequestStop() { stopRequested_ = true; }
  // After a failed run: whether the user stopped it, and why it ended, as the transfer log says.
  bool Stopped() const { return stopped_; }
  const std::string& Failure() const { return failure_; }

  std::vector<TDBFields> SourceColumns;
  std::unique_ptr<TDBTables> TargetTable;
  MessageReceiver* OwnerForm = nullptr;
  std::vector<TBufferPair> BoundBuffers;
  std::string SourceText, TargetText;
  const TExpFmt* Template = nullptr;
  TTransferLog LogFile;
  std::unique_ptr<TDereviDB> SourceDB, TargetDB;

 private:
  bool Connect();
  // How the text export writes its columns.
  struct TTextLayout {
    bool Fixed = false;
    bool NullText = false;
    bool Cut = false;  // a fixed-length column narrower than its display size
    bool BuffersHoldValues = true;  // every column's display size fits its buffer
    std::string Separator;
    std::vector<int> Widths;
    std::vector<SQLLEN> Buffers;  // bound buffer bytes per column
    std::vector<bool> Bytes;      // the columns read as bytes, written as hexadecimal literals
    std::string Titles;           // the title line
    std::vector<TExactValueText> Rules;  // how each column's exact text comes from its driver's
    std::vector<std::string> Names;
    TNulTextMark Mark;  // how the result tells a SQLite text holding a NUL
    // Whether a fixed-length column shows `value` whole (`cut`: the reader had no room for all of it).
    bool FitsWidth(std::size_t column, std::string_view value, bool cut) const;
    // Inline: it is called for every value of a large export.
    void AppendValue(std::string& line, std::size_t column, std::string_view value) const {
      if (Fixed)
        AppendFixedWidthValue(line, value, Widths[column]);
      else
        AppendDelimitedValue(line, value, Separator);
      line += Separator;
    }
  };
  class TTextOutput;

  bool ExportText();
  TTextLayout DescribeTextColumns(SQLSMALLINT columnCount) const;
  bool WriteTextResult(TTextOutput& output, SQLSMALLINT columnCount, long& rows);
  static bool AppendTextRow(std::string& line, const TTextLayout& layout, TTextRowReader& reader, SQLULEN row,
                            long number, std::string& problem);
  void LogFetchWarning(bool fixed);
  bool Transfer();
  void Disconnect();
  // A failure or notice for the transfer log and the debug log; the last one is Failure().
  void LogBoth(const std::string& text);
  // A failure for the transfer log only.
  void LogFailure(const std::string& text);
  void SendProgress(long rowsBefore);
  // After each row: the progress every hundred rows, and the window's input (Cancel among it)
  // every few tens of milliseconds, however long a row takes.
  void AfterRow(long rowsBefore);
  // Whether the user asked the run to stop before writing the row after `rowsWritten` (logged).
  bool StopsBeforeRow(long rowsWritten);
  // The success text when the last row is written; it is sent once the log is closed.
  void NoteSuccess(long rows);
  void SendSuccess();
  // The line before "Transfer complete.": every row written, or where and why the run failed.
  std::string OutcomeText(bool ok) const;

  bool PrepareTransfer();
  bool MapTargetColumns(std::vector<const TDBFields*>& mapped);
  int BindIOColumns(const std::vector<const TDBFields*>& mapped);
  bool InsertRows();
  bool AskServerText();
  bool BindStorageClasses(const std::string& dbmsName);
  void ChooseRowCTypes();
  bool WriteValuesAsTheirText(long row);
  bool RefuseClassOfAnotherKind(const TBufferPair& pair, long row);
  bool MakeTargetStrict();
  bool FitOversizeValues(long row);
  void NameColumnsOfUncertainName();
  bool RefuseValuesTheTargetChanges(long row);
  bool AcceptTargetWarning(long row);
  std::string ShownValue(const TBufferPair& pair) const;
  std::string RowValues() const;
  bool RestoreBuffers();
  bool BindParameter(TBufferPair& pair, void* data, SQLLEN length);
  bool SendAtExecution(TBufferPair& pair);
  bool SendCopyAtExecution(TBufferPair& pair, std::string_view value);
  bool ReadLongValues(bool needLength);
  bool SendLongValuesAtExecution();
  bool ReadRestOfLongValue(TBufferPair& pair, SQLLEN length, bool lastLong, bool needLength);
  SQLRETURN HandleNeedData();
  bool SendChunks(TBufferPair& pair, std::vector<char>& chunk);

  std::chrono::steady_clock::time_point start_;
  bool rereadBound_ = false;
  bool sqliteTarget_ = false;
  TEventPulse pulse_;
  bool stopRequested_ = false;
  bool stopped_ = false;
  std::vector<char> transferBuffer_;
  std::vector<TSourceRoute> routes_;  // per source column
  struct TStorageClass {
    char Name[16] = {};
    SQLLEN Indicator = 0;
  };
  std::vector<TStorageClass> classes_;  // per source column, where the source gives them
  std::string failure_;
  std::string successText_;
  long written_ = 0;    // rows the target committed (text: written to the file)
  long failedRow_ = 0;  // the row a failure stopped at, from 1; 0: none
};
