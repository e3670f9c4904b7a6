/*
 * Lays out a legend of the mask symbols beside a two-column grid, fills the grid from the readable
 * format catalogue, and writes every grid row back to the user's catalogue when OK is pressed.
 * Execute runs setupGrid before LoadFormats, because setupGrid clears the grid and resets its
 * rows, so each opening loads into an empty grid. btnOkClick accepts only after SaveFormats
 * succeeds, so a failed write leaves the dialog open with the user's edits. Cancel only rejects
 * and writes nothing.
 */
#include "CharFormat.h"

#include "FormatCatalogue.h"
#include "Glob.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Data rows below the heading (100 rows with it).
constexpr int kGridRows = 99;
// Rows kept empty below the loaded ones.
constexpr int kSpareRows = 3;

// Each entry pairs a mask symbol with its meaning; Legend shows them in this order, one per row.
const char* const kLegend[][2] = {
    {"\\", "Escape character"},
    {"#", "Numeric values"},
    {"$", "Upper case letters"},
    {"^", "Lower case letters"},
    {"@", "Alphanumeric / upper letters"},
    {"%", "Alpha numeric / lower letters"},
    {"~", "Alpha numeric / mixed letters"},
    {"*", "One or more character can appear after this. MUST be the last character."},
};

// The heading spans both columns of row 0, and entry i goes in row i + 1. With the 8 entries in
// rows 1 to 8, row 9 takes all spare height, so the entries stay packed at the top.
QWidget* Legend(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* grid = new QGridLayout(box);
  grid->addWidget(new QLabel("Formatting keyword:", box), 0, 0, 1, 2);
  for (int i = 0; i < int(std::size(kLegend)); ++i) {
    // The symbol is HTML-escaped before it goes into the rich text, so a character with a meaning
    // in markup still shows as itself.
    auto* symbol = new QLabel(QStringLiteral("<u><font color=\"red\">%1</font></u>")
                                  .arg(QString::fromUtf8(kLegend[i][0]).toHtmlEscaped()), box);
    auto* text = new QLabel(kLegend[i][1], box);
    text->setWordWrap(true);
    grid->addWidget(symbol, i + 1, 0);
    grid->addWidget(text, i + 1, 1);
  }
  grid->setRowStretch(int(std::size(kLegend)) + 1, 1);
  return box;
}

// A cell that was never filled has no item and reads as an empty string, so SaveFormats can walk
// every row, including untouched ones.
std::string CellText(const QTableWidget& grid, int row, int column) {
  const QTableWidgetItem* item = grid.item(row, column);
  return item ? item->text().toStdString() : std::string();
}

}  // namespace

TfrmCharFormat::TfrmCharFormat(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Character Formats");
  grdMain = new QTableWidget(this);
  grdMain->setObjectName("grdMain");
  grdMain->verticalHeader()->setVisible(false);
  grdMain->verticalHeader()->setDefaultSectionSize(20);
  grdMain->setTabKeyNavigation(true);
  auto* btnOk = new QPushButton("&Ok", this);
  btnOk->setObjectName("btnOk");
  auto* btnCancel = new QPushButton("&Cancel", this);
  btnCancel->setObjectName("btnCancel");
  connect(btnOk, &QPushButton::clicked, this, &TfrmCharFormat::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* body = new QHBoxLayout;
  body->addWidget(Legend(this), 2);
  body->addWidget(grdMain, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addLayout(buttons);
  resize(640, 400);
}

bool TfrmCharFormat::Execute() {
  setupGrid();
  LoadFormats();
  return exec() == QDialog::Accepted;
}

void TfrmCharFormat::setupGrid() {
  // clear drops the headers as well as the items, which is why the labels are set again below.
  grdMain->clear();
  grdMain->setColumnCount(2);
  grdMain->setRowCount(kGridRows);
  grdMain->setHorizontalHeaderLabels({"Description", "Format"});
  // The two columns share the grid's width whatever it is when the dialog is shown.
  grdMain->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void TfrmCharFormat::LoadFormats() {
  const std::vector<std::string> lines = ReadFormatLines(ReadableFormatCatalogue());
  // Makes room for every loaded line plus kSpareRows empty rows, but never fewer than kGridRows.
  // For example, 150 lines give 153 rows, and 10 lines keep 99.
  grdMain->setRowCount(std::max(kGridRows, int(lines.size()) + kSpareRows));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const TFormatEntry entry = ParseFormatLine(lines[k]);
    grdMain->setItem(int(k), 0, new QTableWidgetItem(QString::fromStdString(entry.description)));
    grdMain->setItem(int(k), 1, new QTableWidgetItem(QString::fromStdString(entry.format)));
  }
}

// Every row goes into the list, empty ones included; FormatLinesOf decides what becomes of them.
// The write goes to UserFormatCatalogue, while LoadFormats reads from ReadableFormatCatalogue.
bool TfrmCharFormat::SaveFormats() {
  std::vector<TFormatEntry> rows;
  for (int row = 0; row < grdMain->rowCount(); ++row)
    rows.push_back({CellText(*grdMain, row, 0), CellText(*grdMain, row, 1)});
  const std::string path = UserFormatCatalogue();
  if (SaveFormatLines(path, FormatLinesOf(rows))) return true;
  // Returning false keeps btnOkClick from accepting, so the dialog stays open after the error box.
  ShowErrorMsg("Could not write the format catalogue " + path);
  return false;
}

void TfrmCharFormat::btnOkClick() {
  if (SaveFormats()) accept();
}
