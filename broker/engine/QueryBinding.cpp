/*
 * Fills query and request texts with a row's values. A PlaceholderFill collects placeholder
 * entries and plans each text once, recording where every placeholder sits and which SQL zone it
 * falls in: code, quoted literal, double-quoted or backquoted. In SQL mode numbers go into code
 * bare, NULL becomes the keyword, quoted values have their quote characters doubled, and anything
 * else is refused with a FillOutcome that names the placeholder. ReadRecordLayout and
 * ReadRecordFields turn a recordset row into placeholder and value pairs. The Bind functions feed
 * those pairs, optionally replaced by filter results, into a fill and collect a prepared parameter
 * for each placeholder a prepared element names.
 */
#include "QueryBinding.h"

#include "JobRecords.h"

#include <MorvelValueText.h>

#include <QStringView>
#include <QUrl>

#include <charconv>
#include <clocale>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// ADO's variable numeric type; the layer reports NUMERIC and DECIMAL as adNumeric.
constexpr int kAdoVarNumeric = 139;

// "ID" becomes "#ID#".
QString PlaceholderOf(const QString& name) { return u'#' + name + u'#'; }

ST_PreparedParam MakeParam(const QString& placeholder, const QString& value, const QString& out,
                           const QString& success, const QString& failure) {
  return ST_PreparedParam{placeholder, value, out, success, failure};
}

// Doubles every `quote` of the value, and every backslash when `backslashes` is set.
QString Doubled(const QString& value, QChar quote, bool backslashes) {
  // When there is nothing to double, the value is returned as it is, without building a copy.
  if (!value.contains(quote) && !(backslashes && value.contains(u'\\'))) return value;
  QString doubled;
  doubled.reserve(value.size() + 8);
  const QStringView view(value);
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < view.size(); ++i) {
    const QChar c = view[i];
    if (c != quote && !(backslashes && c == u'\\')) continue;
    // Copies the run up to and including the character, then adds the character again: "it's"
    // becomes "it''s", and with `backslashes` "a\b" becomes "a\\b".
    doubled += view.sliced(runStart, i + 1 - runStart);
    doubled += c;
    runStart = i + 1;
  }
  doubled += view.sliced(runStart);
  return doubled;
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

void PlaceholderFill::Add(const QString& placeholder, const QString& value, bool isNull) {
  // EntryAt reads the first character of every placeholder, so an empty placeholder is never
  // stored.
  if (placeholder.isEmpty()) return;
  entries.push_back(Entry{placeholder, value, isNull});
}

void PlaceholderFill::AddField(const ST_RecordField& field, const QString& value) {
  if (field.hasText) {
    Add(field.placeholder, value, field.isNull);
  } else {
    AddWithoutText(field.placeholder);
  }
}

void PlaceholderFill::AddWithoutText(const QString& placeholder) {
  if (placeholder.isEmpty()) return;
  // An entry without text carries no value; FillSlot refuses it wherever the text uses it.
  entries.push_back(Entry{placeholder, QString(), false, true});
}

qsizetype PlaceholderFill::EntryAt(QStringView text, qsizetype i) const {
  const QChar c = text[i];
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const QString& placeholder = entries[e].placeholder;
    // Entries are tried in the order they were added, and the first whose whole placeholder starts
    // at this position wins.
    if (placeholder[0] == c && text.sliced(i).startsWith(placeholder)) return qsizetype(e);
  }
  return -1;
}

