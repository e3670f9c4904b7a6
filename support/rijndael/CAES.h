#pragma once
// Password protection shared by MorvelEncryption and MorvelBroker.
//
// Cipher text: one line of base64 holding a format byte, a random 12-byte nonce, the AES-256-GCM
// cipher text and its 16-byte tag; it fits an XML element's content unescaped. The key is derived
// (PBKDF2-HMAC-SHA256) from the key setting: the environment variable MORVEL_CIPHER_KEY, or a
// built-in default when it is unset or empty. Tool and broker must see the same setting. A key
// is derived once per process and key text; ciphers made afterwards share it (thread-safe).
//
// Every failure throws CAESError; an output argument is left empty then, never holding a stale or
// partial value. Error texts never contain the plain text.
#include "AddressProvider.h"

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>

class CAESError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CAES {
 public:
  // Fills the buffer with unpredictable bytes; false when it could not.
  using RandomSource = std::function<bool(unsigned char* buffer, std::size_t length)>;

  static constexpr const char* kKeySettingVariable = "MORVEL_CIPHER_KEY";

  // Key from the key setting, the host's own interfaces, OpenSSL's random generator.
  CAES();
  CAES(const QString& keyText, std::shared_ptr<const AddressProvider> addresses,
       RandomSource random = OpenSslRandom());
  virtual ~CAES();

  CAES(const CAES&) = default;
  CAES& operator=(const CAES&) = default;

  // Both return 0; failures throw CAESError and leave the output empty.
  int EncryptPlainText(QString plainText, QString& cipherText) const;
  int DecryptCipherText(QString cipherText, QString& plainText) const;

  // The same key in a compact layout (format 2, 8-byte nonce and tag) for fixed-width fields;
  // failures throw CAESError.
  QString EncryptShortText(const QString& plainText) const;
  QString DecryptShortText(const QString& cipherText) const;
  // Characters of EncryptShortText's result for a plain text of `plainBytes` UTF-8 bytes.
  static qsizetype ShortCipherTextLength(qsizetype plainBytes);

  // The IPv4 address of the first interface that is up, not loopback and has one; empty if none.
  QString GetIPAddress() const;
  // The link-layer address ("02:1a:2b:3c:4d:5e") of the interface holding ipAddress; empty when
  // no interface holds it or it has no link-layer address.
  QString GetMacAddress(QString ipAddress) const;

  // The key text in effect for the default constructor.
  static QString KeySetting();
  static RandomSource OpenSslRandom();

 struct Layout;

 private:
  struct Key;
  static std::shared_ptr<const Key> DerivedKey(const QString& keyText);
  QString Seal(const QString& plainText, const Layout& layout) const;
  QString Open(const QString& cipherText, const Layout& layout) const;
  std::shared_ptr<const Key> key;
  std::shared_ptr<const AddressProvider> addresses;
  RandomSource random;
};
