// Encryption and decryption: round trips, the one-line form, and rejection of anything altered.
#include "CAES.h"
#include "FixedAddressProvider.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Encrypts and decrypts texts with CAES and checks the round trip, the single base64 line it
// produces and the rejection of every damaged input with the output emptied. Every cipher built
// here uses a fixed one-adapter host, so only the key text varies. The damage cases decode the
// base64, alter or cut the bytes and encode them again, so the fault lies in the content and not
// in the encoding. Later tests cover keys derived once per key text (on many threads too), a
// failing random source, the key taken from the environment and the separate short-text layout.
const QString kKey = QStringLiteral("test key");

CAES cipherWithKey(const QString& key = kKey) { return CAES(key, OneAdapterHost()); }

// A nonzero return counts as a test failure, but the text is still returned so the test can go on.
QString encrypt(const CAES& cipher, const QString& plain) {
  QString cipherText;
  EXPECT_EQ(cipher.EncryptPlainText(plain, cipherText), 0);
  return cipherText;
}

QString decrypt(const CAES& cipher, const QString& cipherText) {
  QString plain;
  EXPECT_EQ(cipher.DecryptCipherText(cipherText, plain), 0);
  return plain;
}

struct RoundTripCase {
  const char* name;
  QString plain;
};
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }


class CAESRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The pattern allows only base64 characters with up to two '=' at the end, with no blanks or line
// breaks, so the text can sit in XML as one line.
TEST_P(CAESRoundTrip, DecryptGivesBackThePlainTextFromOneXmlSafeLine) {
  CAES cipher = cipherWithKey();
  QString cipherText = encrypt(cipher, GetParam().plain);
  static const QRegularExpression base64Line(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
  EXPECT_TRUE(base64Line.match(cipherText).hasMatch()) << cipherText.toStdString();
  EXPECT_EQ(decrypt(cipher, cipherText), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CAESRoundTrip,
    ::testing::Values(
        RoundTripCase{"Empty", QString()},
        RoundTripCase{"Ascii", QStringLiteral("s3cret!")},
        RoundTripCase{"Utf8", QString::fromUtf8("p\xC3\xA4sswort \xE5\xAF\x86\xE7\xA0\x81 \xF0\x9F\x94\x91")},
        RoundTripCase{"XmlAndLineBreaks", QStringLiteral("<a>&amp;\"'\r\n\tx")},
        RoundTripCase{"Long", QString(20000, QLatin1Char('x')) + QStringLiteral("end")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CAES, TwoEncryptionsOfOneTextDifferButBothDecrypt) {
  CAES cipher = cipherWithKey();
  QString first = encrypt(cipher, QStringLiteral("same"));
  QString second = encrypt(cipher, QStringLiteral("same"));
  // The two texts must differ, so each encryption brings fresh randomness, yet both must still
  // decrypt.
  EXPECT_NE(first, second);
  EXPECT_EQ(decrypt(cipher, first), QStringLiteral("same"));
  EXPECT_EQ(decrypt(cipher, second), QStringLiteral("same"));
}

TEST(CAES, BlanksAroundTheCipherTextAreIgnored) {
  CAES cipher = cipherWithKey();
  QString cipherText = encrypt(cipher, QStringLiteral("pw"));
  // Line breaks and spaces on both sides are stripped before decoding, as when the text is copied
  // out of an indented XML file.
  EXPECT_EQ(decrypt(cipher, QStringLiteral("\n    ") + cipherText + QStringLiteral("  \n")),
            QStringLiteral("pw"));
}

// Every way a stored text can go wrong must surface as an error with the output emptied,
// so that a caller can never mistake it for an empty password.
struct DamageCase {
  const char* name;
  std::function<QString(const QString&)> damage;
};
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }


// A negative index counts from the end, so -1 is the last byte; XOR with 0x01 changes one bit, and
// the result is encoded again so it is still valid base64.
QString flipByte(const QString& cipherText, qsizetype index) {
  QByteArray raw = QByteArray::fromBase64(cipherText.toLatin1());
  raw[index < 0 ? raw.size() + index : index] ^= 0x01;
  return QString::fromLatin1(raw.toBase64());
}

// Only the length is wrong: the bytes that remain are unchanged and encoded again.
QString dropBytes(const QString& cipherText, qsizetype count) {
  QByteArray raw = QByteArray::fromBase64(cipherText.toLatin1());
  return QString::fromLatin1(raw.left(raw.size() - count).toBase64());
}

// A hand copy that missed the end of the text.
QString lastDataCharacterCut(QString cipherText) {
  while (cipherText.endsWith(QLatin1Char('='))) cipherText.chop(1);
  // Once the '=' padding is gone, one more character is cut, so the text keeps only base64
  // characters but ends partway through a byte.
  return cipherText.chopped(1);
}

class CAESDamaged : public ::testing::TestWithParam<DamageCase> {};

// The output starts as "stale" to prove that a rejection clears it rather than leaving it as it
// was.
TEST_P(CAESDamaged, IsRejectedAndLeavesNoPlainText) {
  CAES cipher = cipherWithKey();
  QString damaged = GetParam().damage(encrypt(cipher, QStringLiteral("database password")));
  QString plain = QStringLiteral("stale");
  EXPECT_THROW(cipher.DecryptCipherText(damaged, plain), CAESError);
  EXPECT_TRUE(plain.isEmpty());
}

// c.left(8) keeps eight base64 characters, which is six bytes; c + c puts two valid texts end to
// end, and neither may decrypt as one.
INSTANTIATE_TEST_SUITE_P(
    Damage, CAESDamaged,
    ::testing::Values(
        DamageCase{"FormatByte", [](const QString& c) { return flipByte(c, 0); }},
        DamageCase{"Nonce", [](const QString& c) { return flipByte(c, 5); }},
        DamageCase{"Body", [](const QString& c) { return flipByte(c, 14); }},
        DamageCase{"Tag", [](const QString& c) { return flipByte(c, -1); }},
        DamageCase{"LastByteCut", [](const QString& c) { return dropBytes(c, 1); }},
        DamageCase{"TagCut", [](const QString& c) { return dropBytes(c, 16); }},
        DamageCase{"CutToNothingButHeader", [](const QString& c) { return c.left(8); }},
        DamageCase{"LastDataCharacterCut", [](const QString& c) { return lastDataCharacterCut(c); }},
        DamageCase{"Empty", [](const QString&) { return QString(); }},
        DamageCase{"OnlyBlanks", [](const QString&) { return QStringLiteral(" \n "); }},
        DamageCase{"NotBase64", [](const QString& c) { return c.left(10) + QStringLiteral("*") + c.mid(11); }},
        DamageCase{"NonLatinCharacter", [](const QString& c) { return c + QChar(0x4E2D); }},
        DamageCase{"PlainPasswordInsteadOfCipherText", [](const QString&) { return QStringLiteral("secret"); }},
        DamageCase{"TwoTextsJoined", [](const QString& c) { return c + c; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CAES, AnotherKeyCannotDecrypt) {
  QString cipherText = encrypt(cipherWithKey(QStringLiteral("key one")), QStringLiteral("pw"));
  QString plain;
  EXPECT_THROW(cipherWithKey(QStringLiteral("key two")).DecryptCipherText(cipherText, plain), CAESError);
  EXPECT_EQ(decrypt(cipherWithKey(QStringLiteral("key one")), cipherText), QStringLiteral("pw"));
}

// Keys are derived once per process and key text: a cipher made later must still get its own
// key, whichever keys came before, however many there were and on whichever thread.
TEST(CAESDerivedKeys, KeyTextsALossyNameWouldMergeStayApart) {
  // Each pair would merge under a lossy reading of the key text (Latin-1 conversion, trimming or
  // case folding), so each pair must still give two different keys.
  const std::pair<QString, QString> pairs[] = {
      {QString(QChar(0x5BC6)), QStringLiteral("?")},                      // one Latin-1 byte each
      {QStringLiteral("key"), QStringLiteral("key ")},                     // blanks
      {QStringLiteral("Key"), QStringLiteral("key")},                      // case
  };
  for (const auto& [first, second] : pairs) {
    // The first key's cipher is built before the second's, so a key reused from an earlier
    // derivation would let the second one decrypt.
    const QString cipherText = encrypt(cipherWithKey(first), QStringLiteral("pw"));
    QString plain;
    EXPECT_THROW(cipherWithKey(second).DecryptCipherText(cipherText, plain), CAESError)
        << second.toStdString();
    EXPECT_EQ(decrypt(cipherWithKey(first), cipherText), QStringLiteral("pw"));
  }
}

TEST(CAESDerivedKeys, ManyKeysEachDecryptOnlyTheirOwnTexts) {
  std::vector<QString> cipherTexts;
  for (int k = 0; k < 40; ++k)
    cipherTexts.push_back(encrypt(cipherWithKey(QStringLiteral("key %1").arg(k)), QString::number(k)));
  for (int k = 0; k < 40; ++k) {
    EXPECT_EQ(decrypt(cipherWithKey(QStringLiteral("key %1").arg(k)), cipherTexts[k]), QString::number(k));
    QString plain;
    // (k + 1) % 40 wraps around, so key 39 is tried on text 39 and key 0 on text 39 is never
    // tried; each text meets exactly one wrong key.
    EXPECT_THROW(cipherWithKey(QStringLiteral("key %1").arg((k + 1) % 40)).DecryptCipherText(cipherTexts[k], plain),
                 CAESError);
  }
}

// Eight threads with five rounds each give 40 rounds; a round counts only if both the thread's own
// new key and the shared key decrypt correctly.
TEST(CAESDerivedKeys, CiphersMadeOnManyThreadsAtOnceAgree) {
  const QString cipherText = encrypt(cipherWithKey(QStringLiteral("shared key")), QStringLiteral("pw"));
  std::atomic<int> agreed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        // A key of this thread's own, first seen here, next to the one all threads share.
        const CAES own = cipherWithKey(QStringLiteral("thread %1 round %2").arg(t).arg(round));
        QString ownText, ownPlain, sharedPlain;
        own.EncryptPlainText(QStringLiteral("mine"), ownText);
        own.DecryptCipherText(ownText, ownPlain);
        cipherWithKey(QStringLiteral("shared key")).DecryptCipherText(cipherText, sharedPlain);
        if (ownPlain == QStringLiteral("mine") && sharedPlain == QStringLiteral("pw")) ++agreed;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(agreed.load(), 8 * 5);
}

TEST(CAES, FailedRandomSourceIsAnErrorAndLeavesNoCipherText) {
  // The third argument is the random source; a return of false stands for a failure to fill the
  // buffer.
  CAES cipher(kKey, OneAdapterHost(), [](unsigned char*, std::size_t) { return false; });
  QString cipherText = QStringLiteral("stale");
  EXPECT_THROW(cipher.EncryptPlainText(QStringLiteral("pw"), cipherText), CAESError);
  EXPECT_TRUE(cipherText.isEmpty());
}

TEST(CAES, ErrorTextsNeverHoldThePlainText) {
  CAES cipher(kKey, OneAdapterHost(), [](unsigned char*, std::size_t) { return false; });
  QString cipherText;
  try {
    cipher.EncryptPlainText(QStringLiteral("TopSecretValue"), cipherText);
    FAIL() << "no error";
  } catch (const CAESError& error) {
    // what() is searched for the plain text, so a message that quoted its input would fail here.
    EXPECT_EQ(std::string(error.what()).find("TopSecretValue"), std::string::npos);
  }
}

// The environment variable is the setting tool and broker share; unset or empty means the
// built-in default key.
class CAESKeySetting : public ::testing::Test {
 protected:
  // Unsetting after each test stops a key set here from reaching later tests that build CAES()
  // with no arguments.
  void TearDown() override { unsetenv(CAES::kKeySettingVariable); }
};

TEST_F(CAESKeySetting, DefaultConstructorUsesTheEnvironmentKey) {
  setenv(CAES::kKeySettingVariable, "site key", 1);
  QString cipherText = encrypt(CAES(), QStringLiteral("pw"));
  EXPECT_EQ(decrypt(cipherWithKey(QStringLiteral("site key")), cipherText), QStringLiteral("pw"));
  unsetenv(CAES::kKeySettingVariable);
  QString plain;
  // With the variable gone, CAES() falls back to the built-in default, which differs from "site
  // key", so the earlier text must not decrypt.
  EXPECT_THROW(CAES().DecryptCipherText(cipherText, plain), CAESError);
}

TEST_F(CAESKeySetting, UnsetAndEmptyBothMeanTheBuiltInDefault) {
  unsetenv(CAES::kKeySettingVariable);
  // The built-in default read with the variable unset; it must be non-empty and must match what an
  // empty setting gives.
  QString unsetKey = CAES::KeySetting();
  QString cipherText = encrypt(CAES(), QStringLiteral("pw"));
  setenv(CAES::kKeySettingVariable, "", 1);
  EXPECT_EQ(CAES::KeySetting(), unsetKey);
  EXPECT_FALSE(unsetKey.isEmpty());
  // A text made with the variable unset still decrypts once it is set to an empty string, so both
  // cases use one key.
  EXPECT_EQ(decrypt(CAES(), cipherText), QStringLiteral("pw"));
}

}  // namespace

namespace {

// Short texts use their own layout, with a length known in advance from the plain text's UTF-8
// byte count; "p\xC3\xA4sswort" counts its ä as two bytes.
TEST(CAESShortText, FitsItsPredictedLengthAndDecryptsOnlyInItsOwnLayout) {
  CAES cipher = cipherWithKey();
  for (const QString& plain : {QStringLiteral("a"), QString(28, QLatin1Char('p')),
                               QString::fromUtf8("p\xC3\xA4sswort")}) {
    SCOPED_TRACE(plain.toStdString());
    const QString shortText = cipher.EncryptShortText(plain);
    EXPECT_EQ(shortText.size(), CAES::ShortCipherTextLength(plain.toUtf8().size()));
    EXPECT_EQ(cipher.DecryptShortText(shortText), plain);
    EXPECT_NE(cipher.EncryptShortText(plain), shortText);  // a fresh nonce every time
    // The two layouts never take each other's texts.
    QString plainOut;
    EXPECT_THROW(cipher.DecryptCipherText(shortText, plainOut), CAESError);
    EXPECT_THROW(cipher.DecryptShortText(encrypt(cipher, plain)), CAESError);
    EXPECT_THROW(cipherWithKey(QStringLiteral("other")).DecryptShortText(shortText), CAESError);
  }
  // The test pins these values: 28 bytes give 60 characters, and one more byte gives 64.
  EXPECT_EQ(CAES::ShortCipherTextLength(28), 60);
  EXPECT_EQ(CAES::ShortCipherTextLength(29), 64);
}

}  // namespace
