#pragma once
// The job scenarios every route runs: source and destination engines given by the suite that
// instantiates ExecutorScenario (INSTANTIATE_TEST_SUITE_P with Route values).
#include "ExecutorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace executortest {

struct Route {
  Engine source;
  Engine destination;
  const char* name;
};

std::string RouteName(const ::testing::TestParamInfo<Route>& info);

class ExecutorScenario : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override;
  // src (rows to move), dst and dst2 (two destination queries), batches (pre rows) made with
  // `rows` as INSERT value lists for src: (id, name, amount, ratio, note, batch).
  void MakeTables(const std::string& rows);
  // Makes `job` move src rows to dst and dst2 and mark them.
  void MakeMoveJob(ST_Job& job) const;
  // Rows 2..last in src: name and note "n<id>", amount and ratio <id>, batch B1.
  void AddSourceRows(long last);
  // The source's connection text; PostgreSQL's driver then reads rows through a cursor as they
  // are fetched, so that a failing row fails the fetch that reaches it.
  QString FetchingSource() const;
  std::string Ids(const TestDatabase& database, const std::string& table) const;
  std::string MovedFlags() const;

  std::unique_ptr<TestDatabase> source;
  std::unique_ptr<TestDatabase> destination;
  std::unique_ptr<TestDatabase> pre;
  LogRecorder log;
};

}  // namespace executortest
