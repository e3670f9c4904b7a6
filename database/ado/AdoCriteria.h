#pragma once
// The criteria of Find and Filter ("Name = 'x' AND (Total >= 10 OR Day < #2018-01-01#)") and the
// Sort order text ("Name ASC, Total DESC") over the fields of a recordset.
#include "AdoError.h"
#include "AdoField.h"
#include "AdoVariant.h"

#include <QString>

#include <memory>
#include <vector>

namespace ado {

class Criteria {
 public:
  // Throws ComError (invalid argument) for text it cannot read or an unknown field.
  static Criteria Parse(const QString& text, const std::vector<FieldInfo>& fields);
  bool Matches(const std::vector<Variant>& row) const;

  struct Node;

 private:
  std::shared_ptr<const Node> root_;
};

struct SortKey {
  int field = 0;
  bool descending = false;
};
std::vector<SortKey> ParseSort(const QString& text, const std::vector<FieldInfo>& fields);

// Orders two values of one field: empty and null first, numbers by value, dates by time, text
// without regard to case.
int CompareValues(const Variant& left, const Variant& right);

}  // namespace ado
