/*
 * Writes a recordset's columns and rows to an XML file and reads such a file back into a result
 * set. SaveRowsetXml builds a pugixml tree with one schema entry per column and one row element
 * per record, then hands the text to ReplaceFile. ParseRowsetXml walks the same structure,
 * rebuilds the FieldInfo list and fills a RowStore cell by cell in field order, with a missing
 * attribute giving a null cell. CellTextFor and CellFromFile are the matching encode and decode of
 * one cell.
 */
#include "AdoXmlPersist.h"

#include "AdoError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

#include <pugixml.hpp>

#include <sstream>

namespace ado {
namespace {

const QString kSource = QStringLiteral("ADO.Recordset");

// The name written as dt:type is chosen from the variant type the field maps to. Currency and
// decimal share "number", and any type not listed falls back to "string". Reading ignores it and
// takes the type from rs:adotype.
const char* DataTypeName(DataType type) {
  switch (VarTypeFor(type)) {
    case vtI1: return "i1";
    case vtI2: return "i2";
    case vtI4: return "int";
    case vtI8: return "i8";
    case vtUI1: return "ui1";
    case vtUI2: return "ui2";
    case vtUI4: return "ui4";
    case vtUI8: return "ui8";
    case vtR4: return "r4";
    case vtR8: return "float";
    case vtCurrency:
    case vtDecimal: return "number";
    case vtBool: return "boolean";
    case vtDate: return "dateTime";
    case vtGuid: return "uuid";
    case vtBytes: return "bin.hex";
    default: return "string";
  }
}

std::string Utf8(const QString& text) { return text.toStdString(); }
QString FromUtf8(const char* text) { return QString::fromUtf8(text); }

// Columns are named by their zero-based index, so the third column is "c2" while its rs:number is
// 3.
std::string ColumnAttribute(size_t column) { return "c" + std::to_string(column); }

// Lists, on a row, the columns whose values are written in base64 (blank-separated).
const char* const kBase64Columns = "rs:base64";

// XML 1.0 carries tab, line feed, carriage return and the characters from U+0020 up, except
// U+FFFE and U+FFFF (and no unpaired surrogate).
bool XmlCanCarry(const QString& text) {
  // Works on UTF-16 units. A high surrogate passes only when a low one follows right after it, and
  // the pair is skipped together. A low surrogate met on its own fails.
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t c = text[i].unicode();
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
      ++i;
    } else if (QChar::isLowSurrogate(c)) {
      return false;
    }
  }
  return true;
}

// The bytes of a value as the row cache keeps them, and how the file writes them.
struct CellText {
  QByteArray bytes;
  bool base64 = false;
};

// Binary values become upper-case hex, so bytes 0x0A 0xFF give "0AFF". Only text values are tested
// for characters XML cannot carry, and those go as base64 so the file stays well-formed.
CellText CellTextFor(const Variant& value) {
  if (value.Type() == vtBytes) return {value.BytesValue().toHex().toUpper(), false};
  QByteArray bytes = CellBytes(value);
  if (value.Type() == vtText && !XmlCanCarry(value.TextValue())) return {bytes.toBase64(), true};
  return {bytes, false};
}

// Undoes CellTextFor. Base64 is decoded first whenever the row's list names the column, whatever
// the field type. Otherwise hex is decoded only for binary fields, and any other text is kept as
// its bytes.
QByteArray CellFromFile(std::string_view text, bool base64, const FieldInfo& field) {
  QByteArray raw(text.data(), static_cast<qsizetype>(text.size()));
  if (base64) return QByteArray::fromBase64(raw);
  return VarTypeFor(field.type) == vtBytes ? QByteArray::fromHex(raw) : raw;
}

[[noreturn]] void ThrowUnreadable(const QString& path, const QString& why) {
  throw ComError(kFileNotFound, kSource, QStringLiteral("The rowset file \"%1\" cannot be read: %2").arg(path, why));
}

// Writes beside the old file and renames over it, so that a failed save leaves the old file
// whole. (Every write and the flush are checked: a short write must not pass for a save.)
void ReplaceFile(const QString& path, const std::string& bytes) {
  // The template puts the temporary file in the same directory, so the rename below stays within
  // one file system. QTemporaryFile creates it readable by its owner alone, hence an existing
  // file's permissions are copied onto it.
  QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
  bool written = file.open() &&
                 file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
                 file.flush();
  if (written && QFileInfo::exists(path)) file.setPermissions(QFileInfo(path).permissions());
  file.close();
  written = written && std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) == 0;
  if (!written) {
    throw ComError(kFileNotFound, kSource,
                   QStringLiteral("The rowset file \"%1\" cannot be written: %2").arg(path, file.errorString()));
  }
  // Automatic removal is turned off only after the rename succeeded. On any failure the throw
  // above leaves it on, so the temporary file is deleted and the old file stays as it was.
  file.setAutoRemove(false);
}

}  // namespace

