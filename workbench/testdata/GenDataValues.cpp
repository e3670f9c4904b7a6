// The value rules of TGenData: every parameter of a row by its column's kind and category, random
// texts from the run's pool, masks, unique sequences, numbers and dates.
#include "GenData.h"

#include "DriverValueTexts.h"
#include "Glob.h"
#include "Todbc.h"
#include "TodbcExecute.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

Q_LOGGING_CATEGORY(lcTestData, "sabrel.testdata", QtInfoMsg)

namespace {

constexpr int kPoolSize = 1024;
constexpr const char* kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr const char* kLower = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kDefaultRandomTo = 10000;
// A one-byte integer (a boolean on MySQL-family servers) takes 0 to 127 on every server.
constexpr int kTinyRandomTo = 128;
constexpr int kNoneBeforeToday = 18250;
constexpr int kNoneAfterToday = 730;
// A date key's state: the date's comma text, this separator and a counter.
const std::string kKeyDateSeparator(25, ' ');
constexpr std::int64_t kMsecsPerDay = 86400000;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte length of the character starting at `at`.
std::size_t CharacterBytes(const std::string& text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && IsUtf8Continuation(text[end])) ++end;
  return end - at;
}

// The byte of a value where each character of a mask lands: an escape takes no place of its own,
// and the character it escapes (all its bytes) is a literal.
struct MaskPlace {
  std::size_t at;
  char mask;
};

std::vector<MaskPlace> MaskPlaces(const std::string& format) {
  std::vector<MaskPlace> places;
  std::size_t at = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '\\') {
      places.push_back({at++, format[i]});
    } else if (i + 1 < format.size()) {
      const std::size_t bytes = CharacterBytes(format, i + 1);
      at += bytes;
      i += bytes;
    }
  }
  return places;
}

bool SteppedByUniqueSequence(char mask) { return mask == '#' || mask == '$' || mask == '@'; }

// `state` (a whole number, 1 when it is not one) moved on by `step`; false when that leaves the
// range of a 64-bit integer, and `state` stays as it was.
bool StepSequence(std::string& state, std::int64_t step) {
  std::int64_t next = 0;
  if (__builtin_add_overflow(TextToInt64(state, 1), step, &next)) return false;
  state = std::to_string(next);
  return true;
}

// A source's date or time as the server reads it: a comma date-time (a file's form of dates) as
// the text of the parameter's type, any other text as it stands, the source's own text.
std::string SourceDateTimeText(const std::string& value, std::int16_t dataType) {
  QDateTime dateTime;
  if (!ParseCommaText(value, dateTime, Qt::UTC)) return value;
  switch (DateTimeCType(dataType)) {
    case SQL_C_DATE: return dateTime.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    case SQL_C_TIME: return dateTime.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
    default: return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
  }
}

// Why a server's column of SQL type `dataType` keeping `fractionDigits` of a second (-1: not
// known) would keep the date or time text changed without an error: a date column drops a time of
// day, and a time more fraction digits than the column keeps are rounded or cut. Empty when it
// keeps the text whole.
std::string DateTimeChange(std::string_view text, std::int16_t dataType, std::int64_t fractionDigits) {
  // The time of day: "H:MM:SS" and a fraction, its hours of any length (MariaDB's -838:59:59).
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon + 6 > text.size() || text[colon + 3] != ':') return {};
  std::size_t end = colon + 6;
  std::size_t lastNonZero = 0;  // fraction digits up to the last that is not 0
  if (end < text.size() && text[end] == '.')
    for (std::size_t at = end + 1; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
      end = at + 1;
      if (text[at] != '0') lastNonZero = at - colon - 6;
    }
  if (DateTimeCType(dataType) == SQL_C_DATE) {
    std::size_t start = colon;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    const std::string_view time = text.substr(start, end - start);
    const bool midnight = time.find_first_not_of("0:.") == std::string_view::npos;
    return midnight ? std::string() : "has a time of day, which the date column drops";
  }
  if (fractionDigits < 0 || std::int64_t(lastNonZero) <= fractionDigits) return {};
  return "has " + std::to_string(lastNonZero) + " fraction digits of a second, and the column keeps " +
         std::to_string(fractionDigits);
}

