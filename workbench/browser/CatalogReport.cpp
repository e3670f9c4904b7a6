/*
 * Lays out the catalog report as pages through TReportLayout, without drawing anything.
 * BuildCatalogReport makes a TCatalogReport, and its Build runs the sections in a fixed order:
 * title, tables, views, procedures, data types, summary. Each section returns at once when its
 * print option is off. Lists are built as TReportList values (headed columns and string rows) and
 * handed to the layout, which returns the y where the next list may start. EntityDone turns that y
 * into a page break when the new-page option is on.
 */
#include "CatalogReport.h"

#include "Glob.h"

#include <QCollator>
#include <QString>

#include <algorithm>

namespace {

// Every section starts its first list at this y, and EntityDone returns it after a page break.
constexpr int kTop = TReportLayout::kTop;
constexpr TReportFont kRowFont{TReportTypeface::Arial, 8, false, false, false};
constexpr TReportFont kNameListFont{TReportTypeface::Arial, 12, false, false, false};
constexpr TReportFont kTitleFont{TReportTypeface::TimesNewRoman, 18, true, true, false};
constexpr TReportFont kForFont{TReportTypeface::TimesNewRoman, 14, true, true, false};
constexpr TReportFont kTitleLabelFont{TReportTypeface::Arial, 12, false, false, true};
constexpr TReportFont kRemarksFont{TReportTypeface::Arial, 8, false, false, false};
constexpr TReportFont kSummaryLabelFont{TReportTypeface::Arial, 10, true, false, false};
constexpr TReportFont kSummaryValueFont{TReportTypeface::Arial, 10, false, false, false};
// Passed to the index list where the other detail lists pass TReportLayout::kHeadingGap.
constexpr int kFirstIndexGap = 400;

std::string YesNo(bool yes) { return yes ? "Yes" : "No"; }

// Maps the driver's nullable code: 0 is No, 1 is Yes, and any other value, for example 2, is
// Unknown.
std::string NullableText(std::int16_t nullable) {
  if (nullable == 0) return "No";
  return nullable == 1 ? "Yes" : "Unknown";
}

// True for an empty string as well as for one of spaces, tabs and line breaks only, so such a
// company name or remarks field prints nothing.
bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Returns a copy, sorted by name only when asked. The collator ignores case and the sort is
// stable, so names that differ only in case keep their loaded order: b, A, a print as A, a, b.
std::vector<TDBFields> ColumnsInPrintOrder(const std::vector<TDBFields>& fields, bool sorted) {
  std::vector<TDBFields> columns = fields;
  if (!sorted) return columns;
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(columns.begin(), columns.end(), [&collator](const TDBFields& a, const TDBFields& b) {
    return collator.compare(QString::fromUtf8(a.Name.c_str()), QString::fromUtf8(b.Name.c_str())) < 0;
  });
  return columns;
}

// Each column pair is a position and a heading; each row gives one cell per column, in the same
// order. FieldList must be non-null, which PrintTables checks before calling.
TReportList ColumnList(const TDBTables& table, bool sorted) {
  TReportList list{"Field list for: " + QualifiedObjectName(table.Owner, table.Name),
                   {{1000, "Name"}, {3500, "Data Type"}, {5000, "Size"}, {7000, "Nullable"}},
                   TReportLayout::kHeadingGap, kRowFont, {}};
  for (const TDBFields& field : ColumnsInPrintOrder(*table.FieldList, sorted))
    list.rows.push_back({field.Name, field.TypeName, std::to_string(field.DisplaySize), YesNo(field.Nullable)});
  return list;
}

TReportList IndexList(const TDBTables& table) {
  TReportList list{"Index list for: " + QualifiedObjectName(table.Owner, table.Name),
                   {{1000, "Name"}, {3000, "Columns"}, {5500, "Unique"}, {6250, "Ascending"}, {7000, "Pages"}},
                   kFirstIndexGap, kRowFont, {}};
  for (const TDBIndex& index : *table.IndexList)
    list.rows.push_back({index.Name, index.Columns, YesNo(index.Unique), YesNo(index.Ascending),
                         std::to_string(index.Pages)});
  return list;
}

TReportList ParameterList(const TDBProcs& procedure) {
  TReportList list{"Parameter list for: " + QualifiedObjectName(procedure.Owner, procedure.Name),
                   {{1000, "Parameter"}, {2500, "Data Type"}, {4000, "Type"}, {5500, "Size"}, {6500, "Nullable"}},
                   TReportLayout::kHeadingGap, kRowFont, {}};
  // Fields must be non-null; PrintProcedures skips procedures whose parameters were never read.
  for (const TDBProcFields& field : *procedure.Fields) {
    // A driver without parameter lists leaves one entry that says so.
    if (field.Name == kCapabilityNotSupported) {
      // The marker row fills only its first cell.
      list.rows.push_back({field.Name});
      continue;
    }
    list.rows.push_back({field.Name, field.TypeName, ParameterTypeText(field.ColumnType),
                         std::to_string(field.ColumnSize), NullableText(field.Nullable)});
  }
  return list;
}

TReportList DataTypeList(const std::vector<TDBTypeInfo>& types) {
  TReportList list{"Supported data types: ",
                   {{1000, "Name"}, {2500, "Max Size"}, {3200, "Auto Increment"}, {4200, "Nullable"}, {5000, "Searchable"}},
                   TReportLayout::kHeadingGap, kRowFont, {}};
  for (const TDBTypeInfo& type : types)
    list.rows.push_back({type.TypeName, std::to_string(type.ColumnSize), YesNo(type.AutoUniqueValue != 0),
                         NullableText(type.Nullable), SearchableText(type.Searchable)});
  return list;
}

class TCatalogReport {
 public:
  // Holds references to data and options, so both must outlive the report; BuildCatalogReport
  // keeps them for the whole of Build.
  TCatalogReport(const TCatalogReportData& data, const TCatPrint& options)
      : data_(data), options_(options), layout_(data.date) {}

