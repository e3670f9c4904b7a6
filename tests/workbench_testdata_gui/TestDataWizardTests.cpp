// The test-data wizard on a SQLite table: proposed settings, the pages and their checks, the
// format list, templates of other tables, and a whole run on the worker with progress.
#include "TestData.h"

#include "GenerationTargets.h"
#include "FormatCatalogue.h"
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "PickFields.h"
#include "PickTables.h"
#include "QtHost.h"
#include "ScriptedHost.h"
#include "Todbc.h"
#include "WhenModalOpens.h"
#include "ui_PickFields.h"
#include "ui_PickTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace {

using testdatatest::Target;

// Each test gets a fresh settings file, a SQLite target holding the tables parent and orders, a
// connection to it, and a wizard prepared on orders; the tests then drive the wizard's pages
// directly through movePage.
class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings file lives in the temporary directory of this fixture, so each test starts from
    // its own settings; CloseSettingsKey in TearDown closes what this opens.
    OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
    target = testdatatest::SqliteTarget();
    // The schema sets up the cases the tests check. The unique index on code alone is proposed as
    // the key. The two-column unique index on id and note proposes nothing. parent_id references
    // parent, whose rows 1 and 2 are the only values a generated foreign key may take.
    target.Shell(
        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "INSERT INTO parent VALUES (1); INSERT INTO parent VALUES (2);"
        "CREATE TABLE orders (id INTEGER NOT NULL, code VARCHAR(10), amount NUMERIC(8,2), "
        "placed DATE, shipped TIMESTAMP, done BIT, note VARCHAR(40), parent_id INTEGER REFERENCES parent(id));"
        "CREATE UNIQUE INDEX orders_code ON orders(code);"
        "CREATE UNIQUE INDEX orders_pair ON orders(id, note);");
    db = std::make_unique<TDereviDB>(target.user, target.password, target.dsn, "");
    // An ASSERT in SetUp ends the test before its body runs, so no test works on a connection that
    // failed.
    ASSERT_TRUE(db->Connected);
    form = std::make_unique<TfrmTestData>();
    // The first part of the name is left empty and the table is orders; Prepare reads the
    // catalogue and fills FieldInfos and lstMain with one row per column.
    form->Prepare({"", "orders"}, db.get());
  }
  void TearDown() override {
    // The form is destroyed before the settings key is closed, so anything the form does on
    // destruction happens while the settings are still open.
    form.reset();
    CloseSettingsKey();
  }
  // Returns a reference, so a test can change a proposed setting in place (as the sequence test
  // does for id). An unknown name throws instead of returning a wrong column, so a misspelt name
  // fails the test loudly.
  TTDFieldInfo& Field(const std::string& name) {
    for (TTDFieldInfo& f : form->FieldInfos)
      if (f.name == name) return f;
    throw std::runtime_error("no column " + name);
  }
  // Gives -1 when no column has the name, which leaves lstMain with no current row.
  int Row(const std::string& name) {
    for (int i = 0; i < int(form->FieldInfos.size()); ++i)
      if (form->FieldInfos[std::size_t(i)].name == name) return i;
    return -1;
  }
  // setCurrentRow does not emit Qt's click signals, so the click handler is called by hand to show
  // the column's sheet.
  void Select(const std::string& name) {
    form->lstMain->setCurrentRow(Row(name));
    form->lstMainClick();
  }

  // Clicks `button` and runs `step` in the chooser it opens modally; the chooser is closed after.
  // Returns whether it opened.
  template <class Chooser>
  static bool ChooseWith(QToolButton* button, std::function<void(Chooser&)> step) {
    // The object WhenModalOpens returns is held in poll while the click runs, and the click blocks
    // until the chooser closes. step runs inside the open chooser and sets opened; opened stays
    // false when the button shows a box instead of a chooser.
    bool opened = false;
    const auto poll = WhenModalOpens<Chooser>(std::move(step), opened);
    button->click();
    return opened;
  }
  // An ASSERT in a void helper returns only from the helper; the test goes on, but it is already
  // marked failed.
  static void SelectEntry(QListWidget& list, const char* entry) {
    const QList<QListWidgetItem*> found = list.findItems(entry, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << entry;
    list.setCurrentItem(found.front());
  }

  // Members are destroyed in reverse order, so dir outlives the form and the settings file. host
  // is built on qtHost, which is declared before it.
  QTemporaryDir dir;
  QtHost qtHost;
  ScriptedHost host{&qtHost};
  Target target;
  std::unique_ptr<TDereviDB> db;
  std::unique_ptr<TfrmTestData> form;
};

