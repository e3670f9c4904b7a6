/*
 * Builds the texts made of a layer failure: a one-line summary, a multi-line titled report with
 * the code in hexadecimal, and a connection string with its passwords masked.
 */
#include "MorvelComErrorText.h"

#include "ConnectionStringMask.h"

namespace morvel {

QString ShortErrorText(const ado::ComError& error) {
  QString text = QStringLiteral("Description = %1, Code meaning = %2").arg(error.Description(), error.ErrorMessage());
  // Only line feeds go, so a carriage return in the description or code meaning stays in the
  // one-line text.
  text.remove(u'\n');
  return text;
}

QString ErrorReport(const QString& title, const ado::ComError& error) {
  // The code is hex padded to eight digits, e.g. 255 gives "000000ff"; a longer text is kept
  // whole, not cut.
  return QStringLiteral("%1 Error\n\tCode = %2\n\tCode meaning = %3\n\tSource = %4\n\tDescription = %5\n")
      .arg(title, QString::number(error.Error(), 16).rightJustified(8, u'0'), error.ErrorMessage(), error.Source(),
           error.Description());
}

QString MaskedConnectionString(const QString& connectionString) {
  return QString::fromStdString(MaskConnectionString(connectionString.toStdString()));
}

}  // namespace morvel
