// The column page of TfrmTestData: the column list, a column's settings to the controls and back,
// the kind buttons and the format catalogue's list.
#include "TestData.h"

#include "CharFormat.h"
#include "FormatCatalogue.h"
#include "Glob.h"
#include "PickFields.h"
#include "PickTables.h"
#include "Todbc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// Converts a stored std::string setting into the QString the controls take; every value the
// settings keep as std::string crosses to the form through here.
QString Q(const std::string& text) { return QString::fromStdString(text); }
// Reads a line edit's current text as std::string. Nothing is trimmed here; callers trim with
// TrimText where blank input matters.
std::string S(const QLineEdit* edit) { return edit->text().toStdString(); }

// The largest column size a source may feed (longer columns take no source).
constexpr std::int32_t kMaxSourceColumnSize = 10000;
// No driver type has this name: the lookup then gives the last type of the SQL type.
constexpr const char* kAnyTypeName = "GARBAGE";

// The key symbol of key columns: a ring and a bit, 14 by 16 pixels.
void DrawKey(QPainter& painter, QPoint at) {
  // The save/restore pair keeps the antialias hint and this gold pen local. The delegate sets its
  // text pen before calling, so that pen is back in force when the name is drawn afterwards.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(176, 136, 0), 2));
  // The ring spans x 1–6 and y 5–10. The shaft then runs from the ring's right edge at x 6 to x 13
  // along y 8, and the tooth drops from y 8 to y 11 at x 11, all inside 14 by 16.
  painter.drawEllipse(at.x() + 1, at.y() + 5, 5, 5);
  painter.drawLine(at.x() + 6, at.y() + 8, at.x() + 13, at.y() + 8);
  painter.drawLine(at.x() + 11, at.y() + 8, at.x() + 11, at.y() + 11);
  painter.restore();
}

// Draws a column: keys bold and underlined behind a key symbol, ignored columns struck out in
// silver, the type name in italic after the name.
class TColumnListDelegate final : public QStyledItemDelegate {
 public:
  // The delegate is parented to the form, so Qt deletes it with the form. form_ is read on every
  // paint, so it always shows the current FieldInfos and TableFields.
  explicit TColumnListDelegate(TfrmTestData& form) : QStyledItemDelegate(&form), form_(form) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // A list row is an index into FieldInfos. A row with no matching entry is left unpainted
    // rather than read out of range.
    const std::size_t row = std::size_t(index.row());
    if (row >= form_.FieldInfos.size()) return;
    const TTDFieldInfo& field = form_.FieldInfos[row];
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    QFont font = option.font;
    font.setBold(field.isPrimaryKey);
    font.setUnderline(field.isPrimaryKey);
    font.setStrikeOut(field.ignored);
    // The gray of an ignored column wins over the selection colours, so an ignored column stays
    // gray even when selected.
    painter->setPen(field.ignored ? QColor(Qt::lightGray)
                                  : selected ? option.palette.highlightedText().color() : option.palette.text().color());
    if (field.isPrimaryKey) DrawKey(*painter, option.rect.topLeft() + QPoint(1, 0));
    painter->setFont(font);
    const QString name = Q(field.name);
    // 16 pixels are kept on the left of every row, key or not, so names line up past the 14-pixel
    // key symbol.
    const QRect text = option.rect.adjusted(16, 0, 0, 0);
    painter->drawText(text, Qt::AlignVCenter, name);
    QFont italic = option.font;
    italic.setItalic(true);
    // The name is measured in its own font, bold when it is a key, before the switch to italic.
    // The type text then starts 2 pixels after the name's real width.
    const int after = QFontMetrics(font).horizontalAdvance(name) + 2;
    painter->setFont(italic);
    // The catalog column's type name is preferred; the setting's own typeName is used only when
    // the row has no catalog column.
    const std::string typeName = row < form_.TableFields.size() ? form_.TableFields[row].TypeName : field.typeName;
    painter->drawText(text.adjusted(after, 0, 0, 0), Qt::AlignVCenter, Q(" (" + typeName + ")"));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The height is fixed at 16 pixels, the height of the key symbol, whatever the style would
    // propose.
    return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
  }

 private:
  TfrmTestData& form_;
};

