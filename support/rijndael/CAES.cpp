/*
 * Encrypts short texts such as passwords with AES-256-GCM under a key that PBKDF2-HMAC-SHA256
 * derives from a key text and a fixed salt; derived keys are cached per process. A sealed text is
 * format byte, nonce, cipher bytes and tag, given out as base64, and the format byte is
 * authenticated together with the cipher bytes. Two layouts share Seal and Open and differ in
 * format byte and in nonce and tag lengths. The host's first usable IPv4 address and the hardware
 * address behind an IPv4 address are also looked up through an AddressProvider.
 */
#include "CAES.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace {

// Ties a cipher text to this layout; a later layout gets a new byte and old texts stay readable.
constexpr unsigned char kFormat = 1;
// 12 bytes is the nonce length GCM uses directly, 16 the full GCM tag and 32 the AES-256 key.
constexpr std::size_t kNonceLength = 12;
constexpr std::size_t kTagLength = 16;
constexpr std::size_t kKeyLength = 32;
// Passwords are short; the bound keeps every length inside OpenSSL's int arguments.
constexpr qsizetype kMaxPlainLength = 16 * 1024 * 1024;

constexpr const char* kDefaultKeyText = "Oxtan Morvel Broker password cipher key";
constexpr const char* kKeySalt = "MorvelRijndael/AES-256-GCM";
constexpr int kKeyIterations = 100000;

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using CipherDigest = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

// Plain text must not outlive its use in our own buffers.
struct WipedBytes {
  // Cleared with OPENSSL_cleanse when the holder goes out of scope, on a throw as well as on a
  // return.
  QByteArray bytes;
  ~WipedBytes() {
    if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
  }
};

CipherContext newContext() {
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) throw CAESError("The cipher could not be set up (out of memory)");
  return context;
}

unsigned char* bytesOf(QByteArray& array) { return reinterpret_cast<unsigned char*>(array.data()); }
const unsigned char* bytesOf(const QByteArray& array) {
  return reinterpret_cast<const unsigned char*>(array.constData());
}

QString macText(const std::vector<std::uint8_t>& address) {
  QStringList parts;
  // Each byte becomes two lower-case hex digits: {0x0a, 0x1b} gives "0a:1b", and an empty address
  // gives an empty text.
  for (std::uint8_t byte : address) parts << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
  return parts.join(QLatin1Char(':'));
}

// The cache's name for a key text and salt: a digest, so the cache holds no key text.
std::string KeyCacheName(const QByteArray& keyText) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  CipherDigest context(EVP_MD_CTX_new());
  const auto salt = std::string_view(kKeySalt);
  // The salt goes in with its terminating NUL, which keeps it apart from the key text in the
  // digest input.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), salt.data(), salt.size() + 1) != 1 ||
      EVP_DigestUpdate(context.get(), keyText.constData(), std::size_t(keyText.size())) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1)
    throw CAESError("The cipher key could not be derived from the key setting");
  // The raw digest bytes, 32 of them for SHA-256, serve as the map key.
  return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

}  // namespace

