/*
 * Holds the export wizard's decisions that need no widgets. The recent-template list and the last
 * template live in the settings, read and written through ReadSetting and WriteSetting.
 * TColumnMapping keeps three parallel lists for the mapping grid: source cell texts, target
 * columns and include flags. SetSources, SetTargets and MoveTarget all rebuild the flags, so any
 * toggled flag is lost after each of them. The summary builders return the lines the summary memo
 * shows.
 */
#include "ExportWizardRules.h"

#include "Glob.h"

#include <QString>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kRecentCount = 10;
constexpr const char* kSummaryTitle = "------------Summary Information------------";

std::string RecentKey(int i) { return "MRFormat" + std::to_string(i); }

bool IsCharacterType(std::int16_t sqlType) {
  return sqlType == 1 || sqlType == 12 || sqlType == -8 || sqlType == -9;
}

}  // namespace

// Keys are read in order and blank ones are dropped, so later entries move up; with MRFormat2
// blank, MRFormat3 becomes list[2].
std::vector<std::string> ReadRecentTemplates() {
  std::vector<std::string> list;
  for (int i = 0; i < kRecentCount; ++i) {
    std::string name = ReadSetting(RecentKey(i), "");
    if (!TrimText(name).empty()) list.push_back(std::move(name));
  }
  return list;
}

std::string ReadLastTemplate() { return ReadSetting("LastFormat", ""); }

// At most ten entries are written back to keys 0 onward. `chosen` goes to key `count` only when it
// is absent and fewer than ten are listed: a three-entry list without it writes MRFormat3. A full
// list leaves it out, yet it still becomes LastFormat.
void RememberTemplate(const std::vector<std::string>& list, const std::string& chosen) {
  const int count = int(list.size());
  for (int i = 0; i < std::min(count, kRecentCount); ++i) WriteSetting(RecentKey(i), list[i]);
  if (std::find(list.begin(), list.end(), chosen) == list.end() && count < kRecentCount)
    WriteSetting(RecentKey(count), chosen);
  WriteSetting("LastFormat", chosen);
}

// The match is made after TrimText, so " {TAB} " still gives a tab, and a choice that trims to
// nothing gives "" just as {NONE} does.
std::string SeparatorFromChoice(const std::string& choice) {
  const std::string trimmed = TrimText(choice);
  if (trimmed == "{TAB}") return "\t";
  if (trimmed == "{SPACE}") return " ";
  if (trimmed == "{NONE}") return "";
  return trimmed;
}

std::string JoinOutputPath(const std::string& location, const std::string& name) {
  // The location is only checked trimmed, never trimmed itself; it is not empty past this test, so
  // back() has a character to read. Both "/tmp" and "/tmp/" with "a.txt" give "/tmp/a.txt".
  if (TrimText(location).empty()) return name;
  return location.back() == '/' ? location + name : location + "/" + name;
}

std::string ColumnCellText(const TDBFields& column) {
  std::string text =
      column.Name + " - " + QString::fromStdString(column.TypeName).toLower().toStdString();
  // SQLite's driver names the declared type, size and all ("varchar(40)").
  if (IsCharacterType(column.SQLType) && column.TypeName.find('(') == std::string::npos)
    text += "(" + std::to_string(column.DisplaySize) + ")";
  return text;
}

std::string UnusedTemplatePath(const std::string& folder) {
  std::string path = JoinOutputPath(folder, "fmtTemp.sxt");
  // Only existence is probed: with fmtTemp.sxt and fmtTemp1.sxt present, the result is
  // fmtTemp2.sxt.
  for (int i = 1; std::filesystem::exists(path); ++i)
    path = JoinOutputPath(folder, "fmtTemp" + std::to_string(i) + ".sxt");
  return path;
}

// ---------------------------------------------------------------- mapping

void TColumnMapping::SetSources(const std::vector<TDBFields>& columns) {
  sources_.clear();
  for (const TDBFields& column : columns) sources_.push_back(ColumnCellText(column));
  ResetFlags();
}

void TColumnMapping::SetTargets(const std::vector<TDBFields>& columns) {
  targets_ = columns;
  ResetFlags();
}