PlaceholderFill::Plan PlaceholderFill::MakePlan(QStringView text) const {
  Plan plan;
  const qsizetype length = text.size();
  SqlZoneScanner scanner(dialect);
  qsizetype i = 0;
  qsizetype runStart = 0;
  while (i < length) {
    // With no entries, the loop only collects unfilled placeholders and scans.
    const qsizetype entry = entries.empty() ? -1 : EntryAt(text, i);
    if (entry < 0) {
      // Left as it is, the "#" of an unfilled placeholder would start a comment on some servers.
      if (const qsizetype unfilled = PlaceholderLengthAt(text, i)) {
        plan.unfilled << text.sliced(i, unfilled).toString();
        i += unfilled;
        continue;
      }
      // Plain text moves one character at a time; in SQL mode the scanner moves on and keeps track
      // of the zone.
      i += sql ? scanner.Advance(text, i) : 1;
      continue;
    }
    // A slot pairs the text run before the placeholder with the entry it matched and the zone the
    // placeholder sits in.
    Slot slot{runStart, i - runStart, std::size_t(entry), scanner.Zone(), 0};
    const qsizetype end = i + entries[std::size_t(entry)].placeholder.size();
    // This is the whole-literal case: the placeholder starts just after an opening quote and ends
    // at a single closing quote. "x = '#N#'" qualifies, but "'#N#''s'" does not, because the quote
    // after it is doubled.
    if (sql && slot.zone == SqlZone::Literal && scanner.LiteralStart() == i - 1 && end < length &&
        text[end] == u'\'' && (end + 1 >= length || text[end + 1] != u'\'')) {
      // Scanning on from the closing quote is the same whether or not a NULL drops it.
      slot.wholeLiteralClose = scanner.Advance(text, end);
      i = end + slot.wholeLiteralClose;
    } else {
      i = end;
    }
    plan.placeholders.push_back(slot);
    // The next run starts right after the placeholder, so the closing quote stays in the copied
    // text unless a NULL skips it.
    runStart = end;
  }
  plan.tailStart = runStart;
  return plan;
}

const PlaceholderFill::Plan& PlaceholderFill::PlanFor(const QString& text) const {
  struct CachedPlan {
    QString text;
    SqlDialect dialect;
    bool sql = false;
    QStringList placeholders;
    Plan plan;
  };
  // A run fills the same few texts row after row; a handful of plans covers a job's queries.
  constexpr std::size_t kCachedPlans = 16;
  // Each thread has its own cache and needs no lock. A plan's slots refer to entries by index, so
  // a cached plan is reused only when the same placeholders were added in the same order.
  thread_local std::vector<CachedPlan> cache;
  const auto samePlaceholders = [this](const QStringList& placeholders) {
    if (placeholders.size() != qsizetype(entries.size())) return false;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (placeholders[qsizetype(e)] != entries[e].placeholder) return false;
    }
    return true;
  };
  for (const CachedPlan& cached : cache) {
    if (cached.sql == sql && cached.dialect == dialect && cached.text == text && samePlaceholders(cached.placeholders))
      return cached.plan;
  }
  QStringList placeholders;
  for (const Entry& entry : entries) placeholders << entry.placeholder;
  // When 16 plans are cached, the oldest one is dropped.
  if (cache.size() == kCachedPlans) cache.erase(cache.begin());
  cache.push_back(CachedPlan{text, dialect, sql, std::move(placeholders), MakePlan(text)});
  // The returned reference is good only until the next PlanFor call on this thread, which may
  // erase or move cache items.
  return cache.back().plan;
}

FillOutcome PlaceholderFill::FillSlot(const Slot& slot, QString& filled, qsizetype& skip) const {
  const Entry& match = entries[slot.entry];
  // A value without text is refused in plain mode as well.
  if (match.noText) return FillRefusal{match.placeholder, slot.zone, false, true};
  if (!sql) {
    // In plain mode a NULL inserts its empty value.
    filled += match.value;
    return std::nullopt;
  }
  switch (slot.zone) {
    case SqlZone::Code:
      if (match.isNull) {
        filled += u"NULL";
      } else if (IsSqlNumber(match.value)) {
        // "5 -#N#" with -3 must not become the comment start "--3".
        if (filled.endsWith(u'-') && !match.value[0].isDigit()) filled += u' ';
        filled += match.value;
      } else {
        // Text that is not a number is refused in code, for example "abc" in "WHERE id = #ID#".
        return FillRefusal{match.placeholder, SqlZone::Code};
      }
      break;
    case SqlZone::Literal:
      if (match.isNull && slot.wholeLiteralClose > 0) {
        // '#NAME#' as a whole literal: the literal becomes NULL, its quotes go.
        filled.chop(1);
        filled += u"NULL";
        skip = slot.wholeLiteralClose;
      } else if (!match.isNull) {
        filled += Doubled(match.value, u'\'', dialect.backslashInLiterals);
      }
      break;
    case SqlZone::DoubleQuoted:
      if (!match.isNull) filled += Doubled(match.value, u'"', dialect.backslashInDoubleQuotes);
      break;
    case SqlZone::Backquoted:
      if (!match.isNull) filled += Doubled(match.value, u'`', false);
      break;
    default:
      // Any other zone the scanner reports is refused.
      return FillRefusal{match.placeholder, slot.zone};
  }
  return std::nullopt;
}

