#include "QueryBinding.h"

#include "JobRecords.h"

#include <QStringView>

#include <charconv>
#include <clocale>

using namespace Qt::StringLiterals;

namespace {

// ADO's variable numeric type; the layer reports NUMERIC and DECIMAL as adNumeric.
constexpr int kAdoVarNumeric = 139;

QString PlaceholderOf(const QString& name) { return u'#' + name + u'#'; }

ST_PreparedParam MakeParam(const QString& placeholder, const QString& value, const QString& out,
                           const QString& success, const QString& failure) {
  return ST_PreparedParam{placeholder, value, out, success, failure};
}

// Where the scanner of a query text stands: the kind of text a placeholder sits in decides how
// an SQL NULL is written there.
enum class SqlZone { Code, Literal, QuotedIdentifier, LineComment, BlockComment };

}  // namespace

void PlaceholderFill::Add(const QString& placeholder, const QString& replacement, bool nullable) {
  if (placeholder.isEmpty()) return;
  entries.push_back(Entry{placeholder, replacement, nullable});
}

QString PlaceholderFill::Apply(const QString& text) const {
  if (entries.empty()) return text;
  QString filled;
  filled.reserve(text.size() + text.size() / 2);
  const QStringView view(text);
  const qsizetype length = text.size();
  SqlZone zone = SqlZone::Code;
  qsizetype literalStart = -1;
  qsizetype i = 0;
  while (i < length) {
    const QChar c = text[i];
    const Entry* match = nullptr;
    for (const Entry& entry : entries) {
      if (entry.placeholder[0] == c && view.sliced(i).startsWith(entry.placeholder)) {
        match = &entry;
        break;
      }
    }
    if (match) {
      const qsizetype end = i + match->placeholder.size();
      if (!match->nullable) {
        filled += match->replacement;
      } else if (zone == SqlZone::Code) {
        filled += u"NULL";
      } else if (zone == SqlZone::Literal && literalStart == i - 1 && end < length && text[end] == u'\'' &&
                 (end + 1 >= length || text[end + 1] != u'\'')) {
        // '#NAME#' as a whole literal: the literal becomes NULL, its quotes go.
        filled.chop(1);
        filled += u"NULL";
        zone = SqlZone::Code;
        i = end + 1;
        continue;
      }
      i = end;
      continue;
    }
    const QChar next = i + 1 < length ? text[i + 1] : QChar();
    switch (zone) {
      case SqlZone::Code:
        if (c == u'\'') {
          zone = SqlZone::Literal;
          literalStart = i;
        } else if (c == u'"') {
          zone = SqlZone::QuotedIdentifier;
        } else if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
          zone = c == u'-' ? SqlZone::LineComment : SqlZone::BlockComment;
          filled += c;
          filled += next;
          i += 2;
          continue;
        }
        break;
      case SqlZone::Literal:
        if (c == u'\'') zone = SqlZone::Code;
        break;
      case SqlZone::QuotedIdentifier:
        if (c == u'"') zone = SqlZone::Code;
        break;
      case SqlZone::LineComment:
        if (c == u'\n') zone = SqlZone::Code;
        break;
      case SqlZone::BlockComment:
        if (c == u'*' && next == u'/') {
          zone = SqlZone::Code;
          filled += c;
          filled += next;
          i += 2;
          continue;
        }
        break;
    }
    filled += c;
    ++i;
  }
  return filled;
}

QString NumericFieldText(int adoType, QString value) {
  if (adoType != ado::adNumeric && adoType != kAdoVarNumeric) return value;
  const QString localePoint = QString::fromLocal8Bit(std::localeconv()->decimal_point);
  if (!localePoint.isEmpty() && localePoint != u"." && !value.contains(u'.')) value.replace(localePoint, u"."_s);
  if (value.endsWith(u'.')) value.chop(1);
  return value;
}

QString ExactRealText(double value, const QString& text) {
  const QByteArray digits = text.toLatin1();
  double readBack = 0;
  const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), readBack);
  if (error == std::errc() && end == digits.constData() + digits.size() && readBack == value) return text;
  char shortest[32];
  const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
  return QString::fromLatin1(shortest, written.ptr - shortest);
}

RecordFields ReadRecordFields(CMorvelRecordset& recordset) {
  RecordFields row;
  const long count = recordset.GetFieldCount();
  row.reserve(count > 0 ? count : 0);
  for (long index = 0; index < count; ++index) {
    CMorvelFieldInfo info;
    if (!recordset.GetFieldInfo(static_cast<int>(index), &info)) continue;
    ST_RecordField field;
    field.placeholder = PlaceholderOf(info.Name());
    const int position = static_cast<int>(index);
    if (!recordset.GetFieldValue(position, field.value, QString())) field.value.clear();
    field.isNull = recordset.IsFieldNull(position);
    field.value = NumericFieldText(info.type, std::move(field.value));
    double real = 0;
    if (info.type == ado::adDouble && !field.isNull && recordset.GetFieldValue(position, real)) {
      field.value = ExactRealText(real, field.value);
    }
    row.push_back(std::move(field));
  }
  return row;
}

