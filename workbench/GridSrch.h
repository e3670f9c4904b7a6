#pragma once
// TfrmGridSearch: the program's one search window for result grids. It searches the grid of its
// last Execute from the current row up or down, in all or the checked columns, and makes the
// first matching cell the current one (a heading match selects its column).
#include "GridFind.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TfrmGridSearch;
}
class TStringGrid;

class TfrmGridSearch : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmGridSearch(QWidget* parent = nullptr);
  ~TfrmGridSearch() override;

  // Lists the grid's columns (none checked) and shows the window, modeless.
  void Execute(TStringGrid* grid);
  Ui::TfrmGridSearch* Form() const { return ui.get(); }

 public slots:
  void FindInGrid();

 private:
  TGridSearch Settings() const;
  // The grid cell of the grid's current cell: in the heading row (0) when none is current.
  TGridCell CurrentGridCell() const;
  void ShowMatch(const TGridCell& cell);

  std::unique_ptr<Ui::TfrmGridSearch> ui;
  QPointer<TStringGrid> grid;
};

// The program's grid search window (made at start-up); null while none exists.
extern TfrmGridSearch* frmGridSearch;
