/*
 * Reads all items, rebuilds the list through WithRecentText, then restores the text that clearing
 * the combo would lose.
 */
#include "SearchCombo.h"

#include "TextFind.h"

#include <QComboBox>

void RememberSearchText(QComboBox& combo) {
  const QString text = combo.currentText();
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  combo.clear();
  combo.addItems(WithRecentText(items, text));
  combo.setCurrentText(text);
}
