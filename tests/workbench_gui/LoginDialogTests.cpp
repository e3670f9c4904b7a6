// The login dialog driven like a user would: keys, clicks, and what it remembers.
#include "Glob.h"
#include "Login.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"
#include "ui_Login.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

struct LoginResult {
  bool ok = false;
  // The "untouched" strings show whether Execute wrote an out value; the cancel test relies on
  // them staying as they are.
  std::string dsn = "untouched", uid = "untouched", pwd = "untouched";
  TLoginFlags flags{false, true};
};

class LoginDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test opens a fresh INI file from testenv, so no stored source, user or option carries
    // over between tests. TearDown closes the key.
    path = QString::fromStdString(testenv::newTempPath(".conf"));
    OpenSettingsKey(std::make_unique<QSettings>(path, QSettings::IniFormat));
  }
  void TearDown() override { CloseSettingsKey(); }

  // Runs a new dialog over `sources`; `drive` acts on it once it is shown and must close it.
  LoginResult run(const std::vector<std::string>& sources, const std::function<void(TfrmLogin&)>& drive) {
    TfrmLogin dialog;
    LoginResult result;
    // Execute blocks in the dialog's modal loop. A zero-delay timer runs the driver once that loop
    // handles events, by which time the dialog is expected to be visible. If the driver leaves the
    // dialog open, reject ends the loop so the test cannot hang.
    QTimer::singleShot(0, &dialog, [&] {
      EXPECT_TRUE(dialog.isVisible());
      drive(dialog);
      if (dialog.isVisible()) {
        ADD_FAILURE() << "the dialog was left open";
        dialog.reject();
      }
    });
    // Execute fills dsn, uid, pwd and flags through its reference parameters and returns whether
    // the dialog was accepted.
    result.ok = dialog.Execute(sources, result.dsn, result.uid, result.pwd, result.flags);
    return result;
  }

  // Moves the selection with arrow keys from the current index toward the target, as a user would.
  // The loop stops after count steps at most. A failing ASSERT returns only from this helper, not
  // from the test.
  static void choose(TfrmLogin& dialog, const QString& name) {
    QComboBox* combo = dialog.Form()->cmbDSN;
    combo->setFocus();
    int target = combo->findText(name);
    ASSERT_GE(target, 0);
    for (int i = 0; i < combo->count() && combo->currentIndex() != target; ++i)
      QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentText(), name);
  }
  static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  static void type(QLineEdit* edit, const QString& text) { QTest::keyClicks(edit, text); }

  QString fileText() {
    // sync flushes pending writes first, so the raw file text shows what the settings really hold.
    SettingsKey().sync();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
  }

  // Collects the message boxes the dialog raises, so their number and text can be checked.
  ScriptedHost host;
  QString path;
};

TEST_F(LoginDialogTest, FirstLoginChoosesASourceAndRemembersIt) {
  LoginResult result = run({"zeta", "alpha", "mid"}, [](TfrmLogin& d) {
    Ui::TfrmLogin* ui = d.Form();
    EXPECT_EQ(d.windowTitle(), "ODBC Data Source");
    EXPECT_EQ(ui->cmbDSN->count(), 3);
    EXPECT_EQ(ui->cmbDSN->itemText(0), "alpha");
    EXPECT_EQ(ui->cmbDSN->itemText(2), "zeta");
    // The sources arrive sorted, and on a first login none is selected.
    EXPECT_EQ(ui->cmbDSN->currentIndex(), -1);
    EXPECT_TRUE(ui->chkAutoCommit->isChecked());
    EXPECT_FALSE(ui->chkServerSideCursor->isChecked());
    EXPECT_TRUE(ui->grpBottom->isVisible());
    EXPECT_EQ(ui->btnOptions->text(), "&Options <<");
    EXPECT_EQ(d.focusWidget(), ui->cmbDSN);
    EXPECT_EQ(ui->txtPWD->echoMode(), QLineEdit::Password);
    choose(d, "mid");
    type(ui->txtUID, "alice");
    type(ui->txtPWD, "s3cret pass");
    click(ui->btnOk);
  });
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.dsn, "mid");
  EXPECT_EQ(result.uid, "alice");
  EXPECT_EQ(result.pwd, "s3cret pass");
  EXPECT_TRUE(result.flags.AutoCommit);
  EXPECT_FALSE(result.flags.ServerSideCursor);
  EXPECT_EQ(ReadSetting("DSN", ""), "mid");
  EXPECT_EQ(ReadSetting("User", ""), "alice");
  EXPECT_EQ(ReadSetting("ShowLoginOption", ""), "Yes");
  // The settings file never contains the password, though the source and the user are stored.
  EXPECT_FALSE(fileText().contains("s3cret"));

  // The next dialog starts on the remembered source and user, with the focus on the password.
  run({"zeta", "alpha", "mid"}, [](TfrmLogin& d) {
    EXPECT_EQ(d.Form()->cmbDSN->currentText(), "mid");
    EXPECT_EQ(d.Form()->txtUID->text(), "alice");
    EXPECT_TRUE(d.Form()->txtPWD->text().isEmpty());
    EXPECT_EQ(d.focusWidget(), d.Form()->txtPWD);
    click(d.Form()->btnCancel);
  });
}

