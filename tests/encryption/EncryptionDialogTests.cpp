// The encryption dialog driven through its real widgets: what the user types comes out as a
// cipher text the broker's reader turns back into the same password.
#include "FixedAddressProvider.h"
#include "MorvelEncryptionDlg.h"
#include "PasswordCipherText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>

namespace {

// Drives CMorvelEncryptionDlg through its own child widgets, which are found by object name, using
// QTest key and mouse events. It then checks the cipher-text edit by decoding it with
// ReadPasswordCipherText under the same CAES key the dialog was given. Modal windows the dialog
// opens are caught by boxesDuring, which polls for the active modal dialog while an action runs,
// records it and rejects it so the action can return. The EncryptionDialog fixture opens every
// dialog shown and exposed. Tests that need a counted or failing random source build their own
// CAES around a wrapper of CAES::OpenSslRandom. The QApplication made in main must exist before
// any test builds a widget.
const QString kKey = QStringLiteral("dialog test key");

// What boxesDuring keeps of one modal window. The text stays empty and the icon stays NoIcon
// unless the window is a QMessageBox or has labels.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs action; every modal window that opens meanwhile is recorded and closed.
std::vector<SeenBox> boxesDuring(const std::function<void()>& action) {
  std::vector<SeenBox> seen;
  // The timer only fires while an event loop turns, which is inside the modal window's own exec
  // loop. The 5 ms interval lets it see each box soon after the box opens.
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // No modal window at this tick, so nothing is recorded and a tick between boxes is harmless.
    if (modal == nullptr) return;
    SeenBox box;
    box.title = modal->windowTitle();
    if (auto* message = qobject_cast<QMessageBox*>(modal)) {
      box.text = message->text();
      box.icon = message->icon();
    } else {
      // Any other dialog, such as an about box, gets the texts of all its labels joined without
      // separators.
      for (QLabel* label : modal->findChildren<QLabel*>()) box.text += label->text();
    }
    seen.push_back(box);
    // Rejecting ends the modal loop, so the call inside action() that opened the box can return.
    modal->done(QDialog::Rejected);
  });
  watcher.start();
  // The action runs on this thread; a box that opens only after it returns is not seen.
  action();
  watcher.stop();
  return seen;
}

// These finders look widgets up by object name and type, so the names here must match the ones the
// dialog gives its widgets.
QLineEdit* passwordEdit(QWidget* d) { return d->findChild<QLineEdit*>("passwordEdit"); }
QLineEdit* cipherTextEdit(QWidget* d) { return d->findChild<QLineEdit*>("cipherTextEdit"); }
QCheckBox* noPassword(QWidget* d) { return d->findChild<QCheckBox*>("noPasswordCheck"); }
QPushButton* encoding(QWidget* d) { return d->findChild<QPushButton*>("encodingButton"); }

