#pragma once
// Reads an XML file strictly into UTF-8: the encoding is the one its byte-order mark or its
// declaration names (UTF-8 when neither does), and only UTF-8, UTF-16, ISO-8859-1 and
// windows-1252 are read. Bytes that are invalid in that encoding and entity references other
// than the five XML predefines and character references are refused, with the line and reason.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

// Far above any list a user keeps; a FIFO, a device or a larger file is refused unread.
inline constexpr std::size_t kMaxXmlFileBytes = std::size_t(64) << 20;

// The text as UTF-8 with its declaration's encoding left for the reader to ignore; no value
// and the reason ("line N: ...", "is a FIFO, not a regular file") in `error` when the file
// cannot be taken as it is.
std::optional<QByteArray> ReadXmlFileText(const QString& path, QString& error);
// The same reading of a file's bytes already in memory.
std::optional<QByteArray> DecodeXmlFileText(const QByteArray& bytes, QString& error);
// The first undefined entity reference of a UTF-8 XML text, "line N: ..."; empty when none.
QString FindUndefinedEntity(const QByteArray& utf8);
// 1-based line of a position in a UTF-8 text.
int LineAt(const QByteArray& utf8, qsizetype offset);
