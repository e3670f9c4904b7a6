/*
 * Builds the encoding window and turns a typed password into the broker's cipher text. The
 * constructor first creates the widgets, then sets fonts, places them and fills the password from
 * the command line; the second step uses the widget pointers, so this order is needed. Encoding
 * copies the field texts into the members, encodes with WritePasswordCipherText and writes both
 * members back. Key presses from the dialog and from its children go through PreTranslateKey, so
 * Enter encodes and Escape is swallowed wherever the focus is.
 */
#include "MorvelEncryptionDlg.h"

#include "AboutDlg.h"
#include "MorvelEncryptionIcon.h"
#include "PasswordCipherText.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

QFont arial(int pointSize, int weight = QFont::Normal) {
  QFont font(QStringLiteral("Arial"), pointSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

void showError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

CMorvelEncryptionDlg::CMorvelEncryptionDlg(CAES cipher, const QStringList& arguments, QWidget* parent)
    : QDialog(parent), icon(MorvelEncryptionIcon()), cipher(std::move(cipher)) {
  setWindowTitle(QStringLiteral("Broker Encryption"));
  CreateControls();
  OnInitDialog(arguments);
}

void CMorvelEncryptionDlg::CreateControls() {
  title = new QLabel(this);
  title->setObjectName(QStringLiteral("title"));
  subtitle = new QLabel(QStringLiteral("Database Password Encryption"), this);
  subtitle->setObjectName(QStringLiteral("subtitle"));
  noPasswordCheck = new QCheckBox(QStringLiteral("No Password"), this);
  noPasswordCheck->setObjectName(QStringLiteral("noPasswordCheck"));
  passwordEdit = new QLineEdit(this);
  passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
  passwordEdit->setEchoMode(QLineEdit::Password);
  encodingButton = new QPushButton(QStringLiteral("Encoding"), this);
  encodingButton->setObjectName(QStringLiteral("encodingButton"));
  // Enter is handled for the whole window; a default button would encode a second time.
  encodingButton->setAutoDefault(false);
  cipherTextEdit = new QLineEdit(this);
  cipherTextEdit->setObjectName(QStringLiteral("cipherTextEdit"));
  cipherTextEdit->setReadOnly(true);
  connect(encodingButton, &QPushButton::clicked, this, &CMorvelEncryptionDlg::OnBnClickedEncoding);
  setTabOrder(noPasswordCheck, passwordEdit);
  setTabOrder(passwordEdit, encodingButton);
  setTabOrder(encodingButton, cipherTextEdit);
  // Only the widgets created above get the filter, so a child added later would skip the Enter and
  // Escape handling.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void CMorvelEncryptionDlg::OnInitDialog(const QStringList& arguments) {
  // The window menu of the desktop is out of reach here; the window's context menu offers About.
  aboutAction = new QAction(QStringLiteral("&About MorvelEncryption..."), this);
  connect(aboutAction, &QAction::triggered, this, &CMorvelEncryptionDlg::OnAbout);
  addAction(aboutAction);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  setWindowIcon(icon);
  title->setText(QStringLiteral("Oxtan Morvel Broker"));
  const QFont titleFont = arial(12, 920);
  title->setFont(titleFont);
  subtitle->setFont(titleFont);
  editFont = arial(20);
  InitLayout();

  // Size 2 means exactly one argument after the program name. With none or several, the field
  // stays empty.
  if (arguments.size() == 2) passwordEdit->setText(arguments.at(1));
  passwordEdit->setFocus();
}

void CMorvelEncryptionDlg::InitLayout() {
  // The size is fixed before centring because the move uses rect(). The window's centre is put on
  // the centre of the primary screen's available area.
  setFixedSize(400, 270);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  title->setGeometry(109, 20, 400, 30);
  subtitle->setGeometry(72, 50, 400, 30);
  noPasswordCheck->setGeometry(155, 75, 100, 20);
  encodingButton->setGeometry(143, 140, 100, 30);
  passwordEdit->setFont(editFont);
  cipherTextEdit->setFont(editFont);
  // Twenty pixels are too low for the 20-point font: an edit is as high as its glyphs need.
  for (auto [edit, place] : {std::pair{passwordEdit, QRect(92, 100, 200, 20)},
                             std::pair{cipherTextEdit, QRect(27, 190, 330, 20)}}) {
    // The pair is copied, so place can be changed. The height grows to the edit's size hint, and
    // 20 is kept only if the hint is lower.
    place.setHeight(std::max(place.height(), edit->sizeHint().height()));
    edit->setGeometry(place);
  }
}

void CMorvelEncryptionDlg::DoDataExchange(Exchange direction) {
  if (direction == Exchange::ToMembers) {
    password = passwordEdit->text();
    cipherText = cipherTextEdit->text();
  } else {
    passwordEdit->setText(password);
    cipherTextEdit->setText(cipherText);
  }
}

void CMorvelEncryptionDlg::OnBnClickedEncoding() {
  DoDataExchange(Exchange::ToMembers);
  // An empty password is encoded only when No Password is ticked. Otherwise nothing changes and
  // both fields keep their text.
  if (password.isEmpty() && !noPasswordCheck->isChecked()) {
    showError(this, QStringLiteral("Please enter a Password."));
    return;
  }
  QString failure;
  try {
    cipherText = WritePasswordCipherText(cipher, password);
  } catch (const CAESError& error) {
    // A cipher text left from an earlier encoding would be copied as if it were this password's.
    cipherText.clear();
    failure = QString::fromUtf8(error.what());
  }
  // Both members go back to the controls even on failure, so the cleared cipher text is already on
  // screen when the error box appears.
  DoDataExchange(Exchange::ToControls);
  if (!failure.isEmpty())
    showError(this, QStringLiteral("The password could not be encrypted: %1").arg(failure));
}

void CMorvelEncryptionDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

bool CMorvelEncryptionDlg::PreTranslateKey(QKeyEvent* event) {
  switch (event->key()) {
    // Consuming Escape keeps it from reaching QDialog, which would reject and close the window.
    case Qt::Key_Escape:
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OnBnClickedEncoding();
      return true;
    default:
      return false;
  }
}

bool CMorvelEncryptionDlg::eventFilter(QObject* watched, QEvent* event) {
  // Key presses for any filtered child are handled here before the child sees them. Other events
  // and unhandled keys go on as usual.
  if (event->type() == QEvent::KeyPress && PreTranslateKey(static_cast<QKeyEvent*>(event)))
    return true;
  return QDialog::eventFilter(watched, event);
}

void CMorvelEncryptionDlg::keyPressEvent(QKeyEvent* event) {
  // Covers the keys that reach the dialog itself rather than a child.
  if (!PreTranslateKey(event)) QDialog::keyPressEvent(event);
}