TEST_F(Wizard, ProposesKeysAndForeignKeysFromTheCatalog) {
  EXPECT_EQ(form->lblTableName->text(), "Test data generation for table: orders");
  // The eight columns of orders, in catalogue order.
  ASSERT_EQ(form->lstMain->count(), 8);
  EXPECT_TRUE(Field("code").isPrimaryKey);
  EXPECT_EQ(Field("code").kind, kKindFormatted);
  // A unique index of two columns proposes no key.
  EXPECT_FALSE(Field("id").isPrimaryKey);
  EXPECT_FALSE(Field("note").isPrimaryKey);
  EXPECT_EQ(Field("note").kind, kKindRandom);
  // The check passes unless amount allows decimals while typeAllowsDecimals says its type takes
  // none.
  EXPECT_FALSE(Field("amount").allowDecimals && !TfrmTestData::typeAllowsDecimals(Field("amount").dataType));
  EXPECT_FALSE(Field("id").allowDecimals);
  const TTDFieldInfo& fk = Field("parent_id");
  EXPECT_EQ(fk.kind, kKindTable);
  EXPECT_TRUE(fk.isForeignKey);
  // A foreign key's source is shown as table(field), the same text the summary and lblAnotherTable
  // use.
  EXPECT_EQ(fk.sourceTable + "(" + fk.sourceField + ")", "parent(id)");
}

// A dot in a table's name is part of the name: the wizard proposes its key and foreign key and
// fills that table.
TEST_F(Wizard, ATableNamedWithADotIsReadAndFilledWhole) {
  // The quoted name holds a dot. Prepare gets the whole text "a.b" as the table's name, with the
  // first part of the name empty.
  target.Shell(
      "CREATE TABLE \"a.b\" (code VARCHAR(10), parent_id INTEGER REFERENCES parent(id));"
      "CREATE UNIQUE INDEX ab_code ON \"a.b\"(code);");
  form = std::make_unique<TfrmTestData>();
  form->Prepare({"", "a.b"}, db.get());
  EXPECT_EQ(form->lblTableName->text(), "Test data generation for table: a.b");
  ASSERT_EQ(form->lstMain->count(), 2);
  EXPECT_TRUE(Field("code").isPrimaryKey);
  EXPECT_EQ(Field("parent_id").kind, kKindTable);
  // Two steps reach the row-count page, and the third, taken after the count is set, reaches the
  // summary page that holds Generate.
  form->movePage(true);
  form->movePage(true);
  form->txtNumRecs->setText("10");
  form->movePage(true);
  form->btnGenerate->click();
  // The run goes on a worker; qWaitFor keeps processing events for up to a minute until Running
  // turns false.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Running(); }, 60000));
  EXPECT_EQ(form->stbPanels[0]->text(), "Finished inserting 10 records");
  // Ten distinct codes show that the key values were unique, and the IN test shows that every
  // foreign key came from parent.
  EXPECT_EQ(target.Scalar("SELECT count(DISTINCT code) FROM \"a.b\" WHERE parent_id IN (1, 2)"), "10");
}