// A timestamp of `dateTime` with its milliseconds as the fraction.
SQL_TIMESTAMP_STRUCT TimestampOf(const QDateTime& dateTime) {
  SQL_TIMESTAMP_STRUCT stamp{};
  TDereviDB::DateTimeToTimestamp(dateTime, stamp);
  return stamp;
}

}  // namespace

bool MaskCanStep(const std::string& format) {
  const std::vector<MaskPlace> places = MaskPlaces(format);
  return std::any_of(places.begin(), places.end(), [](const MaskPlace& p) { return SteppedByUniqueSequence(p.mask); });
}

std::size_t MaskCharacters(const std::string& format) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < format.size(); i += CharacterBytes(format, i)) {
    if (format[i] == '\\' && ++i == format.size()) break;  // a last escape makes nothing
    ++characters;
  }
  return characters;
}

std::string TGenData::columnName(int param) const {
  for (const TTDFieldInfo& field : runFields_)
    if (field.paramNumber == param + 1) return field.name;
  return "of parameter " + std::to_string(param + 1);
}

void TGenData::sequenceAtLimit(int param) {
  stopRun("The sequence of the column " + columnName(param) +
          " has reached the limit of a 64-bit integer; the run stops instead of repeating values.");
}

// ---------------------------------------------------------------- random draws

bool TGenData::chance(int percent) {
  if (percent <= 0) return false;
  if (percent >= 100) return true;
  return Random.Next() % 100 <= percent;
}

void TGenData::seedRandom() {
  Random.Seed(SeedSource ? SeedSource() : std::uint32_t(std::time(nullptr)));
  today_ = Today ? Today() : QDate::currentDate();
}

// Dates of the rules are counted in days and fractions of days without a time zone: a local-time
// date costs a time-zone lookup at every step.
QDateTime TGenData::commaDate(const std::string& text) {
  QDateTime value(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);
  if (!TrimText(text).empty() && !ParseCommaText(text, value, Qt::UTC))
    showOnce(MessageKind::Error, "Date conversion error. The date is set to January 1, 1990");
  return value;
}

void TGenData::fillRandomPool() {
  RandomPool.resize(kPoolSize);
  for (char& c : RandomPool) c = char(49 + Random.Next() % 74);
}

std::string TGenData::generateRandomString(int length, bool fullLength) {
  const int n = std::clamp(length, 0, kPoolSize - 1);
  int offset = Random.Next() % kPoolSize;
  if (offset + n > kPoolSize) offset -= n;
  if (offset <= 0) offset = Random.Next() % kPoolSize;
  std::string text = RandomPool.substr(std::size_t(offset), std::size_t(n));
  if (fullLength) return text;
  int percent = Random.Next() % 100;
  if (percent < 5) percent += 5;
  return text.substr(0, text.size() * std::size_t(percent) / 100);
}

// ---------------------------------------------------------------- masks

std::string TGenData::expandFormat(const std::string& format, int maxLength) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    switch (format[i]) {
      case '#': out += char('0' + Random.Next() % 10); break;
      case '$': out += kUpper[Random.Next() % 26]; break;
      case '^': out += kLower[Random.Next() % 26]; break;
      case '@': out += kUpper[Random.Next() % 36]; break;
      case '%': out += kLower[Random.Next() % 36]; break;
      case '~':
        if (chance(60)) out += char('0' + Random.Next() % 10);
        else if (chance(50)) out += kUpper[Random.Next() % 26];
        else out += kLower[Random.Next() % 26];
        break;
      case '\\':
        if (i + 1 < format.size()) {
          const std::size_t bytes = CharacterBytes(format, i + 1);
          out += format.substr(i + 1, bytes);
          i += bytes;
        }
        break;
      default: out += format[i];
    }
  }
  // Bytes within the limit's characters: nothing to cut, and the value is not copied again.
  const std::size_t limit = std::size_t(std::max(maxLength, 0));
  if (out.size() <= limit) return out;
  return LeftCharacters(out, limit);
}

