/*
 * Keeps ten recent-file slots. Add and Remove shift captions instead of leaving gaps, and Add uses
 * the 1-based position from Find to take an existing entry out.
 */
#include "RecentFiles.h"

void TRecentFiles::Load(const std::array<std::string, kCount>& storedValues) {
  for (int i = 0; i < kCount; ++i) {
    Item& item = items_[i];
    // Each slot is hidden first, so an empty or repeated value leaves no stale caption shown.
    item.Visible = false;
    const std::string& value = storedValues[i];
    if (value.empty()) continue;
    bool shownEarlier = false;
    for (int j = 0; j < i && !shownEarlier; ++j)
      shownEarlier = items_[j].Visible && items_[j].Caption == value;
    if (shownEarlier) continue;
    item.Caption = value;
    item.Visible = true;
  }
}

void TRecentFiles::Add(const std::string& file) {
  const int found = Find(file);
  // Example: the file at position 4 gives last 3, so slots 0 to 2 move down to 1 to 3 over the old
  // entry; at position 1 nothing moves.
  const int last = found > 0 ? found - 1 : kCount - 1;
  for (int i = last; i > 0; --i) items_[i] = items_[i - 1];
  items_[0] = Item{file, true};
}

void TRecentFiles::Remove(int position) {
  if (position < 1 || position > kCount) return;
  int i = position - 1;
  while (i + 1 < kCount && items_[i + 1].Visible) {
    items_[i].Caption = items_[i + 1].Caption;
    ++i;
  }
  items_[i].Visible = false;
}

int TRecentFiles::Find(const std::string& file) const {
  for (int i = 0; i < kCount; ++i)
    if (items_[i].Visible && items_[i].Caption == file) return i + 1;
  return 0;
}
