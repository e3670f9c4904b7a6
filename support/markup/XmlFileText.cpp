/*
 * Turns an XML file's bytes into UTF-8 for the strict reader, or gives a "line N: reason" error.
 * DecodeXmlFileText picks the encoding from a byte-order mark, from "<?" written in two-byte
 * units, or from the declaration's encoding name, refuses texts whose bytes and declaration
 * disagree, decodes strictly for that encoding and then checks entity references with
 * FindUndefinedEntity. ReadXmlFileText reads the file, bounded by kMaxXmlFileBytes, before
 * decoding it. LineAt, also used for parser errors, turns a byte offset into a line number.
 */
#include "XmlFileText.h"

#include "RegularFile.h"

#include <QFile>
#include <QRegularExpression>

namespace {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Latin1, Windows1252 };

// windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<Encoding> EncodingNamed(const QString& name) {
  // Names compare without case; any other name gives none, which the caller reports as an encoding
  // it does not read.
  const QString n = name.toLower();
  if (n == u"utf-8" || n == u"utf8") return Encoding::Utf8;
  if (n == u"utf-16" || n == u"utf-16le" || n == u"utf-16be") return Encoding::Utf16LE;  // the mark decides
  if (n == u"iso-8859-1" || n == u"iso_8859-1" || n == u"latin1" || n == u"l1") return Encoding::Latin1;
  if (n == u"windows-1252" || n == u"cp1252") return Encoding::Windows1252;
  return std::nullopt;
}

// The encoding named in the declaration, read from ASCII-compatible bytes; empty when none.
QString DeclaredEncoding(const QByteArray& asciiView) {
  // The declaration must be the very first bytes, and only the text up to the first "?>" is
  // searched; otherwise the text counts as undeclared.
  if (!asciiView.startsWith("<?xml")) return QString();
  const qsizetype end = asciiView.indexOf("?>");
  if (end < 0) return QString();
  static const QRegularExpression pattern(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
  const auto match = pattern.match(QString::fromLatin1(asciiView.left(end)));
  return match.hasMatch() ? match.captured(1) : QString();
}

// The declaration of a UTF-16 text, one byte per character, for reading its encoding name.
QByteArray NarrowedUtf16(const QByteArray& bytes, qsizetype start, bool littleEndian) {
  // Keeps the low byte of each unit, at most 200 of them: little-endian "<\0?\0" becomes "<?",
  // enough to match the ASCII declaration.
  QByteArray narrow;
  for (qsizetype i = start; i + 1 < bytes.size() && narrow.size() < 200; i += 2) {
    narrow += littleEndian ? bytes[i] : bytes[i + 1];
  }
  return narrow;
}

QString LineError(int line, const QString& reason) { return QStringLiteral("line %1: %2").arg(line).arg(reason); }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool IsValidUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length;
    char32_t code;
    // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF are refused outright.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else return false;
    if (i + length > n) return false;
    for (int k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      code = code << 6 | (p[i + k] & 0x3F);
    }
    // The least code each length may carry: E0 80 80 decodes to 0, below 0x800, so it is refused
    // as overlong.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::optional<QByteArray> DecodeUtf8(const QByteArray& bytes, qsizetype start, QString& error) {
  const QByteArrayView text = QByteArrayView(bytes).sliced(start);
  if (IsValidUtf8(text)) return text.toByteArray();
  // Find the line that holds the bad bytes.
  int line = 1;
  // A line feed byte is never part of a multi-byte sequence, so the first line invalid on its own
  // holds the bad bytes; line counts from 1.
  for (qsizetype lineStart = 0; lineStart < text.size(); ++line) {
    qsizetype lineEnd = text.indexOf('\n', lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    if (!IsValidUtf8(text.sliced(lineStart, lineEnd - lineStart))) break;
    lineStart = lineEnd + 1;
  }
  error = LineError(line, QStringLiteral("bytes that are not valid UTF-8"));
  return std::nullopt;
}

std::optional<QByteArray> DecodeUtf16(const QByteArray& bytes, qsizetype start, bool littleEndian, QString& error) {
  // An odd byte count leaves half a unit and is refused before decoding.
  if ((bytes.size() - start) % 2 != 0) {
    error = LineError(1, QStringLiteral("a UTF-16 text with an odd number of bytes"));
    return std::nullopt;
  }
  QString text;
  text.reserve((bytes.size() - start) / 2);
  for (qsizetype i = start; i + 1 < bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bytes[i]);
    const auto high = static_cast<unsigned char>(bytes[i + 1]);
    text += QChar(static_cast<char16_t>(littleEndian ? (high << 8 | low) : (low << 8 | high)));
  }
  // Surrogate pairs pass; a lone surrogate fails, its line counted by the line feeds before it.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool pairStart = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (pairStart) {
      ++i;
    } else if (text[i].isSurrogate()) {
      error = LineError(text.left(i).count(u'\n') + 1, QStringLiteral("an unpaired UTF-16 surrogate"));
      return std::nullopt;
    }
  }
  return text.toUtf8();
}

std::optional<QByteArray> DecodeSingleByte(const QByteArray& bytes, Encoding encoding, QString& error) {
  QString text;
  text.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    char16_t unit = byte;
    // Only 0x80 to 0x9F differ from Latin-1, where each byte is the code point of its value; a
    // table entry of 0 is refused.
    if (encoding == Encoding::Windows1252 && byte >= 0x80 && byte <= 0x9F) {
      unit = kWindows1252High[byte - 0x80];
      if (unit == 0) {
        error = LineError(LineAt(bytes, i),
                          QStringLiteral("the byte 0x%1, which windows-1252 does not define").arg(byte, 2, 16, QLatin1Char('0')));
        return std::nullopt;
      }
    }
    text += QChar(unit);
  }
  return text.toUtf8();
}

}  // namespace

