/*
 * Replays the layout's pages on a QPrinter: PaintReport starts one painter, maps each sheet to
 * thousandths of an inch and hands every operation to TOpPainter through std::visit. Fonts are
 * sized in those same units, so text measured with the painter's metrics matches the layout's
 * coordinates.
 */
#include "ReportPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <variant>

namespace {

constexpr double kUnitsPerInch = 1000.0;
constexpr double kPointsPerInch = 72.0;

QString qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The font at its size in report units, so it prints at its point size whatever the resolution.
QFont ReportFont(const TReportFont& wanted) {
  QFont font(wanted.face == TReportTypeface::Arial ? "Arial" : "Times New Roman");
  // E.g. 9 points gives 125 units and 12 points about 167.
  font.setPixelSize(qRound(wanted.points * kUnitsPerInch / kPointsPerInch));
  font.setBold(wanted.bold);
  font.setItalic(wanted.italic);
  font.setUnderline(wanted.underline);
  // Without hinting, metrics are not adjusted to the device's pixel grid.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

class TOpPainter {
 public:
  explicit TOpPainter(QPainter& painter) : painter_(painter) {}

  void operator()(const TReportTextInRect& op) const {
    painter_.setFont(ReportFont(op.font));
    const TReportRect& r = op.rect;
    if (op.wordWrap) {
      painter_.drawText(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, qs(op.text));
      return;
    }
    const QFontMetrics metrics = painter_.fontMetrics();
    const QString text = qs(op.text);
    const TReportPoint at =
        TextOrigin(r, op.horz, op.vert, metrics.horizontalAdvance(text), metrics.height());
    // drawText at a point places the baseline, so the ascent is added to put the text's top at the
    // origin.
    painter_.drawText(QPoint(at.x, at.y + metrics.ascent()), text);
  }

  void operator()(const TReportTextAt& op) const {
    painter_.setFont(ReportFont(op.font));
    const QFontMetrics metrics = painter_.fontMetrics();
    // A positive width cuts the text at the right with an ellipsis; a width of 0 draws it whole.
    const QString text = op.width > 0 ? metrics.elidedText(qs(op.text), Qt::ElideRight, op.width) : qs(op.text);
    painter_.drawText(QPoint(op.at.x, op.at.y + metrics.ascent()), text);
  }

  void operator()(const TReportLine& op) const {
    QPen pen(Qt::black);
    pen.setWidth(op.penWidth);
    painter_.setPen(pen);
    painter_.drawLine(op.from.x, op.from.y, op.to.x, op.to.y);
  }

 private:
  QPainter& painter_;
};

void SetPrinterMapping(QPainter& painter, const QPrinter& printer) {
  painter.resetTransform();
  // The transform is reset on every page so the scale is not applied twice; e.g. at 600 dpi one
  // unit scales by 0.6 device pixels.
  painter.scale(printer.logicalDpiX() / kUnitsPerInch, printer.logicalDpiY() / kUnitsPerInch);
}

}  // namespace

bool PaintReport(const std::vector<TReportPage>& pages, QPrinter& printer) {
  // A full page puts the origin at the paper's corner instead of the printable area's.
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    // If newPage fails, the loop ends and the result comes from printerState.
    if (page > 0 && !printer.newPage()) break;
    SetPrinterMapping(painter, printer);
    for (const TReportOp& op : pages[page]) std::visit(TOpPainter(painter), op);
  }
  painter.end();
  return printer.printerState() != QPrinter::Error;
}
