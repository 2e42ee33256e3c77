// main() of every GUI test program: the per-process environment, then the
// QApplication the widgets need (CTest runs these programs with
// QT_QPA_PLATFORM=offscreen), then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "testsupport/CaseRecord.h"
#include "testsupport/Environment.h"

// LeakSanitizer reads its options from here before main, also when a GUI
// test program runs outside CTest (test discovery, by hand): leaks inside
// fontconfig's and Qt's process-wide caches are suppressed by name.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" HM_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

int main(int argc, char** argv) {
  testsupport::TempDir();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::WatchCases();
  return RUN_ALL_TESTS();
}