std::string TGenData::generateFormattedString(const std::string& format, int param, int maxLength,
                                              bool unique, bool pad, bool fullLength, bool numeric,
                                              const std::string& padding) {
  std::string& state = SequenceState.at(std::size_t(param));
  if (unique && numeric) {
    if (!StepSequence(state, 1)) sequenceAtLimit(param);
    const std::size_t length = CharacterCount(state);
    const std::size_t paddingCharacters = CharacterCount(padding);
    if (!pad || paddingCharacters == 0 || length >= std::size_t(std::max(maxLength, 0))) return state;
    const std::size_t missing = std::size_t(maxLength) - length;
    std::string fill;
    for (std::size_t have = 0; have < missing; have += paddingCharacters) fill += padding;
    return LeftCharacters(fill, missing) + state;
  }
  if (unique) {
    if (state.empty()) state = expandFormat(format, int(CharacterCount(format)));
    state = nextUniqueValue(state, format);
    return state;
  }
  std::string value = expandFormat(format, maxLength);
  const std::size_t length = CharacterCount(value);
  if (value.empty() || value.back() != '*' || length >= std::size_t(maxLength)) return value;
  value.pop_back();
  const std::string fill = generateRandomString(maxLength - int(length - 1), fullLength);
  qCDebug(lcTestData) << "Buffer length:" << fill.size();
  value += fill;
  if (fullLength && CharacterCount(value) != std::size_t(maxLength))
    showOnce(MessageKind::Information,
             "String length does not match with MaxLength. Inside generateFormattedString.");
  return value;
}

std::string TGenData::nextUniqueValue(std::string value, std::string format) {
  if (value.empty()) return value;
  if (!format.empty() && format.back() == '*') format.pop_back();
  // Like an odometer over the variable places only: literals, escaped ones included, never step.
  const std::vector<MaskPlace> places = MaskPlaces(format);
  for (auto place = places.rbegin(); place != places.rend(); ++place) {
    const char mask = place->mask;
    if (place->at >= value.size() || !SteppedByUniqueSequence(mask)) continue;
    char& c = value[place->at];
    if (mask == '#' || (mask == '@' && c >= '0' && c <= '9')) {
      if (c >= '0' && c < '9') {
        ++c;
        return value;
      }
      c = mask == '#' ? '0' : 'A';
      continue;
    }
    const bool lower = c >= 'a' && c <= 'z';
    const char first = lower ? 'a' : 'A', last = lower ? 'z' : 'Z';
    if (c >= first && c < last) {
      ++c;
      return value;
    }
    c = first;
  }
  return value;
}

// ---------------------------------------------------------------- numbers and dates

std::string TGenData::generateNumber(int from, int to, int param, bool decimals, bool sequential,
                                     std::int64_t increment) {
  if (sequential) {
    std::string& state = SequenceState.at(std::size_t(param));
    if (!StepSequence(state, increment)) sequenceAtLimit(param);
    return state;
  }
  if (to < from) std::swap(from, to);
  const std::int64_t span = std::int64_t(to) - from;
  if (span == 0) return std::to_string(to);
  const std::int64_t value = from + Random.Next() % span;
  if (!decimals) return std::to_string(value);
  const float fraction = float((Random.Next() % 1000) * 0.001);
  const float number = float(double(value) + fraction);
  // The general format with 15 significant digits and "." whatever the locale.
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, double(number),
                                    std::chars_format::general, 15);
  const std::string out(text, result.ptr);
  qCDebug(lcTestData) << "Number:" << out.c_str();
  return out;
}

void TGenData::generateRandomDate(SQL_TIMESTAMP_STRUCT& out, const QDateTime& start,
                                  const QDateTime& end, bool withTime) {
  const QDate fromDate = start.isValid() ? start.date() : today_.addDays(-kNoneBeforeToday);
  const QDate toDate = end.isValid() ? end.date() : today_.addDays(kNoneAfterToday);
  const QTime fromTime = start.isValid() ? start.time() : QTime(0, 0);
  const QTime toTime = end.isValid() ? end.time() : QTime(0, 0);
  qCDebug(lcTestData) << "Date range:" << fromDate << toDate;
  // The whole days of end - start, counted toward zero.
  std::int64_t span = fromDate.daysTo(toDate);
  if (span > 0 && toTime < fromTime) --span;
  if (span < 0 && toTime > fromTime) ++span;
  const QDate date = span == 0 ? fromDate : fromDate.addDays(Random.Next() % std::abs(span));
  out = SQL_TIMESTAMP_STRUCT{};
  out.year = SQLSMALLINT(date.year());
  out.month = SQLUSMALLINT(date.month());
  out.day = SQLUSMALLINT(date.day());
  if (!withTime) return;
  out.minute = SQLUSMALLINT(Random.Next() % 60);
  out.second = SQLUSMALLINT(Random.Next() % 60);
  out.hour = SQLUSMALLINT(Random.Next() % 24);
}