// Applies one enabled state to several widgets, so a label and its edit always change together.
void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled) {
  for (QWidget* w : widgets) w->setEnabled(enabled);
}

// Turns a stored comma-text date into the wizard's display format, for filling the date sheets.
QString DateText(const std::string& commaText, const char* format) {
  return CommaTextToDateTime(commaText).toString(QString::fromLatin1(format));
}

// A date typed in the wizard's one format as comma text; false with a box when it is not a date.
bool ReadDate(const QLineEdit* edit, const char* format, std::string& commaText) {
  // The text is trimmed and parsed strictly with the given format. With kDateFormat, a text that
  // also carries a time does not parse and is refused.
  const QDateTime value = QDateTime::fromString(edit->text().trimmed(), QString::fromLatin1(format));
  if (!value.isValid()) {
    ShowErrorMsg("'" + S(edit) + "' is not a valid date. Enter it as " + format + ".");
    return false;
  }
  // commaText is written only on success; on refusal the out parameter keeps whatever it held
  // before.
  commaText = DateTimeToCommaText(value);
  return true;
}

// A unique value needs a mask place that a sequence can step; true when the mask has one.
bool RefuseMaskThatCannotStep(const std::string& format) {
  if (MaskCanStep(format)) return true;
  ShowInfoMsg("The format \"" + format + "\" has no #, $ or @ that is not escaped, so it cannot make "
              "unique values: every row would get the same value.");
  return false;
}

// A sequence's start or step that a run would not take as it is written is refused, not read as 1.
bool RefuseSequenceNumber(const std::string& text, bool start) {
  // The start and the step use different parsers, and the message's lower bound differs between
  // them to match.
  if (start ? ParseSequenceStart(text).has_value() : ParseSequenceStep(text).has_value()) return true;
  ShowInfoMsg("'" + text + "' is not a whole number from " +
              (start ? "-9223372036854775807" : "-9223372036854775808") +
              " to 9223372036854775807; You entered an invalid value for the " +
              (start ? "start" : "increment") + " of the sequence");
  return false;
}

}  // namespace

// ---------------------------------------------------------------- column list

void TfrmTestData::lstMainClick() {
  // Only the column page (index 1) reacts; list clicks on other pages change neither CurrentField
  // nor the sheet.
  if (pgcMain->currentIndex() != 1) return;
  const int clicked = lstMain->currentRow();
  // Clicking the row already loaded does nothing, so the sheet is not saved and reloaded in place.
  if (clicked == CurrentField) return;
  // The current column's controls must validate before the selection moves. On refusal the list is
  // put back, so the highlighted row and CurrentField stay the same.
  if (!saveFormat(CurrentField)) {
    lstMain->setCurrentRow(CurrentField);
    return;
  }
  CurrentField = clicked;
  loadFormat(CurrentField);
}

// A double click toggles whether the row's column takes part. The settings group follows that
// state, and the viewport repaints so the delegate shows or removes the strike-out.
void TfrmTestData::lstMainDblClick() {
  const int row = lstMain->currentRow();
  if (row < 0 || std::size_t(row) >= FieldInfos.size()) return;
  FieldInfos[std::size_t(row)].ignored = !FieldInfos[std::size_t(row)].ignored;
  grpMain->setEnabled(!FieldInfos[std::size_t(row)].ignored);
  lstMain->viewport()->update();
}

// Tags 1–4 map to random, formatted, table and text file; tag 0 or anything clamped onto it gives
// 0. For example, tag 7 clamps to 4 and gives text file. loadFormat then refills from FieldInfos,
// so unsaved edits on the previous sheet are dropped.
void TfrmTestData::btnRandomClick(int tag) {
  if (CurrentField < 0) return;
  static constexpr std::uint8_t kKindOfTag[] = {0, kKindRandom, kKindFormatted, kKindTable, kKindTextFile};
  FieldInfos[std::size_t(CurrentField)].kind = kKindOfTag[std::clamp(tag, 0, 4)];
  loadFormat(CurrentField);
}

// ---------------------------------------------------------------- settings to controls

