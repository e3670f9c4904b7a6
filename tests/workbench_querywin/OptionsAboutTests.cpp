// The options dialog, the about form and the shared SQL highlighting scheme, driven on real widgets.
#include "About.h"
#include "Glob.h"
#include "QtHost.h"
#include "ScriptedHost.h"
#include "PConfig.h"
#include "ProgramIcon.h"
#include "SqlEditor.h"
#include "SqlStyleScheme.h"
#include "SyntaxStyles.h"
#include "ui_About.h"
#include "ui_PConfig.h"
#include "ui_SyntaxStyles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <Qsci/qscilexersql.h>

#include <optional>

namespace {

// Each test gets a fresh INI settings file in its own temporary directory. It is opened as the
// settings key before the globals are loaded from it, so values start from whatever an empty store
// gives and nothing carries over between tests. The key is closed on tear-down.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
    LoadSettingsGlobals();
  }
  void TearDown() override { CloseSettingsKey(); }

  // Returns "<missing>" for a key that was never written, so a test can tell an absent setting
  // from an empty one.
  std::string Stored(const std::string& name) { return ReadSetting(name, "<missing>"); }

  QTemporaryDir dir;
  QtHost qtHost;
  // Declared after qtHost, which it takes by address, so qtHost is built first and destroyed last.
  ScriptedHost host{&qtHost};
};

// ---------------------------------------------------------------- options dialog

using OptionsDialog = SettingsFixture;

// Every global is set away from its loaded value, so each field can only show it if the dialog
// reads the globals when it is constructed.
TEST_F(OptionsDialog, ShowsTheGlobalsAndTheHistoryLimit) {
  QueryTerminator = "go";
  BrowseCount = 250;
  RightAlignNums = true;
  TermOnNewLine = false;
  TermIsCaseSensitive = false;
  ShowWarnings = true;
  ParseComments = true;
  selectRowInGrid = false;
  // The history limit is written straight to the store; the dialog reads it from there, not from a
  // global.
  WriteSetting("MaxHistory", "7");
  TfrmConfig dialog;
  auto* form = dialog.Form();
  EXPECT_EQ(form->txtQueryTerm->text(), "go");
  EXPECT_EQ(form->txtNumHistory->text(), "7");
  EXPECT_EQ(form->txtNumRec4Browsing->text(), "250");
  EXPECT_TRUE(form->chkRightAlign->isChecked());
  EXPECT_FALSE(form->chkTermOnNewLine->isChecked());
  EXPECT_FALSE(form->chkTermCaseSensitive->isChecked());
  EXPECT_TRUE(form->chkShowMessage->isChecked());
  EXPECT_TRUE(form->chkParseComments->isChecked());
  EXPECT_FALSE(form->chkFullRow->isChecked());
}

// The limits are checked by typing. txtNumHistory takes one character, so typing "25" leaves "2".
// The terminator field takes ten, so "0123456789ABC" keeps "0123456789". The default "10" is set
// by code, not typed, so both characters show.
TEST_F(OptionsDialog, FieldLimitsApplyToTypingOnly) {
  TfrmConfig dialog;
  auto* form = dialog.Form();
  EXPECT_EQ(form->txtNumHistory->text(), "10");  // the default is shown whole
  form->txtNumHistory->clear();
  QTest::keyClicks(form->txtNumHistory, "25");
  EXPECT_EQ(form->txtNumHistory->text(), "2");
  form->txtQueryTerm->clear();
  QTest::keyClicks(form->txtQueryTerm, "0123456789ABC");
  EXPECT_EQ(form->txtQueryTerm->text(), "0123456789");
}

// Expected stored forms for one check-box state: ParseComments and ShowWarnings are stored as
// Yes/No, the other four as 1/0.
struct CheckCase {
  bool checked;
  const char* parseComments;
  const char* oneZero;
  const char* showWarnings;
};

class OptionsWrite : public SettingsFixture, public ::testing::WithParamInterface<CheckCase> {};

