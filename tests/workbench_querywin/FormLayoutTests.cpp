// Every form of the workbench at several font sizes (and, in a second run of this suite, at a
// screen scale factor of 2): no caption is cut, no child stands outside its parent.
#include "About.h"
#include "Find_Rep.h"
#include "GridSrch.h"
#include "Params.h"
#include "YesNo.h"
#include "cmdHist.h"
#include "ui_YesNo.h"
#include "Glob.h"
#include "Login.h"
#include "PConfig.h"
#include "PickFields.h"
#include "PickTables.h"
#include "QtHost.h"
#include "ScriptedHost.h"
#include "SyntaxStyles.h"
#include "Work.h"
#include "ui_Login.h"
#include "ui_SyntaxStyles.h"
#include "ui_Work.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Names every visible label and button of `form` whose size is below its size hint, or which its
// parent cuts.
std::vector<std::string> CutCaptions(QWidget& form, int& looked) {
  std::vector<std::string> cut;
  for (QWidget* child : form.findChildren<QWidget*>()) {
    if (!child->isVisibleTo(&form)) continue;
    if (!qobject_cast<QLabel*>(child) && !qobject_cast<QAbstractButton*>(child)) continue;
    ++looked;
    const QSize hint = child->sizeHint();
    const QRect inParent = child->parentWidget()->rect();
    // A word-wrapped label fits when its lines fit at the width it has.
    auto* label = qobject_cast<QLabel*>(child);
    const int neededHeight = label && label->wordWrap() ? label->heightForWidth(child->width()) : hint.height();
    const int neededWidth = label && label->wordWrap() ? label->minimumSizeHint().width() : hint.width();
    const QString text = qobject_cast<QLabel*>(child) ? qobject_cast<QLabel*>(child)->text()
                                                      : qobject_cast<QAbstractButton*>(child)->text();
    if (child->width() < neededWidth || child->height() < neededHeight ||
        !inParent.contains(child->geometry()))
      cut.push_back(child->objectName().toStdString() + " \"" + text.toStdString() + "\" " +
                    std::to_string(child->width()) + "x" + std::to_string(child->height()) +
                    " needs " + std::to_string(hint.width()) + "x" + std::to_string(hint.height()));
  }
  return cut;
}

struct FormCase {
  const char* name;
  // Makes the form, shown and filled as users see it; the fixture owns it.
  std::function<std::unique_ptr<QWidget>()> make;
};

struct LayoutCase {
  FormCase form;
  int pointSize;  // the application's font size; 0 keeps the platform's
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.form.name << " at " << c.pointSize << " pt";
}

class FormLayout : public ::testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
    LoadSettingsGlobals();
    about = std::make_unique<TfrmAbout>();
    original = QApplication::font();
    if (GetParam().pointSize > 0) {
      QFont font = original;
      font.setPointSize(GetParam().pointSize);
      QApplication::setFont(font);
    }
  }
  void TearDown() override {
    QApplication::setFont(original);
    about.reset();
    CloseSettingsKey();
  }

  QTemporaryDir dir;
  QtHost qtHost;
  ScriptedHost host{&qtHost};  // the query window's login is cancelled
  std::unique_ptr<TfrmAbout> about;
  QFont original;
};