// Types text key by key, characters that no key of a plain keyboard makes included.
void typeInto(QWidget* widget, const QString& text) {
  // Characters below 0x80 go through keyClick with their Latin-1 key. Others are sent as
  // Key_unknown carrying the character as event text, which the edit is expected to insert.
  for (QChar character : text) {
    if (character.unicode() < 0x80)
      QTest::keyClick(widget, character.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
  }
}

class EncryptionDialog : public ::testing::Test {
 protected:
  // Tests that open a dialog with their own CAES build it from the same kKey and OneAdapterHost,
  // so decodedPassword, which uses this cipher, still reads their texts.
  CAES cipher{kKey, OneAdapterHost()};

  // The cipher is moved into the dialog. The default argument list holds only the program name,
  // which leaves the password empty, as the CommandLine cases show.
  std::unique_ptr<CMorvelEncryptionDlg> open(CAES withCipher, QStringList arguments = {"MorvelEncryption"}) {
    auto dialog = std::make_unique<CMorvelEncryptionDlg>(std::move(withCipher), arguments);
    dialog->show();
    // This is EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
    // functions returning void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
  }
  std::unique_ptr<CMorvelEncryptionDlg> open(QStringList arguments = {"MorvelEncryption"}) {
    return open(cipher, arguments);
  }

  QString decodedPassword(QWidget* dialog) {
    return ReadPasswordCipherText(cipher, cipherTextEdit(dialog)->text());
  }
};

// One way of asking for encoding. Its name serves both for printing and as the instantiated test's
// name.
struct TriggerCase {
  const char* name;
  std::function<void(QWidget* dialog)> encode;
};
// gtest prints parameters through PrintTo; without it this struct, which holds a std::function,
// would be shown as raw bytes.
void PrintTo(const TriggerCase& c, std::ostream* out) { *out << c.name; }

class EncodingTrigger : public EncryptionDialog, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(EncodingTrigger, TypedPasswordComesOutAsItsCipherText) {
  auto dialog = open();
  // The password, read as UTF-8, holds characters beyond ASCII and the |=| marker that the plain
  // text also uses, so the test checks that a marker inside the password survives the round trip.
  const QString typed = QString::fromUtf8("S\xC3\xA9same 0uvre-toi|=|!");
  typeInto(passwordEdit(dialog.get()), typed);
  ASSERT_EQ(passwordEdit(dialog.get())->text(), typed);
  std::vector<SeenBox> boxes = boxesDuring([&] { GetParam().encode(dialog.get()); });
  // Every trigger must encode silently, with no box opening.
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(decodedPassword(dialog.get()), typed);
  // Enter must not close the dialog, whichever widget has focus.
  EXPECT_TRUE(dialog->isVisible());
}

// Three triggers: a click on the button, Return in the password edit, and keypad Enter sent to the
// check box.
INSTANTIATE_TEST_SUITE_P(
    Triggers, EncodingTrigger,
    ::testing::Values(
        TriggerCase{"EncodingButton", [](QWidget* d) { QTest::mouseClick(encoding(d), Qt::LeftButton); }},
        TriggerCase{"EnterInPasswordField", [](QWidget* d) { QTest::keyClick(passwordEdit(d), Qt::Key_Return); }},
        TriggerCase{"KeypadEnterOnCheckBox", [](QWidget* d) { QTest::keyClick(noPassword(d), Qt::Key_Enter); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A wrapper counts calls to the random source, and the test reads one call as one encryption. A
// count of 1 shows that Return on the focused button encodes once, not once for the button and
// again for the dialog.
TEST_F(EncryptionDialog, EnterEncodesOnceSoTheTextShownIsTheOnlyOneMade) {
  std::atomic<int> nonces{0};
  auto counting = [&](unsigned char* buffer, std::size_t length) {
    ++nonces;
    return CAES::OpenSslRandom()(buffer, length);
  };
  auto dialog = open(CAES(kKey, OneAdapterHost(), counting));
  QTest::keyClicks(passwordEdit(dialog.get()), "pw");
  encoding(dialog.get())->setFocus();
  QTest::keyClick(encoding(dialog.get()), Qt::Key_Return);
  EXPECT_EQ(nonces, 1);
  EXPECT_EQ(decodedPassword(dialog.get()), QStringLiteral("pw"));
}

// Escape goes both to the password edit and to the dialog itself. A QDialog normally rejects and
// hides on Escape, so staying visible and unchanged shows the key is handled.
TEST_F(EncryptionDialog, EscapeNeitherClosesNorChangesAnything) {
  auto dialog = open({"MorvelEncryption", "pw"});
  QTest::keyClick(passwordEdit(dialog.get()), Qt::Key_Escape);
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(passwordEdit(dialog.get())->text(), QStringLiteral("pw"));
  EXPECT_TRUE(cipherTextEdit(dialog.get())->text().isEmpty());
}

TEST_F(EncryptionDialog, EmptyPasswordWithoutNoPasswordAsksForOneAndKeepsTheTextShown) {
  // The first click fills the cipher text, so the test can see that a refused encode leaves it
  // unchanged.
  auto dialog = open({"MorvelEncryption", "first"});
  encoding(dialog.get())->click();
  const QString shown = cipherTextEdit(dialog.get())->text();
  ASSERT_FALSE(shown.isEmpty());
  passwordEdit(dialog.get())->clear();
  // Return in the emptied field with No Password unchecked must open exactly one Critical box
  // titled Error.
  std::vector<SeenBox> boxes =
      boxesDuring([&] { QTest::keyClick(passwordEdit(dialog.get()), Qt::Key_Return); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
  EXPECT_EQ(boxes[0].text, QStringLiteral("Please enter a Password."));
  EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(cipherTextEdit(dialog.get())->text(), shown);
}

TEST_F(EncryptionDialog, NoPasswordEncodesTheEmptyPasswordAndStillEncodesATypedOne) {
  auto dialog = open();
  // Checking No Password lets an empty password encode without any box.
  QTest::mouseClick(noPassword(dialog.get()), Qt::LeftButton);
  ASSERT_TRUE(noPassword(dialog.get())->isChecked());
  EXPECT_TRUE(boxesDuring([&] { encoding(dialog.get())->click(); }).empty());
  QString plain;
  // The text is decrypted directly, not through ReadPasswordCipherText, so the whole plain text is
  // checked; nothing follows its final |=|.
  cipher.DecryptCipherText(cipherTextEdit(dialog.get())->text(), plain);
  EXPECT_EQ(plain, QStringLiteral("02:1a:2b:3c:4d:5e|=|"));

  // The check box stays checked, yet a typed password is what gets encoded.
  QTest::keyClicks(passwordEdit(dialog.get()), "typed");
  encoding(dialog.get())->click();
  EXPECT_EQ(decodedPassword(dialog.get()), QStringLiteral("typed"));
}

TEST_F(EncryptionDialog, SameTypedPasswordTwiceGivesTwoTextsThatBothDecode) {
  auto dialog = open({"MorvelEncryption", "twice"});
  encoding(dialog.get())->click();
  const QString first = cipherTextEdit(dialog.get())->text();
  encoding(dialog.get())->click();
  const QString second = cipherTextEdit(dialog.get())->text();
  // The two texts differ, so each encryption draws fresh randomness, yet both decode to the same
  // password.
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadPasswordCipherText(cipher, first), QStringLiteral("twice"));
  EXPECT_EQ(ReadPasswordCipherText(cipher, second), QStringLiteral("twice"));
}

TEST_F(EncryptionDialog, FailedEncryptionClearsTheEarlierTextAndSaysSo) {
  // Captured by reference, so setting it false makes every later call of the random source fail,
  // and with it the encryption.
  bool randomWorks = true;
  auto switchable = [&](unsigned char* buffer, std::size_t length) {
    return randomWorks && CAES::OpenSslRandom()(buffer, length);
  };
  auto dialog = open(CAES(kKey, OneAdapterHost(), switchable), {"MorvelEncryption", "old"});
  encoding(dialog.get())->click();
  ASSERT_FALSE(cipherTextEdit(dialog.get())->text().isEmpty());

  randomWorks = false;
  passwordEdit(dialog.get())->setText(QStringLiteral("new password"));
  // The failed encode clears the earlier text rather than leaving one made for the old password,
  // and its message does not echo the new password.
  std::vector<SeenBox> boxes = boxesDuring([&] { encoding(dialog.get())->click(); });
  EXPECT_TRUE(cipherTextEdit(dialog.get())->text().isEmpty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
  EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("The password could not be encrypted")));
  EXPECT_FALSE(boxes[0].text.contains(QStringLiteral("new password")));
}

// Arguments as main would pass them, program name first, together with the password the edit
// should then hold.
struct CommandLineCase {
  const char* name;
  QStringList arguments;
  QString password;
};
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class CommandLine : public EncryptionDialog, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, OnlyASingleArgumentFillsThePasswordAndNothingIsEncodedYet) {
  auto dialog = open(GetParam().arguments);
  EXPECT_EQ(passwordEdit(dialog.get())->text(), GetParam().password);
  EXPECT_TRUE(cipherTextEdit(dialog.get())->text().isEmpty());
}

// Only exactly one argument after the program name becomes the password, even one starting with a
// dash; none or two leave the edit empty.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        CommandLineCase{"None", {"MorvelEncryption"}, ""},
        CommandLineCase{"One", {"MorvelEncryption", "db pass"}, "db pass"},
        CommandLineCase{"OneThatLooksLikeAnOption", {"MorvelEncryption", "-style"}, "-style"},
        CommandLineCase{"Two", {"MorvelEncryption", "a", "b"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncryptionDialog, ShowsItsTextsAndHidesThePassword) {
  auto dialog = open({"MorvelEncryption", "hidden"});
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Broker Encryption"));
  EXPECT_EQ(dialog->findChild<QLabel*>("title")->text(), QStringLiteral("Oxtan Morvel Broker"));
  EXPECT_EQ(dialog->findChild<QLabel*>("subtitle")->text(), QStringLiteral("Database Password Encryption"));
  EXPECT_EQ(noPassword(dialog.get())->text(), QStringLiteral("No Password"));
  EXPECT_EQ(encoding(dialog.get())->text(), QStringLiteral("Encoding"));
  EXPECT_EQ(passwordEdit(dialog.get())->echoMode(), QLineEdit::Password);
  // The password edit echoes masked, so what it displays differs from its text.
  EXPECT_NE(passwordEdit(dialog.get())->displayText(), QStringLiteral("hidden"));
  EXPECT_TRUE(cipherTextEdit(dialog.get())->isReadOnly());
  EXPECT_EQ(dialog->size(), QSize(400, 270));
}

// Both edits show their 20-point glyphs whole, and neither reaches another control.
TEST_F(EncryptionDialog, TheEditsAreAsHighAsTheirFontAndOverlapNothing) {
  // Letters with ascenders and descenders, plus a click, so the cipher-text edit is filled and
  // measured too.
  auto dialog = open({"MorvelEncryption", "Hgjy"});
  encoding(dialog.get())->click();
  for (QLineEdit* edit : {passwordEdit(dialog.get()), cipherTextEdit(dialog.get())}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    EXPECT_GE(edit->height(), edit->sizeHint().height());
    EXPECT_GE(edit->height(), edit->fontMetrics().height());
    EXPECT_TRUE(dialog->rect().contains(edit->geometry()));
    // Only direct, visible children are compared, since hidden ones cannot cover an edit on
    // screen.
    for (QWidget* other : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == edit || !other->isVisible()) continue;
      EXPECT_FALSE(other->geometry().intersects(edit->geometry())) << other->objectName().toStdString();
    }
  }
}

TEST_F(EncryptionDialog, AboutCommandOpensTheAboutBox) {
  auto dialog = open();
  QAction* about = nullptr;
  // The about action is found by its exact text, with the mnemonic ampersand and ellipsis
  // included.
  for (QAction* action : dialog->actions())
    if (action->text() == QStringLiteral("&About MorvelEncryption...")) about = action;
  ASSERT_NE(about, nullptr);
  std::vector<SeenBox> boxes = boxesDuring([&] { about->trigger(); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("About MorvelEncryption"));
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("MorvelEncryption, Version ")));
  EXPECT_TRUE(dialog->isVisible());
}

}  // namespace

int main(int argc, char** argv) {
  // QApplication comes first so it exists before any widget and takes Qt's own options out of argv
  // before gtest reads it.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
