#pragma once
// Binds members of a caller's object to fields of a recordset: after binding, every move copies
// the current row into the bound members, and AddNew with a binding writes them as a new row.
#include "ado/AdoVariant.h"

#include <vector>

struct CADOBoundField {
  int ordinal;           // the field's position, from 0
  ado::Variant* value;   // the caller's member that holds the field's value
};

class CADORecordBinding {
 public:
  virtual ~CADORecordBinding() = default;
  virtual std::vector<CADOBoundField> GetBoundFields() = 0;
};