FillOutcome PlaceholderFill::Apply(const QString& text, QString& filled) const {
  filled.clear();
  filled.reserve(text.size() + text.size() / 2);
  const QStringView view(text);
  const Plan& plan = PlanFor(text);
  qsizetype skip = 0;  // the closing quote of a literal that became NULL
  for (const Slot& slot : plan.placeholders) {
    // After a literal has become NULL, the next run starts past its closing quote.
    filled += view.sliced(slot.runStart + skip, slot.runLength - skip);
    skip = 0;
    // The first refusal ends the fill; `filled` then holds only part of the text.
    if (FillOutcome refusal = FillSlot(slot, filled, skip)) return refusal;
  }
  filled += view.sliced(plan.tailStart + skip);
  // Even a fully filled text is refused when it still contains a placeholder that no entry filled
  // and that is not allowed to stay.
  return UnfilledRefusal(plan);
}

FillOutcome PlaceholderFill::UnfilledRefusal(const Plan& plan) const {
  for (const QString& placeholder : plan.unfilled) {
    // Allowed placeholders match regardless of case.
    if (!allowedUnfilled.contains(placeholder, Qt::CaseInsensitive)) return FillRefusal{placeholder, SqlZone::Code, true};
  }
  return std::nullopt;
}

bool IsSqlNumber(const QString& value) {
  qsizetype i = 0;
  const qsizetype n = value.size();
  // Accepts "-3", "1.5", ".5", "5." and "1e10"; rejects "", " 5", "e5", "1e" and "0x1F".
  if (i < n && (value[i] == u'+' || value[i] == u'-')) ++i;
  qsizetype digits = 0;
  while (i < n && IsAsciiDigit(value[i])) ++i, ++digits;
  if (i < n && value[i] == u'.') {
    ++i;
    while (i < n && IsAsciiDigit(value[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (value[i] == u'e' || value[i] == u'E')) {
    ++i;
    if (i < n && (value[i] == u'+' || value[i] == u'-')) ++i;
    qsizetype exponent = 0;
    while (i < n && IsAsciiDigit(value[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == n;
}

bool SamePlaceholder(const QString& a, const QString& b) {
  // A case-blind comparison folds unit by unit, so texts of different lengths never match. The
  // folding, which a row pays for each pair of field and prepared element, is left for the texts
  // that could match and are not spelt alike.
  return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}

QString NumericFieldText(int adoType, QString value) {
  // Only the two numeric types are touched; every other value is returned unchanged.
  if (adoType != ado::adNumeric && adoType != kAdoVarNumeric) return value;
  // The point is made a text only where it is not ".", which most runs never meet.
  const char* const point = std::localeconv()->decimal_point;
  // With a "," decimal point in the C locale, "12,50" becomes "12.50"; a value that already has a
  // "." is left alone.
  if (point[0] != '\0' && std::strcmp(point, ".") != 0 && !value.contains(u'.')) {
    value.replace(QString::fromLocal8Bit(point), u"."_s);
  }
  // "12." becomes "12".
  if (value.endsWith(u'.')) value.chop(1);
  return value;
}

QString ExactRealText(double value, const QString& text) {
  const QByteArray digits = text.toLatin1();
  double readBack = 0;
  const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), readBack);
  // The text is kept when it reads back as exactly the stored double; otherwise it is replaced by
  // to_chars' shortest form that reads back exactly.
  if (error == std::errc() && end == digits.constData() + digits.size() && readBack == value) return text;
  char shortest[32];
  const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
  return QString::fromLatin1(shortest, written.ptr - shortest);
}

RecordLayout ReadRecordLayout(CMorvelRecordset& recordset) {
  RecordLayout layout;
  const long count = recordset.GetFieldCount();
  // A negative field count reserves nothing, and the loop does not run.
  layout.reserve(count > 0 ? count : 0);
  for (int position = 0; position < count; ++position) {
    CMorvelFieldInfo info;
    // A layout without the field would drop its values from every row: its failure ends the read.
    if (!recordset.GetFieldInfo(position, &info)) {
      throw ado::ComError(recordset.GetLastError(), QStringLiteral("MorvelRecordset"), recordset.GetLastErrorString());
    }
    layout.push_back(ST_FieldLayout{position, PlaceholderOf(info.Name()), info.type});
  }
  return layout;
}

namespace {

// The field's text and whether it is NULL. The text comes straight from the row's stored bytes,
// without a typed value between. A value with no text (bytes) or that cannot be read is marked
// so, since an empty text in its place would deliver the row changed.
void ReadFieldValue(CMorvelRecordset& recordset, int position, ST_RecordField& field) {
  if (recordset.GetFieldValue(position, field.value, QString())) {
    // Only an empty text can stand for a NULL.
    field.isNull = field.value.isEmpty() && recordset.IsFieldNull(position);
    return;
  }
  ado::Variant value;
  std::optional<QString> text;
  // When the field cannot be read as text, it is read as a typed value, and ValueText may find no
  // text for it, as with bytes.
  if (recordset.GetFieldValue(position, value)) {
    field.isNull = value.IsNull();
    text = morvel::ValueText(value, QString(), morvel::ValueTextOwner::Field);
  }
  // NULL counts as having text, because it binds as NULL rather than as an empty value.
  field.hasText = field.isNull || text.has_value();
  field.value = text.value_or(QString());
}

}  // namespace

RecordFields ReadRecordFields(CMorvelRecordset& recordset, const RecordLayout& layout) {
  RecordFields row;
  row.reserve(layout.size());
  for (const ST_FieldLayout& column : layout) {
    ST_RecordField field;
    field.placeholder = column.placeholder;
    ReadFieldValue(recordset, column.position, field);
    // Numeric text is normalised after reading; a double field is then read again as a number so
    // that its text is exact.
    field.value = NumericFieldText(column.type, std::move(field.value));
    double real = 0;
    if (column.type == ado::adDouble && !field.isNull && recordset.GetFieldValue(column.position, real)) {
      field.value = ExactRealText(real, field.value);
    }
    row.push_back(std::move(field));
  }
  return row;
}

bool ReadFieldText(CMorvelRecordset& recordset, const QString& fieldName, QString& value) {
  return recordset.GetFieldValue(fieldName, value, QString());
}

bool HoldsBytes(CMorvelRecordset& recordset, const QString& fieldName) {
  ado::Variant value;
  // The field is read a second time, as a typed value, only to check whether it holds bytes.
  return recordset.GetFieldValue(fieldName, value) && value.Type() == ado::vtBytes;
}

QString QuoteDoubled(const QString& value, SqlDialect dialect) {
  return Doubled(value, u'\'', dialect.backslashInLiterals);
}

void ReplacePlaceholder(ST_BoundQuery& query, PlaceholderFill& fill, const std::vector<ST_Prepared>& prepared,
                        QString& placeholder, const QString& value, bool lowerCasePass, bool isNull) {
  // With lowerCasePass, a lower-cased copy is added as well, and `placeholder` is left lower-cased
  // for the caller.
  fill.Add(placeholder, value, isNull);
  if (lowerCasePass) {
    placeholder = placeholder.toLower();
    fill.Add(placeholder, value, isNull);
  }
  for (const ST_Prepared& element : prepared) {
    if (!SamePlaceholder(element.placeholder, placeholder)) continue;
    // Every prepared element naming the placeholder adds its own parameter, so two matching
    // elements give two parameters.
    query.params.push_back(MakeParam(placeholder, value, element.out, element.success, element.failure));
  }
}

void AddOutParameters(ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared) {
  for (const ST_Prepared& element : prepared) {
    // Only output elements are added here, and only when no parameter was already bound for their
    // placeholder.
    if (!IsYes(element.out)) continue;
    bool filled = false;
    for (const ST_PreparedParam& param : query.params) {
      if (SamePlaceholder(std::get<kPlaceholder>(param), element.placeholder)) {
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
    // Parameter values "1" and "x" give "1, x".
    joined += std::get<kValue>(query.params[i]);
  }
  return joined;
}

namespace {

// Fills the query's text and adds its output parameters; a refused fill leaves the text and
// drops the parameters collected for it.
FillOutcome FinishQuery(PlaceholderFill& fill, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared) {
  for (const ST_Prepared& element : prepared) {
    // Output placeholders may stay in the text, because they are bound as output parameters
    // instead of being filled.
    if (IsYes(element.out)) fill.AllowUnfilled(element.placeholder);
  }
  QString filled;
  FillOutcome outcome = fill.Apply(query.text, filled);
  if (outcome) {
    // A refused query carries no parameters.
    query.params.clear();
    return outcome;
  }
  query.text = std::move(filled);
  AddOutParameters(query, prepared);
  return std::nullopt;
}

// Percent-encodes the value, so "a b&c" becomes "a%20b%26c".
QString FormValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// A value with no text bound as a prepared parameter would arrive empty.
FillOutcome WithoutTextRefusal(const QString& placeholder, const std::vector<ST_Prepared>& prepared) {
  // A value without text is refused here only when a prepared element names it; otherwise it is
  // refused later, and only if the text uses it.
  for (const ST_Prepared& element : prepared) {
    if (SamePlaceholder(element.placeholder, placeholder)) {
      return FillRefusal{placeholder, SqlZone::Code, false, true};
    }
  }
  return std::nullopt;
}

FillOutcome ApplyPlainFill(const PlaceholderFill& fill, QString& text) {
  QString filled;
  if (FillOutcome refusal = fill.Apply(text, filled)) return refusal;
  text = std::move(filled);
  return std::nullopt;
}

}  // namespace

FillOutcome BindRecordToQuery(const RecordFields& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared,
                              const FilterResults* filterResults, SqlDialect dialect) {
  PlaceholderFill fill(dialect);
  fill.Reserve(row.size());
  for (const ST_RecordField& field : row) {
    const QString* value = &field.value;
    bool isNull = field.isNull;
    bool hasText = field.hasText;
    if (filterResults) {
      for (const FilterResult& filtered : *filterResults) {
        // The first filter result whose column matches wins; a filtered value is never NULL, and
        // it has no text only when its noText flag is set.
        if (SamePlaceholder(filtered.column, field.placeholder)) {
          value = &filtered.result;
          isNull = false;
          hasText = !filtered.noText;
          break;
        }
      }
    }
    if (!hasText) {
      if (FillOutcome refusal = WithoutTextRefusal(field.placeholder, prepared)) {
        query.params.clear();
        return refusal;
      }
      fill.AddWithoutText(field.placeholder);
      continue;
    }
    // The placeholder is copied because ReplacePlaceholder may change it.
    QString placeholder = field.placeholder;
    ReplacePlaceholder(query, fill, prepared, placeholder, *value, false, isNull);
  }
  return FinishQuery(fill, query, prepared);
}

FillOutcome BindRecordToAgentQuery(const RecordFields& row, QString& text) {
  PlaceholderFill fill = PlaceholderFill::PlainText();
  // The request travels as the text of an XML element, escaped once where the envelope is built.
  for (const ST_RecordField& field : row) fill.AddField(field, QuoteDoubled(field.value));
  return ApplyPlainFill(fill, text);
}

FillOutcome BindRecordToText(const RecordFields& row, QString& text) {
  PlaceholderFill fill = PlaceholderFill::PlainText();
  // Values go in unescaped, and a NULL goes in as an empty value.
  for (const ST_RecordField& field : row) fill.AddField(field, field.value);
  return ApplyPlainFill(fill, text);
}

FillOutcome BindRecordToFormData(const RecordFields& row, QString& text) {
  PlaceholderFill fill = PlaceholderFill::PlainText();
  for (const ST_RecordField& field : row) fill.AddField(field, FormValue(field.value));
  return ApplyPlainFill(fill, text);
}

FillOutcome BindRowToFormData(const AgentRowMap& row, QString& text) {
  PlaceholderFill fill = PlaceholderFill::PlainText();
  for (const auto& [key, value] : row) {
    // Each key is added as given and in lower case, so "#ID#" and "#id#" in the text both fill; a
    // key already in lower case is added twice with the same value.
    fill.Add(key, FormValue(value));
    fill.Add(key.toLower(), FormValue(value));
  }
  return ApplyPlainFill(fill, text);
}

FillOutcome BindRowToQuery(const AgentRowMap& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared,
                           SqlDialect dialect) {
  PlaceholderFill fill(dialect);
  for (const auto& [key, value] : row) {
    QString placeholder = key;
    // Agent rows are bound with the lower-case pass, so the lower-cased placeholder is also
    // matched against the prepared elements.
    ReplacePlaceholder(query, fill, prepared, placeholder, value, true);
  }
  return FinishQuery(fill, query, prepared);
}

FillOutcome BindRowToAgentQuery(const AgentRowMap& row, QString& text) {
  PlaceholderFill fill = PlaceholderFill::PlainText();
  for (const auto& [key, value] : row) {
    // Quote characters are doubled once, and the result is used for both spellings of the key.
    const QString literalContent = QuoteDoubled(value);
    fill.Add(key, literalContent);
    fill.Add(key.toLower(), literalContent);
  }
  return ApplyPlainFill(fill, text);
}
