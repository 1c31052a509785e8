#include <QApplication>

#include <gtest/gtest.h>

// Chart pictures and the window need an application object; the tests run on
// the offscreen platform so that no display is needed.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