void SaveRowsetXml(const QString& path, const std::vector<FieldInfo>& fields, const std::vector<Row>& rows) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("xml");
  root.append_attribute("xmlns:s") = "urn:morvel-ado:rowset-schema";
  root.append_attribute("xmlns:dt") = "urn:morvel-ado:datatypes";
  root.append_attribute("xmlns:rs") = "urn:morvel-ado:rowset";
  root.append_attribute("xmlns:z") = "#RowsetSchema";
  pugi::xml_node schema = root.append_child("s:Schema");
  schema.append_attribute("id") = "RowsetSchema";
  pugi::xml_node elementType = schema.append_child("s:ElementType");
  elementType.append_attribute("name") = "row";
  elementType.append_attribute("content") = "eltOnly";
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldInfo& field = fields[i];
    pugi::xml_node column = elementType.append_child("s:AttributeType");
    column.append_attribute("name") = ColumnAttribute(i).c_str();
    column.append_attribute("rs:name") = Utf8(field.name).c_str();
    column.append_attribute("rs:number") = static_cast<unsigned>(i + 1);
    column.append_attribute("rs:attributes") = field.attributes;
    if (!field.baseTable.isEmpty()) {
      column.append_attribute("rs:baseschema") = Utf8(field.baseSchema).c_str();
      column.append_attribute("rs:basetable") = Utf8(field.baseTable).c_str();
      column.append_attribute("rs:basecolumn") = Utf8(field.baseColumn).c_str();
    }
    pugi::xml_node datatype = column.append_child("s:datatype");
    datatype.append_attribute("dt:type") = DataTypeName(field.type);
    // rs:adotype keeps the exact field type, which dt:type cannot, since several types share one
    // name.
    datatype.append_attribute("rs:adotype") = static_cast<int>(field.type);
    datatype.append_attribute("dt:maxLength") = static_cast<long long>(field.definedSize);
    datatype.append_attribute("rs:precision") = field.precision;
    datatype.append_attribute("rs:scale") = field.numericScale;
  }
  elementType.append_child("s:extends").append_attribute("type") = "rs:rowbase";
  pugi::xml_node data = root.append_child("rs:data");
  for (const Row& row : rows) {
    pugi::xml_node element = data.append_child("z:row");
    std::string base64Columns;
    for (size_t i = 0; i < row.size(); ++i) {
      // Empty and null values write no attribute, so both read back as null. An empty text writes
      // c0="" and reads back as an empty cell rather than a null.
      if (row[i].IsEmptyOrNull()) continue;
      CellText cell = CellTextFor(row[i]);
      element.append_attribute(ColumnAttribute(i).c_str()).set_value(cell.bytes.constData(), static_cast<size_t>(cell.bytes.size()));
      // The names of base64 cells are joined with single blanks, e.g. "c1 c4", and written once
      // per row after its values.
      if (cell.base64) base64Columns += (base64Columns.empty() ? "" : " ") + ColumnAttribute(i);
    }
    if (!base64Columns.empty()) element.append_attribute(kBase64Columns) = base64Columns.c_str();
  }
  std::ostringstream out;
  // The whole text is built in memory as UTF-8 with tab indentation, so nothing touches the file
  // until all of it exists.
  document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
  ReplaceFile(path, out.str());
}

ResultSet LoadRowsetXml(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) ThrowUnreadable(path, QStringLiteral("it cannot be opened"));
  return ParseRowsetXml(file.readAll(), path);
}

ResultSet ParseRowsetXml(const QByteArray& bytes, const QString& path) {
  pugi::xml_document document;
  // Attribute values keep their line breaks and tabs exactly as saved.
  unsigned flags = pugi::parse_minimal | pugi::parse_escapes;
  pugi::xml_parse_result parsed = document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), flags, pugi::encoding_utf8);
  if (!parsed) ThrowUnreadable(path, QString::fromUtf8(parsed.description()));
  pugi::xml_node elementType = document.child("xml").child("s:Schema").child("s:ElementType");
  pugi::xml_node data = document.child("xml").child("rs:data");
  if (!elementType || !data) ThrowUnreadable(path, QStringLiteral("it holds no rowset schema and data"));
  std::vector<FieldInfo> fields;
  std::vector<std::string> attributeNames;
  for (pugi::xml_node column : elementType.children("s:AttributeType")) {
    pugi::xml_node datatype = column.child("s:datatype");
    FieldInfo field;
    // The display name falls back to the cN attribute name when rs:name is absent. A missing
    // rs:adotype reads as adVarChar, and missing sizes read as zero.
    field.name = FromUtf8(column.attribute("rs:name").as_string(column.attribute("name").as_string()));
    field.attributes = column.attribute("rs:attributes").as_int();
    field.baseSchema = FromUtf8(column.attribute("rs:baseschema").as_string());
    field.baseTable = FromUtf8(column.attribute("rs:basetable").as_string());
    field.baseColumn = FromUtf8(column.attribute("rs:basecolumn").as_string());
    field.type = static_cast<DataType>(datatype.attribute("rs:adotype").as_int(adVarChar));
    field.definedSize = datatype.attribute("dt:maxLength").as_llong();
    field.precision = datatype.attribute("rs:precision").as_int();
    field.numericScale = datatype.attribute("rs:scale").as_int();
    attributeNames.push_back(column.attribute("name").as_string());
    fields.push_back(field);
  }
  if (fields.empty()) ThrowUnreadable(path, QStringLiteral("its schema names no column"));
  ResultSet result;
  result.hasColumns = true;
  result.rows = std::make_shared<RowStore>(fields);
  for (pugi::xml_node element : data.children("z:row")) {
    // The blanks at both ends make the search match whole names: " c1 " is not found in " c12 ",
    // so c1 is not taken as base64 when only c12 is.
    std::string base64Columns = std::string(" ") + element.attribute(kBase64Columns).as_string() + " ";
    for (size_t i = 0; i < fields.size(); ++i) {
      pugi::xml_attribute attribute = element.attribute(attributeNames[i].c_str());
      // Each row gets exactly one cell per schema column, and attributes the schema does not name
      // are ignored.
      if (!attribute) {
        result.rows->AppendNullCell();
        continue;
      }
      bool base64 = base64Columns.find(" " + attributeNames[i] + " ") != std::string::npos;
      QByteArray bytes = CellFromFile(attribute.value(), base64, fields[i]);
      result.rows->AppendCell(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    result.rows->EndRow();
  }
  result.rows->FinishReading();
  return result;
}

}  // namespace ado
