#pragma once
// The broker's yes/no question box: the skinned frame, the question in bold and the skinned
// Yes and No buttons. Escape and Enter do not answer it.
#include "MorvelDecorate.h"

#include <QLabel>
#include <QString>

class CMorvelDlgDecision : public MorvelDecorate::CMorvelDialog {
 public:
  CMorvelDlgDecision(const QString& question, QWidget* parent);

  // Shows the box modally; true for Yes.
  static bool Ask(const QString& question, QWidget* parent);

  QLabel& Question() { return question; }
  MorvelDecorate::CMorvelButton& YesButton() { return yes; }
  MorvelDecorate::CMorvelButton& NoButton() { return no; }

 private:
  QLabel question;
  MorvelDecorate::CMorvelButton yes;
  MorvelDecorate::CMorvelButton no;
};
