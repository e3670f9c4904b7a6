/*
 * Builds the text of a parameterised INSERT for a table, with the owner and table qualified by the
 * driver's quote and one "?" marker for each column. Called with columns a and b, it yields
 * "insert into T (a, b) values(?,?)", names quoted.
 */
#include "InsertStatement.h"

#include "ado/AdoSqlText.h"
#include "Glob.h"

std::string BuildInsertStatement(const std::string& quote, const std::string& owner,
                                 const std::string& table, const std::vector<std::string>& columns) {
  // The driver's identifier quote; a blank means none.
  const QString q = QString::fromUtf8(TrimText(quote));
  std::string sql = "insert into " +
                    ado::QualifiedName(QString::fromUtf8(TrimText(owner)), QString::fromUtf8(table), q)
                        .toStdString() +
                    " (";
  std::string markers;
  // The names and the markers grow together, so the two counts always match.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) {
      sql += ", ";
      markers += ",";
    }
    sql += ado::QuoteIdentifier(QString::fromUtf8(columns[i]), q).toStdString();
    markers += "?";
  }
  return sql + ") values(" + markers + ")";
}
