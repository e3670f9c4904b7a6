#pragma once
// Printing from a query window: the SQL editor through QScintilla's printer (wrapped, with line
// numbers, black on white, a heading with the file name, the date and the page number on every
// page) and the result text as plain monospaced pages. Where no printer is installed the user
// picks a PDF file instead of a printer.
#include <QFont>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TSqlEditor;

// Lets the user choose where `printer` prints: the print dialog when `printers` names at least one
// printer, otherwise a PDF file from `pickPdfFile` (".pdf" added when the name has no suffix).
// False when the user cancelled.
bool ChoosePrintTarget(QPrinter& printer, QWidget* parent, const QStringList& printers,
                       const std::function<QString()>& pickPdfFile);
// The same with this machine's printers and a file dialog.
bool ChoosePrintTarget(QPrinter& printer, QWidget* parent);

// Prints the whole editor text; `title` heads every page. The chooser sets up the printer; false
// when it was cancelled or printing failed.
bool PrintEditor(TSqlEditor& editor, const QString& title,
                 const std::function<bool(QPrinter&)>& choosePrinter);
// Prints `text` as plain lines in `font` under the document name `title`.
bool PrintText(const QString& text, const QFont& font, const QString& title,
               const std::function<bool(QPrinter&)>& choosePrinter);
