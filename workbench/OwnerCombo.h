#pragma once
// The owner combo that the catalog page and the table chooser put above their lists: "<All Users>"
// first, then the connection's owners, with the owner last chosen for the data source selected.
#include <string>

class QComboBox;
class TDereviDB;

inline constexpr const char* kAllUsers = "<All Users>";

// The owner remembered for a data source ("" when none).
std::string ReadOwnerSetting(const std::string& dataSource);
void WriteOwnerSetting(const std::string& dataSource, const std::string& owner);

// With an owner-qualified connection: enables the combo, lists "<All Users>" once and then every
// owner once (kept in the driver's order, or sorted when `sorted`), and selects the remembered
// owner (any case), else "<All Users>". Otherwise the combo is disabled.
void FillOwnerCombo(QComboBox& combo, TDereviDB& db, bool sorted);

// The owner a read is restricted to: the combo's text when it is enabled and an entry after
// "<All Users>" is chosen, else "" (all owners).
std::string ChosenOwner(const QComboBox& combo);
