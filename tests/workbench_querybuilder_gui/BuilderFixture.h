#pragma once
// The query builder of a query window on real widgets, and what a user does with it: add tables,
// drag a column onto another, tick columns, choose in the grids' lists and type values.
#include "ChoiceGrid.h"
#include "PickTables.h"
#include "QueryWindowFixture.h"
#include "TableWindow.h"
#include "WhenModalOpens.h"
#include "Wizard.h"
#include "ui_Wizard.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class BuilderFixture : public QueryWindowFixture {
 protected:
  // A builder of the window on its connection, shown without a modal loop.
  TfrmWizard* ShowBuilder(TfrmWork& window);
  // Starts the window's builder and runs `use` while the builder is open; `use` closes it.
  // With `choose`, the table chooser is first awaited (it opens by itself the first time) and
  // `choose` runs in it before it is closed.
  using ChooserStep = std::function<void(TfrmPickTables&)>;
  void UseBuilder(TfrmWork& window, const std::function<void(TfrmWizard&)>& use,
                  const ChooserStep& choose = nullptr);
  // A chooser step: selects each of `tables` and presses Add.
  static ChooserStep AddTables(std::vector<std::string> tables);

  static void Drag(TfrmTable& from, int fromRow, TfrmTable& to, int toRow);
  static void Tick(TfrmTable& table, int row);
  // Chooses `entry` in the list of the grid's cell with the keyboard, as a user would: Up or Down
  // to it, then Return.
  static void Choose(TChoiceGrid& grid, int column, int row, const QString& entry);
  static void TypeValue(TChoiceGrid& grid, int column, int row, const QString& value);
  // Types `keys` at a person's pace, each to the widget that has the focus then; a tab is Tab
  // and a line feed Return.
  static void TypeAtPace(const QString& keys);
  static std::vector<std::string> Lines(TfrmWizard& builder);
  // Every row of the first result grid, cells joined with "|", in sorted order.
  static std::multiset<std::string> ResultRows(TfrmWork& window);

  // Rows the shop scenario reads from both drivers: customers(id, name, "order") and a table
  // named "Order Items" with the columns "Cust ID" and "Total".
  static constexpr const char* kCustomerRows =
      "insert into customers values (1, 'Ada', 4), (2, 'Alan', 3), (3, 'Bob', 2), (4, 'O''Brien', 1)";
  static constexpr const char* kItemRows =
      "insert into \"Order Items\" values (1, 10), (1, 5), (2, 7), (3, 100), (4, 1)";
  // Through the window's Wizard button: both tables added through the chooser, joined by a drag,
  // the name and the reserved word "order" ticked, a criterion with a value holding an
  // apostrophe, a sum; the built statement is checked against `expected`, pasted, run, and the
  // result rows are compared.
  void BuildAndRunShopQuery(TfrmWork& window, const std::string& customers,
                            const std::string& items, const std::vector<std::string>& expected);

  QPointer<TfrmWizard> builder;  // owned by its query window
};