TEST_F(LoginDialogTest, OptionsAreKeptPerDataSource) {
  const std::string recommendation =
      "It is recommended that you leave this option off. Turning this option on may affect the "
      "speed of data returned from the server. However, some implementation of ODBC driver "
      "requires that you use server side cursor in order to open multiple ODBC statements on the "
      "data source. If you are not sure and the program is working fine, leave this option off.";
  LoginResult result = run({"alpha", "mid"}, [&](TfrmLogin& d) {
    Ui::TfrmLogin* ui = d.Form();
    choose(d, "alpha");
    click(ui->chkServerSideCursor);
    // Checking the server-side cursor box raises the recommendation once. Both options are written
    // for the chosen source at click time, before OK.
    ASSERT_EQ(host.Boxes().size(), 1u);
    EXPECT_EQ(host.Boxes()[0].text, recommendation);
    EXPECT_EQ(ReadDataSourceSetting("alpha", "ServerSideCursor", ""), "1");
    EXPECT_EQ(ReadDataSourceSetting("alpha", "AutoCommit", ""), "1");
    click(ui->chkAutoCommit);
    EXPECT_EQ(ReadDataSourceSetting("alpha", "AutoCommit", ""), "0");
    // Unchecking raises no box; checking again raises a second one.
    click(ui->chkServerSideCursor);  // unchecking says nothing
    EXPECT_EQ(host.Boxes().size(), 1u);
    EXPECT_EQ(ReadDataSourceSetting("alpha", "ServerSideCursor", ""), "0");
    click(ui->chkServerSideCursor);
    EXPECT_EQ(host.Boxes().size(), 2u);

    // "mid" has no stored options, so the boxes return to their design states. Going back to
    // "alpha" loads its stored ones.
    choose(d, "mid");  // nothing stored for it: design states
    EXPECT_TRUE(ui->chkAutoCommit->isChecked());
    EXPECT_FALSE(ui->chkServerSideCursor->isChecked());
    choose(d, "alpha");
    EXPECT_FALSE(ui->chkAutoCommit->isChecked());
    EXPECT_TRUE(ui->chkServerSideCursor->isChecked());
    click(ui->btnOk);
  });
  ASSERT_TRUE(result.ok);
  EXPECT_FALSE(result.flags.AutoCommit);
  EXPECT_TRUE(result.flags.ServerSideCursor);
  // Only a source whose options were changed gets a settings group.
  EXPECT_FALSE(DataSourceSettingsExist("mid"));

  run({"alpha", "mid"}, [](TfrmLogin& d) {
    EXPECT_EQ(d.Form()->cmbDSN->currentText(), "alpha");
    EXPECT_FALSE(d.Form()->chkAutoCommit->isChecked());
    EXPECT_TRUE(d.Form()->chkServerSideCursor->isChecked());
    click(d.Form()->btnCancel);
  });
}

TEST_F(LoginDialogTest, CancelWritesNothing) {
  LoginResult result = run({"alpha"}, [](TfrmLogin& d) {
    choose(d, "alpha");
    type(d.Form()->txtUID, "bob");
    click(d.Form()->btnOptions);
    click(d.Form()->btnCancel);
  });
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.dsn, "untouched");
  EXPECT_EQ(result.pwd, "untouched");
  // Cancel leaves the settings file empty, even after typing a user and hiding the options.
  EXPECT_TRUE(SettingsKey().allKeys().isEmpty());
}