// The globals start opposite to the state the boxes are given, so a global that OK failed to set
// would keep the wrong value and fail the last loop.
TEST_P(OptionsWrite, OkWritesEverySettingInItsFormAndSetsTheGlobals) {
  const CheckCase c = GetParam();
  // Start from the opposite state so every value really changes.
  ParseComments = RightAlignNums = TermOnNewLine = selectRowInGrid = TermIsCaseSensitive =
      ShowWarnings = !c.checked;
  TfrmConfig dialog;
  auto* form = dialog.Form();
  form->txtQueryTerm->setText("GO");
  form->txtNumHistory->setText("5");
  form->txtNumRec4Browsing->setText("42");
  // All six boxes get one state, so one instance covers every box ticked and the other every box
  // cleared.
  for (QCheckBox* box : {form->chkRightAlign, form->chkTermOnNewLine, form->chkTermCaseSensitive,
                         form->chkShowMessage, form->chkParseComments, form->chkFullRow})
    box->setChecked(c.checked);
  QTest::mouseClick(form->btnOk, Qt::LeftButton);

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Stored("QueryTerminator"), "GO");
  EXPECT_EQ(Stored("MaxHistory"), "5");
  EXPECT_EQ(Stored("BrowseCount"), "42");
  EXPECT_EQ(Stored("ParseComments"), c.parseComments);
  EXPECT_EQ(Stored("ShowWarnings"), c.showWarnings);
  // These four share the 1/0 form, so one loop checks them and names the failing key.
  for (const char* name : {"RightAlignNums", "TermOnNewLine", "selectRowInGrid", "TermIsCaseSensitive"})
    EXPECT_EQ(Stored(name), c.oneZero) << name;
  EXPECT_EQ(QueryTerminator, "GO");
  EXPECT_EQ(BrowseCount, 42);
  for (bool global : {ParseComments, RightAlignNums, TermOnNewLine, selectRowInGrid,
                      TermIsCaseSensitive, ShowWarnings})
    EXPECT_EQ(global, c.checked);
}

// Ticked gives Yes, 1, Yes; cleared gives No, 0, No.
INSTANTIATE_TEST_SUITE_P(BothStates, OptionsWrite,
                         ::testing::Values(CheckCase{true, "Yes", "1", "Yes"},
                                           CheckCase{false, "No", "0", "No"}));

// One terminator and browse-count text pair, with the values that must be stored and the
// BrowseCount that must result; emptyNotice marks the cases where a box announces the switch to a
// semicolon.
struct TextCase {
  const char* name;
  QString terminator;
  QString browse;
  std::string storedTerminator;
  std::string storedBrowse;
  int browseCount;
  bool emptyNotice;
};

class OptionsTexts : public SettingsFixture, public ::testing::WithParamInterface<TextCase> {};

// Texts are stored untrimmed, but BrowseCount changes only for a text that parses as a number. For
// example, "abc" and "12 " are stored as typed while BrowseCount stays 100, and "7" gives 7.
TEST_P(OptionsTexts, TextsAreStoredAsTyped) {
  const TextCase c = GetParam();
  TfrmConfig dialog;
  dialog.Form()->txtQueryTerm->setText(c.terminator);
  dialog.Form()->txtNumRec4Browsing->setText(c.browse);
  dialog.btnOkClick();
  EXPECT_EQ(Stored("QueryTerminator"), c.storedTerminator);
  EXPECT_EQ(QueryTerminator, c.storedTerminator);
  EXPECT_EQ(ReadSetting("BrowseCount", "<missing>"), c.storedBrowse);
  EXPECT_EQ(BrowseCount, c.browseCount);
  const std::vector<std::string> boxes = host.BoxTexts();
  // An empty or blanks-only terminator gives exactly one box, and the field itself is rewritten to
  // ";".
  if (c.emptyNotice) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "You have left the Query Terminator field empty. \nIt will be switched to a semi-colon");
    EXPECT_EQ(dialog.Form()->txtQueryTerm->text(), ";");
  } else {
    EXPECT_TRUE(boxes.empty());
  }
}

