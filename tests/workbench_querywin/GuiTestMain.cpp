// GoogleTest entry for widget tests: one QApplication for the process, the program's tools set.
#include "InstallWorkTools.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  InstallWorkTools();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