  // Each section appends its pages to layout_, so the order of these calls is the page order of
  // the report.
  std::vector<TReportPage> Build() {
    PrintTitlePage();
    PrintTables(false);
    PrintTables(true);
    PrintProcedures();
    PrintDataTypes();
    PrintSummary();
    return layout_.Pages();
  }

 private:
  void PrintTitlePage();
  void PrintTables(bool views);
  void PrintProcedures();
  void PrintDataTypes();
  void PrintSummary();
  // After an entity with the new-page option: the next one starts on a page of its own.
  int EntityDone(int y) {
    // With the option off, the next list continues at the y where this one ended.
    if (!options_.newPagePerEntity) return y;
    layout_.FinishPage();
    return kTop;
  }

  const TCatalogReportData& data_;
  const TCatPrint& options_;
  TReportLayout layout_;
};

void TCatalogReport::PrintTitlePage() {
  // The title and For lines print whenever the option is on; company name and remarks print only
  // when they hold more than whitespace.
  if (!options_.titlePage) return;
  layout_.Text({2000, 4800, 6500, 5300}, THorzAlign::Center, TVertAlign::Center, kTitleFont,
               "Database schema");
  layout_.Text({2000, 5200, 6500, 5500}, THorzAlign::Center, TVertAlign::Center, kForFont,
               "For: " + data_.databaseName);
  if (!IsBlank(options_.companyName))
    layout_.Text({1000, 7500, 7500, 8000}, THorzAlign::Left, TVertAlign::Center, kTitleLabelFont,
                 "Company Name: " + options_.companyName);
  if (!IsBlank(options_.remarks)) {
    layout_.Text({1000, 8000, 7500, 8300}, THorzAlign::Left, TVertAlign::Center, kTitleLabelFont,
                 "Remarks");
    // The remarks are wrapped inside the box under their label.
    layout_.WrappedText({1000, 8300, 7500, 10500}, kRemarksFont, options_.remarks);
  }
  layout_.ClosePage();
}

void TCatalogReport::PrintTables(bool views) {
  if (!(views ? options_.printViews : options_.printTables)) return;
  const bool columns = views ? options_.viewColumns : options_.tableColumns;
  // Views have no indexes of their own to list.
  const bool indexes = !views && options_.tableIndexes;
  // TableType 0 marks a table and any other value a view; only records the user left Selected are
  // kept.
  std::vector<const TDBTables*> chosen;
  for (const auto& table : data_.tables)
    if (table->Selected && (table->TableType != 0) == views) chosen.push_back(table.get());

  // With no details chosen, the section is one list of names in a single column without a heading,
  // covering selected records even when their details were never loaded.
  if (!columns && !indexes) {
    TReportList names{views ? "List of Views" : "List of Tables", {{TReportLayout::kLeft, ""}}, 0,
                      kNameListFont, {}};
    for (const TDBTables* table : chosen) names.rows.push_back({table->Name});
    layout_.PrintList(kTop, names);
    layout_.FinishPage();
    return;
  }
  int y = kTop;
  for (const TDBTables* table : chosen) {
    // A record whose FieldList or IndexList is null is skipped for that list only, so a table may
    // print its columns but not its indexes.
    if (columns && table->FieldList)
      y = EntityDone(layout_.PrintList(y, ColumnList(*table, options_.sortColumns)));
    if (indexes && table->IndexList) y = EntityDone(layout_.PrintList(y, IndexList(*table)));
  }
  // Closes the section's last page before the next section starts again at kTop.
  layout_.FinishPage();
}

void TCatalogReport::PrintProcedures() {
  if (!options_.storedProcs) return;
  int y = kTop;
  // Procedures whose parameter list was never read are left out, even when selected.
  for (const auto& procedure : data_.procedures)
    if (procedure->Selected && procedure->Fields)
      y = EntityDone(layout_.PrintList(y, ParameterList(*procedure)));
  layout_.FinishPage();
}

void TCatalogReport::PrintDataTypes() {
  if (!options_.dataTypes) return;
  // Data types are not filtered by selection: every type in the list is printed.
  layout_.PrintList(kTop, DataTypeList(data_.types));
  layout_.FinishPage();
}

void TCatalogReport::PrintSummary() {
  if (!options_.summaryPage) return;
  // Counts every record, selected or not: with 10 records of which 7 have TableType 0, the page
  // shows 7 tables and 3 views.
  const auto tables = std::count_if(data_.tables.begin(), data_.tables.end(),
                                    [](const auto& table) { return table->TableType == 0; });
  const auto views = std::ptrdiff_t(data_.tables.size()) - tables;
  // Label and value pairs, one line each, in this order; the procedure total likewise counts every
  // record.
  const std::pair<const char*, std::string> lines[] = {
      {"Database Name:", data_.databaseName},
      {"Total Tables:", std::to_string(tables)},
      {"Total Views:", std::to_string(views)},
      {"Total Procedures:", std::to_string(data_.procedures.size())},
  };
  layout_.PageHeader(kTop, "Database summary for: " + data_.databaseName, false);
  // Rows start under the page header and step down by kRowPitch, with each label at one x and its
  // value at another.
  int y = kTop + TReportLayout::kHeaderHeight;
  for (const auto& [label, value] : lines) {
    layout_.TextAt({1000, y}, kSummaryLabelFont, label);
    layout_.TextAt({3000, y}, kSummaryValueFont, value);
    y += TReportLayout::kRowPitch;
  }
  layout_.FinishPage();
}

}  // namespace

// Builds all pages in one call; nothing is kept between calls.
std::vector<TReportPage> BuildCatalogReport(const TCatalogReportData& data, const TCatPrint& options) {
  return TCatalogReport(data, options).Build();
}