void TGenData::generateKeyDate(SQL_TIMESTAMP_STRUCT& out, int param, int recordsPerDay,
                               bool withTime) {
  std::string& state = SequenceState.at(std::size_t(param));
  // Not a whole positive number: one row a day.
  const int perDay = std::max(recordsPerDay, 1);
  if (TrimText(state).empty()) {
    showOnce(MessageKind::Information, "Initial date value is NULL, will set to January 1, 1990");
    state = DateTimeToCommaText(QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC));
  }
  QDateTime day;
  std::int64_t counter = 0;
  const std::size_t separator = state.find(kKeyDateSeparator);
  if (separator == std::string::npos) {
    day = commaDate(TrimText(state));
    state = (withTime ? TrimText(state) : DateTimeToCommaText(day)) + kKeyDateSeparator +
            (withTime ? "1" : "-1");
  } else {
    day = commaDate(state.substr(0, separator));
    counter = TextToInt64(state.substr(separator + kKeyDateSeparator.size(), 15), 0);
    if (counter == -1) {
      day = day.addDays(1);
      state = DateTimeToCommaText(day) + kKeyDateSeparator + "-1";
    } else if (counter < perDay) {
      state = DateTimeToCommaText(day) + kKeyDateSeparator + std::to_string(counter + 1);
    } else {
      day = day.addDays(1);
      counter = 0;
      state = DateTimeToCommaText(day) + kKeyDateSeparator + "1";
    }
  }
  if (counter > 0) day = day.addMSecs(counter * kMsecsPerDay / perDay);
  out = TimestampOf(day);
}

// ---------------------------------------------------------------- parameters

const std::pair<QDateTime, QDateTime>& TGenData::dateRange(int number, const TTDFieldInfo& field) {
  auto range = dateRanges_.find(number);
  if (range == dateRanges_.end())
    range = dateRanges_.emplace(number, std::pair(commaDate(field.rangeFrom), commaDate(field.rangeTo))).first;
  return range->second;
}

const TGenData::NumberRule& TGenData::numberRule(int number, TTDFieldInfo& field) {
  auto rule = numberRules_.find(number);
  if (rule != numberRules_.end()) return rule->second;
  if (field.isPrimaryKey && field.sequenceStart.empty()) field.sequenceStart = "1";
  return numberRules_
      .emplace(number, NumberRule{TextToInt(field.rangeFrom, 0), TextToInt(field.rangeTo, kDefaultRandomTo),
                                  !TrimView(field.sequenceStart).empty(),
                                  ParseSequenceStep(field.increment).value_or(1)})
      .first->second;
}

bool SetParamText(TQueryParam& param, const std::string& text) {
  // Only a value that must be cut is copied first.
  const std::size_t kept =
      text.size() < param.buffer.size() ? text.size() : CutToBuffer(text, param.buffer.size()).size();
  std::memcpy(param.buffer.data(), text.data(), kept);
  param.buffer[kept] = '\0';
  // By its length: a NUL in it is part of it.
  param.indicator = SQLLEN(kept);
  return kept == text.size();
}

void PutSourceText(TQueryParam& param, const std::string& text) {
  if (text.size() < param.buffer.size()) {
    SetParamText(param, text);
    return;
  }
  param.rowValue = text;
  param.rowCType = SQL_C_CHAR;
  param.indicator = SQLLEN(text.size());
}

std::string ShownSourceText(const std::string& value) {
  constexpr std::size_t kShownCharacters = 80;
  std::string shown;
  for (const char c : LeftCharacters(value, kShownCharacters)) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  const std::size_t characters = CharacterCount(value);
  return characters <= kShownCharacters ? shown : shown + "... (" + std::to_string(characters) + " characters)";
}

void SetParamNull(TQueryParam& param) { param.indicator = SQL_NULL_DATA; }