QWidget* TfrmTestData::sheetOf(const TTDFieldInfo& field, std::uint8_t category) const {
  // The three source kinds choose their sheet outright. Any other kind falls to the column
  // category; for a numeric column, a key or an auto-number gets the sequence sheet.
  if (field.kind == kKindRandom) return tbRandom;
  if (field.kind == kKindTextFile) return tbTextFile;
  if (field.kind == kKindTable) return tbAnotherTable;
  switch (category) {
    case kCategoryNumeric: return field.isPrimaryKey || field.autoNumber ? tbPKInt : tbIntFormat;
    case kCategoryDateTime: return field.isPrimaryKey ? tbPKDate : tbDateFormat;
    case kCategoryCharacter: return field.isPrimaryKey ? tbPKChar : tbStringFormat;
    case kCategoryBit: return tbBit;
    default: return tbNoFormat;
  }
}

void TfrmTestData::loadFormat(int index) {
  // An index outside FieldInfos, such as -1 before any column is chosen, loads nothing.
  if (index < 0 || std::size_t(index) >= FieldInfos.size()) return;
  TTDFieldInfo& f = FieldInfos[std::size_t(index)];
  // TableFields is read at the same index, so it is expected to run parallel to FieldInfos.
  const TDBFields& column = TableFields[std::size_t(index)];
  const std::uint8_t category = GetColumnCategory(column.SQLType, column.TypeName);
  QToolButton* kinds[] = {btnRandom, btnRandom, btnFormatted, btnTextFile, btnAnotherTable};
  // The kind is capped at 4 to index kinds, whose entries 0 and 1 both check the random button.
  kinds[std::min<int>(f.kind, 4)]->setChecked(true);
  QWidget* sheet = sheetOf(f, category);
  pgcDetail->setCurrentWidget(sheet);
  if (sheet == tbPKInt) {
    chkAutoNumber->setChecked(f.autoNumber);
    if (!f.autoNumber) {
      // The defaults of 1 are written into the setting itself, not only into the edits, so a later
      // save and the summary see them too.
      if (f.rangeFrom.empty()) f.rangeFrom = "1";
      if (f.increment.empty()) f.increment = "1";
      txtPKIntSeed->setText(Q(f.rangeFrom));
      txtPKIntInc->setText(Q(f.increment));
    }
    updatePKIntControls();
  } else if (sheet == tbIntFormat) {
    // A non-blank sequence start means sequence mode; the range edits are then shown empty, and
    // otherwise the start edit is.
    const bool sequence = !TrimText(f.sequenceStart).empty();
    rdbIntSequencial->setChecked(sequence);
    rdbIntFormatRange->setChecked(!sequence);
    txtIntStart->setText(sequence ? QString() : Q(f.rangeFrom));
    txtIntEnd->setText(sequence ? QString() : Q(f.rangeTo));
    txtIntSeqStart->setText(sequence ? Q(f.sequenceStart) : QString());
    // Decimals are offered only when the column's SQL type allows them; a stored true is shown
    // unchecked for other types.
    const bool decimals = typeAllowsDecimals(column.SQLType);
    chkIntAllowDecimals->setEnabled(decimals);
    chkIntAllowDecimals->setChecked(decimals && f.allowDecimals);
    // Called only to apply the range-or-sequence enabling to the edits just filled.
    rdbIntFormatRangeClick();
  } else if (sheet == tbPKDate) {
    const std::string seed = TrimText(f.rangeFrom);
    // A blank seed shows today's date in kDateFormat, and a blank records-per-day shows 50.
    // Neither default is stored until the sheet is saved.
    txtPKDateSeed->setText(seed.empty() ? QDate::currentDate().toString(kDateFormat) : Q(seed));
    chkPKDateIncTime->setChecked(f.withTime);
    txtPKDateNumRecPerDay->setText(TrimText(f.recordsPerDay).empty() ? "50" : Q(TrimText(f.recordsPerDay)));
    chkPKDateIncTimeClick();
  } else if (sheet == tbDateFormat) {
    txtDateStart->setText(DateText(f.rangeFrom, kDateTimeFormat));
    txtDateEnd->setText(DateText(f.rangeTo, kDateTimeFormat));
    chkGenerateTime->setChecked(f.withTime);
  } else if (sheet == tbBit) {
    rdbBitOn->setChecked(f.bitOn);
    rdbBitOff->setChecked(!f.bitOn);
  } else if (sheet == tbPKChar) {
    rdbPKCharNumeric->setChecked(f.numericKey);
    rdbPKCharFormatted->setChecked(!f.numericKey);
    // A numeric key with no seed shows 1. The format edits are cleared in numeric mode, and the
    // numeric edits in format mode.
    txtPKCharSeed->setText(f.numericKey ? (f.rangeFrom.empty() ? "1" : Q(f.rangeFrom)) : QString());
    chkPKCharPadding->setChecked(f.numericKey && !f.padding.empty());
    txtPKCharPadding->setText(f.numericKey ? Q(f.padding) : QString());
    chkPKCharFormatStart->setChecked(!f.numericKey && !f.rangeFrom.empty());
    txtPKCharFormatStart->setText(f.numericKey ? QString() : Q(f.rangeFrom));
    txtPKCharFormat->setText(f.numericKey ? QString() : Q(f.format));
    chkPKCharMaxLen->setChecked(!f.numericKey && f.maxLength);
    updatePKCharControls();
  } else if (sheet == tbStringFormat) {
    chkMaxLength->setChecked(f.maxLength);
    txtStringFormat->setText(Q(f.format));
    txtStartingValue->setText(Q(f.sequenceStart));
    // Moves the combo to the catalogue entry whose mask matches, which also decides whether the
    // mask edit is editable.
    selectPredefinedFormat(f.format);
  } else if (sheet == tbTextFile) {
    txtTextFileName->setText(Q(f.fileName));
    txtFileTokenNum->setText(Q(f.tokenNumber));
    txtFileNumCache->setText(Q(f.cacheSize));
    txtFilePercentCache->setText(Q(f.groupPercent));
    rdbSequencialRead->setChecked(f.sequentialRead);
    rdbRandomRead->setChecked(!f.sequentialRead);
    rdbSequencialReadClick();
  } else if (sheet == tbAnotherTable) {
    // Shown as owner.table only when an owner is stored; the label and edit show what was saved,
    // not what the catalog holds.
    const std::string table = TrimText(f.sourceOwner).empty() ? f.sourceTable : f.sourceOwner + "." + f.sourceTable;
    lblAnotherTable->setText(Q(table + "(" + f.sourceField + ")"));
    txtTableName->setText(Q(table));
    txtFieldName->setText(Q(f.sourceField));
    txtTableNumCache->setText(Q(f.cacheSize));
    txtTablePercentCache->setText(Q(f.groupPercent));
  }
  // The NULL percentage belongs to every sheet, so it is filled whatever the kind.
  txtPercentNull->setText(QString::number(f.nullPercent));
  grpMain->setEnabled(!f.ignored);
  // The status panel shows the type only while the column page is up.
  if (pgcMain->currentIndex() == 1) stbPanels[0]->setText(Q("Data type: " + column.TypeName));
  setSourceButtons(column, category);
}

