/*
 * Holds result lines as UTF-8 in TByteChunks, one small LineRef each, with trailing blanks
 * stripped and counted. Only the lines the vertical scroll bar puts in view are drawn. AppendLine
 * defers the scroll-bar ranges to a 50 ms timer, while SetText and Clear update them at once. The
 * selection is an anchor and a caret; mouse, keys, SelectAll and FindNext all move them through
 * MoveCaret, which clamps and scrolls. Every pixel position comes from LayOut.
 */
#include "ResultText.h"

#include "Glob.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// How often lines that arrived are laid out while a result fills.
constexpr int kLayoutMs = 50;
constexpr int kMargin = 3;
// A result line is never wrapped.
constexpr qreal kUnlimitedWidth = 1 << 24;

// The length of a line without its trailing blanks. A line's last column is padded to its width,
// often hundreds of blanks after a short value, so they are passed over eight at a time.
std::size_t LengthWithoutTrailingBlanks(std::string_view line) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;
  std::size_t end = line.size();
  // Steps back eight bytes at a time while a whole word is blanks; memcpy reads the word without
  // needing alignment. Example: "ab" and ten blanks (12 bytes) stops here at end 4, and the loop
  // below leaves 2.
  for (std::uint64_t word = 0; end >= sizeof word; end -= sizeof word) {
    std::memcpy(&word, line.data() + end - sizeof word, sizeof word);
    if (word != kEightBlanks) break;
  }
  while (end > 0 && line[end - 1] == ' ') --end;
  return end;
}

}  // namespace

TResultText::TResultText(QWidget* parent) : QAbstractScrollArea(parent) {
  QFont font("Courier New");
  font.setPointSize(8);
  font.setStyleHint(QFont::TypeWriter);
  setFont(font);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  layoutTimer_.setSingleShot(true);
  layoutTimer_.setInterval(kLayoutMs);
  connect(&layoutTimer_, &QTimer::timeout, this, &TResultText::UpdateScrollBars);
}

TResultText::~TResultText() = default;

void TResultText::AppendLine(std::string_view utf8) {
  // Only the text before the trailing blanks is stored; the blank count lets Line rebuild them.
  const std::string_view text = utf8.substr(0, LengthWithoutTrailingBlanks(utf8));
  const std::size_t blanks = utf8.size() - text.size();
  const LineRef ref{bytes_.Add(text), std::uint32_t(text.size()), std::uint32_t(blanks),
                    std::uint32_t(CharacterCount(text) + blanks)};
  lines_.push_back(ref);
  // Strictly greater, so the first of equally long lines stays the widest; UpdateScrollBars lays
  // out only that line to size the horizontal bar.
  if (int(ref.characters) > widestLine_) {
    widestLine_ = int(ref.characters);
    widestIndex_ = LineCount() - 1;
  }
  // Appends come in bursts while a result fills, and the timer turns a burst into one scroll-bar
  // update.
  ScheduleLayout();
}

void TResultText::Clear() {
  lines_.clear();
  bytes_.Clear();
  widestLine_ = 0;
  widestIndex_ = 0;
  anchor_ = caret_ = Position{};
  UpdateScrollBars();
  emit SelectionChanged();
}