TEST_P(FormLayout, EveryCaptionFitsAndStaysInsideItsParent) {
  std::unique_ptr<QWidget> form = GetParam().form.make();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QApplication::processEvents();
  // The screen's scale factor is the one this run was started with.
  EXPECT_EQ(form->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
  int looked = 0;
  const std::vector<std::string> cut = CutCaptions(*form, looked);
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
  EXPECT_GE(looked, 3);  // the walk found the form's captions
  // The form itself is not smaller than its layout asks for.
  EXPECT_GE(form->width(), form->minimumSizeHint().width());
  EXPECT_GE(form->height(), form->minimumSizeHint().height());
}

// A dialog's fields and buttons keep a margin from its right edge, as from its left one.
TEST_P(FormLayout, NoFieldOfADialogTouchesItsRightEdge) {
  std::unique_ptr<QWidget> form = GetParam().form.make();
  if (!qobject_cast<QDialog*>(form.get())) GTEST_SKIP() << "not a dialog";
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QApplication::processEvents();
  std::vector<std::string> touching;
  for (QWidget* child : form->findChildren<QWidget*>()) {
    if (!child->isVisibleTo(form.get()) || child->isWindow()) continue;
    const bool field = qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
                       qobject_cast<QAbstractButton*>(child) || qobject_cast<QAbstractItemView*>(child);
    if (!field || qobject_cast<QAbstractItemView*>(child->parentWidget())) continue;
    const QRect onForm(child->mapTo(form.get(), QPoint(0, 0)), child->size());
    if (onForm.right() >= form->width() - 3) touching.push_back(child->objectName().toStdString());
  }
  EXPECT_TRUE(touching.empty()) << ::testing::PrintToString(touching);
}

template <typename Form>
std::unique_ptr<QWidget> Plain() {
  return std::make_unique<Form>();
}

std::unique_ptr<QWidget> LoginWithOptions(bool shown) {
  auto login = std::make_unique<TfrmLogin>();
  login->Form()->cmbDSN->addItem("a data source with a long name");
  login->Form()->txtUID->setText("sabrel");
  if (!shown) login->Form()->btnOptions->click();
  return login;
}

std::unique_ptr<QWidget> StylesOnPage(int page) {
  auto styles = std::make_unique<TfrmSyntaxStyles>();
  styles->Form()->pgcStyles->setCurrentIndex(page);
  return styles;
}

// A query window with the longest texts its status bar shows.
std::unique_ptr<QWidget> QueryWindowWithStatusTexts() {
  auto window = std::make_unique<TfrmWork>();
  window->resize(900, 500);
  const QList<QLabel*> panels = window->Form()->stbMain->findChildren<QLabel*>();
  panels[0]->setText("Line 100005, Pos 120");
  panels[1]->setText("Conn.: warehouse_reports (PostgreSQL)");
  panels[3]->setText("Execution time: 0:00:00.005");
  return window;
}

// The find window in replace mode, where it shows all its controls.
std::unique_ptr<QWidget> FindReplaceWindow() {
  auto window = std::make_unique<TfrmFindRep>();
  window->Execute("", nullptr, true);
  return window;
}

std::unique_ptr<QWidget> AskYesNoWithMessage() {
  auto dialog = std::make_unique<TfrmAskYesNo>();
  dialog->Form()->lblMessage->setText(
      "The extension SQL is associated with another program. Do you wish to associate it with Sabrel?");
  return dialog;
}

const FormCase kForms[] = {
    {"Login", [] { return LoginWithOptions(true); }},
    {"LoginShort", [] { return LoginWithOptions(false); }},
    {"Options", Plain<TfrmConfig>},
    {"About", Plain<TfrmAbout>},
    {"StylesOptions", [] { return StylesOnPage(0); }},
    {"StylesHighlighting", [] { return StylesOnPage(1); }},
    {"QueryWindow", QueryWindowWithStatusTexts},
    {"QueryParameter", Plain<TfrmParam>},
    {"FindReplace", FindReplaceWindow},
    {"GridSearch", Plain<TfrmGridSearch>},
    {"CommandHistory", Plain<TfrmCmdHistory>},
    {"AskYesNo", AskYesNoWithMessage},
    {"PickTables", Plain<TfrmPickTables>},
    {"PickFields", Plain<TfrmPickFields>},
};

std::vector<LayoutCase> AllCases() {
  std::vector<LayoutCase> cases;
  for (const FormCase& form : kForms)
    for (int size : {0, 9, 14, 20}) cases.push_back({form, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Forms, FormLayout, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.form.name) + "_" +
                                  (info.param.pointSize ? std::to_string(info.param.pointSize) + "pt"
                                                        : std::string("platform"));
                         });

}  // namespace
