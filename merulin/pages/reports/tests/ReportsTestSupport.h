// What the report and settings dialogs' tests share: a profile of their
// own, screenshots under <build>/screenshots, clicks by object name.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "guikit/AppProfile.h"
#include "testsupport/Environment.h"

namespace reportstest {

inline void Screenshot(QWidget& widget, const char* name) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  QCoreApplication::processEvents();
  ASSERT_TRUE(widget.grab().save(folder + "/" + name)) << name;
}

template <class T = QWidget>
T* Child(QWidget& parent, const char* id) {
  T* child = parent.findChild<T*>(id);
  EXPECT_NE(child, nullptr) << id;
  return child;
}

inline void Click(QWidget& dialog, const char* id) {
  if (auto* button = Child<QPushButton>(dialog, id)) QTest::mouseClick(button, Qt::LeftButton);
}

// Every test starts from a profile without "UserSettings".
class WithProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinReportsTest");
    guikit::AppProfile().RemoveSection("UserSettings");
  }
  void TearDown() override { guikit::AppProfile().RemoveSection("UserSettings"); }
};

}  // namespace reportstest
