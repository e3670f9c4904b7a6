/*
 * Builds a modal yes/no box on the skinned frame, with the question centered and wrapped above Yes
 * and No, which map to accept and reject. Ask shows the box over its parent and reports whether
 * Yes closed it.
 */
#include "CMorvelDlgDecision.h"

#include "BrokerFonts.h"

namespace {
constexpr unsigned kDecisionTemplate = 129;
}

CMorvelDlgDecision::CMorvelDlgDecision(const QString& questionText, QWidget* parent)
    : CMorvelDialog(kDecisionTemplate, parent), question(this), yes(this), no(this) {
  setWindowTitle(QStringLiteral("Morvel Broker"));
  resize(400, 150);
  question.setText(questionText);
  question.setFont(BrokerCaptionFont(11));
  question.setAlignment(Qt::AlignCenter);
  question.setWordWrap(true);
  yes.setText(QStringLiteral("Yes"));
  no.setText(QStringLiteral("No"));
  PlaceControl(&question, 10, 8, 360, 40);
  PlaceControl(&yes, 80, 55, 90, 30);
  PlaceControl(&no, 204, 55, 90, 30);
  yes.ButtonYesSetting();
  no.ButtonNoSetting();
  connect(&yes, &QPushButton::clicked, this, &QDialog::accept);
  connect(&no, &QPushButton::clicked, this, &QDialog::reject);
}

bool CMorvelDlgDecision::Ask(const QString& questionText, QWidget* parent) {
  CMorvelDlgDecision box(questionText, parent);
  // Centers the box over the parent; without a parent the box keeps its default place.
  if (parent) box.move(parent->geometry().center() - box.rect().center());
  return box.exec() == QDialog::Accepted;
}