TEST_F(Wizard, PagesCheckTheirValuesBeforeMovingOn) {
  form->movePage(true);
  ASSERT_EQ(form->pgcMain->currentIndex(), 1);
  // GenData exists once the first page has been left.
  ASSERT_NE(form->GenData, nullptr);
  Select("code");
  EXPECT_EQ(form->pgcDetail->currentWidget(), form->tbPKChar);
  // The proposed character key starts at 1 as a numeric sequence, so its format edit is locked.
  EXPECT_EQ(form->txtPKCharSeed->text(), "1");
  EXPECT_TRUE(form->rdbPKCharNumeric->isChecked());
  EXPECT_FALSE(form->txtPKCharFormat->isEnabled());

  Select("note");
  form->btnFormatted->click();
  EXPECT_EQ(form->pgcDetail->currentWidget(), form->tbStringFormat);
  // The starting value "A1" does not match the mask "$##", so the page stays; "A12" matches and
  // gets past that check.
  form->txtStringFormat->setText("$##");
  form->txtStartingValue->setText("A1");
  form->movePage(true);
  EXPECT_EQ(form->pgcMain->currentIndex(), 1);
  form->txtStartingValue->setText("A12");
  // An empty percentage is refused with its own box, so the page stays a second time.
  form->txtPercentNull->setText("");
  form->movePage(true);
  EXPECT_EQ(form->pgcMain->currentIndex(), 1);
  form->txtPercentNull->setText("10");
  form->movePage(true);
  EXPECT_EQ(form->pgcMain->currentIndex(), 2);
  // host is not cleared here, so both boxes are listed in the order they were shown.
  EXPECT_EQ(host.BoxTexts(), (std::vector<std::string>{
                                 "Starting value does not match the format string",
                                 "'' is not a valid integer value; You entered an invalid value for "
                                 "Percentage of NULL Data"}));
  // The values are written into FieldInfos only once the page is accepted.
  EXPECT_EQ(Field("note").sequenceStart, "A12");
  EXPECT_EQ(Field("note").nullPercent, 10);

  form->txtNumRecs->setText("250");
  form->movePage(true);
  ASSERT_EQ(form->pgcMain->currentIndex(), 3);
  EXPECT_TRUE(form->btnGenerate->isEnabled());
  const QString summary = form->txtSummary->toPlainText();
  // The summary lists each column as name, two blanks and -->kind, then ends with the row count.
  EXPECT_TRUE(summary.startsWith("========= Summary of test data options =========\nTable name: orders\n"
                                 "Total fields: 8\n------------------\n\nid  -->Random data\n"));
  EXPECT_TRUE(summary.contains("parent_id  -->Input from parent(id)\n"));
  EXPECT_TRUE(summary.endsWith("Total records to generate: 250"));
}