void SetParamTimestamp(TQueryParam& param, const SQL_TIMESTAMP_STRUCT& stamp) {
  switch (DateTimeCType(param.dataType)) {
    case SQL_C_DATE: {
      const SQL_DATE_STRUCT date{stamp.year, stamp.month, stamp.day};
      std::memcpy(param.buffer.data(), &date, sizeof date);
      break;
    }
    case SQL_C_TIME: {
      const SQL_TIME_STRUCT time{stamp.hour, stamp.minute, stamp.second};
      std::memcpy(param.buffer.data(), &time, sizeof time);
      break;
    }
    default: {
      SQL_TIMESTAMP_STRUCT value = stamp;
      // A column without fraction digits is bound without room for a fraction.
      if (param.decimalDigits <= 0) value.fraction = 0;
      std::memcpy(param.buffer.data(), &value, sizeof value);
    }
  }
  param.indicator = 0;
}

void TGenData::fillParams(std::vector<TQueryParam>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) fillParam(params[i], int(i));
}

void TGenData::fillParam(TQueryParam& param, int number) {
  TTDFieldInfo& field = runFields_.at(std::size_t(param.fieldIndex));
  param.rowCType = 0;
  const bool nullCheckable = field.kind != kKindNull &&
                             !(param.category == kCategoryBit && field.kind <= kKindFormatted) &&
                             param.category != kCategoryOther;
  if (field.kind == kKindNull || (nullCheckable && chance(field.nullPercent))) {
    SetParamNull(param);
    return;
  }
  if (field.kind == kKindFormatted) return fillFormatted(param, field, number);
  if (field.kind == kKindTextFile || field.kind == kKindTable) return fillFromSource(param, number);
  SQL_TIMESTAMP_STRUCT stamp{};
  switch (param.category) {
    case kCategoryCharacter: return putText(param, generateRandomString(param.columnSize, false));
    case kCategoryNumeric:
      return putText(param, generateNumber(0, param.dataType == SQL_TINYINT ? kTinyRandomTo : kDefaultRandomTo,
                                           number, false, false, 1));
    case kCategoryDateTime:
      generateRandomDate(stamp, QDateTime(), QDateTime(), true);
      return SetParamTimestamp(param, stamp);
    case kCategoryBit: return putText(param, chance(50) ? "1" : "0");
    default: return SetParamNull(param);
  }
}

void TGenData::fillFormatted(TQueryParam& param, TTDFieldInfo& field, int number) {
  const int size = param.columnSize;
  SQL_TIMESTAMP_STRUCT stamp{};
  switch (param.category) {
    case kCategoryCharacter:
      if (field.isPrimaryKey)
        return putText(param, generateFormattedString(
                                  field.format, number, size, true, field.numericKey && !field.padding.empty(),
                                  field.maxLength, field.numericKey, field.padding));
      return putText(param, generateFormattedString(field.format, number, size,
                                                    !TrimView(field.sequenceStart).empty(), false,
                                                    field.maxLength, false));
    case kCategoryNumeric: {
      const NumberRule& rule = numberRule(number, field);
      return putText(param, generateNumber(rule.from, rule.to, number, field.allowDecimals,
                                           rule.sequential, rule.step));
    }
    case kCategoryDateTime:
      if (field.isPrimaryKey) {
        generateKeyDate(stamp, number, TextToInt(field.recordsPerDay, 1), field.withTime);
      } else {
        const auto& [from, to] = dateRange(number, field);
        generateRandomDate(stamp, from, to, field.withTime);
      }
      return SetParamTimestamp(param, stamp);
    case kCategoryBit: return putText(param, field.bitOn ? "1" : "0");
    default: return SetParamNull(param);
  }
}

