/*
 * Builds report pages as lists of drawing operations: each drawing call appends to the open page,
 * which Page() creates on demand. PageHeader, FinishPage and PrintList combine these calls into
 * the report's repeated structure. PrintList goes through ListTop and ListHeadings, so a list that
 * runs past kLastRowTop continues on a fresh page under a header marked as continued. Page numbers
 * come from the number of pages when FinishPage runs.
 */
#include "ReportLayout.h"

#include <utility>

namespace {

constexpr TReportFont kDateFont{TReportTypeface::TimesNewRoman, 9, false, true, false};
constexpr TReportFont kTitleFont{TReportTypeface::Arial, 12, true, true, false};
constexpr TReportFont kHeadingFont{TReportTypeface::Arial, 8, true, false, true};
constexpr TReportFont kPageNumberFont{TReportTypeface::Arial, 10, false, false, false};
constexpr TReportRect kPageNumberBox{6000, 10150, TReportLayout::kRight, 10500};

bool HasHeadings(const TReportList& list) {
  for (const TReportColumn& column : list.columns)
    if (!column.heading.empty()) return true;
  return false;
}

}  // namespace

TReportPoint TextOrigin(const TReportRect& rect, THorzAlign horz, TVertAlign vert, int width,
                        int height) {
  // dx and dy are offsets from the rectangle's corner; e.g. for {1000, 1000, 7500, 1200} and text
  // 1000 wide, Left gives x 1010, Center 1000 + 3250 - 500 = 3750, Right 1000 + 5500 = 6500.
  int dx = rect.left / 100;
  if (horz == THorzAlign::Center) dx = (rect.right - rect.left) / 2 - width / 2;
  if (horz == THorzAlign::Right) dx = rect.right - width - rect.left;
  int dy = rect.top / 100;
  if (vert == TVertAlign::Center) dy = (rect.bottom - rect.top) / 2 - height / 2;
  if (vert == TVertAlign::Bottom) dy = rect.bottom - height - rect.top;
  return {rect.left + dx, rect.top + dy};
}

TReportLayout::TReportLayout(std::string date) : date_(std::move(date)) {}

TReportPage& TReportLayout::Page() {
  // pages_.back() is the open page; after FinishPage or ClosePage, the next drawing starts a new
  // one.
  if (!pageOpen_) {
    pages_.emplace_back();
    pageOpen_ = true;
  }
  return pages_.back();
}

void TReportLayout::Text(const TReportRect& rect, THorzAlign horz, TVertAlign vert,
                         const TReportFont& font, const std::string& text) {
  Page().push_back(TReportTextInRect{rect, horz, vert, false, font, text});
}

void TReportLayout::WrappedText(const TReportRect& rect, const TReportFont& font,
                                const std::string& text) {
  Page().push_back(TReportTextInRect{rect, THorzAlign::Left, TVertAlign::Top, true, font, text});
}

void TReportLayout::TextAt(TReportPoint at, const TReportFont& font, const std::string& text, int width) {
  Page().push_back(TReportTextAt{at, font, text, width});
}

void TReportLayout::Line(TReportPoint from, TReportPoint to, int penWidth) {
  Page().emplace_back(std::in_place_type<TReportLine>, TReportLine{from, to, penWidth});
}

void TReportLayout::PageHeader(int y, const std::string& title, bool continued) {
  // The date band (y to y+200) and the title band (y+100 to y+600) overlap, each centred
  // vertically in its own; the rule at y+500 lies above y+kHeaderHeight, where headings start.
  Text({kLeft, y, kRight, y + 200}, THorzAlign::Left, TVertAlign::Center, kDateFont, date_);
  Text({kLeft, y + 100, kRight, y + kHeaderHeight}, THorzAlign::Left, TVertAlign::Center,
       kTitleFont, continued ? title + "     Continued..." : title);
  Line({kLeft, y + 500}, {kRight, y + 500}, kRulePen);
}

void TReportLayout::FinishPage() {
  if (!pageOpen_) return;
  Line({kLeft, kFooterRule}, {kRight, kFooterRule}, kRulePen);
  // The number is the page count, which is this page's number because the open page is always the
  // last in pages_.
  Text(kPageNumberBox, THorzAlign::Right, TVertAlign::Center, kPageNumberFont,
       "Page " + std::to_string(pages_.size()));
  pageOpen_ = false;
}

void TReportLayout::ClosePage() { pageOpen_ = false; }

int TReportLayout::ListHeadings(int y, const TReportList& list, bool continued) {
  PageHeader(y, list.title, continued);
  y += kHeaderHeight;
  // A list without headings puts its first row right under the header, with no gap.
  if (!HasHeadings(list)) return y;
  for (const TReportColumn& column : list.columns) TextAt({column.x, y}, kHeadingFont, column.heading);
  // The first page uses the list's own firstGap; continuation pages use the fixed kHeadingGap.
  return y + (continued ? kHeadingGap : list.firstGap);
}

int TReportLayout::ListTop(int y, const TReportList& list) {
  // A header too close to the foot would print over the footer with none of its rows below it.
  const int firstRow = y + kHeaderHeight + (HasHeadings(list) ? list.firstGap : 0);
  // E.g. at y 9500 with headings and a firstGap of 300, the first row would fall at 10400 > 10000,
  // so the list starts at the next page's top.
  if (firstRow > kLastRowTop) {
    FinishPage();
    y = kTop;
  }
  return ListHeadings(y, list, false);
}

int TReportLayout::PrintList(int y, const TReportList& list) {
  y = ListTop(y, list);
  for (const std::vector<std::string>& row : list.rows) {
    // The check comes before each row, so a row may start at kLastRowTop itself; a continuation
    // page with headings holds 41 rows, from 1900 to 9900.
    if (y > kLastRowTop) {
      FinishPage();
      y = ListHeadings(kTop, list, true);
    }
    // Cells beyond the list's columns are dropped, and short rows leave later columns empty.
    for (std::size_t column = 0; column < row.size() && column < list.columns.size(); ++column) {
      const int x = list.columns[column].x;
      // A cell ends kCellGap before the next column, and the last runs to kRight; e.g. columns at
      // 1000 and 3000 give the first cell a width of 1950.
      const int end = column + 1 < list.columns.size() ? list.columns[column + 1].x - kCellGap : kRight;
      TextAt({x, y}, list.rowFont, row[column], end - x);
    }
    y += kRowPitch;
  }
  return y;
}
