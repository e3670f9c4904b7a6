// The result text selects, finds, copies and puts its caret where it draws the characters, for
// each installed monospaced font and a proportional one (the configured font may fall back to any
// of them), also on a screen with a scale factor of 2 (the suite runs twice).
#include "ResultText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QTest>

#include <optional>

namespace {

// A span of pixel columns, in the widget's (logical) coordinates.
struct Span {
  double left = 0;
  double right = 0;
};

class DrawnText {
 public:
  explicit DrawnText(QWidget& viewport) : image_(viewport.grab().toImage()) {
    scale_ = image_.devicePixelRatio();
  }

  // The columns holding glyph pixels (dark on the light base) anywhere in the image.
  std::optional<Span> Ink() const {
    return Find([](const QColor& pixel) { return pixel.lightness() < 128; }, 0, image_.height());
  }
  // The columns painted in `colour`, in the rows of `ink`'s line (around logical row `y`).
  std::optional<Span> Painted(const QColor& colour, double y) const {
    const int row = int(y * scale_);
    return Find(
        [&](const QColor& pixel) {
          return std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                     std::abs(pixel.blue() - colour.blue()) < 30;
        },
        row, row + 1);
  }
  // The rows holding ink: where the line is drawn.
  std::optional<Span> InkRows() const {
    std::optional<Span> rows;
    for (int y = 0; y < image_.height(); ++y)
      for (int x = 0; x < image_.width(); ++x)
        if (image_.pixelColor(x, y).lightness() < 128) {
          if (!rows) rows = Span{y / scale_, y / scale_};
          rows->right = y / scale_;
          break;
        }
    return rows;
  }
  // A column dark over every row from `top` to `bottom` (logical): the caret's line.
  std::optional<double> Caret(double from, double to, double top, double bottom) const {
    for (int x = int(from * scale_); x <= int(to * scale_) && x < image_.width(); ++x) {
      bool whole = true;
      for (int y = int(top * scale_); y <= int(bottom * scale_) && whole; ++y)
        whole = image_.pixelColor(x, y).lightness() < 128;
      if (whole) return x / scale_;
    }
    return std::nullopt;
  }

 private:
  template <typename Match>
  std::optional<Span> Find(Match match, int firstRow, int endRow) const {
    std::optional<Span> span;
    for (int y = std::max(firstRow, 0); y < std::min(endRow, image_.height()); ++y)
      for (int x = 0; x < image_.width(); ++x) {
        if (!match(image_.pixelColor(x, y))) continue;
        if (!span) span = Span{x / scale_, (x + 1) / scale_};
        span->left = std::min(span->left, x / scale_);
        span->right = std::max(span->right, (x + 1) / scale_);
      }
    return span;
  }

  QImage image_;
  double scale_ = 1;
};

void Mouse(QWidget& viewport, QEvent::Type type, QPointF at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, viewport.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(&viewport, &event);
}

class ResultTextDrawing : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!QFontDatabase::families().contains(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    QFont font(GetParam());
    font.setPointSize(8);
    view.setFont(font);
    view.resize(1400, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    advance = QFontMetricsF(font).horizontalAdvance(' ');
    // Characters that show ink, after 53 blanks (the value of a result column far to the right).
    view.SetText(QString(kColumn, ' ') + "x'y" + QString(10, ' '));
    view.clearFocus();  // no caret among the characters' ink
    QTest::qWait(80);
    const DrawnText drawn(*view.viewport());
    const std::optional<Span> found = drawn.Ink();
    const std::optional<Span> rows = drawn.InkRows();
    ASSERT_TRUE(found && rows);
    ink = *found;
    top = rows->left;
    bottom = rows->right;
  }

  // The highlight covers the drawn characters and no more than about a character beside them.
  void ExpectHighlightOnInk() {
    QTest::qWait(20);
    const DrawnText drawn(*view.viewport());
    const std::optional<Span> highlight = drawn.Painted(view.palette().highlight().color(), (top + bottom) / 2);
    ASSERT_TRUE(highlight.has_value());
    EXPECT_LE(highlight->left, ink.left + 0.5);
    EXPECT_GE(highlight->right, ink.right - 0.5);
    EXPECT_GE(highlight->left, ink.left - advance);
    EXPECT_LE(highlight->right, ink.right + advance);
  }

  static constexpr int kColumn = 53;
  TResultText view;
  Span ink;
  double top = 0, bottom = 0;  // the rows of the line's ink
  double advance = 0;
};

TEST_P(ResultTextDrawing, DraggingOverCharactersSelectsAndCopiesThem) {
  QWidget& viewport = *view.viewport();
  const double y = (top + bottom) / 2;
  Mouse(viewport, QEvent::MouseButtonPress, {ink.left - 1, y});
  Mouse(viewport, QEvent::MouseMove, {ink.right + 1, y});
  Mouse(viewport, QEvent::MouseButtonRelease, {ink.right + 1, y});
  EXPECT_EQ(view.SelectedText(), "x'y");
  view.Copy();
  EXPECT_EQ(QApplication::clipboard()->text(), "x'y");
  ExpectHighlightOnInk();
}

TEST_P(ResultTextDrawing, FindHighlightsTheDrawnMatch) {
  ASSERT_TRUE(view.FindNext("X'Y"));
  EXPECT_EQ(view.SelectedText(), "x'y");
  ExpectHighlightOnInk();
}

TEST_P(ResultTextDrawing, CaretStandsWhereTheClickWas) {
  view.setFocus();
  QWidget& viewport = *view.viewport();
  const double y = (top + bottom) / 2;
  // Just after the last drawn character: the caret goes between it and the blank after it.
  Mouse(viewport, QEvent::MouseButtonPress, {ink.right + 1, y});
  Mouse(viewport, QEvent::MouseButtonRelease, {ink.right + 1, y});
  EXPECT_EQ(view.CaretColumn(), kColumn + 3);
  QTest::qWait(20);
  const DrawnText drawn(viewport);
  // The caret's line is taller than the ink of "x'y": look for it beside the characters.
  const std::optional<double> caret = drawn.Caret(ink.right - 1, ink.right + advance, top, bottom);
  ASSERT_TRUE(caret.has_value());
  EXPECT_LE(*caret, ink.right + advance / 2);
}

INSTANTIATE_TEST_SUITE_P(Fonts, ResultTextDrawing,
                         ::testing::Values("DejaVu Sans Mono", "Liberation Mono", "DejaVu Sans"),
                         [](const auto& info) {
                           QString name = QString(info.param).remove(' ');
                           return name.toStdString();
                         });

}  // namespace