void TColumnMapping::Clear() {
  sources_.clear();
  targets_.clear();
  flags_.clear();
}

// Rows run to the longer list, so a row may have only a source or only a target, and the missing
// side reads as "".
int TColumnMapping::RowCount() const { return int(std::max(sources_.size(), targets_.size())); }

std::string TColumnMapping::Source(int row) const {
  return row >= 0 && row < int(sources_.size()) ? sources_[row] : "";
}

std::string TColumnMapping::Target(int row) const {
  return row >= 0 && row < int(targets_.size()) ? ColumnCellText(targets_[row]) : "";
}

std::string TColumnMapping::Flag(int row) const {
  return row >= 0 && row < int(flags_.size()) ? flags_[row] : "";
}

bool TColumnMapping::Toggle(int row) {
  // The second test also covers a mapping whose flags were never sized, since only ResetFlags and
  // Clear size them.
  if (Source(row).empty() || row >= int(flags_.size())) return false;
  flags_[row] = flags_[row] == "Y" ? "N" : "Y";
  return true;
}

int TColumnMapping::MoveTarget(int row, int delta) {
  const int to = row + delta;
  // Both ends must lie inside the targets, so row 0 with delta -1, or the last row with +1, gives
  // -1 and changes nothing.
  if (row < 0 || row >= int(targets_.size()) || to < 0 || to >= int(targets_.size())) return -1;
  std::swap(targets_[row], targets_[to]);
  ResetFlags();
  return to;
}

void TColumnMapping::ResetFlags() {
  // Every row starts as "N" and the rows with a source become "Y", so rows that have only a target
  // stay excluded.
  flags_.assign(std::size_t(RowCount()), "N");
  for (std::size_t i = 0; i < sources_.size(); ++i) flags_[i] = "Y";
}

std::vector<std::string> TColumnMapping::IncludedTargets() const {
  std::vector<std::string> names;
  for (int row = 0; row < RowCount(); ++row)
    if (Flag(row) == "Y" && row < int(targets_.size())) names.push_back(targets_[row].Name);
  return names;
}

TTargetFieldList TColumnMapping::TargetFields() const {
  TTargetFieldList fields;
  // There is one record per source row; a source with no target row yields an empty name, and the
  // flag becomes 1 or 0.
  for (int row = 0; row < int(sources_.size()); ++row)
    fields.push_back({row < int(targets_.size()) ? targets_[row].Name : std::string(),
                      std::int16_t(Flag(row) == "Y" ? 1 : 0)});
  return fields;
}

// ---------------------------------------------------------------- summaries

std::vector<std::string> ExistingTemplateSummary(const std::string& select) {
  return {kSummaryTitle, "Export based on pre-existing template.", "", "Select query:",
          "-------------", select};
}

std::vector<std::string> TableSummary(int option, const std::string& tableEntry, const std::string& insert) {
  // Option 2 is an existing table and 3 a new one in the current database; 4 is existing and 5 new
  // in another.
  const bool newTable = option == 3 || option == 5;
  const bool current = option <= 3;
  return {kSummaryTitle,
          std::string("Export to: ") + (newTable ? "New" : "Existing") + " table in " +
              (current ? "current" : "another") + " database.",
          "Target table name: " + tableEntry,
          "SQL query for insert:",
          "",
          insert,
          "",
          "You can change the SQL string if necessary by clicking the button below."};
}

std::vector<std::string> TextFileSummary(const std::string& outputFile, const std::string& name,
                                         const std::string& separatorChoice, bool titles,
                                         bool fixedLength, std::string& problem) {
  // The file name is checked before the separator; `problem` is cleared only when both are
  // present.
  if (TrimText(name).empty()) {
    problem = "Please provide the file name";
    return {};
  }
  if (TrimText(separatorChoice).empty()) {
    problem = "Please select the value for field separtor";
    return {};
  }
  problem.clear();
  return {kSummaryTitle,
          "Export to: Text File",
          "File Name: " + outputFile,
          "Field Separator: " + separatorChoice,
          "Note:",
          titles ? "First line will contain column headings."
                 : "First line will not contain column headings.",
          fixedLength ? "All columns size will be set to its field size."
                      : "All columns will be trimed to fit the data."};
}