TEST_F(Wizard, TheChoosersFillTheTableAndFieldOfAnotherTableSource) {
  form->movePage(true);
  Select("note");
  form->btnAnotherTable->click();
  ASSERT_EQ(form->pgcDetail->currentWidget(), form->tbAnotherTable);
  EXPECT_EQ(form->btnBrowseTables->toolTip(), "Select Tables");
  EXPECT_EQ(form->btnBrowseFields->toolTip(), "Select Fields");

  // A table name of blanks counts as no table, so the field chooser refuses to open.
  form->txtTableName->setText(" ");
  EXPECT_FALSE(ChooseWith<TfrmPickFields>(form->btnBrowseFields, [](TfrmPickFields&) {}));
  EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{"Please select a table before selecting a field"});
  // After the refusal, focus goes to the table edit so the user can type a name there.
  EXPECT_EQ(form->focusWidget(), form->txtTableName);

  std::vector<std::string> tables;
  EXPECT_TRUE(ChooseWith<TfrmPickTables>(form->btnBrowseTables, [&](TfrmPickTables& chooser) {
    QListWidget& list = *chooser.Form()->lstMain;
    for (int row = 0; row < list.count(); ++row) tables.push_back(list.item(row)->text().toStdString());
    // The table chooser is used here only to pick one table, with its Add button hidden.
    EXPECT_FALSE(chooser.Form()->btnAdd->isVisible());
    SelectEntry(list, "parent");
  }));
  // The order in which the chooser lists tables is not checked, only which tables it lists.
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, (std::vector<std::string>{"orders", "parent"}));
  EXPECT_EQ(form->txtTableName->text(), "parent");
  // a chooser closed without a choice leaves the edits as they are
  EXPECT_TRUE(ChooseWith<TfrmPickTables>(form->btnBrowseTables, [](TfrmPickTables&) {}));
  EXPECT_EQ(form->txtTableName->text(), "parent");

  std::vector<std::string> fields;
  EXPECT_TRUE(ChooseWith<TfrmPickFields>(form->btnBrowseFields, [&](TfrmPickFields& chooser) {
    EXPECT_EQ(chooser.Form()->lblTableName->text(), "parent");
    QListWidget& list = *chooser.Form()->lstMain;
    for (int row = 0; row < list.count(); ++row) fields.push_back(list.item(row)->text().toStdString());
    SelectEntry(list, "id");
  }));
  EXPECT_EQ(fields, std::vector<std::string>{"id"});
  EXPECT_EQ(form->txtFieldName->text(), "id");
  // Picking a field also updates the label to table(field).
  EXPECT_EQ(form->lblAnotherTable->text(), "parent(id)");
  EXPECT_TRUE(ChooseWith<TfrmPickFields>(form->btnBrowseFields, [](TfrmPickFields&) {}));
  EXPECT_EQ(form->txtFieldName->text(), "id");

  form->movePage(true);
  ASSERT_EQ(form->pgcMain->currentIndex(), 2);
  // Only when the page is accepted does the column take the table source and its two names.
  EXPECT_EQ(Field("note").kind, kKindTable);
  EXPECT_EQ(Field("note").sourceTable, "parent");
  EXPECT_EQ(Field("note").sourceField, "id");
}

TEST_F(Wizard, TheFormatListShowsACatalogueMaskAndLocksItsEdit) {
  // One user format is saved to the catalogue before loading. The list then holds five entries,
  // and the user's entry is the last one, at index 4.
  ASSERT_TRUE(SaveFormatLines(UserFormatCatalogue(), {FormatLine("Part", "$$-#,###")}));
  form->LoadPredefinedFormats();
  ASSERT_EQ(form->cmbPredefined->count(), 5);
  form->selectPredefinedFormat("###-##-####");
  // A mask found in the list selects its entry and locks the edit. An unknown mask falls back to
  // index 0 and unlocks the edit.
  EXPECT_EQ(form->cmbPredefined->currentIndex(), 1);
  EXPECT_FALSE(form->txtStringFormat->isEnabled());
  form->selectPredefinedFormat("@@@");
  EXPECT_EQ(form->cmbPredefined->currentIndex(), 0);
  EXPECT_TRUE(form->txtStringFormat->isEnabled());
  form->cmbPredefined->setCurrentIndex(4);
  form->cmbPredefinedClick();
  EXPECT_EQ(form->txtStringFormat->text(), "$$-#,###");
}

TEST_F(Wizard, PercentageEditsTakeThreeDigitsAtMost) {
  form->txtFilePercentCache->clear();
  // The letter is dropped and the fourth digit refused, so "12a34" becomes "123"; Backspace still
  // works on the edit.
  QTest::keyClicks(form->txtFilePercentCache, "12a34");
  EXPECT_EQ(form->txtFilePercentCache->text(), "123");
  QTest::keyClick(form->txtFilePercentCache, Qt::Key_Backspace);
  EXPECT_EQ(form->txtFilePercentCache->text(), "12");
}

