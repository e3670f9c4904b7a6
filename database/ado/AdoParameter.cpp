/*
 * Builds a command parameter and keeps its size from going negative. Both the constructor and
 * SetSize go through one check.
 */
#include "AdoParameter.h"

#include "AdoError.h"

#include <utility>

namespace ado {

Parameter::Parameter(QString name, DataType type, ParameterDirection direction, long size, Variant value)
    : name_(std::move(name)), type_(type), direction_(direction), size_(0), value_(std::move(value)) {
  SetSize(size);
}

void Parameter::SetSize(long size) {
  if (size < 0) {
    throw ComError(kInvalidArgument, QStringLiteral("ADO.Parameter"),
                   QStringLiteral("A parameter size cannot be negative (%1).").arg(size));
  }
  size_ = size;
}

}  // namespace ado
