/*
 * Loads a settings file as a flat, ordered list of lowercased section and key names with their
 * values. The constructor treats a missing path as an empty profile without an error, records a
 * read failure in readError, and otherwise parses the bytes through FromBytes. Lookups scan the
 * list in order and return the first match.
 */
#include "CPrivateProfile.h"

#include "LeadingInteger.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace {

// Far above any settings file; a FIFO, a device or a larger file is refused unread.
constexpr std::size_t kMaxProfileBytes = std::size_t(1) << 20;

// Strips one pair of matching quotes: "abc" becomes abc, while "abc' and a lone quote stay as they
// are.
QString unquoted(const QString& value) {
  if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
      value.back() == value.front()) {
    return value.mid(1, value.size() - 2);
  }
  return value;
}

}  // namespace

CPrivateProfile::CPrivateProfile(const QString& path) {
  const std::string name = QFile::encodeName(path).toStdString();
  // A dangling symlink does not count as missing, so ReadRegularFile reports it instead.
  if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) return;
  std::string bytes;
  const std::string failure = ReadRegularFile(name, kMaxProfileBytes, bytes);
  if (!failure.empty()) {
    readError = QString::fromStdString(failure);
    return;
  }
  *this = FromBytes(QByteArray::fromStdString(bytes));
}

CPrivateProfile CPrivateProfile::FromBytes(const QByteArray& bytes) {
  CPrivateProfile profile;
  QBuffer buffer;
  buffer.setData(bytes);
  if (buffer.open(QIODevice::ReadOnly | QIODevice::Text)) profile.Read(buffer);
  return profile;
}

// Keys before any section header fall under the empty section. Lines without '=' are skipped, and
// duplicate keys are all kept with Find taking the first.
void CPrivateProfile::Read(QIODevice& device) {
  QTextStream in(&device);  // detects a UTF-16 byte-order mark, else UTF-8
  QString section;
  QSet<QString> seenSections;
  bool skipSection = false;
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      qsizetype close = line.indexOf(QLatin1Char(']'));
      // Example: "[Ab]" gives close 3 and the name "ab"; without ']' the rest of the line becomes
      // the name.
      section = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toLower();
      // A repeated section is ignored: its first occurrence decides.
      skipSection = seenSections.contains(section);
      seenSections.insert(section);
      continue;
    }
    qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || skipSection) continue;
    // Only the first '=' splits the line, so "a=b=c" gives the key a and the value b=c.
    entries.push_back({section, line.left(equals).trimmed().toLower(), unquoted(line.mid(equals + 1).trimmed())});
  }
}

const CPrivateProfile::Entry* CPrivateProfile::Find(const QString& section, const QString& key) const {
  QString wantedSection = section.trimmed().toLower();
  QString wantedKey = key.trimmed().toLower();
  for (const Entry& entry : entries) {
    if (entry.section == wantedSection && entry.key == wantedKey) return &entry;
  }
  return nullptr;
}

QString CPrivateProfile::GetString(const QString& section, const QString& key, const QString& defaultValue,
                                   int maxChars) const {
  const Entry* entry = Find(section, key);
  QString value = entry ? entry->value : defaultValue;
  // The limit applies to the default as well.
  return maxChars > 0 ? value.left(maxChars) : value;
}

int CPrivateProfile::GetInt(const QString& section, const QString& key, int defaultValue) const {
  const Entry* entry = Find(section, key);
  // An empty value gives the default rather than LeadingInteger's result.
  return entry && !entry->value.isEmpty() ? LeadingInteger(entry->value) : defaultValue;
}
