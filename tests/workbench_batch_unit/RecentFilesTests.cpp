// The recent-file list: loading stored values, putting a file first, removing an entry.
#include "RecentFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Values = std::array<std::string, TRecentFiles::kCount>;

// The captions of the shown slots, in order, and "-" for a hidden one.
std::vector<std::string> Shown(const TRecentFiles& list) {
  // Slots are addressed from 1 to kCount through At, not from 0.
  std::vector<std::string> shown;
  for (int n = 1; n <= TRecentFiles::kCount; ++n)
    shown.push_back(list.At(n).Visible ? list.At(n).Caption : "-");
  return shown;
}

// Pads the given captions with "-" up to kCount entries, so an expectation compares against
// Shown's full-length output. For example, Slots({"/x"}) gives "/x" followed by kCount-1 dashes.
std::vector<std::string> Slots(std::initializer_list<const char*> captions) {
  std::vector<std::string> slots(captions.begin(), captions.end());
  slots.resize(TRecentFiles::kCount, "-");
  return slots;
}

// Load shows stored values in order, hides empty ones, and hides a later repeat of an earlier
// value. Values are compared with case respected.
TEST(RecentFiles, LoadHidesEmptyValuesAndRepeats) {
  struct Case {
    const char* name;
    Values stored;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"nothing stored", {}, Slots({})},
      {"in order", {"/a.sql", "/b.sql"}, Slots({"/a.sql", "/b.sql"})},
      {"gap", {"/a.sql", "", "/c.sql"}, Slots({"/a.sql", "-", "/c.sql"})},
      {"repeat hidden", {"/a.sql", "/b.sql", "/a.sql"}, Slots({"/a.sql", "/b.sql", "-"})},
      // On Linux letter case makes two different files.
      {"case differs", {"/a.sql", "/A.sql"}, Slots({"/a.sql", "/A.sql"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecentFiles list;
    list.Load(c.stored);
    EXPECT_EQ(Shown(list), c.shown);
    // In these cases Enabled is true exactly when the first slot is shown.
    EXPECT_EQ(list.Enabled(), c.shown[0] != "-");
  }
}

// Adding a file that is already listed moves it to slot 1. Only the entries above its old slot
// shift down one. With /4 in slot 4, the result is /4,/1,/2,/3 and /5 keeps slot 5.
TEST(RecentFiles, AddPutsTheFileFirstAndNeverTwice) {
  TRecentFiles list;
  list.Load({"/1", "/2", "/3", "/4", "/5"});
  list.Add("/4");
  EXPECT_EQ(Shown(list), Slots({"/4", "/1", "/2", "/3", "/5"}));
  list.Add("/new");
  EXPECT_EQ(Shown(list), Slots({"/new", "/4", "/1", "/2", "/3", "/5"}));
  list.Add("/NEW");  // another file on Linux
  EXPECT_EQ(Shown(list), Slots({"/NEW", "/new", "/4", "/1", "/2", "/3", "/5"}));
  list.Add("/new");
  EXPECT_EQ(Shown(list), Slots({"/new", "/NEW", "/4", "/1", "/2", "/3", "/5"}));
}

// Adding a new file to a full list pushes every entry down one, so /10 falls off the end. Adding
// /9, which is already present, only moves it forward and drops nothing.
TEST(RecentFiles, AddToAFullListDropsTheTenth) {
  TRecentFiles list;
  list.Load({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10"});
  list.Add("/11");
  EXPECT_EQ(Shown(list), Slots({"/11", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}));
  list.Add("/9");
  EXPECT_EQ(Shown(list), Slots({"/9", "/11", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}));
}

// Remove takes a 1-based slot and moves the later shown entries up. Find returns a 1-based slot,
// or 0 when the file is absent.
TEST(RecentFiles, RemoveClosesTheGap) {
  TRecentFiles list;
  list.Load({"/1", "/2", "/3", "/4"});
  list.Remove(2);
  EXPECT_EQ(Shown(list), Slots({"/1", "/3", "/4"}));
  EXPECT_EQ(list.Find("/4"), 3);
  EXPECT_EQ(list.Find("/2"), 0);
  list.Remove(3);
  EXPECT_EQ(Shown(list), Slots({"/1", "/3"}));
  list.Remove(1);
  list.Remove(1);
  EXPECT_EQ(Shown(list), Slots({}));
  EXPECT_FALSE(list.Enabled());
  // A list emptied by Remove still accepts Add.
  list.Add("/x");
  EXPECT_EQ(Shown(list), Slots({"/x"}));
}

// Shifting stops at the first hidden slot. /2 moves into slot 1 and slot 2 becomes hidden, while
// /4 stays in slot 4 behind the gap.
TEST(RecentFiles, RemoveStopsAtAHiddenSlot) {
  TRecentFiles list;
  list.Load({"/1", "/2", "", "/4"});
  list.Remove(1);
  EXPECT_EQ(Shown(list), Slots({"/2", "-", "-", "/4"}));
}

}  // namespace
