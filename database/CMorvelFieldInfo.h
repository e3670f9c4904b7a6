#pragma once
// The description of one field that CMorvelRecordset::GetFieldInfo fills.
#include <QString>

#include <cstdint>

struct CMorvelFieldInfo {
  static constexpr int kNameCapacity = 30;

  char16_t name[kNameCapacity];  // at most 29 UTF-16 units and a terminating NUL
  std::int16_t type;             // the ADO data type
  std::int64_t actualSize;       // bytes of the current value; 0 at the end of the rows
  std::int64_t definedSize;
  std::int32_t attributes;

  QString Name() const { return QString::fromUtf16(name); }
};