int LineAt(const QByteArray& utf8, qsizetype offset) {
  return static_cast<int>(QByteArrayView(utf8).first(qBound<qsizetype>(0, offset, utf8.size())).count('\n')) + 1;
}

std::optional<QByteArray> ReadXmlFileText(const QString& path, QString& error) {
  std::string bytes;
  const std::string failure = ReadRegularFile(QFile::encodeName(path).toStdString(), kMaxXmlFileBytes, bytes);
  if (!failure.empty()) {
    error = QString::fromStdString(failure);
    return std::nullopt;
  }
  return DecodeXmlFileText(QByteArray::fromStdString(bytes), error);
}

std::optional<QByteArray> DecodeXmlFileText(const QByteArray& bytes, QString& error) {
  std::optional<QByteArray> utf8;
  // Without a mark, no bytes are skipped and decoding starts at the "<".
  const bool utf16LE = bytes.startsWith("\xFF\xFE") || bytes.startsWith(QByteArray("<\0?\0", 4));
  const bool utf16BE = bytes.startsWith("\xFE\xFF") || bytes.startsWith(QByteArray("\0<\0?", 4));
  if (utf16LE || utf16BE) {
    const qsizetype start = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ? 2 : 0;
    const QString declared = DeclaredEncoding(NarrowedUtf16(bytes, start, utf16LE));
    // Any name beginning with UTF-16 is accepted; the byte order comes from the bytes, not from
    // the name.
    if (!declared.isEmpty() && !declared.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive)) {
      error = LineError(1, QStringLiteral("a UTF-16 file that declares the encoding %1").arg(declared));
      return std::nullopt;
    }
    utf8 = DecodeUtf16(bytes, start, utf16LE, error);
  } else {
    const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
    const qsizetype start = utf8Mark ? 3 : 0;
    const QString declared = DeclaredEncoding(bytes.mid(start, 200));
    const std::optional<Encoding> encoding = declared.isEmpty() ? Encoding::Utf8 : EncodingNamed(declared);
    // Utf16LE stands for any UTF-16 name here, and these bytes are not UTF-16.
    if (encoding == Encoding::Utf16LE) {
      error = LineError(1, QStringLiteral("a file that declares %1 but is not written in it").arg(declared));
      return std::nullopt;
    }
    if (!encoding) {
      error = LineError(1, QStringLiteral("the encoding %1, which the broker does not read "
                                          "(UTF-8, UTF-16, ISO-8859-1 and windows-1252 are read)")
                               .arg(declared));
      return std::nullopt;
    }
    if (utf8Mark && *encoding != Encoding::Utf8) {
      error = LineError(1, QStringLiteral("a UTF-8 byte-order mark in a file that declares %1").arg(declared));
      return std::nullopt;
    }
    // A UTF-8 mark was refused for the single-byte encodings above, so they always decode from
    // byte 0.
    utf8 = *encoding == Encoding::Utf8 ? DecodeUtf8(bytes, start, error) : DecodeSingleByte(bytes, *encoding, error);
  }
  if (!utf8) return std::nullopt;
  // The check runs on the decoded UTF-8 for every encoding, so its line numbers count the decoded
  // text's line feeds.
  error = FindUndefinedEntity(*utf8);
  if (!error.isEmpty()) return std::nullopt;
  return utf8;
}

QString FindUndefinedEntity(const QByteArray& utf8) {
  // Markup where "&" is no reference: comments, CDATA sections, processing instructions and the
  // document type declaration (whose entities this reader never expands).
  static const std::pair<const char*, const char*> skipped[] = {
      {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
  // One pass: at "<" it jumps over comments, CDATA, processing instructions and a DOCTYPE; at "&"
  // it checks the name up to ";".
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '<') {
      bool skip = false;
      for (const auto& [open, close] : skipped) {
        if (QByteArrayView(utf8).sliced(i).startsWith(open)) {
          const qsizetype end = utf8.indexOf(close, i + qstrlen(open));
          // i lands on the last byte of the closing text and the loop's ++i steps past it; an
          // unclosed section runs to the end.
          i = end < 0 ? utf8.size() : end + qstrlen(close) - 1;
          skip = true;
          break;
        }
      }
      if (!skip && QByteArrayView(utf8).sliced(i).startsWith("<!DOCTYPE")) {
        // An internal subset "[" before the first ">" is skipped up to "]>", so "&" and ">" inside
        // entity declarations are not read; otherwise up to the first ">".
        const qsizetype subset = utf8.indexOf('[', i);
        const qsizetype close = utf8.indexOf('>', i);
        const qsizetype end = subset >= 0 && subset < close ? utf8.indexOf("]>", subset) : close;
        i = end < 0 ? utf8.size() : end;
      }
      // Any other "<" is a tag passed byte by byte, so an "&" in an attribute value is still
      // checked.
      continue;
    }
    if (utf8[i] != '&') continue;
    const qsizetype semicolon = utf8.indexOf(';', i);
    const QByteArray name = semicolon < 0 ? utf8.mid(i + 1, 20) : utf8.mid(i + 1, semicolon - i - 1);
    // Only the five predefined names and decimal or hexadecimal character references pass; a
    // missing ";", "&copy;" or "&#;" is refused, showing at most 40 bytes of the name.
    static const QRegularExpression known(QStringLiteral("^(lt|gt|amp|apos|quot|#[0-9]+|#x[0-9A-Fa-f]+)$"));
    if (semicolon < 0 || !known.match(QString::fromUtf8(name)).hasMatch()) {
      return LineError(LineAt(utf8, i), QStringLiteral("the undefined entity &%1;").arg(QString::fromUtf8(name.left(40))));
    }
  }
  return QString();
}