void TfrmTestData::setSourceButtons(const TDBFields& column, std::uint8_t category) {
  // Bit columns may take a table but not a file, and other-category columns take neither.
  // Otherwise the driver type's size decides both: 8000 enables them, 20000 disables them. With no
  // DB or no type found, both stay enabled and the debug log says so.
  bool file = true, table = true;
  if (category == kCategoryBit) {
    file = false;
  } else if (category == kCategoryOther) {
    file = table = false;
  } else if (const TDBTypeInfo* type = DB ? DB->FindTypeInfo(column.SQLType, kAnyTypeName) : nullptr) {
    file = table = type->ColumnSize <= kMaxSourceColumnSize;
  } else {
    WriteDebugLog("No driver type for the column " + column.Name + "; its sources stay enabled");
  }
  SetEnabled({btnTextFile, lblTextFileKind}, file);
  SetEnabled({btnAnotherTable, lblAnotherTableKind}, table);
}

// ---------------------------------------------------------------- controls to settings

bool TfrmTestData::saveFormat(int index) {
  // An index outside FieldInfos is refused, which also blocks leaving the column in lstMainClick.
  if (index < 0 || std::size_t(index) >= FieldInfos.size()) return false;
  TTDFieldInfo& f = FieldInfos[std::size_t(index)];
  // The checked kind button decides which controls are read; the formatted and text-file sheets
  // can refuse and keep the user on the column.
  if (btnRandom->isChecked()) {
    f.kind = kKindRandom;
  } else if (btnFormatted->isChecked()) {
    f.kind = kKindFormatted;
    if (!saveFormattedSheet(f)) return false;
  } else if (btnTextFile->isChecked()) {
    if (!saveTextFileSheet(f)) return false;
  } else if (btnAnotherTable->isChecked()) {
    f.kind = kKindTable;
    const std::string table = S(txtTableName);
    // The owner is split off only when the database qualifies names; otherwise the whole text,
    // dots included, is the table name.
    const bool owners = DB && DB->OwnerQualified;
    f.sourceOwner = owners ? GetOwnerPart(table) : std::string();
    f.sourceTable = owners ? GetNamePart(table) : table;
    f.sourceField = S(txtFieldName);
    f.cacheSize = S(txtTableNumCache);
    f.groupPercent = S(txtTablePercentCache);
  }
  // TextToInt falls back to -1, so both unreadable text and negative numbers are refused. The
  // sheet's values are already in f by now; a refusal keeps them but blocks leaving the column.
  const int percent = TextToInt(S(txtPercentNull), -1);
  if (percent < 0) {
    ShowInfoMsg("'" + S(txtPercentNull) + "' is not a valid integer value; You entered an invalid value for "
                "Percentage of NULL Data");
    return false;
  }
  f.nullPercent = percent;
  return true;
}