void TResultText::SetText(const QString& text) {
  Clear();
  // An empty text gives no lines, while any other text gives one line more than it has line feeds:
  // "a\n" becomes "a" and an empty line.
  if (text.isEmpty()) return;
  const QByteArray bytes = text.toUtf8();
  std::string_view rest(bytes.constData(), std::size_t(bytes.size()));
  for (;;) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    AppendLine(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  UpdateScrollBars();
}

std::string_view TResultText::LineView(int index) const {
  if (index < 0 || index >= LineCount()) return {};
  const LineRef& ref = lines_[std::size_t(index)];
  return bytes_.View(ref.place, ref.length);
}

QString TResultText::Line(int index) const {
  if (index < 0 || index >= LineCount()) return {};
  const std::string_view text = LineView(index);
  QString line = QString::fromUtf8(text.data(), qsizetype(text.size()));
  line.append(QString(qsizetype(lines_[std::size_t(index)].blanks), u' '));
  return line;
}

QString TResultText::Text() const {
  QString text;
  for (int i = 0; i < LineCount(); ++i) {
    if (i > 0) text += '\n';
    text += Line(i);
  }
  return text;
}

std::size_t TResultText::MemoryUsed() const {
  return lines_.size() * sizeof(LineRef) + bytes_.Capacity();
}

// ---------------------------------------------------------------- selection

void TResultText::SelectAll() {
  anchor_ = Position{};
  const int last = std::max(LineCount() - 1, 0);
  // With no lines the caret stays at {0,0}, equal to the anchor, so nothing is selected; otherwise
  // it ends at the last line's character count, blanks included.
  caret_ = Position{last, int(LineCount() ? lines_[std::size_t(last)].characters : 0)};
  viewport()->update();
  emit SelectionChanged();
}

QString TResultText::SelectedText() const {
  // The anchor lies after the caret when selecting backwards; ordering by line, then column, gives
  // the span.
  const Position from = std::min(anchor_, caret_);
  const Position to = std::max(anchor_, caret_);
  if (from == to) return {};
  QString text;
  for (int line = from.line; line <= to.line && line < LineCount(); ++line) {
    const QString whole = Line(line);
    const int begin = line == from.line ? from.column : 0;
    const int end = line == to.line ? to.column : int(whole.size());
    if (line > from.line) text += '\n';
    text += whole.mid(begin, std::max(end - begin, 0));
  }
  return text;
}

void TResultText::Copy() const {
  const QString text = SelectedText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

bool TResultText::FindNext(const QString& text) {
  if (text.isEmpty()) return false;
  // Searching from the selection's later end means a second call after a match finds the next one,
  // not the same one.
  const Position from = anchor_ == caret_ ? Position{} : std::max(anchor_, caret_);
  for (int line = from.line; line < LineCount(); ++line) {
    const qsizetype at = Line(line).indexOf(text, line == from.line ? from.column : 0, Qt::CaseInsensitive);
    if (at < 0) continue;
    // The anchor goes to the match start and the caret to its end, so the match is selected and
    // scrolled into view.
    MoveCaret({line, int(at)}, false);
    MoveCaret({line, int(at + text.size())}, true);
    return true;
  }
  return false;
}

void TResultText::MoveCaret(Position to, bool extend) {
  to.line = std::clamp(to.line, 0, std::max(LineCount() - 1, 0));
  to.column = std::clamp(to.column, 0, int(Line(to.line).size()));
  caret_ = to;
  if (!extend) anchor_ = to;
  // Keep the caret in sight.
  const int visibleLines = std::max(viewport()->height() / LineHeight(), 1);
  QScrollBar* vertical = verticalScrollBar();
  if (to.line < vertical->value()) vertical->setValue(to.line);
  else if (to.line >= vertical->value() + visibleLines) vertical->setValue(to.line - visibleLines + 1);
  viewport()->update();
  emit SelectionChanged();
}

TResultText::Position TResultText::PositionAt(const QPoint& point) const {
  // Whole rows below the margin, counted from the first shown line and capped at the last line, so
  // clicks under the text hit it.
  const int line = std::min(verticalScrollBar()->value() + std::max(point.y() - kMargin, 0) / LineHeight(),
                            std::max(LineCount() - 1, 0));
  QTextLayout layout(Line(line), font(), viewport());
  const QTextLine laidOut = LayOut(layout);
  // Turns the pointer into text coordinates: the margin is removed and the horizontal scroll added
  // back.
  const double x = point.x() - kMargin + horizontalScrollBar()->value();
  return {line, laidOut.xToCursor(x, QTextLine::CursorBetweenCharacters)};
}

void TResultText::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  MoveCaret(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TResultText::mouseMoveEvent(QMouseEvent* event) {
  // Dragging moves only the caret, so the anchor stays where the press put it.
  if (event->buttons() & Qt::LeftButton) MoveCaret(PositionAt(event->position().toPoint()), true);
}

void TResultText::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll)) return SelectAll();
  if (event->matches(QKeySequence::Copy)) return Copy();
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const int page = std::max(viewport()->height() / LineHeight(), 1);
  Position to = caret_;
  switch (event->key()) {
    case Qt::Key_Up: --to.line; break;
    case Qt::Key_Down: ++to.line; break;
    // Left at column 0 stays there, because MoveCaret clamps; it does not go to the previous line.
    case Qt::Key_Left: --to.column; break;
    case Qt::Key_Right: ++to.column; break;
    case Qt::Key_PageUp: to.line -= page; break;
    case Qt::Key_PageDown: to.line += page; break;
    case Qt::Key_Home:
      if (event->modifiers() & Qt::ControlModifier) to.line = 0;
      to.column = 0;
      break;
    case Qt::Key_End:
      if (event->modifiers() & Qt::ControlModifier) to.line = LineCount() - 1;
      // The line is clamped first, because Ctrl+End on an empty view sets it to -1.
      to.column = int(Line(std::clamp(to.line, 0, std::max(LineCount() - 1, 0))).size());
      break;
    default: return QAbstractScrollArea::keyPressEvent(event);
  }
  MoveCaret(to, extend);
}

