/*
 * Translates ADO-style connection strings into ODBC ones. Items are parsed, renamed to ODBC keys
 * and merged by case-insensitive key, so a later duplicate replaces an earlier one in place. They
 * are then written back with values braced wherever the driver manager would misread them.
 */
#include "ConnectionString.h"

#include "ConnectionStringItems.h"

#include <algorithm>

namespace ado {
namespace {

// Matching ignores case, yet a key it does not know is returned with its own spelling. Password
// keys are recognised by IsPasswordKey.
QString OdbcKeyFor(const QString& adoKey) {
  const QString key = adoKey.toLower();
  if (key == u"user id" || key == u"user" || key == u"uid") return QStringLiteral("UID");
  if (IsPasswordKey(adoKey.toStdString())) return QStringLiteral("PWD");
  if (key == u"initial catalog" || key == u"database") return QStringLiteral("Database");
  if (key == u"data source" || key == u"dsn") return QStringLiteral("DSN");
  return adoKey;
}

// The first spelling and position of a key are kept: "uid=a;User ID=b" gives the single item
// UID=b.
void SetItem(std::vector<ConnectionItem>& items, const QString& key, const QString& value) {
  auto found = std::find_if(items.begin(), items.end(),
                            [&](const ConnectionItem& item) { return item.key.compare(key, Qt::CaseInsensitive) == 0; });
  if (found != items.end()) {
    found->value = value;
  } else {
    items.push_back({key, value});
  }
}

// Closing braces inside are doubled, so "a}b" becomes "{a}}b}".
QString Braced(const QString& value) { return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}'; }

}  // namespace

std::vector<ConnectionItem> ParseConnectionString(const QString& text) {
  std::vector<ConnectionItem> items;
  for (const ConnectionStringItem& item : ParseConnectionStringItems(text.toStdString()))
    items.push_back({QString::fromStdString(item.key), QString::fromStdString(item.value)});
  return items;
}

QString OdbcValueText(const QString& value) {
  // A leading quote would make the reader take the value as quoted, up to a later quote.
  const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                           (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace() ||
                                                 value.front() == u'"' || value.front() == u'\''));
  return needsBraces ? Braced(value) : value;
}

QString ToOdbcConnectionString(const QString& adoConnectionString, const QString& user, const QString& password) {
  std::vector<ConnectionItem> items;
  // A text such as "MyDsn" with no "=" becomes DSN=MyDsn before the items are read.
  if (!adoConnectionString.contains(u'=') && !adoConnectionString.trimmed().isEmpty()) {
    items.push_back({QStringLiteral("DSN"), adoConnectionString.trimmed()});
  }
  for (const ConnectionItem& item : ParseConnectionString(adoConnectionString)) {
    const QString lower = item.key.toLower();
    if (lower == u"provider") continue;
    if (IsNestedItemsKey(item.key.toStdString())) {
      for (const ConnectionItem& inner : ParseConnectionString(item.value)) SetItem(items, OdbcKeyFor(inner.key), inner.value);
      continue;
    }
    SetItem(items, OdbcKeyFor(item.key), item.value);
  }
  // The explicit user and password arguments come last, so they override whatever the string held.
  if (!user.isEmpty()) SetItem(items, QStringLiteral("UID"), user);
  if (!password.isEmpty()) SetItem(items, QStringLiteral("PWD"), password);
  QString odbc;
  // Every item, the last one included, ends with ";", e.g. "DSN=x;UID=u;".
  for (const ConnectionItem& item : items) {
    // Driver names are conventionally braced even without special characters.
    const bool isDriver = item.key.compare(u"driver", Qt::CaseInsensitive) == 0;
    odbc += item.key + u'=' + (isDriver ? Braced(item.value) : OdbcValueText(item.value)) + u';';
  }
  return odbc;
}

}  // namespace ado
