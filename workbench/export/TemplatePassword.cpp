#include "TemplatePassword.h"

#include "CAES.h"
#include "SqlScan.h"

#include <QString>

namespace {

// Deriving the key is deliberately slow; one cipher serves the process.
const CAES& TemplateCipher() {
  static const CAES cipher;
  return cipher;
}

}  // namespace

std::size_t MaxProtectedPasswordBytes(std::size_t fieldWidth) {
  std::size_t bytes = 0;
  while (std::size_t(CAES::ShortCipherTextLength(qsizetype(bytes + 1))) < fieldWidth) ++bytes;
  return bytes;
}

bool ProtectTemplatePassword(const std::string& password, std::size_t fieldWidth,
                             std::string& stored) {
  if (password.empty()) {
    stored.clear();
    return true;
  }
  if (password.size() > MaxProtectedPasswordBytes(fieldWidth)) return false;
  // The cipher takes text: an invalid byte (an old clear password) would be stored as a
  // replacement character and read back as another password.
  if (!IsValidUtf8(password)) return false;
  try {
    stored = TemplateCipher().EncryptShortText(QString::fromUtf8(password)).toStdString();
    return true;
  } catch (const CAESError&) {
    return false;
  }
}

std::string ReadTemplatePassword(const std::string& stored) {
  if (stored.empty()) return stored;
  try {
    return TemplateCipher().DecryptShortText(QString::fromLatin1(stored)).toStdString();
  } catch (const CAESError&) {
    return stored;
  }
}
