#pragma once
// TfrmCharFormat, "Character Formats": the mask language's legend beside a grid of the user's
// named masks (description, format), saved to the format catalogue with OK.
#include <QDialog>

class QTableWidget;

class TfrmCharFormat : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCharFormat(QWidget* parent = nullptr);

  // Fills the grid from the catalogue and shows the dialog; true when it closed with OK.
  bool Execute();
  void setupGrid();
  void LoadFormats();
  // False (with a box) when the catalogue could not be written.
  bool SaveFormats();

  QTableWidget* grdMain = nullptr;

 public slots:
  void btnOkClick();
};
