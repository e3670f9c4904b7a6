#pragma once
// The parameters of a prepared execution: five texts each, in this order: placeholder, value,
// out ("Y" marks an input-output parameter), success and failure (both non-empty ask for the
// output check).
#include <QString>

#include <tuple>
#include <vector>

using ST_PreparedParam = std::tuple<QString, QString, QString, QString, QString>;

enum PreparedParamPart { kPlaceholder = 0, kValue = 1, kOut = 2, kSuccess = 3, kFailure = 4 };

class CPreparedParamArray : public std::vector<ST_PreparedParam> {
 public:
  using std::vector<ST_PreparedParam>::vector;
  int GetSize() const { return static_cast<int>(size()); }
  const ST_PreparedParam& GetAt(int index) const { return at(static_cast<size_t>(index)); }
  int Add(const ST_PreparedParam& param) {
    push_back(param);
    return GetSize() - 1;
  }
  void RemoveAll() { clear(); }
};