struct CAES::Key {
  std::array<unsigned char, kKeyLength> bytes{};
  // The key bytes are wiped once the last shared_ptr to the key lets go.
  ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

CAES::CAES() : CAES(KeySetting(), std::make_shared<SystemAddressProvider>()) {}

// Deriving a key costs some tens of milliseconds on purpose; a process asks for the same few
// keys again and again (every template password, every job-list read), so each derivation is
// kept, per key text and salt, for the life of the process.
std::shared_ptr<const CAES::Key> CAES::DerivedKey(const QString& keyText) {
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const Key>> derivedKeys;
  // The few key settings a process meets; the bound keeps a caller that loops over texts in check.
  constexpr std::size_t kMaxKeys = 16;
  // The UTF-8 copy of the key text is wiped when this function leaves, whether it returns or
  // throws.
  WipedBytes text{keyText.toUtf8()};
  const std::string name = KeyCacheName(text.bytes);
  // The lock is held through the derivation, so concurrent callers with the same text wait and
  // then find the first caller's key instead of deriving it again.
  const std::lock_guard lock(guard);
  if (auto found = derivedKeys.find(name); found != derivedKeys.end()) return found->second;
  auto derived = std::make_shared<Key>();
  if (PKCS5_PBKDF2_HMAC(text.bytes.constData(), static_cast<int>(text.bytes.size()),
                        reinterpret_cast<const unsigned char*>(kKeySalt),
                        static_cast<int>(std::char_traits<char>::length(kKeySalt)), kKeyIterations,
                        EVP_sha256(), static_cast<int>(kKeyLength), derived->bytes.data()) != 1)
    throw CAESError("The cipher key could not be derived from the key setting");
  // A full cache is emptied all at once; CAES objects that already hold a key keep it through
  // their shared_ptr.
  if (derivedKeys.size() >= kMaxKeys) derivedKeys.clear();
  derivedKeys.emplace(name, derived);
  return derived;
}

CAES::CAES(const QString& keyText, std::shared_ptr<const AddressProvider> addresses,
           RandomSource random)
    : key(DerivedKey(keyText)), addresses(std::move(addresses)), random(std::move(random)) {}

CAES::~CAES() = default;

QString CAES::KeySetting() {
  QString fromEnvironment = qEnvironmentVariable(kKeySettingVariable);
  // An empty variable counts as unset.
  return fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultKeyText) : fromEnvironment;
}

CAES::RandomSource CAES::OpenSslRandom() {
  return [](unsigned char* buffer, std::size_t length) {
    // RAND_bytes takes an int length, so a request above INT_MAX fails instead of being cut short.
    return length <= INT_MAX && RAND_bytes(buffer, static_cast<int>(length)) == 1;
  };
}

// A cipher-text layout: its format byte and the lengths of its nonce and tag.
struct CAES::Layout {
  unsigned char format;
  std::size_t nonceLength;
  std::size_t tagLength;
};

// The layout of EncryptPlainText.
static constexpr CAES::Layout kFullLayout{kFormat, kNonceLength, kTagLength};
// Fixed-width fields (a 64-byte template password): a shorter nonce and tag leave room for the
// password; a random 8-byte nonce stays unique for far more texts than one key protects.
static constexpr CAES::Layout kShortLayout{2, 8, 8};

// Failures are thrown as CAESError, so the return value is 0 whenever the call returns; the output
// is cleared first so that a throw leaves it empty.
int CAES::EncryptPlainText(QString plainText, QString& cipherText) const {
  cipherText.clear();
  cipherText = Seal(plainText, kFullLayout);
  return 0;
}

int CAES::DecryptCipherText(QString cipherText, QString& plainText) const {
  plainText.clear();
  plainText = Open(cipherText, kFullLayout);
  return 0;
}

QString CAES::EncryptShortText(const QString& plainText) const { return Seal(plainText, kShortLayout); }

QString CAES::DecryptShortText(const QString& cipherText) const {
  return Open(cipherText, kShortLayout);
}

// The base64 length with padding: 31 plain bytes give 1 + 8 + 8 + 31 = 48 sealed bytes and (48 +
// 2) / 3 * 4 = 64 characters, while 32 plain bytes give 49 and 68.
qsizetype CAES::ShortCipherTextLength(qsizetype plainBytes) {
  const qsizetype sealed = 1 + qsizetype(kShortLayout.nonceLength + kShortLayout.tagLength) + plainBytes;
  return (sealed + 2) / 3 * 4;
}

