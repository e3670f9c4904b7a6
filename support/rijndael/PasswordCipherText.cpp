#include "PasswordCipherText.h"

namespace {
const QString kSeparator = QStringLiteral("|=|");
}

QString WritePasswordCipherText(const CAES& cipher, const QString& password) {
  QString plainText = cipher.GetMacAddress(cipher.GetIPAddress()) + kSeparator + password;
  QString cipherText;
  cipher.EncryptPlainText(plainText, cipherText);
  return cipherText;
}

QString ReadPasswordCipherText(const CAES& cipher, const QString& cipherText) {
  QString plainText;
  cipher.DecryptCipherText(cipherText, plainText);
  qsizetype separator = plainText.indexOf(kSeparator);
  // Without the separator the text was not made by the encryption tool; guessing a password
  // from it would hand the server a wrong one.
  if (separator < 0) throw CAESError("The decrypted password text has no \"|=|\" separator");
  return plainText.mid(separator + kSeparator.size());
}