bool TfrmTestData::saveFormattedSheet(TTDFieldInfo& f) {
  // The visible detail sheet, not the column category, decides what is read, so it must be the one
  // loadFormat chose.
  QWidget* sheet = pgcDetail->currentWidget();
  if (sheet == tbIntFormat) {
    const bool range = rdbIntFormatRange->isChecked();
    // In range mode the sequence edit is ignored; a blank start is allowed and stored as blank.
    const std::string start = range ? std::string() : S(txtIntSeqStart);
    if (!TrimText(start).empty() && !RefuseSequenceNumber(start, true)) return false;
    f.rangeFrom = range ? S(txtIntStart) : std::string();
    f.rangeTo = range ? S(txtIntEnd) : std::string();
    f.sequenceStart = start;
    f.allowDecimals = chkIntAllowDecimals->isChecked();
    rdbIntFormatRange->setChecked(true);
    rdbIntFormatRangeClick();
  } else if (sheet == tbDateFormat) {
    // The start is parsed first, so its error shows first. If only the end is bad, the new start
    // is already stored in rangeFrom.
    if (!ReadDate(txtDateStart, kDateTimeFormat, f.rangeFrom) || !ReadDate(txtDateEnd, kDateTimeFormat, f.rangeTo))
      return false;
    f.withTime = chkGenerateTime->isChecked();
  } else if (sheet == tbStringFormat) {
    f.maxLength = chkMaxLength->isChecked();
    f.format = S(txtStringFormat);
    const std::string start = S(txtStartingValue);
    // The starting value needs at least as many characters as the mask has mask places. With four
    // places, a start of two characters is refused.
    if (!start.empty() && CharacterCount(start) < MaskCharacters(f.format)) {
      ShowInfoMsg("Starting value does not match the format string");
      return false;
    }
    // Only a starting value demands a mask with a place a sequence can step.
    if (!start.empty() && !RefuseMaskThatCannotStep(f.format)) return false;
    f.sequenceStart = start;
  } else if (sheet == tbBit) {
    f.bitOn = rdbBitOn->isChecked();
  } else if (sheet == tbPKInt) {
    f.autoNumber = chkAutoNumber->isChecked();
    // An auto-number column clears its seed, step and start, so no sequence is stored for it.
    if (f.autoNumber) {
      f.rangeFrom.clear();
      f.increment.clear();
      f.sequenceStart.clear();
    } else {
      // Blank seed or step edits become 1 in the controls before validation, matching what
      // loadFormat would show.
      for (QLineEdit* edit : {txtPKIntSeed, txtPKIntInc})
        if (TrimText(S(edit)).empty()) edit->setText("1");
      if (!RefuseSequenceNumber(S(txtPKIntSeed), true) || !RefuseSequenceNumber(S(txtPKIntInc), false)) return false;
      // The seed is stored both as the range start and as the sequence start.
      f.rangeFrom = f.sequenceStart = S(txtPKIntSeed);
      f.increment = S(txtPKIntInc);
    }
  } else if (sheet == tbPKChar) {
    f.numericKey = rdbPKCharNumeric->isChecked();
    if (f.numericKey) {
      // A blank seed passes here and is stored blank; loadFormat later shows it as 1.
      if (!TrimText(S(txtPKCharSeed)).empty() && !RefuseSequenceNumber(S(txtPKCharSeed), true)) return false;
      f.rangeFrom = f.sequenceStart = S(txtPKCharSeed);
      // Padding is kept, trimmed, only while its box is checked; the format is cleared so only the
      // numeric settings remain.
      f.padding = chkPKCharPadding->isChecked() ? TrimText(S(txtPKCharPadding)) : std::string();
      f.format.clear();
    } else {
      f.maxLength = chkPKCharMaxLen->isChecked();
      f.format = S(txtPKCharFormat);
      if (!RefuseMaskThatCannotStep(f.format)) return false;
      f.rangeFrom = f.sequenceStart = chkPKCharFormatStart->isChecked() ? S(txtPKCharFormatStart) : std::string();
      f.padding.clear();
    }
  } else if (sheet == tbPKDate) {
    // The seed is kept as typed in rangeFrom for display, and the parsed comma text goes to
    // sequenceStart. rangeFrom is written even when parsing then fails.
    f.rangeFrom = S(txtPKDateSeed);
    if (!ReadDate(txtPKDateSeed, kDateFormat, f.sequenceStart)) return false;
    f.withTime = chkPKDateIncTime->isChecked();
    f.recordsPerDay = S(txtPKDateNumRecPerDay);
  }
  return true;
}

