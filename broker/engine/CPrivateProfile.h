#pragma once
// Reads a Windows-style INI ("private profile") file the way the broker's settings were always read:
// section and key names compared without regard to case, the first matching section and key win,
// values trimmed and stripped of one pair of enclosing quotes, an absent key gives the default.
// Lines starting with ";" or "#" are comments. UTF-8 or UTF-16 (with byte-order mark).
#include <QIODevice>
#include <QString>

#include <vector>

class CPrivateProfile {
 public:
  // A missing or unreadable file reads as empty: every key then gives its default. Anything but
  // a regular file of sensible size is not read at all (ReadError says why).
  explicit CPrivateProfile(const QString& path);
  // The same reading of a file's bytes already in memory.
  static CPrivateProfile FromBytes(const QByteArray& bytes);

  // At most maxChars characters of the value when maxChars > 0.
  QString GetString(const QString& section, const QString& key, const QString& defaultValue, int maxChars = 0) const;
  // The value's leading integer (LeadingInteger); the default when the key is absent or empty.
  int GetInt(const QString& section, const QString& key, int defaultValue) const;
  // Why an existing file was not read; empty when it was, or when there is none.
  const QString& ReadError() const { return readError; }

 private:
  CPrivateProfile() = default;
  void Read(QIODevice& device);

  struct Entry {
    QString section;
    QString key;
    QString value;
  };
  const Entry* Find(const QString& section, const QString& key) const;

  std::vector<Entry> entries;
  QString readError;
};
