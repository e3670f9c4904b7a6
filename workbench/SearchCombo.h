#pragma once
// The remembered texts of a search window's editable combo box.
class QComboBox;

// Puts the combo's text at the top of its items unless an item equals it regardless of letter
// case, keeps at most 20 items, and leaves the text as it was.
void RememberSearchText(QComboBox& combo);