QString CAES::Seal(const QString& plainText, const Layout& layout) const {
  WipedBytes plain{plainText.toUtf8()};
  // The same bound that Open applies, which keeps every length within OpenSSL's int arguments.
  if (plain.bytes.size() > kMaxPlainLength) throw CAESError("The text is too long to encrypt");

  QByteArray sealed(static_cast<qsizetype>(1 + layout.nonceLength) + plain.bytes.size() +
                        static_cast<qsizetype>(layout.tagLength),
                    '\0');
  unsigned char* format = bytesOf(sealed);
  unsigned char* nonce = format + 1;
  unsigned char* body = nonce + layout.nonceLength;
  *format = layout.format;
  // A missing or failing random source throws instead of sealing with a zero nonce.
  if (!random || !random(nonce, layout.nonceLength))
    throw CAESError("No random bytes were available for the cipher nonce");

  CipherContext context = newContext();
  int length = 0;
  int finalLength = 0;
  // The format byte is passed as additional authenticated data: it stays readable but is covered
  // by the tag, so a changed format byte makes Open fail. GCM's final step gives no further bytes,
  // so the tag is written right after the cipher bytes at body + plain size.
  if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(layout.nonceLength),
                          nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key->bytes.data(), nonce) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &length, format, 1) != 1 ||
      EVP_EncryptUpdate(context.get(), body, &length, bytesOf(std::as_const(plain.bytes)),
                        static_cast<int>(plain.bytes.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), body + length, &finalLength) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(layout.tagLength),
                          body + plain.bytes.size()) != 1)
    throw CAESError("The text could not be encrypted");
  // Base64 output is ASCII, so the conversion through Latin-1 is exact.
  return QString::fromLatin1(sealed.toBase64());
}

QString CAES::Open(const QString& cipherText, const Layout& layout) const {
  // Hand-edited XML may wrap the text in blanks or line breaks.
  QString trimmed = cipherText.trimmed();
  if (trimmed.isEmpty()) throw CAESError("The cipher text is empty");
  // Characters that Latin-1 cannot hold become '?', which aborts the base64 decoding.
  auto decoded = QByteArray::fromBase64Encoding(trimmed.toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw CAESError("The cipher text is not valid base64");
  const QByteArray& sealed = *decoded;
  const qsizetype overhead = static_cast<qsizetype>(1 + layout.nonceLength + layout.tagLength);
  // The overhead is 29 bytes for the full layout and 17 for the short one; a shorter text cannot
  // hold a format byte, a nonce and a tag.
  if (sealed.size() < overhead) throw CAESError("The cipher text is too short");
  const unsigned char* format = bytesOf(sealed);
  // A text sealed with the other layout fails here, on its format byte, before any decryption.
  if (*format != layout.format) throw CAESError("The cipher text has an unknown format");
  const unsigned char* nonce = format + 1;
  const unsigned char* body = nonce + layout.nonceLength;
  qsizetype bodyLength = sealed.size() - overhead;
  if (bodyLength > kMaxPlainLength) throw CAESError("The cipher text is too long");
  // EVP wants a writable tag buffer.
  std::array<unsigned char, kTagLength> tag{};
  // The tag is the last layout.tagLength bytes, and no layout's tag is longer than the kTagLength
  // array.
  std::copy_n(body + bodyLength, layout.tagLength, tag.begin());

  // The decrypted bytes are wiped on every way out, including the throws below.
  WipedBytes plain{QByteArray(bodyLength, '\0')};
  CipherContext context = newContext();
  int length = 0;
  int finalLength = 0;
  if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(layout.nonceLength),
                          nullptr) != 1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key->bytes.data(), nonce) != 1 ||
      EVP_DecryptUpdate(context.get(), nullptr, &length, format, 1) != 1 ||
      EVP_DecryptUpdate(context.get(), bytesOf(plain.bytes), &length, body,
                        static_cast<int>(bodyLength)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(layout.tagLength),
                          tag.data()) != 1)
    throw CAESError("The cipher text could not be decrypted");
  // The tag is checked here, so cipher bytes decrypted under the wrong key or from altered text
  // are refused at this point.
  if (EVP_DecryptFinal_ex(context.get(), bytesOf(plain.bytes) + length, &finalLength) != 1)
    throw CAESError("The cipher text does not match the cipher key, or it was altered");
  return QString::fromUtf8(plain.bytes);
}

QString CAES::GetIPAddress() const {
  // The interfaces are read again on each call; the first interface in system order that is up, is
  // not loopback and has an IPv4 address wins, and with none the result is empty.
  for (const NetworkInterface& item : addresses->Interfaces())
    if (item.up && !item.loopback && !item.ipv4Address.isEmpty()) return item.ipv4Address;
  return {};
}

QString CAES::GetMacAddress(QString ipAddress) const {
  if (ipAddress.isEmpty()) return {};
  for (const NetworkInterface& item : addresses->Interfaces())
    if (item.ipv4Address == ipAddress) return macText(item.linkAddress);
  return {};
}
