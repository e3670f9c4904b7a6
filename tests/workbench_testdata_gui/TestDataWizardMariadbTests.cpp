// The test-data wizard's proposal on MariaDB, whose driver marks every number type as one that
// may number itself.
#include "TestData.h"

#include "GenerationTargets.h"
#include "Glob.h"
#include "MariaTestServer.h"
#include "Todbc.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(MariadbWizard, NumberColumnsAreFilledNotLeftToTheServer) {
  REQUIRE_MARIA();
  QTemporaryDir dir;
  OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
  const testdatatest::Target target = testdatatest::MariaTarget();
  target.Shell("CREATE TABLE counted (id INT AUTO_INCREMENT PRIMARY KEY, qty INT NOT NULL, "
               "price DECIMAL(8,2), weight DOUBLE)");
  TDereviDB db(target.user, target.password, target.dsn, "");
  ASSERT_TRUE(db.Connected);
  {
    TfrmTestData form;
    form.Prepare({"", "counted"}, &db);
    ASSERT_EQ(form.FieldInfos.size(), 4u);
    for (const TTDFieldInfo& field : form.FieldInfos) EXPECT_FALSE(field.autoNumber) << field.name;
  }
  CloseSettingsKey();
}

}  // namespace
