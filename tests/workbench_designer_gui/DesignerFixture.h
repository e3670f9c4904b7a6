#pragma once
// A query window whose new-table designer a test drives as a user would: cells typed into the
// grid's editors, types and null entries picked from the drop-down lists.
#include "NewTable.h"
#include "QueryWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class DesignerFixture : public QueryWindowFixture {
 protected:
  // Opens the designer from the window's catalog page and lets `drive` work it; the designer is
  // closed afterwards. Returns what the window's command returned.
  bool DesignFrom(TfrmWork& window, const std::function<void(TfrmNewTable&)>& drive);

  // Types `keys` into the cell's editor and presses Return.
  static void TypeCell(TfrmNewTable& designer, int row, int column, const std::string& keys);
  // Picks `entry` from the cell's drop-down list.
  static void Choose(TfrmNewTable& designer, int row, int column, const std::string& entry);
  static void TypeTableName(TfrmNewTable& designer, const std::string& keys);
  // Clicks row 0's Field Name, presses Return and types `keys` as a person would, each key to
  // whatever has the focus then, a key every 150 ms: "\t" is Tab, "\n" Return.
  static void TypeIntoGrid(TfrmNewTable& designer, const std::string& keys);
  // Lets posted script builds and cursor moves run to their end.
  static void Settle();
  static std::string Script(const TfrmNewTable& designer);
  // Waits for the status bar to show `expected`: the designer sets it from a posted build, so
  // it may come after a settle on a busy machine. The failure names the text shown instead.
  static ::testing::AssertionResult ShowsStatus(const TfrmNewTable& designer,
                                                const std::string& expected);
  static std::vector<std::string> CellTexts(const TfrmNewTable& designer, int row);
  // Clicks Create and returns the texts of the boxes it showed.
  std::vector<std::string> Create(TfrmNewTable& designer);
};