void TGenData::fillFromSource(TQueryParam& param, int number) {
  TDataHolder& holder = Holders.at(std::size_t(number));
  const bool text = param.category == kCategoryCharacter;
  const TSourceField* field = holder.getValue(Holders);
  // No value, or a file's blank field where a number, a bit or a date belongs, is NULL; a table's
  // empty text is a value, which the server takes or refuses.
  if (!field || !field->value || (!text && holder.sourceField.empty() && TrimText(*field->value).empty()))
    return fillSourceNull(param, holder);
  const std::string& value = *field->value;
  if (field->storage == TSourceStorage::Bytes) return fillSourceBytes(param, holder, number, value);
  // SQLite reads the text of a large integer or double as another number; a text column keeps it
  // as the text of 15 digits of a double.
  if (sqliteTarget_ && !text && field->storage != TSourceStorage::Text) return fillSourceNumber(param, holder, number, *field);
  if (param.binary && !sqliteTarget_)
    return stopRun(sourceValueText(holder, number, ShownSourceText(value)) +
                   " is text, and the column takes bytes: the bytes of a text are not its value; the run stops.");
  // A text goes whole: one longer than its column declares stops the run before its row (a server
  // would refuse it, or cut blanks beyond the size), and a column that cannot hold it otherwise
  // makes the server refuse the row, which names it.
  if (text) {
    if (param.declaredCharacters >= 0 && CharacterCount(value) > std::size_t(param.declaredCharacters))
      return stopRun(sourceValueText(holder, number, ShownSourceText(value)) + " is longer than the column's " +
                     std::to_string(param.declaredCharacters) + " characters; the run stops.");
    if (param.declaredFractionDigits >= 0)
      if (const std::string change = DateTimeChange(value, param.dataType, param.declaredFractionDigits); !change.empty())
        return stopRun(sourceValueText(holder, number, ShownSourceText(value)) + " " + change + "; the run stops.");
    if (keepsWhole(param, holder, number, value)) PutSourceText(param, value);
    return;
  }
  if (param.category == kCategoryNumeric && IsApproximateSqlType(param.dataType) && RoundsBeyondDoubles(value))
    return stopRun(sourceValueText(holder, number, ShownSourceText(value)) +
                   " is beyond the largest double: its driver rounded a finite number; the run stops.");
  const std::string sent = param.category == kCategoryDateTime ? SourceDateTimeText(value, param.dataType) : value;
  if (param.category == kCategoryDateTime && !sqliteTarget_)
    if (const std::string change = DateTimeChange(sent, param.dataType, param.declaredFractionDigits); !change.empty())
      return stopRun(sourceValueText(holder, number, ShownSourceText(value)) + " " + change + "; the run stops.");
  if (keepsWhole(param, holder, number, sent)) PutSourceText(param, sent);
}

// Bytes go as they are into a column of bytes, and into any column of SQLite, which keeps them so.
void TGenData::fillSourceBytes(TQueryParam& param, const TDataHolder& holder, int number, const std::string& bytes) {
  if (!param.binary && !sqliteTarget_)
    return stopRun(sourceValueText(holder, number, HexLiteral(std::string_view(bytes).substr(0, 40))) +
                   " is bytes, which the column of another kind would keep as something else; the run stops.");
  param.rowValue = bytes;
  param.rowCType = SQL_C_BINARY;
  param.indicator = SQLLEN(bytes.size());
}

void TGenData::fillSourceNumber(TQueryParam& param, const TDataHolder& holder, int number, const TSourceField& field) {
  const std::string& text = *field.value;
  if (field.storage == TSourceStorage::Integer) {
    const long long integer = std::strtoll(text.c_str(), nullptr, 10);
    param.rowValue.assign(reinterpret_cast<const char*>(&integer), sizeof integer);
    param.rowCType = SQL_C_SBIGINT;
  } else {
    const double value = std::strtod(text.c_str(), nullptr);
    param.rowValue.assign(reinterpret_cast<const char*>(&value), sizeof value);
    param.rowCType = SQL_C_DOUBLE;
    const std::string change = TargetChange(param.keepsDouble, SQL_C_DOUBLE, param.rowValue.data(), SQLLEN(sizeof value));
    if (!change.empty()) return stopRun(sourceValueText(holder, number, text) + " " + change + "; the run stops.");
  }
  param.indicator = SQLLEN(param.rowValue.size());
}

bool TGenData::keepsWhole(const TQueryParam& param, const TDataHolder& holder, int number, const std::string& value) {
  const std::string change = TargetChange(param.keeps, SQL_C_CHAR, value.data(), SQLLEN(value.size()));
  if (change.empty()) return true;
  stopRun(sourceValueText(holder, number, ShownSourceText(value)) + " " + change + "; the run stops.");
  return false;
}

std::string TGenData::sourceValueText(const TDataHolder& holder, int number, const std::string& shown) const {
  return "The value " + shown + " of the input source " + holder.sourceName + " for the column " + columnName(number) +
         " in row " + std::to_string(row_);
}

void TGenData::fillSourceNull(TQueryParam& param, const TDataHolder& holder) {
  const std::size_t index = std::size_t(param.fieldIndex);
  if (index < FieldList.size() && !FieldList[index].Nullable)
    stopRun("The input source " + holder.sourceName + " has no value for the column " + FieldList[index].Name +
            " in row " + std::to_string(row_) + ", and the column takes no NULL.");
  SetParamNull(param);
}
