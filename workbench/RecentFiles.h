#pragma once
// The frame's recent-file list: ten menu slots, each a caption and whether it is shown.
// Paths are compared exactly: on Linux two names that differ in letter case are two files.
#include <array>
#include <string>

class TRecentFiles {
 public:
  static constexpr int kCount = 10;

  struct Item {
    std::string Caption;
    bool Visible = false;
  };

  // Fills the slots from the stored values "RecentFile1" to "RecentFile10": an empty value and a
  // value already shown by an earlier slot leave the slot hidden.
  void Load(const std::array<std::string, kCount>& storedValues);
  // Puts `file` first: a shown slot with the same path is taken out (the slots above it move
  // down), otherwise every slot moves down and the tenth drops off.
  void Add(const std::string& file);
  // Slot `position` (1 to 10) takes the captions of the shown slots after it; the last one of
  // that run is hidden.
  void Remove(int position);
  // The position (1 to 10) of the shown slot holding `file`, 0 when none does.
  int Find(const std::string& file) const;

  // `position` from 1 to 10.
  const Item& At(int position) const { return items_[position - 1]; }
  // The menu "Recent Files" is usable exactly when the first slot is shown.
  bool Enabled() const { return items_[0].Visible; }

 private:
  std::array<Item, kCount> items_;
};
