#pragma once
// Passwords in export templates: stored as the short cipher text of the shared password cipher
// (its key from the cipher's key setting), which fits a template's 64-byte password field with
// its terminator. A stored text that does not decrypt is taken as an older template's clear-text
// password.
#include <cstddef>
#include <string>

// The longest password (UTF-8 bytes) whose protected form fits a field of `fieldWidth` bytes.
std::size_t MaxProtectedPasswordBytes(std::size_t fieldWidth);

// The protected form of `password` (empty stays empty); false, `stored` untouched, when the
// protected form would not fit `fieldWidth` bytes, the password is not valid UTF-8 or the cipher
// failed.
bool ProtectTemplatePassword(const std::string& password, std::size_t fieldWidth,
                             std::string& stored);

// The password that `stored` holds: decrypted, or the text itself when it is not protected.
std::string ReadTemplatePassword(const std::string& stored);
