#pragma once
// The catalog report as data: pages of drawing operations in thousandths of an inch, x to the
// right and y downwards from the corner of the paper. TReportLayout writes them the way the
// report's sections need (page header, footer, lists that continue on the next page); a painter
// draws the pages on a printer. Pages open when something is drawn on them, so a page break at
// the very end leaves no blank page behind.
#include <string>
#include <variant>
#include <vector>

enum class TReportTypeface { Arial, TimesNewRoman };

struct TReportFont {
  TReportTypeface face = TReportTypeface::Arial;
  int points = 8;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const TReportFont&) const = default;
};

// Horizontal and vertical alignment in a rectangle, numbered as the report's text calls give them.
enum class THorzAlign { Left = 0, Right = 1, Center = 2 };
enum class TVertAlign { Top = 0, Center = 1, Bottom = 2 };

struct TReportRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TReportRect&) const = default;
};

struct TReportPoint {
  int x = 0, y = 0;
  bool operator==(const TReportPoint&) const = default;
};

// Text placed in a rectangle by its alignment, or word-wrapped inside it.
struct TReportTextInRect {
  TReportRect rect;
  THorzAlign horz = THorzAlign::Left;
  TVertAlign vert = TVertAlign::Top;
  bool wordWrap = false;
  TReportFont font;
  std::string text;
  bool operator==(const TReportTextInRect&) const = default;
};

// Text whose top-left corner is at `at`; with a `width`, cut to it (a list's cell within its column).
struct TReportTextAt {
  TReportPoint at;
  TReportFont font;
  std::string text;
  int width = 0;  // 0: as long as it is
  bool operator==(const TReportTextAt&) const = default;
};

struct TReportLine {
  TReportPoint from, to;
  int penWidth = 1;
  bool operator==(const TReportLine&) const = default;
};

using TReportOp = std::variant<TReportTextInRect, TReportTextAt, TReportLine>;
using TReportPage = std::vector<TReportOp>;

// Where unwrapped text of `width` × `height` starts in `rect`. The left and top alignments keep
// a small margin of a hundredth of the rectangle's own offset.
TReportPoint TextOrigin(const TReportRect& rect, THorzAlign horz, TVertAlign vert, int width,
                        int height);

// One heading of a list and where its column starts.
struct TReportColumn {
  int x = 0;
  std::string heading;
};

// A list under a page header: its title, column headings (none for a plain list of names), the
// gap after the headings the first time, the font of its rows and the rows' texts, one per column.
struct TReportList {
  std::string title;
  std::vector<TReportColumn> columns;
  int firstGap = 0;
  TReportFont rowFont;
  std::vector<std::vector<std::string>> rows;
};

class TReportLayout {
 public:
  // Geometry of every page.
  static constexpr int kLeft = 1000;
  static constexpr int kRight = 7500;
  static constexpr int kTop = 1000;
  static constexpr int kHeaderHeight = 600;
  static constexpr int kHeadingGap = 300;
  static constexpr int kRowPitch = 200;
  static constexpr int kLastRowTop = 10000;  // a row below this starts a new page
  static constexpr int kFooterRule = 10100;
  static constexpr int kRulePen = 7;
  static constexpr int kCellGap = 50;  // between a cut cell and the next column

  // `date` heads every page.
  explicit TReportLayout(std::string date);

  void Text(const TReportRect& rect, THorzAlign horz, TVertAlign vert, const TReportFont& font,
            const std::string& text);
  void WrappedText(const TReportRect& rect, const TReportFont& font, const std::string& text);
  void TextAt(TReportPoint at, const TReportFont& font, const std::string& text, int width = 0);
  void Line(TReportPoint from, TReportPoint to, int penWidth);

  // The date, the title (marked when it continues a list) and a rule, from y down.
  void PageHeader(int y, const std::string& title, bool continued);
  // The list from y: a new page first when not even its first row would fit below the header;
  // its header and headings again on every page it continues on. Returns the y after its last row.
  int PrintList(int y, const TReportList& list);
  // The rule and the page number at the foot of an open page, which then closes.
  void FinishPage();
  // Closes an open page without a footer.
  void ClosePage();

  // The pages drawn so far (an open page included).
  const std::vector<TReportPage>& Pages() const { return pages_; }

 private:
  TReportPage& Page();
  int ListTop(int y, const TReportList& list);
  int ListHeadings(int y, const TReportList& list, bool continued);

  std::string date_;
  std::vector<TReportPage> pages_;
  bool pageOpen_ = false;
};