bool TfrmTestData::saveTextFileSheet(TTDFieldInfo& f) {
  // The first problem wins: name, then existence, then token number. Focus goes to the edit at
  // fault.
  const std::string name = TrimText(S(txtTextFileName));
  std::string problem;
  QLineEdit* atFault = txtTextFileName;
  if (name.empty()) problem = "Please specify the name of the input file";
  else if (!QFileInfo::exists(Q(name))) problem = "File " + name + " does not exist";
  else if (TrimText(S(txtFileTokenNum)).empty()) {
    problem = "Please specify the token number";
    atFault = txtFileTokenNum;
  }
  if (!problem.empty()) {
    ShowErrorMsg(problem);
    atFault->setFocus();
    return false;
  }
  f.fileName = name;
  f.tokenNumber = S(txtFileTokenNum);
  f.sequentialRead = rdbSequencialRead->isChecked();
  f.cacheSize = S(txtFileNumCache);
  f.groupPercent = S(txtFilePercentCache);
  return true;
}

// ---------------------------------------------------------------- sheet rules

void TfrmTestData::rdbIntFormatRangeClick() {
  const bool range = rdbIntFormatRange->isChecked();
  // Range mode enables the two range edits; sequence mode enables the start edit and its label.
  SetEnabled({txtIntStart, txtIntEnd}, range);
  SetEnabled({txtIntSeqStart, lblIntSeqStart}, !range);
}

void TfrmTestData::updatePKIntControls() {
  // An auto-number column takes no seed or step, so those controls are off while the box is
  // checked.
  SetEnabled({lblPKIntSeed, txtPKIntSeed, lblPKIntInc, txtPKIntInc}, !chkAutoNumber->isChecked());
}

void TfrmTestData::updatePKCharControls() {
  const bool numeric = rdbPKCharNumeric->isChecked();
  // Numeric and formatted keys use disjoint controls; exactly one group is enabled.
  SetEnabled({txtPKCharSeed, chkPKCharPadding, txtPKCharPadding}, numeric);
  SetEnabled({txtPKCharFormat, chkPKCharFormatStart, txtPKCharFormatStart, chkPKCharMaxLen}, !numeric);
}

void TfrmTestData::rdbSequencialReadClick() {
  // The cache size and group percentage apply only to random reading.
  SetEnabled({lblFileNumCache, txtFileNumCache, lblFilePercentCache, txtFilePercentCache}, rdbRandomRead->isChecked());
}

