// Parameter markers handed to the driver, and the criteria of Find, Filter and Sort.
#include "QStringPrinter.h"
#include "ado/AdoCriteria.h"
#include "ado/AdoStatement.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Builds one shared Parameter per name, in order. The tests compare markers by pointer against
// these objects.
std::vector<ado::ParameterPtr> Parameters(std::initializer_list<const char*> names) {
  std::vector<ado::ParameterPtr> parameters;
  for (const char* name : names) parameters.push_back(std::make_shared<ado::Parameter>(name));
  return parameters;
}

struct MarkerCase {
  const char* text;
  const char* odbcText;
  std::vector<int> order;  // the parameter index bound to each marker
};

TEST(PlanMarkers, NamedOutputMarkersBecomePositional) {
  const MarkerCase cases[] = {
      {"{call f(?, :FIELD2)}", "{call f(?, ?)}", {0, 1}},
      {"{:FIELD2 = call f(?)}", "{? = call f(?)}", {1, 0}},
      {"SELECT ':FIELD2', x::int FROM t WHERE a = ?", "SELECT ':FIELD2', x::int FROM t WHERE a = ?", {0}},
      {"SELECT 1 -- :FIELD2\nWHERE b = :field2", "SELECT 1 -- :FIELD2\nWHERE b = ?", {1}},
      {"UPDATE t SET a = :FIELD1, b = :OTHER", "UPDATE t SET a = ?, b = :OTHER", {0}},
      {"SELECT \"?\" FROM t /* ? */ WHERE c = ?", "SELECT \"?\" FROM t /* ? */ WHERE c = ?", {0}},
      {"SELECT $$ ? :FIELD2 $$, ?", "SELECT $$ ? :FIELD2 $$, ?", {0}},
      {"SELECT $fn$ it's ? $fn$ WHERE a = :FIELD2", "SELECT $fn$ it's ? $fn$ WHERE a = ?", {1}},
      {"SELECT E'it\\'s ?', e'\\\\' WHERE a = ?", "SELECT E'it\\'s ?', e'\\\\' WHERE a = ?", {0}},
      {"SELECT data ?| array['a'], data ?& b, data ?? 'k' WHERE id = ?", "SELECT data ?| array['a'], data ?& b, data ?? 'k' WHERE id = ?", {0}},
      {"SELECT $1, a$b$ FROM t WHERE c = ?", "SELECT $1, a$b$ FROM t WHERE c = ?", {0}},
      {"SELECT 'x' WHERE a = ? -- ?\n/* :FIELD2 */", "SELECT 'x' WHERE a = ? -- ?\n/* :FIELD2 */", {0}},
  };
  auto parameters = Parameters({"FIELD1", "FIELD2"});
  for (const MarkerCase& c : cases) {
    ado::MarkerPlan plan = ado::PlanMarkers(c.text, parameters);
    EXPECT_EQ(plan.odbcText, c.odbcText) << c.text;
    // The counts must match before the markers are indexed below.
    ASSERT_EQ(plan.markers.size(), c.order.size()) << c.text;
    // The comparison is by pointer, so each marker must be the very Parameter object at that
    // index.
    for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(plan.markers[i], parameters[c.order[i]]) << c.text;
  }
}

// The "name" field gets no type, so it keeps FieldInfo's default type.
std::vector<ado::FieldInfo> Fields() {
  std::vector<ado::FieldInfo> fields(4);
  fields[0].name = "id";
  fields[0].type = ado::adInteger;
  fields[1].name = "name";
  fields[2].name = "Day";
  fields[2].type = ado::adDBTimeStamp;
  fields[3].name = "amount";
  fields[3].type = ado::adNumeric;
  return fields;
}

std::vector<ado::Variant> Row(int id, const QString& name, ado::DateTimeValue day, const char* amount) {
  // A null QString becomes a Null variant. The amount literal is dereferenced after
  // Decimal::Parse, so it must parse.
  return {ado::Variant::FromI4(id), name.isNull() ? ado::Variant::Null() : ado::Variant::FromText(name),
          ado::Variant::FromDate(day), ado::Variant::FromDecimal(*ado::Decimal::Parse(amount))};
}

struct CriteriaCase {
  const char* criteria;
  bool matches;
};