TEST_F(LoginDialogTest, HiddenOptionsAreRememberedWithTheShortHeight) {
  int tall = 0, shortHeight = 0;
  run({"alpha"}, [&](TfrmLogin& d) {
    Ui::TfrmLogin* ui = d.Form();
    tall = d.height();
    // The height is recorded while the options group is shown, then again after it is hidden. The
    // second run checks that the stored choice reopens at the short height and grows back to the
    // tall one.
    EXPECT_GE(tall, ui->grpBottom->geometry().bottom());
    click(ui->btnOptions);
    EXPECT_FALSE(ui->grpBottom->isVisible());
    EXPECT_EQ(ui->btnOptions->text(), "&Options >>");
    shortHeight = d.height();
    EXPECT_LT(shortHeight, tall);
    EXPECT_GE(shortHeight, ui->btnOptions->geometry().bottom());
    click(ui->btnOk);
  });
  EXPECT_EQ(ReadSetting("ShowLoginOption", ""), "No");
  run({"alpha"}, [&](TfrmLogin& d) {
    Ui::TfrmLogin* ui = d.Form();
    EXPECT_FALSE(ui->grpBottom->isVisible());
    EXPECT_EQ(d.height(), shortHeight);
    click(ui->btnOptions);
    EXPECT_TRUE(ui->grpBottom->isVisible());
    EXPECT_EQ(ui->btnOptions->text(), "&Options <<");
    EXPECT_EQ(d.height(), tall);
    click(ui->btnOk);
  });
  EXPECT_EQ(ReadSetting("ShowLoginOption", ""), "Yes");
}

TEST_F(LoginDialogTest, AStoredSourceNoLongerListedStillLoadsItsOptions) {
  // "gone" is not among the listed sources, so nothing is selected, yet its stored options still
  // set the boxes.
  WriteSetting("DSN", "gone");
  WriteDataSourceSetting("gone", "AutoCommit", "0");
  WriteDataSourceSetting("gone", "ServerSideCursor", "1");
  run({"alpha"}, [](TfrmLogin& d) {
    EXPECT_EQ(d.Form()->cmbDSN->currentIndex(), -1);
    EXPECT_FALSE(d.Form()->chkAutoCommit->isChecked());
    EXPECT_TRUE(d.Form()->chkServerSideCursor->isChecked());
    click(d.Form()->btnCancel);
  });
}

TEST_F(LoginDialogTest, LongTextsAreCutToTheConnectionBuffers) {
  LoginResult result = run({"alpha"}, [](TfrmLogin& d) {
    choose(d, "alpha");
    type(d.Form()->txtUID, QString(200, 'u'));
    type(d.Form()->txtPWD, QString(80, 'p'));
    click(d.Form()->btnOk);
  });
  ASSERT_TRUE(result.ok);
  // The user name is cut to 107 characters and the password to 63.
  EXPECT_EQ(result.uid, std::string(107, 'u'));
  EXPECT_EQ(result.pwd, std::string(63, 'p'));
}

TEST_F(LoginDialogTest, SlashesInSourceNamesDoNotNestGroups) {
  run({"team/sales", "back\\slash"}, [](TfrmLogin& d) {
    choose(d, "team/sales");
    click(d.Form()->chkServerSideCursor);
    choose(d, "back\\slash");
    click(d.Form()->chkAutoCommit);
    click(d.Form()->btnOk);
  });
  EXPECT_EQ(ReadDataSourceSetting("team/sales", "ServerSideCursor", ""), "1");
  EXPECT_EQ(ReadDataSourceSetting("back\\slash", "AutoCommit", ""), "0");
  // Each name with a slash or backslash stays one group: exactly two groups exist, and none is
  // named after the part before the slash.
  EXPECT_FALSE(SettingsKey().childGroups().contains("team"));
  EXPECT_FALSE(SettingsKey().childGroups().contains("back"));
  EXPECT_EQ(SettingsKey().childGroups().size(), 2);
}

}  // namespace
