/*
 * Prints a SQL editor's text through QScintilla, with a heading line of title, date and page
 * number on each page, or plain text through a QTextDocument. Both take the choice of printer as a
 * function that returns false to abandon printing. ChoosePrintTarget offers the print dialog when
 * printers are installed, and otherwise asks for a PDF file to print into.
 */
#include "QueryPrint.h"

#include "SqlEditor.h"

#include <Qsci/qsciprinter.h>

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTextDocument>

namespace {

// QScintilla's printer with a heading line above the text of every page.
class TEditorPrinter final : public QsciPrinter {
 public:
  explicit TEditorPrinter(const QString& title) : title_(title) {}

  // Called with drawing false to measure and true to draw. The top of the area moves down in both
  // cases, so measuring and drawing lay out the same pages.
  void formatPage(QPainter& painter, bool drawing, QRect& area, int pagenr) override {
    const QFontMetrics metrics(painter.font());
    const int height = metrics.height();
    if (drawing) {
      const QRect line(area.left(), area.top(), area.width(), height);
      painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title_);
      painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                       QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) +
                           QString("    Page %1").arg(pagenr));
      painter.drawLine(area.left(), area.top() + height + 1, area.right(), area.top() + height + 1);
    }
    // Reserves one and a half lines plus 2 pixels: a 16-pixel font leaves 16 * 3 / 2 + 2 = 26
    // pixels above the text.
    area.setTop(area.top() + height * 3 / 2 + 2);
  }

 private:
  QString title_;
};

}  // namespace

bool ChoosePrintTarget(QPrinter& printer, QWidget* parent, const QStringList& printers,
                       const std::function<QString()>& pickPdfFile) {
  // With printers installed, the dialog decides. Without them, an empty file name abandons
  // printing, and a name without a suffix gets ".pdf", so "report" becomes "report.pdf" while
  // "report.txt" stays as it is.
  if (!printers.isEmpty()) return QPrintDialog(&printer, parent).exec() == QDialog::Accepted;
  QString file = pickPdfFile();
  if (file.isEmpty()) return false;
  if (QFileInfo(file).suffix().isEmpty()) file += ".pdf";
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  return true;
}

bool ChoosePrintTarget(QPrinter& printer, QWidget* parent) {
  return ChoosePrintTarget(printer, parent, QPrinterInfo::availablePrinterNames(), [parent] {
    return QFileDialog::getSaveFileName(parent, "No printer is installed: print to a PDF file",
                                        QString(), "PDF Files (*.pdf)");
  });
}

bool PrintEditor(TSqlEditor& editor, const QString& title,
                 const std::function<bool(QPrinter&)>& choosePrinter) {
  TEditorPrinter printer(title);
  printer.setDocName(title);
  printer.setWrapMode(QsciScintilla::WrapWord);
  if (!choosePrinter(printer)) return false;
  // The print colour mode is set to black on white after a target is chosen, so the pages are
  // printed without the editor's colours.
  editor.SendScintilla(QsciScintillaBase::SCI_SETPRINTCOLOURMODE,
                       QsciScintillaBase::SC_PRINT_BLACKONWHITE);
  // A zero result from printRange counts as failure.
  return printer.printRange(&editor) != 0;
}

bool PrintText(const QString& text, const QFont& font, const QString& title,
               const std::function<bool(QPrinter&)>& choosePrinter) {
  QPrinter printer;
  printer.setDocName(title);
  if (!choosePrinter(printer)) return false;
  QTextDocument document;
  document.setDefaultFont(font);
  document.setPlainText(text);
  document.print(&printer);
  // Success is judged by the printer's state once the document has been printed.
  return printer.printerState() != QPrinter::Error;
}
