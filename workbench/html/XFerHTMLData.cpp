/*
 * Publishes one template's query as linked HTML pages. Run checks the template, takes the given
 * connection or opens one, executes the SELECT and gives each shown column a rule. Rows are then
 * fetched block by block: FetchRow steps through the current block, WriteRows fills one page, and
 * WritePages holds each page until the next one shows whether a Next link is due. Pages go to
 * temporary files, and PublishPages commits them under their names only once every page is
 * finished. Any failure stops the run and keeps its text in failure_.
 */
#include "XFerHTMLData.h"

#include "BlockFetch.h"
#include "Glob.h"
#include "HtmlText.h"
#include "SourceRoutes.h"
#include "TemplateBytes.h"
#include "Todbc.h"
#include "TodbcExecute.h"

#include <sql.h>

#include <cstdio>

namespace {

using Field = THTMLFmt::Field;

constexpr const char* kPlaceholder = "::DATA";
// Values of up to 515 bytes reach the page, so none is read again: the bound buffer holds that
// much text and a terminator, or the bytes of a literal that long.
constexpr SQLLEN kShownCharacters = 515;
constexpr SQLLEN kValueBuffer = kShownCharacters + 1;
// 4 << 20 is 4 MiB of block buffers, handed to TBlockFetch together with a limit of 1000 rows per
// block.
constexpr std::size_t kBlockBufferBytes = 4 << 20;
constexpr SQLULEN kMaxRowsPerBlock = 1000;
// Rows are gathered in one buffer that every page reuses and written in pieces of this size.
constexpr std::size_t kRowBytesPerWrite = std::size_t(1) << 16;

std::string Line(const std::string& text) { return text + "\r\n"; }

// A heading cell's line: the template with the (escaped) name at its place.
void AppendHeadingCell(std::string& out, const TPlaceholderText& text, std::string_view value) {
  out += text.Before();
  if (text.HasPlace()) {
    out += value;
    out += text.After();
  }
  out += "\r\n";
}

}  // namespace

std::string PagePrefixFailure(const std::string& prefix) {
  if (prefix.find_first_of("/\\") == std::string::npos) return {};
  return "The file name prefix \"" + prefix +
         "\" may not hold \"/\" or \"\\\": the pages are written into the target folder only.";
}

std::string RowsPerPageFailure(long rows) {
  // -1 puts every row on one page; 0 and every other negative count are refused, e.g. "... not
  // 0.".
  if (rows == -1 || rows >= 1) return {};
  return "The number of records per page must be at least 1 (or -1 for one page), not " +
         std::to_string(rows) + ".";
}

TXFerHTMLData::TXFerHTMLData(MessageReceiver* form) : Form(form) {}

TXFerHTMLData::~TXFerHTMLData() = default;

bool TXFerHTMLData::Run(THTMLFmt htmlTemplate, TDereviDB* connection) {
  Template = std::move(htmlTemplate);
  failure_.clear();
  pagesWritten_.clear();
  ColumnNames.clear();
  // The template checks come first, so a bad row count, prefix or include file fails the run
  // before any connection is made.
  if (!CheckTemplate() || !Connect(connection)) return false;
  const bool ok = RunQuery();
  finishedPages_.clear();  // a failed run's pages go with their temporary files
  // A connection opened for this run is closed here; a connection that was passed in is only
  // forgotten.
  ownConnection_.reset();
  Connection = nullptr;
  return ok;
}

bool TXFerHTMLData::Fail(const std::string& text) {
  failure_ = WriteDebugLog(text);
  return false;
}

bool TXFerHTMLData::CheckTemplate() {
  std::string failure = RowsPerPageFailure(Template.GetRowsPerPage());
  if (failure.empty()) failure = PagePrefixFailure(Template.Get(Field::Prefix));
  if (failure.empty())
    failure = ReadIncludeFiles(Template.Get(Field::HeaderFile), Template.Get(Field::FooterFile),
                               includes_);
  return failure.empty() || Fail(failure);
}