TEST_F(Wizard, ATemplateOfAnotherTableIsRefusedOnTheFirstPage) {
  std::vector<TTDFieldInfo> columns;
  TDGOptions options;
  options.tableName = "parent";
  // A generator with no columns writes a template that names only its table, parent. writeToFile
  // gives a positive result when it writes.
  TGenData other(nullptr, &columns, &options, target.dsn, target.user, "");
  const std::string path = dir.filePath("parent.tdt").toStdString();
  ASSERT_GT(other.writeToFile(path), 0);
  form->btnExistingTemplate->click();
  form->txtTemplateFileName->setText(QString::fromStdString(path));
  // The first page compares the template's table with the wizard's table, and on a mismatch it
  // stays on the page with a box.
  form->movePage(true);
  EXPECT_EQ(form->pgcMain->currentIndex(), 0);
  EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{
                                 "The template file you selected is for the table parent, and the "
                                 "selected table is orders"});
}

// Whenever a template is to be saved (Save Only, Run & Save, or no button down) a blank name is
// asked for and a template that cannot be written says why; either way no row is inserted.
TEST_F(Wizard, ATemplateThatCannotBeSavedAsksForItsNameAndRunsNothing) {
  // The form is shown because isVisible is true only for widgets inside a shown window.
  form->show();
  for (int page = 0; page < 3; ++page) form->movePage(true);
  ASSERT_EQ(form->pgcMain->currentIndex(), 3);
  const std::string folder = dir.path().toStdString();
  struct Case {
    const char* name;
    std::function<void(TfrmTestData&)> choose;
    std::string templateName;
    std::string box;
  };
  const auto saveOnly = [](TfrmTestData& f) { f.btnSaveOnly->click(); };
  const auto runAndSave = [](TfrmTestData& f) { f.btnRunAndSave->click(); };
  const auto noneDown = [](TfrmTestData& f) { f.btnRunOnly->click(); };  // Run Only was down
  const std::string nameAsked = "Please specify a name for template file";
  const Case cases[] = {
      {"save only, no name", saveOnly, "", nameAsked},
      {"run and save, blank name", runAndSave, "   ", nameAsked},
      {"no button down, no name", noneDown, "", nameAsked},
      {"run and save into a folder", runAndSave, folder, "Could not create file: " + folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from Run Only down. setChecked does not call the wizard's handler, so it
    // is called by hand to update the template edit.
    form->btnRunOnly->setChecked(true);
    form->btnRunOnlyClick(form->btnRunOnly);
    c.choose(*form);
    EXPECT_TRUE(form->txtSaveTemplate->isVisible());
    form->txtSaveTemplate->setText(QString::fromStdString(c.templateName));
    // Clearing the host means each case compares only its own box.
    host.Clear();
    form->btnGenerate->click();
    EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{c.box});
    EXPECT_FALSE(form->Running());
    // orders stays empty after each case, so no case inserted a row before it refused.
    EXPECT_EQ(target.Scalar("SELECT count(*) FROM orders"), "0");
  }
}

TEST_F(Wizard, RunOnlyIsDownAtStartSoAPlainGenerateOnlyRuns) {
  form->show();
  for (int page = 0; page < 3; ++page) form->movePage(true);
  ASSERT_EQ(form->pgcMain->currentIndex(), 3);
  EXPECT_TRUE(form->btnRunOnly->isChecked());
  EXPECT_FALSE(form->btnRunAndSave->isChecked() || form->btnSaveOnly->isChecked());
  EXPECT_FALSE(form->txtSaveTemplate->isVisible());
  form->txtNumRecs->setText("5");
  // Going back to the row-count page and forward again runs that page's check, which takes the new
  // count of 5.
  form->movePage(false);
  form->movePage(true);
  // The seed is fixed so that the random ids and notes do not meet the unique pair index, as
  // explained in the run test below.
  form->GenData->SeedSource = [] { return 1u; };
  form->btnGenerate->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Running(); }, 60000));
  EXPECT_TRUE(host.BoxTexts().empty()) << testing::PrintToString(host.BoxTexts());
  EXPECT_EQ(target.Scalar("SELECT count(*) FROM orders"), "5");
}

