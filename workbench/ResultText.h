#pragma once
// TResultText: the read-only text view of query results and messages. Lines are kept in compact
// chunks of UTF-8 and only the visible ones are drawn, so a result of many thousand lines costs
// little more than its text and appending stays fast. Offers what users do with result text:
// scrolling, selecting with mouse and keys, select all and copy.
#include "ByteChunks.h"

#include <QAbstractScrollArea>
#include <QTextLine>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class QTextLayout;

class TResultText final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TResultText(QWidget* parent = nullptr);
  ~TResultText() override;

  void AppendLine(std::string_view utf8);
  void Clear();
  // Replaces the contents with `text` cut into lines at line feeds (a CR before one is dropped).
  void SetText(const QString& text);
  // The lines joined with line feeds.
  QString Text() const;
  int LineCount() const { return int(lines_.size()); }
  QString Line(int index) const;
  // Bytes held for the lines (texts and their bookkeeping; trailing blanks are only counted).
  std::size_t MemoryUsed() const;

  void SelectAll();
  QString SelectedText() const;
  void Copy() const;
  // Selects and shows the next occurrence of `text` in any letter case, searching from the end of
  // the selection (from the start without one); false when none follows.
  bool FindNext(const QString& text);
  // The caret (the moving end of the selection): line from 0 and character position in it from 0.
  int CaretLine() const { return caret_.line; }
  int CaretColumn() const { return caret_.column; }

 signals:
  void SelectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // A line's text without its trailing blanks, which are counted instead: result columns are
  // padded to their width, and a short value in a wide column is mostly blanks.
  struct LineRef {
    TByteChunks::Place place;
    std::uint32_t length = 0;  // bytes kept
    std::uint32_t blanks = 0;  // trailing blanks not kept
    std::uint32_t characters = 0;  // blanks included
  };
  struct Position {
    int line = 0;
    int column = 0;
    bool operator<(const Position& other) const {
      return line != other.line ? line < other.line : column < other.column;
    }
    bool operator==(const Position&) const = default;
  };

  std::string_view LineView(int index) const;
  Position PositionAt(const QPoint& point) const;
  void MoveCaret(Position to, bool extend);
  void ScheduleLayout();
  void UpdateScrollBars();
  int LineHeight() const;
  int CharWidth() const;
  // Lays `layout` (one result line) out as one line, as it is drawn; returns that line.
  QTextLine LayOut(QTextLayout& layout) const;

  std::deque<LineRef> lines_;
  TByteChunks bytes_;
  int widestLine_ = 0;  // characters
  int widestIndex_ = 0;  // the line with the most characters
  Position anchor_;
  Position caret_;
  QTimer layoutTimer_;
};