bool TXFerHTMLData::Connect(TDereviDB* given) {
  if (given) {
    Connection = given;
    // A connection that was passed in must already be connected; it is used as it is.
    return Connection->Connected || Fail("Database connection has not been established");
  }
  SendProgress("Establishing database connection.");
  // A template is replayed unattended as well: its empty user name is the login it was made with.
  ownConnection_ = std::make_unique<TDereviDB>(Form, Template.Get(Field::User),
                                               Template.GetPassword(),
                                               Template.Get(Field::DataSource), true,
                                               TDereviDB::EmptyUser::IsLogin);
  Connection = ownConnection_.get();
  return Connection->Connected ||
         Fail("Could not connect to the data source \"" + Template.Get(Field::DataSource) + "\".");
}

bool TXFerHTMLData::RunQuery() {
  // A failed execution leaves its diagnostics, and only those, in ErrorList. A statement that
  // cannot be read as the server's text runs as it is: its columns the driver gives changed are
  // refused.
  const SQLRETURN rc = RunForExactText(*Connection, Template.SelectText);
  // Every return except plain success or no data is logged, including success with info; only a
  // real failure ends the run.
  if (rc != SQL_SUCCESS && rc != SQL_NO_DATA)
    WriteDebugLog(Connection->ReportError(rc, SQL_HANDLE_STMT, Connection->hStmt));
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    const std::string reason =
        Connection->ErrorList.empty() ? std::string() : ": " + Connection->ErrorList.front().Message;
    // Only the first diagnostic is shown, after a colon; with none, the text ends at "executed".
    return Fail("The query could not be executed" + reason);
  }
  const int columns = Connection->NumResultCols();
  if (columns <= 0) {
    // Each refusal after execution closes the query first, so no open statement outlives the
    // failure.
    Connection->CloseQuery();
    return Fail("The query did not return any data");
  }
  // Bytes are written as their literal, whatever a driver's text of them is (raw bytes, NUL
  // bytes ending the value).
  const std::string dbms = Connection->GetDBMSName();
  bytes_.clear();
  rules_.clear();
  rowsAppended_ = 0;
  nulMark_ = TNulTextMark(Connection->hStmt, SQLSMALLINT(columns), dbms);
  // Only the first nulMark_.Shown() columns are named, shown and given a rule, and a column its
  // rule refuses fails the run before any row is read.
  for (int column = 1; column <= nulMark_.Shown(); ++column) {
    TResultColumn described;
    Connection->GetColumnNameAndType(column, described.DisplaySize, described.Name, described.Type);
    const std::string note = RoundedDoublesNote(dbms, described);
    if (!note.empty()) WriteDebugLog(note);
    ColumnNames.push_back(described.Name);
    bytes_.push_back(ReadsAsBytes(described.Type, dbms));
    rules_.emplace_back(Connection->hStmt, SQLUSMALLINT(column), dbms);
    if (const std::string refusal = rules_.back().Refusal(described.Name); !refusal.empty()) {
      Connection->CloseQuery();
      return Fail(refusal);
    }
  }
  if (const std::string refusal = nulMark_.Refusal(ColumnNames); !refusal.empty()) {
    Connection->CloseQuery();
    return Fail(refusal);
  }
  ParseTemplates();
  const bool ok = ReadRowsIntoPages();
  Connection->CloseQuery();
  return ok;
}

