/*
 * Turns a query or filter file's bytes into text: the byte-order mark is dropped, CR LF and LF
 * lines are joined with line feeds, and XML comments are cut out; both the untrimmed and the
 * trimmed text come back.
 */
#include "QueryFile.h"

#include <QStringList>

QString RemoveXmlComments(QString text) {
  qsizetype start = 0;
  while ((start = text.indexOf(QLatin1String("<!--"), start)) >= 0) {
    qsizetype end = text.indexOf(QLatin1String("-->"), start + 4);
    // An unclosed "<!--" ends the search and stays in the text.
    if (end < 0) break;
    text.remove(start, end + 3 - start);
  }
  return text;
}

QueryFileText QueryTextFromBytes(const QByteArray& bytes) {
  QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
  QStringList lines = QString::fromUtf8(body).split(QLatin1Char('\n'));
  // A final line feed ends the last line rather than starting an empty one.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  QString joined;
  for (QString& line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    joined += line + QLatin1Char('\n');
  }
  QString untrimmed = RemoveXmlComments(joined);
  return {untrimmed, untrimmed.trimmed()};
}
