#include "hmqt/SaveLockWait.h"

#include "hmqt/FileErrors.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <thread>

namespace hmqt {

namespace {

constexpr std::chrono::milliseconds kStep{20};
constexpr std::chrono::milliseconds kNoteAfter{1000};

// The process that made the QApplication: a child forked from it has no
// windows of its own (its copy of the event loop's state is the parent's).
pid_t& WindowProcess() {
  static pid_t process = 0;
  return process;
}

// The default of every window program, installed with its QApplication.
void InstallForWindows() {
  static SaveLockWait wait;
  WindowProcess() = ::getpid();
  zel::CFileSaveLock::InstallWait(&wait);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallForWindows)

SaveLockWait::SaveLockWait(QWidget* parent) : parent_(parent) {}

SaveLockWait::~SaveLockWait() = default;

QString SaveLockWait::NoteTitle(const std::string& lockFile) {
  return SaveLockObstacle(lockFile).empty() ? QStringLiteral("Warten auf ein anderes Programm")
                                            : QStringLiteral("Warten auf die Sperrdatei");
}

QString SaveLockWait::NoteText(const std::string& path, const std::string& lockFile, std::chrono::milliseconds left) {
  const long long seconds = (left.count() + 999) / 1000;
  const QString waiting = QStringLiteral("gewartet wird noch höchstens %1 %2.\n"
                                         "\"Abbrechen\" beendet das Warten, ohne zu speichern.")
                              .arg(seconds)
                              .arg(seconds == 1 ? QStringLiteral("Sekunde") : QStringLiteral("Sekunden"));
  // Something at the lock's name that no program saving put there (a hard
  // link, a folder): said as what it is; it does not go by itself.
  const std::string obstacle = SaveLockObstacle(lockFile);
  if (!obstacle.empty())
    return QStringLiteral("An der Stelle der Sperrdatei\n\"%1\"\nsteht %2.\n\n"
                          "Das gilt als Sperre eines anderen Programms für\n\"%3\",\n"
                          "verschwindet aber nicht von selbst. Entfernen Sie, was dort steht, wenn kein anderes\n"
                          "Programm die Datei speichert. Gespeichert wird, sobald die Stelle frei ist; ")
               .arg(QString::fromStdString(lockFile), QString::fromStdString(obstacle), QString::fromStdString(path)) +
           waiting;
  return QStringLiteral("Ein anderes Programm (etwa ein zweites Merulin) speichert gerade\n\"%1\".\n\n"
                        "Gespeichert wird, sobald es fertig ist; ")
             .arg(QString::fromStdString(path)) +
         waiting;
}

void SaveLockWait::begin(const std::string& path, const std::string& lockFile) {
  // A save started by an event of this very wait waits by sleeping.
  if (++depth_ > 1) return;
  path_ = path;
  lockFile_ = lockFile;
  windows_ = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
             QThread::currentThread() == QCoreApplication::instance()->thread() && ::getpid() == WindowProcess();
  if (!windows_) return;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  cursor_ = true;
}

bool SaveLockWait::pass(std::chrono::milliseconds waited, std::chrono::milliseconds limit) {
  if (!windows_ || depth_ > 1) {
    std::this_thread::sleep_for(kStep);
    return true;
  }
  if (!note_ && waited >= kNoteAfter) {
    QWidget* parent = parent_ ? parent_.data() : QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    note_ = std::make_unique<QProgressDialog>(parent);
    note_->setWindowTitle(NoteTitle(lockFile_));
    note_->setCancelButtonText(QStringLiteral("Abbrechen"));
    note_->setAutoReset(false);
    note_->setAutoClose(false);
    note_->setMinimumDuration(0);
    note_->setRange(0, static_cast<int>(limit.count()));
    // The other windows take no input while it stands: nothing starts
    // another save or closes a window in the middle of this one.
    note_->setWindowModality(Qt::ApplicationModal);
    note_->setLabelText(NoteText(path_, lockFile_, limit - waited));
    note_->setValue(static_cast<int>(waited.count()));
    note_->show();
  } else if (note_) {
    note_->setLabelText(NoteText(path_, lockFile_, limit - waited));
    note_->setValue(static_cast<int>(waited.count()));
  }
  // Paint, timers and the other program's news; the user's input only
  // once the note stands (it alone takes it, being modal).
  QEventLoop loop;
  QTimer::singleShot(kStep, &loop, &QEventLoop::quit);
  loop.exec(note_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  return !(note_ && note_->wasCanceled());
}

void SaveLockWait::end() {
  if (--depth_ > 0) return;
  note_.reset();
  if (cursor_) QApplication::restoreOverrideCursor();
  cursor_ = false;
  windows_ = false;
}

}  // namespace hmqt