bool TXFerHTMLData::ReadRowsIntoPages() {
  std::vector<SQLLEN> buffers;
  // A bytes column gets room for the raw bytes whose literal is 515 characters long, and any other
  // column gets 516 bytes for the text and its terminator; a marked result binds one more buffer
  // of kNulMarkBytes after the shown columns.
  for (const bool bytes : bytes_)
    buffers.push_back(bytes ? HexLiteralBytesShown(kShownCharacters) : kValueBuffer);
  if (nulMark_.Marked()) buffers.push_back(kNulMarkBytes);
  TBlockFetch block(Connection->hStmt, buffers, kBlockBufferBytes, kMaxRowsPerBlock,
                    Connection->DriverRowsPerFetch);
  for (std::size_t column = 0; column < bytes_.size(); ++column)
    if (bytes_[column]) block.ReadAsBytes(SQLSMALLINT(column));
  const SQLRETURN rc = block.Bind();
  if (!SQL_SUCCEEDED(rc))
    return Fail("Reading the query's rows failed: " +
                Connection->ReportError(rc, SQL_HANDLE_STMT, Connection->hStmt));
  // block_ points at this local object only while WritePages runs, and it is cleared before that
  // object goes out of scope.
  block_ = &block;
  // The block before the first is empty: the first step fetches.
  blockRow_ = SQLULEN(-1);
  blockResult_ = SQL_SUCCESS;
  const bool ok = WritePages();
  block_ = nullptr;
  return ok;
}

void TXFerHTMLData::ParseTemplates() {
  // The heading row is built once per run from the escaped column names; in rowTexts_ and
  // cellTexts_, index 0 is even and index 1 is odd.
  headingRow_ = Line("<tr>");
  const TPlaceholderText heading(Template.Get(Field::HeadingCell), kPlaceholder);
  for (const std::string& name : ColumnNames)
    AppendHeadingCell(headingRow_, heading, HtmlEscape(name));
  headingRow_ += Line("</tr>");
  rowTexts_ = {TPlaceholderText(Template.Get(Field::EvenRow), kPlaceholder),
               TPlaceholderText(Template.Get(Field::OddRow), kPlaceholder)};
  cellTexts_ = {TPlaceholderText(Template.Get(Field::EvenColumn), kPlaceholder),
                TPlaceholderText(Template.Get(Field::OddColumn), kPlaceholder)};
}

// Steps to the next row of the current block, fetching the next block after its last row. The
// rows a failing block read come first; the failure ends the run where that block's good rows
// end, as a fetch of row after row stops at the failing row.
TXFerHTMLData::FetchResult TXFerHTMLData::FetchRow() {
  // blockRow_ starts at SQLULEN(-1), so the first increment wraps to 0, which is not below the
  // empty block's 0 rows and so triggers the first fetch.
  if (++blockRow_ >= block_->Rows()) {
    // After the last row of a block whose fetch did not succeed, no further block is fetched;
    // BlockEnd turns that result into End or Error.
    if (blockResult_ != SQL_SUCCESS && blockResult_ != SQL_SUCCESS_WITH_INFO) return BlockEnd();
    blockResult_ = block_->Next();
    blockRow_ = 0;
    if (block_->Rows() == 0) return BlockEnd();
  }
  // A failed row marks the block as failed, so no row after it is shown.
  if (!block_->RowFailed(blockRow_)) return FetchResult::Row;
  blockResult_ = SQL_ERROR;
  return BlockEnd();
}

TXFerHTMLData::FetchResult TXFerHTMLData::BlockEnd() {
  // SQL_NO_DATA and any success, including success with info, end the rows normally; every other
  // result is reported as a failure.
  if (blockResult_ == SQL_NO_DATA || SQL_SUCCEEDED(blockResult_)) return FetchResult::End;
  Fail("Reading the query's rows failed: " +
       Connection->ReportError(blockResult_, SQL_HANDLE_STMT, Connection->hStmt));
  return FetchResult::Error;
}

