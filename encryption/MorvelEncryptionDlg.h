#pragma once
// The tool's one window: a password goes in, the password cipher text for the broker's database
// list comes out, ready to be copied.
#include "CAES.h"

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringList>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CMorvelEncryptionDlg : public QDialog {
  Q_OBJECT

 public:
  // arguments: the process's command line, program name first. A single argument after it is
  // put into the password field (not encoded until "Encoding" is used).
  CMorvelEncryptionDlg(CAES cipher, const QStringList& arguments, QWidget* parent = nullptr);

 public slots:
  void OnBnClickedEncoding();
  void OnAbout();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnInitDialog(const QStringList& arguments);
  void CreateControls();
  void InitLayout();
  // Direction of the exchange between the text members and their controls.
  enum class Exchange { ToMembers, ToControls };
  void DoDataExchange(Exchange direction);
  // Enter encodes and Escape does nothing, whichever control has the focus.
  bool PreTranslateKey(QKeyEvent* event);

  QIcon icon;
  QFont editFont;
  CAES cipher;
  QLineEdit* passwordEdit = nullptr;
  QCheckBox* noPasswordCheck = nullptr;
  QString cipherText;
  QString password;
  QLabel* title = nullptr;
  QLabel* subtitle = nullptr;
  QPushButton* encodingButton = nullptr;
  QLineEdit* cipherTextEdit = nullptr;
  QAction* aboutAction = nullptr;
};
