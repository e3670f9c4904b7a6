#pragma once
// The password cipher text of the broker's database list: the cipher text of "<MAC>|=|<password>",
// where <MAC> is the encrypting host's link-layer address. Readers keep what follows the first
// "|=|"; the MAC part only records where the text was made.
#include "CAES.h"

#include <QString>

// Throws CAESError when encryption fails.
QString WritePasswordCipherText(const CAES& cipher, const QString& password);
// Throws CAESError when the text does not decrypt or its plain text has no "|=|".
QString ReadPasswordCipherText(const CAES& cipher, const QString& cipherText);