TEST_F(Wizard, TheRowCountTakesDigitsWithBlanksAroundThemOnly) {
  form->show();
  form->movePage(true);
  form->movePage(true);
  ASSERT_EQ(form->pgcMain->currentIndex(), 2);
  // Separators, an exponent, an empty text, a sign and an inner blank are all refused; only blanks
  // around the digits are allowed, as " 20 " shows below.
  for (const char* refused : {"1,000,000", "1e3", "", "-3", "12 000"}) {
    host.Clear();
    form->txtNumRecs->setText(refused);
    form->movePage(true);
    EXPECT_EQ(form->pgcMain->currentIndex(), 2) << refused;
    EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{
                                   "The number of records to be generated must be a whole number written with "
                                   "digits only, for example 1000 (not \"" + std::string(refused) + "\")."});
    // Generate stays disabled while the count is refused, because the summary page is never
    // reached.
    EXPECT_FALSE(form->btnGenerate->isEnabled());
  }
  host.Clear();
  form->txtNumRecs->setText(" 20 ");
  form->movePage(true);
  ASSERT_EQ(form->pgcMain->currentIndex(), 3);
  form->GenData->SeedSource = [] { return 1u; };
  form->btnGenerate->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Running(); }, 60000));
  EXPECT_EQ(form->stbPanels[0]->text(), "Finished inserting 20 records");
  EXPECT_EQ(target.Scalar("SELECT count(*) FROM orders"), "20");
  EXPECT_TRUE(host.BoxTexts().empty()) << testing::PrintToString(host.BoxTexts());
}

TEST_F(Wizard, AUniqueMaskWithoutAPlaceToCountIsRefused) {
  form->movePage(true);
  Select("note");
  form->btnFormatted->click();
  form->chkStringMustBeUnique->click();
  const struct {
    const char* mask;
    const char* start;
    bool refused;
  } cases[] = {{"\\A\\B", "AB", true}, {"XYZ", "XYZ", true}, {"\\A##", "A00", false}};
  for (const auto& c : cases) {
    host.Clear();
    form->txtStringFormat->setText(c.mask);
    form->txtStartingValue->setText(c.start);
    form->movePage(true);
    EXPECT_EQ(form->pgcMain->currentIndex(), c.refused ? 1 : 2) << c.mask;
    if (c.refused) {
      EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{
                                     "The format \"" + std::string(c.mask) + "\" has no #, $ or @ that is not "
                                     "escaped, so it cannot make unique values: every row would get the same value."});
    }
  }
  // The character key's own mask is unique too.
  form->movePage(false);
  Select("code");
  form->rdbPKCharFormatted->click();
  form->txtPKCharFormat->setText("ABC");
  host.Clear();
  form->movePage(true);
  EXPECT_EQ(form->pgcMain->currentIndex(), 1);
  // The key's mask "ABC" is refused with one box, just as the unique string masks were.
  EXPECT_EQ(host.BoxTexts().size(), 1u);
}

