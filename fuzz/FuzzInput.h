#pragma once
// Splits a fuzz input into the pieces a target needs: fields separated by NUL bytes (the last
// takes the rest), so that mutations of one piece leave the others in place.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes(reinterpret_cast<const char*>(data), size) {}

  bool AtEnd() const { return position >= bytes.size(); }
  // The first byte (0 when none is left), taken off the front.
  std::uint8_t Byte() {
    return AtEnd() ? 0 : static_cast<std::uint8_t>(bytes[position++]);
  }
  // The bytes up to the next NUL (consumed) or the end.
  std::string Field() {
    std::size_t end = bytes.find('\0', position);
    if (end == std::string::npos) end = bytes.size();
    std::string field = bytes.substr(position, end - position);
    position = end < bytes.size() ? end + 1 : end;
    return field;
  }
  QString TextField() { return QString::fromStdString(Field()); }
  std::string Rest() {
    std::string rest = bytes.substr(position);
    position = bytes.size();
    return rest;
  }
  QByteArray RestBytes() {
    std::string rest = Rest();
    return QByteArray(rest.data(), static_cast<qsizetype>(rest.size()));
  }
  // Every remaining field.
  std::vector<std::string> Fields() {
    std::vector<std::string> fields;
    while (!AtEnd()) fields.push_back(Field());
    return fields;
  }

 private:
  std::string bytes;
  std::size_t position = 0;
};