bool TXFerHTMLData::WritePages() {
  FetchResult next = FetchRow();
  if (next == FetchResult::Error) return false;
  // An empty result still publishes a page: the last page's file, holding a single message row and
  // no navigation.
  if (next == FetchResult::End) return WriteEmptyPage();
  ProcessPendingMessages();
  // The page before the current one waits for it: its Next link names the current page's file,
  // which is the last page's when no row follows the current page.
  std::unique_ptr<TFileReplacement> held;
  // With 2 rows per page and 5 rows: p1 is held until page 2 shows that rows follow, then gets a
  // Next link to p2. p2 gets a Next link to pLast. Page 3 ends the rows, gets no Next or Last
  // link, and is finished and published as pLast.htm.
  for (int number = 1;; ++number) {
    SendProgress("Processing page number " + std::to_string(number));
    ProcessPendingMessages();
    auto page = std::make_unique<TFileReplacement>(PagePath(PageName(number)), FileAccess::Public);
    page->Write(includes_.Header);
    next = WriteRows(*page);
    if (next == FetchResult::Error) return false;
    const bool last = next == FetchResult::End;
    const std::string name = last ? LastPageName() : PageName(number);
    if (held) {
      WriteNavigation(*held, number - 1, name);
      // Finishing only moves the held page into finishedPages_; no page file is replaced until
      // PublishPages commits all of them.
      if (!FinishPage(std::move(held), PageName(number - 1))) return false;
    }
    if (last) {
      WriteNavigation(*page, number, {});
      return FinishPage(std::move(page), name) && PublishPages();
    }
    held = std::move(page);
  }
}

bool TXFerHTMLData::WriteEmptyPage() {
  auto page = std::make_unique<TFileReplacement>(PagePath(LastPageName()), FileAccess::Public);
  page->Write(includes_.Header);
  page->Write(Line("<tr><td>Query did not return any records </td></tr>"));
  page->Write(Line(includes_.Footer));
  return FinishPage(std::move(page), LastPageName()) && PublishPages();
}

TXFerHTMLData::FetchResult TXFerHTMLData::WriteRows(TFileReplacement& page) {
  page.Write(headingRow_);
  const long rowsPerPage = Template.GetRowsPerPage();
  FetchResult next = FetchResult::Row;
  // A negative count, where only -1 passes the checks, sets no row limit. row % 2 restarts on each
  // page, so each page's first row uses the even-row text.
  for (long row = 0; next == FetchResult::Row && (rowsPerPage < 0 || row < rowsPerPage); ++row) {
    if (!AppendRow(rows_, rowTexts_[std::size_t(row % 2)])) return FetchResult::Error;
    // Rows gather in rows_ and are flushed to the page once they reach 64 KiB, and always at the
    // end of the page.
    if (rows_.size() >= kRowBytesPerWrite) WriteHeldRows(page);
    next = FetchRow();
  }
  WriteHeldRows(page);
  return next;
}

void TXFerHTMLData::WriteHeldRows(TFileReplacement& page) {
  page.Write(rows_);
  rows_.clear();
}

bool TXFerHTMLData::AppendRow(std::string& line, const TPlaceholderText& rowText) {
  // rowsAppended_ counts rows across all pages, starting at 1, and is the row number in every
  // refusal text.
  ++rowsAppended_;
  if (const std::string refusal = nulMark_.RowRefusal(*block_, blockRow_, rowsAppended_, ColumnNames); !refusal.empty())
    return Fail(refusal);
  line += rowText.Before();
  // A row text without the placeholder shows no cells at all, only its own text and the line
  // break.
  if (rowText.HasPlace()) {
    for (std::size_t column = 0; column < ColumnNames.size(); ++column) {
      // Cell texts alternate by column, and the first column takes the even-column text.
      const TPlaceholderText& cell = cellTexts_[column % 2];
      line += cell.Before();
      if (!cell.HasPlace()) continue;
      const SQLSMALLINT c = SQLSMALLINT(column);
      std::string_view value = block_->Value(blockRow_, c);
      std::string reason;
      // given keeps the value as it was read, for the message, because Apply may change value.
      const std::string_view given = value;
      if (!block_->IsNull(blockRow_, c) && !rules_[column].Apply(value, exact_, reason))
        return Fail(NotTheValueText(rowsAppended_, ColumnNames[column], given, reason));
      if (bytes_[column] && !block_->IsNull(blockRow_, c)) {
        // A non-null bytes value is shown as its literal, cut to kShownCharacters characters.
        const std::string literal = HexLiteral(value);
        AppendHtmlEscaped(line, std::string_view(literal).substr(0, std::size_t(kShownCharacters)));
      } else if (!AppendHtmlEscaped(line, TrimView(value))) {
        return Fail("Row " + std::to_string(rowsAppended_) + ", column " + ColumnNames[column] + ": the value \"" +
                    std::string(value) + "\" holds a byte that is not UTF-8, a NUL or a control character that a "
                    "browser reads as another character, which no page shows as it is.");
      }
      line += cell.After();
    }
    line += rowText.After();
  }
  line += "\r\n";
  return true;
}

