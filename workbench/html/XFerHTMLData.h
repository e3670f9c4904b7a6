#pragma once
// TXFerHTMLData: runs one HTML template on the user-interface thread. It executes the SELECT and
// writes linked pages into the template's target folder: prefix + "p1.htm", "p2.htm", ... and
// the last one as prefix + "pLast.htm" (the only one when everything fits one page, also for a
// result without rows). Each page is the header include file, a heading row, the page's rows,
// a navigation row and the footer include file. Column names and values are HTML-escaped
// (HtmlText.h); the templates are markup and go in as they are, "::DATA" (any case) replaced at
// its first place.
//
// A page is written under a temporary name and renamed once it is complete, and it is held back
// until the next page is filled, so every Next link names a page that the run writes. Only the
// current block of rows and at most two open page files are held, whatever the size of the result.
//
// Run refuses, before it connects, a rows-per-page value other than -1 or 1 and more, a prefix
// that is not a plain file name start, and a missing include file; after connecting it fails on
// a SELECT that does not execute or returns no columns, a fetch error and a page that cannot be
// written. Failure() says why, in a text fit for a message box.
#include "ExactValueText.h"
#include "HTMLFmt.h"
#include "HTMLIncludes.h"
#include "NulTextMark.h"
#include "Host.h"
#include "PlaceholderText.h"

#include <sql.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

class TBlockFetch;
class TDereviDB;
class TFileReplacement;

// Why `prefix` cannot name pages inside the target folder ("/" or "\" in it), or an empty text.
std::string PagePrefixFailure(const std::string& prefix);
// Why `rows` is no rows-per-page value (-1, or 1 and more), or an empty text.
std::string RowsPerPageFailure(long rows);

class TXFerHTMLData {
 public:
  // `form` receives WM_TASK_PROGRESS code 0 with the status texts; none for a batch run.
  explicit TXFerHTMLData(MessageReceiver* form);
  ~TXFerHTMLData();
  TXFerHTMLData(const TXFerHTMLData&) = delete;
  TXFerHTMLData& operator=(const TXFerHTMLData&) = delete;

  // With `connection` (kept open) the run uses it; without, it opens a quiet connection of its
  // own with the template's credentials and frees it at the end.
  bool Run(THTMLFmt htmlTemplate, TDereviDB* connection);
  const std::string& Failure() const { return failure_; }
  // The page files written, in order.
  const std::vector<std::string>& PagesWritten() const { return pagesWritten_; }

  THTMLFmt Template;
  TDereviDB* Connection = nullptr;
  std::vector<std::string> ColumnNames;
  MessageReceiver* Form = nullptr;

 private:
  enum class FetchResult { Row, End, Error };

  bool Fail(const std::string& text);
  bool CheckTemplate();
  bool Connect(TDereviDB* given);
  bool RunQuery();
  void ParseTemplates();
  bool ReadRowsIntoPages();
  bool WritePages();
  bool WriteEmptyPage();
  FetchResult FetchRow();
  FetchResult BlockEnd();
  FetchResult WriteRows(TFileReplacement& page);
  // Appends the current row; false (the run failed) where a value's driver text is not the value.
  bool AppendRow(std::string& line, const TPlaceholderText& rowText);
  void WriteHeldRows(TFileReplacement& page);
  void WriteNavigation(TFileReplacement& page, int number, const std::string& nextName);
  // A filled page, kept under its temporary name until every page is filled.
  bool FinishPage(std::unique_ptr<TFileReplacement> page, const std::string& name);
  // Renames the finished pages into place; when one cannot be, the pages renamed before it go too.
  bool PublishPages();
  std::string PageFailure(const std::string& name, const TFileReplacement& page) const;
  void SendProgress(const std::string& text);
  std::string PageName(int number) const;
  std::string LastPageName() const;
  std::string PagePath(const std::string& name) const;
  std::string Link(THTMLFmt::Field image, const std::string& caption, const char* imageTail) const;

  std::unique_ptr<TDereviDB> ownConnection_;
  THTMLIncludes includes_;
  std::string failure_;
  std::vector<std::string> pagesWritten_;
  std::vector<std::pair<std::unique_ptr<TFileReplacement>, std::string>> finishedPages_;
  // The templates with their places found once per run: the heading row, even and odd rows and
  // cells.
  std::string headingRow_;
  std::vector<TPlaceholderText> rowTexts_;
  std::vector<TPlaceholderText> cellTexts_;
  // The columns read as bytes and shown as hexadecimal literals.
  std::vector<bool> bytes_;
  // How each column's exact text comes from its driver's; the rows appended so far.
  std::vector<TExactValueText> rules_;
  TNulTextMark nulMark_;
  std::string exact_;
  long rowsAppended_ = 0;
  // The rows not yet handed to the page file; kept with its memory from page to page.
  std::string rows_;
  // The rows read in blocks; the current row of the current block; the block's fetch result.
  TBlockFetch* block_ = nullptr;
  SQLULEN blockRow_ = 0;
  SQLRETURN blockResult_ = SQL_SUCCESS;
};