TEST(Criteria, ComparesByTheFieldsType) {
  auto row = Row(7, "Smith", {2018, 1, 27, 13, 5, 9, 0}, "12.50");
  // LIKE takes both * and % as wildcards, while 'S' with none must match the whole text. AND binds
  // tighter than OR: "id = 7 AND name = 'x'" is false and "amount > 100" is false, so the third
  // compound case does not match.
  const CriteriaCase cases[] = {
      {"id = 7", true},
      {"ID > 6.5", true},
      {"id <> 7", false},
      {"name = 'smith'", true},  // text compares without regard to case
      {"name LIKE 'Sm*'", true},
      {"name LIKE '%it%'", true},
      {"name LIKE 'S'", false},
      {"Day < #2018-02-01#", true},
      {"Day >= #2018-01-27 13:05:10#", false},
      {"amount = 12.5", true},
      {"amount <= 12.49", false},
      {"id = 1 OR name = 'Smith'", true},
      {"id = 7 AND (name = 'x' OR amount > 10)", true},
      {"id = 7 AND name = 'x' OR amount > 100", false},
      {"name IS NULL", false},
      {"name <> NULL", true},
      {"[name] = 'it''s'", false},
  };
  auto fields = Fields();
  for (const CriteriaCase& c : cases) {
    EXPECT_EQ(ado::Criteria::Parse(c.criteria, fields).Matches(row), c.matches) << c.criteria;
  }
  auto nullRow = Row(1, QString(), {2018, 1, 1, 0, 0, 0, 0}, "0");
  // Against a NULL name, "= NULL" matches, and "<> 'x'" does not match.
  EXPECT_TRUE(ado::Criteria::Parse("name = NULL", fields).Matches(nullRow));
  EXPECT_FALSE(ado::Criteria::Parse("name <> 'x'", fields).Matches(nullRow));
}

TEST(Criteria, RejectsWhatItCannotRead) {
  auto fields = Fields();
  // Each text is malformed: empty, unknown field, missing value, unclosed quote or bracket,
  // unknown operator, bare word, trailing AND, unreadable date, or an ordering against NULL.
  for (const char* bad : {"", "nosuch = 1", "id =", "id = 'open", "(id = 1", "id ~ 2", "id = abc", "id = 1 AND",
                          "Day = #not a date#", "name < NULL"}) {
    EXPECT_THROW(ado::Criteria::Parse(bad, fields), ado::ComError) << bad;
  }
}

struct ValueCase {
  ado::Variant value;
  const char* criteria;
  bool matches;
};

TEST(Criteria, ComparesNumbersExactlyAndRealsAtTheirPrecision) {
  // The field has no type set, so each comparison follows the value's own variant type.
  std::vector<ado::FieldInfo> fields(1);
  fields[0].name = "v";
  const ValueCase cases[] = {
      // 2^53 and 2^53 + 1 share one double.
      {ado::Variant::FromI8(9007199254740993), "v = 9007199254740993", true},
      {ado::Variant::FromI8(9007199254740992), "v = 9007199254740993", false},
      {ado::Variant::FromI8(9007199254740992), "v < 9007199254740993", true},
      {ado::Variant::FromUI8(18446744073709551615u), "v > 18446744073709551614", true},
      {ado::Variant::FromI8(-9007199254740993), "v < -9007199254740992", true},
      {ado::Variant::FromDecimal(*ado::Decimal::Parse("12345678901234567890.12")), "v = 12345678901234567890.120", true},
      {ado::Variant::FromDecimal(*ado::Decimal::Parse("12345678901234567890.12")), "v > 12345678901234567890.11", true},
      {ado::Variant::FromDecimal(*ado::Decimal::Parse("0.10")), "v = .1", true},
      {ado::Variant::FromDecimal(*ado::Decimal::Parse("-0.5")), "v < 0", true},
      {ado::Variant::FromCurrency({125000, false}), "v = 12.5", true},
      {ado::Variant::FromText("9007199254740993"), "v = 9007199254740993", true},
      {ado::Variant::FromText("9007199254740992"), "v = 9007199254740993", false},
      // Reals compare with the literal rounded as the column stores it.
      {ado::Variant::FromR8(0.1), "v = 0.1", true},
      {ado::Variant::FromR4(0.1f), "v = 0.1", true},
      {ado::Variant::FromR8(0.30000000000000004), "v = 0.3", false},
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(ado::Criteria::Parse(c.criteria, fields).Matches({c.value}), c.matches)
        << c.criteria << " on " << c.value.ToPlainText().toStdString();
  }
}

TEST(Criteria, ANumberOutsideTheDatesIsRefusedForADateField) {
  auto fields = Fields();
  // The parse itself rejects these numbers for a date field, before any row is compared.
  for (const char* criteria : {"Day > 1e300", "Day < -1e300", "Day = 2958466", "Day = -657435"}) {
    EXPECT_THROW(ado::Criteria::Parse(criteria, fields), ado::ComError) << criteria;
  }
  auto row = Row(7, "Smith", {2018, 1, 27, 13, 5, 9, 0}, "12.50");
  // 43127 whole days is 2018-01-27, so the row's 13:05:09 on that day falls between the two
  // bounds.
  EXPECT_TRUE(ado::Criteria::Parse("Day > 43127 AND Day < 43128", fields).Matches(row));
}

TEST(Sort, ReadsFieldsAndDirections) {
  // Field names are matched in any case and may be bracketed. Directions are read in any case, and
  // spaces after commas are optional.
  auto keys = ado::ParseSort("name DESC, [id] asc,amount", Fields());
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].field, 1);
  EXPECT_TRUE(keys[0].descending);
  EXPECT_EQ(keys[1].field, 0);
  EXPECT_FALSE(keys[1].descending);
  EXPECT_EQ(keys[2].field, 3);
  // An unknown field throws, as the criteria parser does.
  EXPECT_THROW(ado::ParseSort("missing", Fields()), ado::ComError);
}

}  // namespace