bool ReadFieldText(CMorvelRecordset& recordset, const QString& fieldName, QString& value) {
  return recordset.GetFieldValue(fieldName, value, QString());
}

QString QuoteDoubled(const QString& value) {
  if (!value.contains(u'\'')) return value;
  QString doubled = value;
  doubled.replace(u'\'', QStringLiteral("''"));
  return doubled;
}

void XmlEscape(QString& text) {
  // "&" first, so the entities written afterwards are not escaped again.
  text.replace(u'&', QStringLiteral("&amp;"));
  text.replace(u'<', QStringLiteral("&lt;"));
  text.replace(u'>', QStringLiteral("&gt;"));
  text.replace(u'%', QStringLiteral("&#37;"));
  text.replace(u'\'', QStringLiteral("&apos;"));
  text.replace(u'"', QStringLiteral("&quot;"));
  text.replace(QChar(0x1B), QStringLiteral("&ESC;"));
}

void ReplacePlaceholder(ST_BoundQuery& query, PlaceholderFill& fill, const std::vector<ST_Prepared>& prepared,
                        QString& placeholder, const QString& value, bool lowerCasePass, bool isNull) {
  const QString literalContent = QuoteDoubled(value);
  fill.Add(placeholder, literalContent, isNull);
  if (lowerCasePass) {
    placeholder = placeholder.toLower();
    fill.Add(placeholder, literalContent, isNull);
  }
  for (const ST_Prepared& element : prepared) {
    if (element.placeholder.compare(placeholder, Qt::CaseInsensitive) != 0) continue;
    query.params.push_back(MakeParam(placeholder, value, element.out, element.success, element.failure));
  }
}

void AddOutParameters(ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared) {
  for (const ST_Prepared& element : prepared) {
    if (!IsYes(element.out)) continue;
    bool filled = false;
    for (const ST_PreparedParam& param : query.params) {
      if (std::get<kPlaceholder>(param).compare(element.placeholder, Qt::CaseInsensitive) == 0) {
        filled = true;
        break;
      }
    }
    // The database library takes only an upper-case "Y" as an output parameter.
    if (!filled) query.params.push_back(MakeParam(element.placeholder, QString(), QStringLiteral("Y"),
                                                  element.success, element.failure));
  }
}

QString JoinParamValues(const ST_BoundQuery& query) {
  QString joined;
  for (qsizetype i = 0; i < qsizetype(query.params.size()); ++i) {
    if (i > 0) joined += u", ";
    joined += std::get<kValue>(query.params[i]);
  }
  return joined;
}

void BindRecordToQuery(const RecordFields& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared,
                       const FilterResults* filterResults) {
  PlaceholderFill fill;
  for (const ST_RecordField& field : row) {
    const QString* value = &field.value;
    bool isNull = field.isNull;
    if (filterResults) {
      for (const auto& [column, result] : *filterResults) {
        if (column.compare(field.placeholder, Qt::CaseInsensitive) == 0) {
          value = &result;
          isNull = false;
          break;
        }
      }
    }
    QString placeholder = field.placeholder;
    ReplacePlaceholder(query, fill, prepared, placeholder, *value, false, isNull);
  }
  query.text = fill.Apply(query.text);
  AddOutParameters(query, prepared);
}

void BindRecordToAgentQuery(const RecordFields& row, QString& text) {
  PlaceholderFill fill;
  for (const ST_RecordField& field : row) {
    QString value = QuoteDoubled(field.value);
    XmlEscape(value);
    fill.Add(field.placeholder, value);
  }
  text = fill.Apply(text);
}

void BindRecordToText(const RecordFields& row, QString& text) {
  PlaceholderFill fill;
  for (const ST_RecordField& field : row) fill.Add(field.placeholder, field.value);
  text = fill.Apply(text);
}

void BindRowToQuery(const AgentRowMap& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared) {
  PlaceholderFill fill;
  for (const auto& [key, value] : row) {
    QString placeholder = key;
    ReplacePlaceholder(query, fill, prepared, placeholder, value, true);
  }
  query.text = fill.Apply(query.text);
  AddOutParameters(query, prepared);
}

void BindRowToAgentQuery(const AgentRowMap& row, QString& text) {
  PlaceholderFill fill;
  for (const auto& [key, value] : row) {
    const QString literalContent = QuoteDoubled(value);
    fill.Add(key, literalContent);
    fill.Add(key.toLower(), literalContent);
  }
  text = fill.Apply(text);
}
