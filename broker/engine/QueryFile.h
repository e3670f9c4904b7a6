#pragma once
// Query and filter files: UTF-8 text (a byte-order mark is skipped). The lines are joined, each
// followed by a line feed (a CR before the line end is dropped), every "<!--" ... "-->" comment is
// cut out (an unclosed one stays), and the result is trimmed.
#include <QByteArray>
#include <QString>

#include <cstddef>

// Far above any query or filter file; a FIFO, a device or a larger file is refused unread.
inline constexpr std::size_t kMaxQueryFileBytes = std::size_t(16) << 20;

// The text before trimming (what is logged) and after.
struct QueryFileText {
  QString untrimmed;
  QString text;
};

QueryFileText QueryTextFromBytes(const QByteArray& bytes);
QString RemoveXmlComments(QString text);
