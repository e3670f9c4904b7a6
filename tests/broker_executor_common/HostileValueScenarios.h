#pragma once
// Row values that try to become SQL of their own, moved from SQLite into each destination (and,
// on the servers, each reading of backslashes): each either arrives byte for byte or fails its
// row, and no statement of a value's own ever runs. Each suite instantiates HostileValue with
// the destinations it covers.
#include "ExecutorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace executortest {

enum class Destination { Sqlite, PgConforming, PgBackslashes, MariaEscapes, MariaNoEscapes };

struct HostileCase {
  const char* name;
  const char* destinationQuery;
  const char* value;
  bool delivered;  // else the row fails and stays unmarked
};

struct HostileParam {
  HostileCase hostile;
  Destination destination;
};

// The cases that hold on every destination.
extern const std::vector<HostileCase> kHostileCases;

// Every case into every destination.
std::vector<HostileParam> HostileParams(const std::vector<HostileCase>& cases, const std::vector<Destination>& destinations);
std::string HostileParamName(const ::testing::TestParamInfo<HostileParam>& info);

class HostileValue : public ::testing::TestWithParam<HostileParam> {
 protected:
  void SetUp() override;
  std::string Tables(const TestDatabase& database) const;
  std::string DeliveredHex() const;

  std::unique_ptr<TestDatabase> source;
  std::unique_ptr<TestDatabase> destination;
  QString destinationConnection;
};

}  // namespace executortest
