#include "ConnectionString.h"

#include <algorithm>

namespace ado {
namespace {

// Reads a braced or quoted value starting at `pos`; returns the position after it.
qsizetype ReadEnclosedValue(const QString& text, qsizetype pos, QChar close, QString& value) {
  for (qsizetype i = pos + 1; i < text.size(); ++i) {
    if (text[i] != close) {
      value += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == close) {
      value += close;
      ++i;
      continue;
    }
    return i + 1;
  }
  return text.size();
}

QString OdbcKeyFor(const QString& adoKey) {
  const QString key = adoKey.toLower();
  if (key == u"user id" || key == u"user" || key == u"uid") return QStringLiteral("UID");
  if (key == u"password" || key == u"pwd") return QStringLiteral("PWD");
  if (key == u"initial catalog" || key == u"database") return QStringLiteral("Database");
  if (key == u"data source" || key == u"dsn") return QStringLiteral("DSN");
  return adoKey;
}

void SetItem(std::vector<ConnectionItem>& items, const QString& key, const QString& value) {
  auto found = std::find_if(items.begin(), items.end(),
                            [&](const ConnectionItem& item) { return item.key.compare(key, Qt::CaseInsensitive) == 0; });
  if (found != items.end()) {
    found->value = value;
  } else {
    items.push_back({key, value});
  }
}

}  // namespace

std::vector<ConnectionItem> ParseConnectionString(const QString& text) {
  std::vector<ConnectionItem> items;
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype equals = text.indexOf(u'=', pos);
    qsizetype semicolon = text.indexOf(u';', pos);
    if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
      pos = semicolon < 0 ? text.size() : semicolon + 1;
      continue;
    }
    ConnectionItem item{text.mid(pos, equals - pos).trimmed(), {}};
    qsizetype valueStart = equals + 1;
    while (valueStart < text.size() && text[valueStart] == u' ') ++valueStart;
    QChar first = valueStart < text.size() ? text[valueStart] : QChar();
    if (first == u'{' || first == u'"' || first == u'\'') {
      pos = ReadEnclosedValue(text, valueStart, first == u'{' ? QChar(u'}') : first, item.value);
      qsizetype next = text.indexOf(u';', pos);
      pos = next < 0 ? text.size() : next + 1;
    } else {
      qsizetype end = semicolon < 0 ? text.size() : semicolon;
      item.value = text.mid(equals + 1, end - equals - 1).trimmed();
      pos = end + 1;
    }
    if (!item.key.isEmpty()) items.push_back(item);
  }
  return items;
}

QString OdbcValueText(const QString& value) {
  bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                     (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
  if (!needsBraces) return value;
  QString escaped = value;
  escaped.replace(u'}', QStringLiteral("}}"));
  return u'{' + escaped + u'}';
}

QString ToOdbcConnectionString(const QString& adoConnectionString, const QString& user, const QString& password) {
  std::vector<ConnectionItem> items;
  if (!adoConnectionString.contains(u'=') && !adoConnectionString.trimmed().isEmpty()) {
    items.push_back({QStringLiteral("DSN"), adoConnectionString.trimmed()});
  }
  for (const ConnectionItem& item : ParseConnectionString(adoConnectionString)) {
    const QString lower = item.key.toLower();
    if (lower == u"provider") continue;
    if (lower == u"extended properties") {
      for (const ConnectionItem& inner : ParseConnectionString(item.value)) SetItem(items, OdbcKeyFor(inner.key), inner.value);
      continue;
    }
    SetItem(items, OdbcKeyFor(item.key), item.value);
  }
  if (!user.isEmpty()) SetItem(items, QStringLiteral("UID"), user);
  if (!password.isEmpty()) SetItem(items, QStringLiteral("PWD"), password);
  QString odbc;
  for (const ConnectionItem& item : items) {
    // Driver names are conventionally braced even without special characters.
    bool isDriver = item.key.compare(u"driver", Qt::CaseInsensitive) == 0;
    QString value = isDriver && !item.value.startsWith(u'{') ? u'{' + QString(item.value).replace(u'}', QStringLiteral("}}")) + u'}'
                                                            : OdbcValueText(item.value);
    odbc += item.key + u'=' + value + u';';
  }
  return odbc;
}

}  // namespace ado
