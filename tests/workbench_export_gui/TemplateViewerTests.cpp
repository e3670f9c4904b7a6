// The template viewer on real widgets: what it lists for both kinds, that no password shows,
// and its boxes for missing and damaged files.
#include "Debug.h"
#include "ExpFmt.h"
#include "ScriptedHost.h"
#include "ui_Debug.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

namespace {

class TemplateViewer : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary directory, host and form; a directory that could not be
  // created stops the test before any file is written.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string Path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
  // Types the file name into the form and clicks Button3, then returns the answer box's text; on a
  // missing or unreadable file that text stays as it was.
  QString Show(const std::string& file) {
    form.Form()->txtSxtFile->setText(QString::fromStdString(file));
    QTest::mouseClick(form.Form()->Button3, Qt::LeftButton);
    return form.Form()->txtAnswer->toPlainText();
  }
  QTemporaryDir dir;
  // Records the message boxes the form raises, which the tests read through Boxes and BoxTexts.
  ScriptedHost host;
  TfrmDebug form;
};

TEST_F(TemplateViewer, ATransferTemplateIsListedWithPasswordsMasked) {
  TExpFmt t(Path("t.sxt"), '0');
  ASSERT_TRUE(t.SetTransfer("ada", "hunter2", "Sales", "bob", "x", "Archive", "people", "public",
                            "SELECT id FROM people", "insert into people (id) values(?)"));
  t.SetTargetFields({{"id", 1}});
  ASSERT_TRUE(t.WriteToFile());
  // Both passwords show as eight asterisks whatever their length: "hunter2" has 7 characters and
  // "x" has 1.
  EXPECT_EQ(Show(Path("t.sxt")),
            "Source UID: ada\nSource PWD: ********\nSource DSN: Sales\nTarget UID: bob\n"
            "Target PWD: ********\nTarget DSN: Archive\nOutput Table: people\nOutput Owner: public\n"
            " \nSource SQL: \nSELECT id FROM people\n \nTarget SQL: \n"
            "insert into people (id) values(?)");
  EXPECT_EQ(form.windowTitle(), "Debug Window");
  EXPECT_TRUE(host.Boxes().empty());
}

TEST_F(TemplateViewer, ATextTemplateShowsItsSelectAndEmptyTargetLines) {
  // The golden text template is copied byte for byte into the temporary directory, so the viewer
  // reads it from the same place as a written one.
  std::ifstream golden(std::string(EXPORT_GOLDEN_DIR) + "/text.sxt", std::ios::binary);
  std::stringstream bytes;
  bytes << golden.rdbuf();
  std::ofstream(Path("text.sxt"), std::ios::binary) << bytes.str();
  EXPECT_EQ(Show(Path("text.sxt")),
            "Source UID: ada\nSource PWD: ********\nSource DSN: Sales\nTarget UID: \n"
            "Target PWD: ********\nTarget DSN: \nOutput Table: \nOutput Owner: \n \nSource SQL: \n"
            "SELECT id, name FROM people ORDER BY id\n \nTarget SQL: \n");
}

TEST_F(TemplateViewer, MissingAndDamagedFilesGetTheirBoxesAndRunTestChangesNothing) {
  form.Form()->txtAnswer->setPlainText("before");
  Show(Path("none.sxt"));
  // A file whose content cannot be read as a template, unlike "none.sxt", which does not exist at
  // all.
  std::ofstream(Path("bad.sxt"), std::ios::binary) << "1\x7f\x7f\x7f\x7f";
  Show(Path("bad.sxt"));
  EXPECT_EQ(host.BoxTexts(), (std::vector<std::string>{"File does not exist", "Error reading the SXT file"}));
  // Button1 leaves the answer text as "before", as the two failed loads did.
  QTest::mouseClick(form.Form()->Button1, Qt::LeftButton);
  EXPECT_EQ(form.Form()->txtAnswer->toPlainText(), "before");
  // The form is shown first so that hiding it after Button2 is what the check sees.
  form.show();
  QTest::mouseClick(form.Form()->Button2, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, so the widgets run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
