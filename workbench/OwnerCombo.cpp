/*
 * Keeps the owner combo in step with a connection and remembers the owner chosen for each data
 * source in the settings store. FillOwnerCombo passes the entries listed after the first to
 * db.GetOwners, then rebuilds the combo with "<All Users>" at index 0 and selects the remembered
 * owner. ChosenOwner reads that choice back, where index 0 or a disabled combo means every owner.
 */
#include "OwnerCombo.h"

#include "Glob.h"
#include "Todbc.h"

#include <QComboBox>

#include <algorithm>

namespace {

// The data source name is escaped as for its settings group, so a "/" opens no group.
std::string OwnerSettingName(const std::string& dataSource) {
  return "U_" + DataSourceGroup(dataSource);
}

}  // namespace

std::string ReadOwnerSetting(const std::string& dataSource) {
  return ReadSetting(OwnerSettingName(dataSource), "");
}

void WriteOwnerSetting(const std::string& dataSource, const std::string& owner) {
  WriteSetting(OwnerSettingName(dataSource), owner);
}

void FillOwnerCombo(QComboBox& combo, TDereviDB& db, bool sorted) {
  if (!db.OwnerQualified) {
    combo.setEnabled(false);
    return;
  }
  combo.setEnabled(true);
  std::vector<std::string> owners;
  // Item 0 is "<All Users>", so only the owners already listed are handed to GetOwners.
  for (int item = 1; item < combo.count(); ++item) owners.push_back(combo.itemText(item).toStdString());
  db.GetOwners(owners);
  if (sorted) std::sort(owners.begin(), owners.end());
  combo.clear();
  combo.addItem(kAllUsers);
  for (const std::string& owner : owners) combo.addItem(QString::fromStdString(owner));
  const std::string remembered = ReadOwnerSetting(db.DSN);
  // MatchFixedString ignores case. A name that is not listed, or no remembered name, gives -1, and
  // std::max turns that into 0, which is "<All Users>".
  const int found = remembered.empty()
                        ? -1
                        : combo.findText(QString::fromStdString(remembered), Qt::MatchFixedString);
  combo.setCurrentIndex(std::max(found, 0));
}

std::string ChosenOwner(const QComboBox& combo) {
  return combo.isEnabled() && combo.currentIndex() > 0 ? combo.currentText().toStdString()
                                                       : std::string();
}