void TfrmTestData::chkPKDateIncTimeClick() {
  SetEnabled({lblPKDateNumRecPerDay, txtPKDateNumRecPerDay}, chkPKDateIncTime->isChecked());
}

// The starting value is shown only when values must be unique; its text is kept while hidden.
void TfrmTestData::chkStringMustBeUniqueClick() { txtStartingValue->setVisible(chkStringMustBeUnique->isChecked()); }

void TfrmTestData::btnBrowseClick() {
  // On an empty result the current file name is left as it is.
  const std::string file = SelectOpenFile("Sample data file(*.sdf)|*.sdf|Text files(*.txt)|*.txt|All File(*.*)|*.*");
  if (!file.empty()) txtTextFileName->setText(Q(file));
}

void TfrmTestData::btnBrowseTablesClick() {
  TfrmPickTables chooser(this);
  const TObjectName table = chooser.Execute(DB);
  // A blank name leaves the edit unchanged; otherwise the owner-qualified name is written.
  if (!TrimText(table.Name).empty()) txtTableName->setText(Q(QualifiedObjectName(table)));
}

void TfrmTestData::btnBrowseFieldsClick() {
  // The table is taken as typed; only a blank one is refused before the chooser opens.
  const std::string table = S(txtTableName);
  if (TrimText(table).empty()) {
    ShowInfoMsg("Please select a table before selecting a field");
    txtTableName->setFocus();
    return;
  }
  // A field chooser lists one table for its lifetime: a new one for each use.
  TfrmPickFields chooser(this);
  const std::string field = chooser.Execute(DB, table);
  if (field.empty()) return;
  txtFieldName->setText(Q(field));
  // The label changes here and in loadFormat only, so typing a table or field by hand leaves it
  // showing the older pair.
  lblAnotherTable->setText(Q(table + "(" + field + ")"));
}

// ---------------------------------------------------------------- format catalogue

void TfrmTestData::LoadPredefinedFormats() {
  // The combo is cleared first, so reloading after a new format does not duplicate entries.
  cmbPredefined->clear();
  // Shown as "description: mask"; the catalogue line itself is the item's data.
  for (const std::string& item : PredefinedFormatItems(ReadFormatLines(ReadableFormatCatalogue()))) {
    const TFormatEntry entry = ParseFormatLine(item);
    const std::string description = TrimText(entry.description);
    // The custom entry shows its description alone, since it has no real mask to display.
    const bool custom = QString::fromStdString(entry.format).toLower() == "<<custom>>";
    cmbPredefined->addItem(Q(custom ? description : description + ": " + entry.format), Q(item));
  }
}

void TfrmTestData::cmbPredefinedClick() {
  // The item's data holds the whole catalogue line; formatOfItem takes the mask out of it.
  const std::string mask = formatOfItem(cmbPredefined->currentData().toString().toStdString());
  const bool custom = QString::fromStdString(mask).toLower() == "<<custom>>";
  // A custom entry empties the mask edit and opens it for typing; a predefined mask is shown but
  // cannot be edited.
  txtStringFormat->setText(custom ? QString() : Q(mask));
  txtStringFormat->setEnabled(custom);
}

void TfrmTestData::selectPredefinedFormat(const std::string& mask) {
  // With no match, entry 0 is selected and the mask edit stays editable, so an unknown mask can
  // still be changed.
  int chosen = 0;
  for (int i = 0; i < cmbPredefined->count(); ++i)
    if (TrimText(formatOfItem(cmbPredefined->itemData(i).toString().toStdString())) == mask) {
      chosen = i;
      break;
    }
  cmbPredefined->setCurrentIndex(chosen);
  txtStringFormat->setEnabled(chosen == 0 || QString::fromStdString(mask).toLower() == "<<custom>>");
}

void TfrmTestData::btnNewFormatClick() {
  TfrmCharFormat dialog(this);
  // The catalogue is reread only when the format dialog reports success.
  if (dialog.Execute()) LoadPredefinedFormats();
}

// The delegate is parented to the form, which owns it; it is set once on the column list.
void TfrmTestData::installColumnList() { lstMain->setItemDelegate(new TColumnListDelegate(*this)); }
