// The wait of a window program for another program's save: while the save
// lock is held elsewhere the windows keep being painted and their timers
// run, the mouse shows a busy cursor, after a second a note names the file
// being saved, and its "Abbrechen" ends the wait; when the other lets go
// the lock is taken and the note goes. Every lock of a window program
// waits so (the wait is installed with the QApplication).
#include "hmqt/SaveLockWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <memory>

#include "corelet/CFileSaveLock.h"
#include "testsupport/Environment.h"

namespace {

using namespace std::chrono_literals;

class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

QProgressDialog* VisibleNote() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* note = qobject_cast<QProgressDialog*>(w); note && note->isVisible()) return note;
  return nullptr;
}

TEST(SaveLockWait, TheWindowsLiveWhileTheLockIsHeldElsewhereAndAbbrechenEndsTheWait) {
  const std::string file = testsupport::CurrentTestDir() + "/Daten.cfg";
  PaintCounter window;
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Abbrechen" : "the other lets go");
    auto other = std::make_unique<zel::CFileSaveLock>(file);
    ASSERT_TRUE(other->held());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      ++ticks;
      window.update();
    });
    ticker.start(50);
    const int paintsBefore = window.paints;
    bool busyCursor = false, noteEarly = true;
    QString text, title;
    QTimer::singleShot(300, [&] {
      busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    });
    QTimer::singleShot(700, [&] { noteEarly = VisibleNote() != nullptr; });
    QTimer::singleShot(1500, [&] {
      QProgressDialog* note = VisibleNote();
      if (!note) return;
      title = note->windowTitle();
      if (auto* label = note->findChild<QLabel*>()) text = label->text();
      if (!cancel) {
        other.reset();
        return;
      }
      for (QPushButton* button : note->findChildren<QPushButton*>())
        if (button->text() == "Abbrechen") QTest::mouseClick(button, Qt::LeftButton);
    });
    const auto start = std::chrono::steady_clock::now();
    const zel::CFileSaveLock lock(file);
    const auto waited = std::chrono::steady_clock::now() - start;
    ticker.stop();
    EXPECT_EQ(lock.state(), cancel ? zel::CFileSaveLock::State::Cancelled : zel::CFileSaveLock::State::Held);
    EXPECT_GE(waited, 1400ms);
    EXPECT_LT(waited, 4000ms);
    EXPECT_GE(ticks, 20) << "the event loop stood still";
    EXPECT_GE(window.paints - paintsBefore, 10) << "the window was not painted";
    EXPECT_TRUE(busyCursor);
    EXPECT_FALSE(noteEarly) << "the note came before a second";
    EXPECT_EQ(title, "Warten auf ein anderes Programm");
    EXPECT_TRUE(text.contains("Ein anderes Programm (etwa ein zweites Merulin) speichert gerade")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString("\"" + file + "\""))) << text.toStdString();
    EXPECT_TRUE(text.contains("\"Abbrechen\" beendet das Warten, ohne zu speichern.")) << text.toStdString();
    // Over: the note and the cursor are gone.
    EXPECT_EQ(VisibleNote(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// A hard link at the lock's name (here to the data file itself) is no
// program saving: the note says what stands there and that it does not go
// by itself. Before, it said another program was saving the file.
TEST(SaveLockWait, TheNoteNamesAHardLinkAtTheLocksNameInsteadOfAnotherProgram) {
  const std::string dir = testsupport::CurrentTestDir(), file = dir + "/Daten.cfg";
  ASSERT_TRUE(testsupport::WriteFile(file, "<DATEN/>"));
  const std::string lockFile = dir + "/" + zel::FittingFileName(".", "Daten.cfg", ".lock");
  std::filesystem::remove(lockFile);
  std::filesystem::create_hard_link(file, lockFile);
  PaintCounter window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QString text, title;
  QTimer::singleShot(1500, [&] {
    QProgressDialog* note = VisibleNote();
    if (!note) return;
    title = note->windowTitle();
    if (auto* label = note->findChild<QLabel*>()) text = label->text();
    for (QPushButton* button : note->findChildren<QPushButton*>())
      if (button->text() == "Abbrechen") QTest::mouseClick(button, Qt::LeftButton);
  });
  const zel::CFileSaveLock lock(file);
  EXPECT_EQ(lock.state(), zel::CFileSaveLock::State::Cancelled);
  EXPECT_FALSE(text.contains("speichert gerade")) << text.toStdString();
  EXPECT_TRUE(text.startsWith(QString::fromStdString("An der Stelle der Sperrdatei\n\"" + lockFile +
                                                     "\"\nsteht ein harter Verweis")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString("\"" + file + "\""))) << text.toStdString();
  EXPECT_TRUE(text.contains("\"Abbrechen\" beendet das Warten, ohne zu speichern.")) << text.toStdString();
  EXPECT_EQ(title, "Warten auf die Sperrdatei");
  // Nothing at the name is changed.
  EXPECT_TRUE(std::filesystem::exists(lockFile));
  EXPECT_EQ(testsupport::ReadFile(file), "<DATEN/>");
}

}  // namespace