void TXFerHTMLData::WriteNavigation(TFileReplacement& page, int number,
                                    const std::string& nextName) {
  page.Write(Line("<tr> <td>&nbsp; </td></tr> "));
  // The navigation cell spans every column, e.g. colspan="3" for three columns.
  page.Write(Line("<tr><td align=\"center\" colspan=\"" + std::to_string(ColumnNames.size()) +
                  "\"> "));
  const auto link = [&page](const std::string& name, const std::string& text) {
    page.Write(Line(" <a href=\"" + UrlPathAttribute(name) + "\">" + text));
  };
  // First and Prev links appear from page 2 on; Next and Last appear only when a following page
  // name is given, so the last page has neither.
  if (number > 1) {
    link(PageName(1), Link(Field::FirstImage, "First page", "> </a> "));
    link(PageName(number - 1), Link(Field::PreviousImage, "Prev page", " > </a> "));
  }
  if (!nextName.empty()) {
    link(nextName, Link(Field::NextImage, "Next page", " > </a> "));
    link(LastPageName(), Link(Field::LastImage, "Last page", " > </a> "));
  }
  page.Write(Line("</td></tr>"));
  page.Write(Line(includes_.Footer));
}

std::string TXFerHTMLData::Link(Field image, const std::string& caption,
                                const char* imageTail) const {
  const std::string path = TrimText(Template.Get(image));
  // Without an image path, the caption is the link's text and is followed by a " |" separator;
  // with one, imageTail closes the img tag and the link.
  if (path.empty()) return caption + " </a> |";
  return "<img src=\"" + UrlPathAttribute(path) + "\" alt=\"" + caption + "\" border=\"0\"" + imageTail;
}

bool TXFerHTMLData::FinishPage(std::unique_ptr<TFileReplacement> page, const std::string& name) {
  if (!page->Finish(false)) return Fail(PageFailure(name, *page));
  finishedPages_.emplace_back(std::move(page), name);
  return true;
}

bool TXFerHTMLData::PublishPages() {
  for (auto& [page, name] : finishedPages_) {
    if (!page->Commit(PagePath(name), false)) {
      // A failed commit deletes the page files this run has already committed before the failure
      // is reported.
      for (const std::string& path : pagesWritten_) std::remove(path.c_str());
      pagesWritten_.clear();
      return Fail(PageFailure(name, *page));
    }
    pagesWritten_.push_back(PagePath(name));
  }
  return true;
}

std::string TXFerHTMLData::PageFailure(const std::string& name, const TFileReplacement& page) const {
  return "Could not write the page file " + PagePath(name) + ": " + page.Failure() + ".";
}

void TXFerHTMLData::SendProgress(const std::string& text) {
  // Progress is sent only when the run has a form; a command-line run sends none.
  if (Form) CurrentHost().SendMessage(*Form, WM_TASK_PROGRESS, 0, std::intptr_t(text.c_str()));
}

// With prefix "q", page 2 is "qp2.htm" and the last page is "qpLast.htm".
std::string TXFerHTMLData::PageName(int number) const {
  return Template.Get(Field::Prefix) + "p" + std::to_string(number) + ".htm";
}

std::string TXFerHTMLData::LastPageName() const { return Template.Get(Field::Prefix) + "pLast.htm"; }

std::string TXFerHTMLData::PagePath(const std::string& name) const {
  std::string folder = Template.Get(Field::TargetFolder);
  if (folder.empty()) return name;
  // A folder "out" gives "out/qp1.htm"; an empty folder leaves the bare name, which is relative to
  // the current folder.
  if (folder.back() != '/') folder += '/';
  return folder + name;
}
