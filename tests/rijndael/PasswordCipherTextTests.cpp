// The password cipher text: "<MAC>|=|<password>" encrypted, and the reader's cut after "|=|".
#include "PasswordCipherText.h"
#include "FixedAddressProvider.h"

#include <gtest/gtest.h>

namespace {

class PasswordCipherText : public ::testing::Test {
 protected:
  CAES cipher{QStringLiteral("test key"), OneAdapterHost()};

  QString plainTextOf(const QString& cipherText) {
    QString plain;
    cipher.DecryptCipherText(cipherText, plain);
    return plain;
  }
};

TEST_F(PasswordCipherText, PlainTextIsTheHostMacSeparatorAndPassword) {
  EXPECT_EQ(plainTextOf(WritePasswordCipherText(cipher, QStringLiteral("pw"))),
            QStringLiteral("02:1a:2b:3c:4d:5e|=|pw"));
  EXPECT_EQ(plainTextOf(WritePasswordCipherText(cipher, QString())),
            QStringLiteral("02:1a:2b:3c:4d:5e|=|"));
}

TEST_F(PasswordCipherText, ReaderGivesBackEveryPassword) {
  for (const QString& password :
       {QString(), QStringLiteral("pw"), QStringLiteral("a|=|b|=|"), QStringLiteral("|=|"),
        QString::fromUtf8("\xC3\xBC\xC3\xA9 \xF0\x9F\x94\x91"), QString(5000, QLatin1Char('p'))}) {
    EXPECT_EQ(ReadPasswordCipherText(cipher, WritePasswordCipherText(cipher, password)), password)
        << password.toStdString();
  }
}

TEST_F(PasswordCipherText, ReaderIgnoresWhatIsBeforeTheFirstSeparator) {
  QString cipherText;
  cipher.EncryptPlainText(QStringLiteral("another host|=|pw|=|x"), cipherText);
  EXPECT_EQ(ReadPasswordCipherText(cipher, cipherText), QStringLiteral("pw|=|x"));
}

TEST_F(PasswordCipherText, HostWithoutAdapterStillWritesAReadableText) {
  CAES bare(QStringLiteral("test key"), std::make_shared<FixedAddressProvider>(std::vector<NetworkInterface>{}));
  QString cipherText = WritePasswordCipherText(bare, QStringLiteral("pw"));
  EXPECT_EQ(plainTextOf(cipherText), QStringLiteral("|=|pw"));
  EXPECT_EQ(ReadPasswordCipherText(cipher, cipherText), QStringLiteral("pw"));
}

TEST_F(PasswordCipherText, PlainTextWithoutSeparatorIsAnError) {
  QString cipherText;
  cipher.EncryptPlainText(QStringLiteral("just a password"), cipherText);
  EXPECT_THROW(ReadPasswordCipherText(cipher, cipherText), CAESError);
}

TEST_F(PasswordCipherText, UndecryptableTextIsAnErrorNotAnEmptyPassword) {
  EXPECT_THROW(ReadPasswordCipherText(cipher, QStringLiteral("c2VjcmV0")), CAESError);
  CAES otherKey(QStringLiteral("other key"), OneAdapterHost());
  EXPECT_THROW(ReadPasswordCipherText(otherKey, WritePasswordCipherText(cipher, QString())), CAESError);
}

}  // namespace
