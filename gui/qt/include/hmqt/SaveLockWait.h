// The wait of a window program for another program's save (the save lock,
// zel::CFileSaveLock, held elsewhere): the windows keep being painted and
// their timers run, the mouse shows a busy cursor, and after a second a
// note names the file the other program is saving (or what stands at the
// lock's name when that is no lock file), with "Abbrechen",
// which ends the wait without writing. Off the window thread, in a
// program without windows and in a process forked from a window program,
// it sleeps.
//
// A window program has one installed as the locks' default as soon as its
// QApplication is made; a caller that knows its window gives one of its
// own with that window as the note's parent.
#pragma once

#include <QPointer>

#include <chrono>
#include <memory>
#include <string>

#include "corelet/CFileSaveLock.h"

class QProgressDialog;
class QWidget;

namespace hmqt {

class SaveLockWait final : public zel::CFileSaveLock::Wait {
 public:
  // parent: the window the note belongs to (nullptr: the active one).
  explicit SaveLockWait(QWidget* parent = nullptr);
  ~SaveLockWait() override;

  void begin(const std::string& path, const std::string& lockFile) override;
  bool pass(std::chrono::milliseconds waited, std::chrono::milliseconds limit) override;
  void end() override;

  // The note's text for the data file at path whose lock is lockFile:
  // another program saving it, or what stands at the lock's name where
  // that is no lock file (a hard link, a folder: no program saving).
  static QString NoteText(const std::string& path, const std::string& lockFile, std::chrono::milliseconds left);
  // The note's title.
  static QString NoteTitle(const std::string& lockFile);

 private:
  QPointer<QWidget> parent_;
  int depth_ = 0;          // waits begun and not ended (a save of an event of the wait)
  bool windows_ = false;  // on the window thread of a program with windows
  bool cursor_ = false;
  std::string path_;
  std::string lockFile_;
  std::unique_ptr<QProgressDialog> note_;
};

}  // namespace hmqt
