// What the window tests share: the list control registered for the test,
// a script that answers the modal dialogs, questions and messages in turn,
// screenshots under <build>/screenshots, the list's grid for keys.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTest>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "com/coapi.h"
#include "corelet/WriteFaults.h"
#include "hmqt/Runners.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"
#include "testsupport/Regsvr.h"

namespace kontaktatest {

// Each test case registers the list control in its own registry.
class Registered : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ASSERT_EQ(testsupport::RegisterOnce(HM_TABULO_PATH, HM_TEST_BINARY_DIR), 0);
  }
  void TearDown() override {
    faults.reset();
    CoUninitialize();
  }
  // The write path's faults of the test running (none after it).
  std::optional<zel::WriteFaults::Scope> faults;
};

// Lets the window appear and paint, and queued calls run.
inline void Settle(QWidget& w) {
  if (!w.isVisible()) w.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(5);
  }
}

// Saves the window's picture as <build>/screenshots/<name>.png and looks at
// its layout (testsupport/Layout.h).
inline void Screenshot(QWidget& w, const char* name) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  EXPECT_TRUE(w.grab().save(folder + "/" + name + ".png")) << name;
  EXPECT_TRUE(testsupport::LooksRight(w)) << name;
}

// Answers modal dialogs, questions and messages in order; each dialog step
// gets the dialog shown and settled, and the dialog's result is returned
// once the step is done. An unexpected dialog or question fails the test.
class Script {
 public:
  using Step = std::function<void(QDialog&)>;
  Script() : scoped_(Make()) {}
  ~Script() {
    EXPECT_TRUE(steps.empty()) << steps.size() << " dialog steps left";
    EXPECT_TRUE(answers.empty()) << answers.size() << " answers left";
  }
  std::deque<Step> steps;
  std::deque<QMessageBox::StandardButton> answers;
  std::vector<std::string> questions, messages;

 private:
  hmqt::Runners Make() {
    hmqt::Runners r;
    r.execDialog = [this](QDialog& d) {
      if (steps.empty()) {
        ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
        return 0;
      }
      Step step = std::move(steps.front());
      steps.pop_front();
      d.setResult(0);
      Settle(d);
      step(d);
      const int result = d.result();
      d.hide();
      return result;
    };
    r.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                        QMessageBox::StandardButton) {
      questions.push_back(text);
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected question " << text;
        return QMessageBox::Cancel;
      }
      const QMessageBox::StandardButton a = answers.front();
      answers.pop_front();
      return a;
    };
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    return r;
  }
  hmqt::ScopedRunners scoped_;
};

// The list control's grid inside a host widget (for keys as the user
// types them).
inline QWidget* Grid(QWidget* listWidget) {
  for (QWidget* w : listWidget->findChildren<QWidget*>())
    if (std::string(typeid(*w).name()).find("11CReportCtrl") != std::string::npos) return w;
  return nullptr;
}

}  // namespace kontaktatest