// Every edit that starts or steps a number sequence takes a whole number of 64 bits and refuses
// any other text with its reason, keeping the column's settings.
TEST_F(Wizard, SequenceStartsAndStepsAreWholeNumbersOfSixtyFourBits) {
  form->movePage(true);
  // Marking id as a key makes the wizard show the integer key sheet with seed and increment edits
  // for it.
  Field("id").isPrimaryKey = true;  // a number key
  // A start may not be the lowest 64-bit value, while a step may, as the texts below mark case by
  // case.
  const std::string badStart = "is not a whole number from -9223372036854775807 to 9223372036854775807; "
                               "You entered an invalid value for the start of the sequence";
  const std::string badStep = "is not a whole number from -9223372036854775808 to 9223372036854775807; "
                              "You entered an invalid value for the increment of the sequence";
  struct Edit {
    const char* name;
    std::function<QLineEdit*()> open;  // selects the column and sheet, returns the edit
    std::function<std::string()> saved;
    // The refusal pointer also tells which column of the table below applies: its start flag or
    // its step flag.
    const std::string* refusal;
  };
  const std::vector<Edit> edits = {
      {"number key start",
       [&] {
         Select("id");
         form->btnFormatted->click();
         // The other edit of the pair is set to a valid 1, so only the edit under test can be
         // refused.
         form->txtPKIntInc->setText("1");
         return form->txtPKIntSeed;
       },
       [&] { return Field("id").sequenceStart; }, &badStart},
      {"number key increment",
       [&] {
         Select("id");
         form->btnFormatted->click();
         form->txtPKIntSeed->setText("1");
         return form->txtPKIntInc;
       },
       [&] { return Field("id").increment; }, &badStep},
      {"number sequence start",
       [&] {
         Select("amount");
         form->btnFormatted->click();
         form->rdbIntSequencial->click();
         return form->txtIntSeqStart;
       },
       [&] { return Field("amount").sequenceStart; }, &badStart},
      {"numeric text key start",
       [&] { Select("code"); form->rdbPKCharNumeric->click(); return form->txtPKCharSeed; },
       [&] { return Field("code").sequenceStart; }, &badStart},
  };
  const struct {
    const char* text;
    bool start, step;  // taken as either
  } texts[] = {{"5000000000", true, true},          {" 9223372036854775807 ", true, true},
               {"-9223372036854775807", true, true}, {"-9223372036854775808", false, true},
               {"9223372036854775808", false, false}, {"2147483648x", false, false},
               {"1.5", false, false},                {"1e10", false, false}};
  for (const Edit& edit : edits) {
    for (const auto& t : texts) {
      SCOPED_TRACE(std::string(edit.name) + ": " + t.text);
      host.Clear();
      QLineEdit* line = edit.open();
      const std::string before = edit.saved();
      line->setText(t.text);
      form->movePage(true);
      // For example "-9223372036854775808" gives taken false for the three starts and true for the
      // increment.
      const bool taken = edit.refusal == &badStart ? t.start : t.step;
      EXPECT_EQ(form->pgcMain->currentIndex(), taken ? 2 : 1);
      if (taken) {
        EXPECT_TRUE(host.BoxTexts().empty()) << testing::PrintToString(host.BoxTexts());
        EXPECT_EQ(edit.saved(), t.text);
        // Going back to the columns page lets the next text be tried on the same sheet.
        form->movePage(false);
      } else {
        EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{"'" + std::string(t.text) + "' " + *edit.refusal});
        EXPECT_EQ(edit.saved(), before);
        // The refused text is replaced, since a refused edit would block the page from being left
        // when the next column is selected.
        line->setText("1");  // so that the next column can be chosen
      }
    }
  }
}

TEST_F(Wizard, TheColumnPageLooksAsAUserExpects) {
  // A fixed size, a shown form and an exposed window give geometries that can be compared.
  form->resize(800, 560);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->movePage(true);
  Select("note");
  EXPECT_EQ(form->stbPanels[0]->text().left(11), "Data type: ");
  // The format list shows each mask beside its description.
  EXPECT_EQ(form->cmbPredefined->itemText(1), "Social Security Number: ###-##-####");
  form->cmbPredefined->setCurrentIndex(1);
  form->cmbPredefinedClick();
  EXPECT_EQ(form->txtStringFormat->text(), "###-##-####");
  // The starting value appears in its own place; nothing above it moves.
  form->btnFormatted->click();
  // The geometries are taken before the unique box is clicked; processEvents lets the layout
  // settle before they are compared again.
  const QRect before = form->chkMaxLength->geometry();
  const QRect check = form->chkStringMustBeUnique->geometry();
  form->chkStringMustBeUnique->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->txtStartingValue->isVisible());
  EXPECT_EQ(form->chkMaxLength->geometry(), before);
  EXPECT_EQ(form->chkStringMustBeUnique->geometry(), check);
  form->chkStringMustBeUnique->click();
  // Pages 3 and 4 show no column's data type.
  form->movePage(true);
  // The status panel is cleared on the later pages.
  EXPECT_EQ(form->stbPanels[0]->text(), "");
  form->movePage(true);
  EXPECT_EQ(form->stbPanels[0]->text(), "");
}

