// The "Character Formats" dialog: the grid loaded from the catalogue, grown for long files, and
// only complete rows saved.
#include "CharFormat.h"

#include "FormatCatalogue.h"
#include "Glob.h"
#include "ScriptedHost.h"

#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test opens a settings file inside its own temporary directory in SetUp and closes it in
// TearDown, so saved catalogues vanish with the directory.
class CharFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
  }
  void TearDown() override { CloseSettingsKey(); }
  QTemporaryDir dir;
  ScriptedHost host;
};

TEST_F(CharFormat, LongCataloguesKeepThreeEmptyRowsBelowTheirLines) {
  std::vector<std::string> lines;
  // Each name begins with a blank, which the loaded grid shows trimmed.
  for (int i = 1; i <= 120; ++i) lines.push_back(FormatLine(" Entry " + std::to_string(i), "#,##" + std::to_string(i)));
  ASSERT_TRUE(SaveFormatLines(UserFormatCatalogue(), lines));
  TfrmCharFormat form;
  form.setupGrid();
  EXPECT_EQ(form.grdMain->rowCount(), 99);
  EXPECT_EQ(form.grdMain->horizontalHeaderItem(1)->text(), "Format");
  form.LoadFormats();
  // Before loading, the grid has 99 rows; 120 catalogue lines plus three empty rows give 123, and
  // index 120 holds no item.
  EXPECT_EQ(form.grdMain->rowCount(), 123);
  EXPECT_EQ(form.grdMain->item(119, 0)->text(), "Entry 120");
  EXPECT_EQ(form.grdMain->item(119, 1)->text(), "#,##120");
  EXPECT_EQ(form.grdMain->item(120, 0), nullptr);
}

TEST_F(CharFormat, OnlyCompleteRowsAreSavedAndAnEmptyGridKeepsTheFile) {
  TfrmCharFormat form;
  form.setupGrid();
  form.LoadFormats();
  EXPECT_EQ(form.grdMain->rowCount(), 99);
  ASSERT_TRUE(form.SaveFormats());
  // Saving an all-empty grid succeeds and leaves a catalogue with no lines.
  EXPECT_TRUE(ReadFormatLines(UserFormatCatalogue()).empty());
  form.grdMain->setItem(0, 0, new QTableWidgetItem("Part number"));
  form.grdMain->setItem(0, 1, new QTableWidgetItem("$$-#,###"));
  // A row with a name but no format is incomplete, so the save drops it.
  form.grdMain->setItem(1, 0, new QTableWidgetItem("Half a row"));
  ASSERT_TRUE(form.SaveFormats());
  EXPECT_EQ(ReadFormatLines(UserFormatCatalogue()),
            std::vector<std::string>{FormatLine("Part number", "$$-#,###")});
  TfrmCharFormat again;
  again.setupGrid();
  again.LoadFormats();
  EXPECT_EQ(again.grdMain->item(0, 1)->text(), "$$-#,###");
}

TEST_F(CharFormat, BothColumnsShareTheGridsWidthWhenShown) {
  TfrmCharFormat form;
  form.setupGrid();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const int grid = form.grdMain->viewport()->width();
  // Each column must fill at least half the viewport, with two pixels of slack, and the format
  // column must keep that share after the dialog widens by 200.
  for (int column = 0; column < 2; ++column) EXPECT_GE(form.grdMain->columnWidth(column), grid / 2 - 2) << column;
  form.resize(form.width() + 200, form.height());
  QCoreApplication::processEvents();
  EXPECT_GE(form.grdMain->columnWidth(1), form.grdMain->viewport()->width() / 2 - 2);
}

}  // namespace