// ---------------------------------------------------------------- drawing

int TResultText::LineHeight() const { return std::max(fontMetrics().lineSpacing(), 1); }

int TResultText::CharWidth() const { return std::max(fontMetrics().averageCharWidth(), 1); }

QTextLine TResultText::LayOut(QTextLayout& layout) const {
  // The font may fall back to one whose characters are not a whole number of pixels wide, or not
  // all as wide: every position is taken from the same layout that draws the line.
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(kUnlimitedWidth);
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  return line;
}

void TResultText::ScheduleLayout() {
  // A running timer is not restarted, so a steady stream of lines is still laid out every 50 ms
  // rather than only after a pause.
  if (!layoutTimer_.isActive()) layoutTimer_.start();
}

void TResultText::UpdateScrollBars() {
  layoutTimer_.stop();
  const int visibleLines = std::max(viewport()->height() / LineHeight(), 1);
  // The top line can go as far as the last full page: 1000 lines with 40 visible gives 0 to 960.
  verticalScrollBar()->setRange(0, std::max(LineCount() - visibleLines, 0));
  verticalScrollBar()->setPageStep(visibleLines);
  QTextLayout widest(Line(widestIndex_), font(), viewport());
  // The widest line's width plus one character and both margins: 400 px, a 7 px character and
  // margins of 3 give 413, so a 300 px viewport scrolls 0 to 113.
  const int width = int(std::ceil(LayOut(widest).naturalTextWidth())) + CharWidth() + 2 * kMargin;
  horizontalScrollBar()->setRange(0, std::max(width - viewport()->width(), 0));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(CharWidth());
  viewport()->update();
}

void TResultText::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TResultText::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().base());
  const int height = LineHeight();
  const int first = verticalScrollBar()->value();
  // Two more than fit whole, so a partly visible line at the bottom is still drawn; the loop also
  // stops at the last line.
  const int count = viewport()->height() / height + 2;
  const int left = kMargin - horizontalScrollBar()->value();
  const Position from = std::min(anchor_, caret_);
  const Position to = std::max(anchor_, caret_);
  painter.setPen(palette().text().color());
  for (int i = 0; i < count && first + i < LineCount(); ++i) {
    const int line = first + i;
    const int top = kMargin + i * height;
    QTextLayout layout(Line(line), font(), viewport());
    const QTextLine laidOut = LayOut(layout);
    // The highlight of a line inside the ordered span is filled before the text is drawn, so the
    // glyphs stay on top.
    if (!(from == to) && line >= from.line && line <= to.line) {
      const double begin = line == from.line ? laidOut.cursorToX(from.column) : 0;
      // A selection that goes on past the line's end covers its line break too.
      const double end = line == to.line ? laidOut.cursorToX(to.column) : laidOut.naturalTextWidth() + CharWidth();
      painter.fillRect(QRectF(left + begin, top, std::max(end - begin, 0.0), height), palette().highlight());
    }
    layout.draw(&painter, QPointF(left, top));
    if (hasFocus() && line == caret_.line) {
      const double x = left + laidOut.cursorToX(caret_.column);
      painter.drawLine(QPointF(x, top), QPointF(x, top + height - 1));
    }
  }
}