TEST_F(Wizard, ARunOnTheWorkerShowsProgressAndLocksTheWizard) {
  form->show();
  form->movePage(true);
  // The key sequence and the foreign key need no more; the rest is random.
  Select("id");
  // Clicking Formatted on id gives it the key sequence.
  form->btnFormatted->click();
  form->movePage(true);
  form->txtNumRecs->setText("1000");
  form->chkTransaction->click();
  form->movePage(true);
  std::vector<std::string> statuses;
  // The status text is recorded at each progress step; the first step comes after 20 records.
  QObject::connect(form->pgbStatus, &QProgressBar::valueChanged, [&] {
    statuses.push_back(form->stbPanels[0]->text().toStdString());
  });
  // The run's random ids and notes may meet the unique pair index (about one clock seed in 700
  // does); a fixed seed repeats a run that does not.
  form->GenData->SeedSource = [] { return 1u; };
  form->btnGenerate->click();
  // Right after the click the run is still on the worker, so the wizard reports it as running and
  // Close is locked.
  EXPECT_TRUE(form->Running());
  EXPECT_FALSE(form->btnClose->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Running(); }, 60000));
  EXPECT_EQ(form->stbPanels[0]->text(), "Finished inserting 1000 records");
  EXPECT_TRUE(form->btnClose->isEnabled());
  EXPECT_TRUE(form->txtSummary->isVisible());
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), "Inserted 20 records");
  // Scalar joins the columns of a row with |, so this reads 1000 rows with 1000 distinct codes.
  EXPECT_EQ(target.Scalar("SELECT count(*), count(DISTINCT code) FROM orders"), "1000|1000");
  EXPECT_EQ(target.Scalar("SELECT count(*) FROM orders WHERE parent_id NOT IN (1, 2)"), "0");
}

// A run the generator stops (a file without a value for a column that takes no NULL) shows its
// box, and its status line says that it stopped instead of what it was doing then.
TEST_F(Wizard, AStoppedRunSaysSoInItsStatusLine) {
  const std::string file = testenv::newTempPath(".sdf");
  // The second line is empty, so row 2 gives no value for id, which is NOT NULL.
  std::ofstream(file, std::ios::binary) << "1\n\n3\n";
  form->show();
  form->movePage(true);
  Select("id");
  form->btnTextFile->click();
  form->txtTextFileName->setText(QString::fromStdString(file));
  form->txtFileTokenNum->setText("1");
  form->rdbSequencialRead->click();
  form->movePage(true);
  form->txtNumRecs->setText("3");
  form->chkTransaction->click();
  // With a transaction and auto rollback on, row 1 is not kept either, as the empty table at the
  // end shows.
  form->chkAutoRollback->click();
  form->movePage(true);
  ASSERT_EQ(form->pgcMain->currentIndex(), 3) << testing::PrintToString(host.BoxTexts());
  form->btnGenerate->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Running(); }, 60000));
  ASSERT_EQ(host.BoxTexts().size(), 1u) << testing::PrintToString(host.BoxTexts());
  EXPECT_EQ(host.BoxTexts()[0], "The input source " + file + " has no value for the column id in row 2, and the column takes no NULL.");
  // The status line names the record where the run stopped, not the progress it had reached
  // before.
  EXPECT_EQ(form->stbPanels[0]->text().toStdString(), "The run stopped at record 2.");
  EXPECT_TRUE(form->btnClose->isEnabled());
  EXPECT_EQ(target.Scalar("SELECT count(*) FROM orders"), "0");
}

}  // namespace