// The test-name generator uses each case's name. Blanks only count as empty, but a trailing blank
// after text is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsTexts,
    ::testing::Values(TextCase{"TrailingBlankKept", "go ", "100", "go ", "100", 100, false},
                      TextCase{"EmptyBecomesSemicolon", "", "7", ";", "7", 7, true},
                      TextCase{"BlanksOnlyBecomeSemicolon", "   ", "7", ";", "7", 7, true},
                      TextCase{"BrowseNotANumber", ";", "abc", ";", "abc", 100, false},
                      TextCase{"BrowseWithBlank", ";", "12 ", ";", "12 ", 100, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every field and two boxes change before Cancel is clicked.
TEST_F(OptionsDialog, CancelWritesNothing) {
  QueryTerminator = ";";
  ShowWarnings = true;
  BrowseCount = 100;
  TfrmConfig dialog;
  auto* form = dialog.Form();
  form->txtQueryTerm->setText("GO");
  form->txtNumHistory->setText("3");
  form->txtNumRec4Browsing->setText("5");
  form->chkParseComments->setChecked(true);
  form->chkFullRow->setChecked(true);
  QTest::mouseClick(form->btnCancel, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // An empty key list shows that Cancel wrote no key at all, changed or not.
  EXPECT_TRUE(SettingsKey().allKeys().isEmpty());
  EXPECT_EQ(QueryTerminator, ";");
  EXPECT_EQ(BrowseCount, 100);
  // These two keep the false they held before the dialog opened, though their boxes were ticked.
  EXPECT_FALSE(ParseComments);
  EXPECT_FALSE(selectRowInGrid);
}

constexpr const char* kWarningAdvice =
    "It is recommended that you leave this option on. This option is neccessary to display "
    "messages generated by PRINT and RAISE ERROR statements in MS SQL Server and Sybase.";

// Advice comes only on clearing the box while the dialog is shown: clear, set, clear gives two
// boxes, not three, and the box stays cleared.
TEST_F(OptionsDialog, ClearingShowWarningsWhileShownAdvisesOncePerClearing) {
  ShowWarnings = true;
  TfrmConfig dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QCheckBox* box = dialog.Form()->chkShowMessage;
  QTest::mouseClick(box, Qt::LeftButton);  // cleared
  EXPECT_FALSE(box->isChecked());
  QTest::mouseClick(box, Qt::LeftButton);  // set again: no advice
  QTest::mouseClick(box, Qt::LeftButton);  // cleared again
  EXPECT_EQ(host.BoxTexts(), (std::vector<std::string>{kWarningAdvice, kWarningAdvice}));
  EXPECT_FALSE(box->isChecked());
}

// Opening with the box already clear is not a clearing, so no advice appears.
TEST_F(OptionsDialog, OpeningWithWarningsOffSaysNothing) {
  ShowWarnings = false;
  TfrmConfig dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(dialog.Form()->chkShowMessage->isChecked());
  EXPECT_TRUE(host.BoxTexts().empty());
}

// ---------------------------------------------------------------- about form and parMain

class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  // Filled by open(), which the test registers as the https URL handler, so the about form's link
  // is caught here instead of starting a browser.
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

// The ".sql" box of the options: the desktop's default changes only through it, and only when the
// user changed it.
class SqlDefaultOption : public SettingsFixture {
 protected:
  // Points all four XDG variables into the temporary directory. It then installs a desktop entry
  // for another program that claims application/sql, and a system mimeapps.list that names it the
  // default. Associations are then read and written only there, and the default starts as
  // /usr/bin/other.
  void SetUp() override {
    SettingsFixture::SetUp();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
      qputenv(name, dir.filePath(name).toUtf8());
    // The directories are made before opening, since opening for writing does not create them.
    QDir().mkpath(dir.filePath("XDG_DATA_DIRS/applications"));
    QFile other(dir.filePath("XDG_DATA_DIRS/applications/other.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other %f\n"
                "MimeType=application/sql;\n");
    QFile list(dir.filePath("XDG_CONFIG_DIRS/mimeapps.list"));
    QDir().mkpath(dir.filePath("XDG_CONFIG_DIRS"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\napplication/sql=other.desktop\n");
  }
  // Opens the options, sets the box (when given) and presses OK; returns the box as it opened.
  bool RunOptions(std::optional<bool> tick, bool ok = true) {
    TfrmConfig config;
    // Read before any change, so the result tells whether the dialog found this program already
    // the default.
    const bool opened = config.Form()->chkSqlDefault->isChecked();
    if (tick) config.Form()->chkSqlDefault->setChecked(*tick);
    // With ok false, Cancel is pressed instead, so the tick is thrown away.
    QTest::mouseClick(ok ? config.Form()->btnOk : config.Form()->btnCancel, Qt::LeftButton);
    return opened;
  }
  // What GetFileAssociation must return once this program is the default.
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
};

// Cancel and an unchanged OK both keep the other default and store no AskAssoc. Ticking then makes
// this program the default. Unticking restores /usr/bin/other and stores AskAssoc as No. The last
// run shows the dialog opens unticked again.
TEST_F(SqlDefaultOption, TickingMakesTheProgramTheDefaultAndUntickingGivesItBack) {
  EXPECT_FALSE(RunOptions(true, false));  // Cancel changes nothing
  EXPECT_EQ(GetFileAssociation("sql"), "/usr/bin/other");
  EXPECT_FALSE(RunOptions(std::nullopt));  // OK without a change keeps the other default too
  EXPECT_EQ(GetFileAssociation("sql"), "/usr/bin/other");
  EXPECT_EQ(Stored("AskAssoc"), "<missing>");

  EXPECT_FALSE(RunOptions(true));
  EXPECT_EQ(GetFileAssociation("sql"), program);
  EXPECT_TRUE(RunOptions(false));
  EXPECT_EQ(GetFileAssociation("sql"), "/usr/bin/other");
  EXPECT_EQ(Stored("AskAssoc"), "No");
  EXPECT_FALSE(RunOptions(std::nullopt));
}

using AboutForm = SettingsFixture;

// The form registers itself in frmAbout while it lives; the inner scope ends before frmAbout is
// checked for null.
TEST_F(AboutForm, ShowsTheVersionAndRegistersAsTheProgramsAboutForm) {
  {
    TfrmAbout about;
    EXPECT_EQ(frmAbout, &about);
    const QString version = about.Form()->lblVersion->text();
    EXPECT_TRUE(version.startsWith("Version ")) << version.toStdString();
    // mid(8) drops the eight characters of "Version "; the rest must equal the FileVersion string
    // and not be empty.
    EXPECT_EQ(version.mid(8).toStdString(), GetVersionInfoString("FileVersion"));
    EXPECT_FALSE(version.mid(8).isEmpty());
    EXPECT_EQ(about.windowTitle(), "About Sabrel");
    // Both images are brought to one pixel format before they are compared.
    const QImage shown = about.Form()->Image1->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, ProgramIconImage(48).convertToFormat(QImage::Format_ARGB32));
  }
  EXPECT_EQ(frmAbout, nullptr);
}

// The link colour is read from the label's palette: blue at rest, grey only between press and
// release. The release opens the web page, which the catcher must receive exactly once.
TEST_F(AboutForm, LinkTurnsGreyWhilePressedAndOpensTheWebPage) {
  LinkCatcher catcher;
  QDesktopServices::setUrlHandler("https", &catcher, "open");
  TfrmAbout about;
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  QLabel* link = about.Form()->Label5;
  const auto textColor = [link] { return link->palette().color(QPalette::WindowText); };
  EXPECT_EQ(textColor(), QColor(0, 0, 255));
  QTest::mousePress(link, Qt::LeftButton);
  EXPECT_EQ(textColor(), QColor(128, 128, 128));
  QTest::mouseRelease(link, Qt::LeftButton);
  EXPECT_EQ(textColor(), QColor(0, 0, 255));
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened[0], QUrl(TfrmAbout::kWebPage));
  // Unset before the catcher is destroyed at the end of the test, so later https opens cannot
  // reach it.
  QDesktopServices::unsetUrlHandler("https");
}

// Where on a grabbed editor a given colour is drawn.
bool ShowsColour(QWidget& widget, const QColor& colour) {
  // Grabs the widget as drawn and scans every pixel for an exact match. It returns true on the
  // first hit and false if none is found, including for an empty grab.
  const QImage image = widget.grab().toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) return true;
  return false;
}

using SqlScheme = SettingsFixture;

// The built-in scheme: bold (0,0,128) keywords, (0,128,0) comments and Courier New as the default
// font.
TEST_F(SqlScheme, BuiltInSchemeHighlightsKeywordsAndComments) {
  TSqlStyleScheme scheme;
  const QsciLexerSQL& styles = scheme.Styles();
  EXPECT_EQ(styles.color(QsciLexerSQL::Keyword), QColor(0, 0, 128));
  EXPECT_TRUE(styles.font(QsciLexerSQL::Keyword).bold());
  EXPECT_EQ(styles.color(QsciLexerSQL::Comment), QColor(0, 128, 0));
  EXPECT_EQ(styles.font(QsciLexerSQL::Default).family(), "Courier New");
}

// Two editors are bound to the about form's parMain scheme. One dialog change must reach both, be
// drawn on screen and be read back by a new about form from the settings.
TEST_F(SqlScheme, StylesDialogChangesEveryBoundEditorAtOnceAndStoresTheStyles) {
  TfrmAbout about;
  TSqlEditor first, second;
  first.BindScheme(about.parMain);
  second.BindScheme(about.parMain);
  first.setText("select 1");
  first.resize(300, 100);
  first.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
  const QColor red(255, 0, 0);
  // Checked first, so the later check shows the red really came from the change.
  EXPECT_FALSE(ShowsColour(first, red));

  TfrmSyntaxStyles dialog;
  // Replaces the colour picker, so every pick returns red without a colour dialog.
  dialog.PickColor = [&](const QColor&) { return red; };
  // A zero timer runs this inside Execute's modal loop once the dialog is up. It selects the
  // Keyword row, picks red, toggles hash comments and presses OK.
  QTimer::singleShot(0, &dialog, [&] {
    auto* form = dialog.Form();
    for (int row = 0; row < form->lstStyles->count(); ++row)
      if (form->lstStyles->item(row)->text() == "Keyword") form->lstStyles->setCurrentRow(row);
    QTest::mouseClick(form->btnForeground, Qt::LeftButton);
    form->chkHashComments->click();
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
  });
  ASSERT_TRUE(dialog.Execute(about.parMain));

  EXPECT_EQ(about.parMain.Styles().color(QsciLexerSQL::Keyword), red);
  EXPECT_EQ(first.Lexer().color(QsciLexerSQL::Keyword), red);
  EXPECT_EQ(second.Lexer().color(QsciLexerSQL::Keyword), red);
  EXPECT_TRUE(second.Lexer().hashComments());
  // Lets the editor repaint before it is grabbed.
  QTest::qWait(50);
  EXPECT_TRUE(ShowsColour(first, red));

  // The next start reads the stored styles.
  TfrmAbout nextStart;
  EXPECT_EQ(nextStart.parMain.Styles().color(QsciLexerSQL::Keyword), red);
  EXPECT_TRUE(nextStart.parMain.Styles().hashComments());
  // Comment keeps its built-in colour, so only the edited style changed.
  EXPECT_EQ(nextStart.parMain.Styles().color(QsciLexerSQL::Comment), QColor(0, 128, 0));
}

// Execute returns false, Default stays black in the editor and in the scheme, and the settings
// stay without any key.
TEST_F(SqlScheme, CancelledStylesDialogChangesAndStoresNothing) {
  TfrmAbout about;
  TSqlEditor editor;
  editor.BindScheme(about.parMain);
  TfrmSyntaxStyles dialog;
  dialog.PickColor = [](const QColor&) { return QColor(255, 0, 0); };
  QTimer::singleShot(0, &dialog, [&] {
    QTest::mouseClick(dialog.Form()->btnForeground, Qt::LeftButton);
    QTest::mouseClick(dialog.Form()->btnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(dialog.Execute(about.parMain));
  EXPECT_EQ(editor.Lexer().color(QsciLexerSQL::Default), QColor(0, 0, 0));
  EXPECT_EQ(about.parMain.Styles().color(QsciLexerSQL::Default), QColor(0, 0, 0));
  EXPECT_TRUE(SettingsKey().allKeys().isEmpty());
}

TEST_F(SqlScheme, BuiltInButtonUndoesEditsInTheDialog) {
  TSqlStyleScheme scheme;
  QsciLexerSQL changed;
  // The edit is made on a copy and handed to the scheme with TakeStyles. Number goes from its
  // built-in (128,0,128) to (1,2,3), so the Built-in button must bring back (128,0,128).
  TSqlStyleScheme::CopyStyles(scheme.Styles(), changed);
  changed.setColor(QColor(1, 2, 3), QsciLexerSQL::Number);
  scheme.TakeStyles(changed);
  TfrmSyntaxStyles dialog;
  QTimer::singleShot(0, &dialog, [&] {
    QTest::mouseClick(dialog.Form()->btnBuiltIn, Qt::LeftButton);
    QTest::mouseClick(dialog.Form()->btnOk, Qt::LeftButton);
  });
  ASSERT_TRUE(dialog.Execute(scheme));
  EXPECT_EQ(scheme.Styles().color(QsciLexerSQL::Number), QColor(128, 0, 128));
}

}  // namespace

#include "OptionsAboutTests.moc"
