// Password cipher texts: any text read as a cipher text, and any password and any plain text
// sealed and read back.
#include "PasswordCipherText.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class FixedAddresses : public AddressProvider {
 public:
  std::vector<NetworkInterface> Interfaces() const override {
    return {NetworkInterface{"eth0", true, false, "192.0.2.1", {2, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}}};
  }
};

// Deriving the key is slow on purpose: once, before the first input is timed.
const CAES cipher(QStringLiteral("fuzz key"), std::make_shared<FixedAddresses>());

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const QString cipherText = input.TextField();
  const QString plain = input.TextField();
  try {
    ReadPasswordCipherText(cipher, cipherText);
  } catch (const CAESError&) {
  }
  try {
    QString sealed;
    cipher.EncryptPlainText(plain, sealed);
    QString password = ReadPasswordCipherText(cipher, sealed);
    FuzzCheck(plain.contains(QStringLiteral("|=|")) && plain.endsWith(password),
              "a sealed plain text reads back as what follows its separator");
  } catch (const CAESError&) {
  }
  FuzzCheck(ReadPasswordCipherText(cipher, WritePasswordCipherText(cipher, plain)) == plain,
            "a password reads back as it was written");
  return 0;
}
