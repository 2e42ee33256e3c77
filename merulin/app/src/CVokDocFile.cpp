// The catalogue file as the document holds it: the lock file that marks it
// in use, the state of the file on disk when it was read or written, and
// the messages of failed saves and opens.
#include "app/CVokDoc.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <vector>

#include "AppSupport.h"
#include "InstanceMarks.h"
#include "corelet/CFileSaveLock.h"
#include "corelet/WriteFaults.h"
#include "guikit/Strings.h"
#include "hmqt/ButtonTexts.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"

using guikit::LoadString;
using merulin_app::Log;

namespace {

// Commas separate the fields of a lock file; line ends end it.
std::string Field(std::string text) {
  for (char& c : text)
    if (c == ',' || c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string UserName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "uid " + std::to_string(::geteuid());
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
  return text;
}

// This process as "<pid>-<start ticks>" (its process identity), which a
// later process with the same id does not share.
std::string OwnIdentity() {
  const std::string identity = merulin_app::ProcessIdentity(static_cast<long>(::getpid()));
  return identity.empty() ? std::to_string(::getpid()) : identity;
}

// A lock file's owner writes its line right after making and flocking
// it: a line that names no owner is taken for one still being written
// for this long after the file's last change.
constexpr double kOwnerlessLockSeconds = 10;

// Whether a lock's text names an owner: its whole line (a line end
// written), of four fields with a process. An empty file, a line cut off
// by a program that ended while writing it or by a power loss (often
// zeros), or no lock line at all name none.
bool NamesOwner(const std::string& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string::npos) return false;
  const std::string line = text.substr(0, end);
  if (line.find('\0') != std::string::npos) return false;
  const std::size_t third = line.find(',', line.find(',', line.find(',') + 1) + 1);
  return third != std::string::npos && third + 1 < line.size();
}

// The seconds since the file's last change (negative: a clock ahead of
// this one's).
double SecondsSinceChange(int fd) {
  struct stat st {};
  timespec now {};
  if (::fstat(fd, &st) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  return double(now.tv_sec - st.st_mtim.tv_sec) + double(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
}

// Whether path names the file fd is open on (device and inode; a symbolic
// link at path is not followed).
bool Names(const std::string& path, int fd) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

CVokDoc::LockOwner ParseLock(const std::string& text) {
  CVokDoc::LockOwner owner;
  std::istringstream in(text.substr(0, text.find('\n')));
  std::getline(in, owner.user, ',');
  std::getline(in, owner.host, ',');
  std::getline(in, owner.since, ',');
  std::getline(in, owner.process, ',');
  return owner;
}

// Whether the process a lock names may still run: only a process of this
// host can be seen to have ended, by the identity the lock names (an older
// lock's bare process id: by that id). A running owner holds its lock's
// flock, which is what decides; this only keeps the lock of a process
// that is seen to run although the flock is free (an older version of the
// program, which took none).
bool MayRun(const CVokDoc::LockOwner& owner) {
  if (owner.host.empty() || owner.host != merulin_app::HostName() || owner.process.empty()) return true;
  const std::size_t dash = owner.process.find('-');
  const std::string id = owner.process.substr(0, dash);
  if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos) return true;
  const long pid = std::stol(id);
  if (dash == std::string::npos) return !(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
  return merulin_app::ProcessIdentity(pid) == owner.process;
}

enum class LockState { kNone, kHeld, kLeftOver };

// Looks at a lock file, opened as file: its flock tried with
// how (LOCK_SH to look, LOCK_EX to take it over; a flock taken stays with
// file), its owner read into owner. The owner holds the flock as long as
// it runs, in whatever process namespace and whether or not its process
// can be seen from here: only a lock whose flock is free and whose line
// names a process of this host that has ended is left over. Whatever
// cannot be opened as a regular file, read whole within the marker files'
// bound or flocked, and whatever names no process of this host, counts as
// held (its owner unknown when its line cannot be read), except a lock
// file within the bound whose line names no owner (NamesOwner; unreadable
// too): left over once it has not changed for kOwnerlessLockSeconds, held
// before, while its owner may still be writing it. kNone: no lock.
LockState LookAt(merulin_app::MarkerFile& file, int how, CVokDoc::LockOwner& owner) {
  owner = {};
  if (!file.IsOpen()) return file.Error() == ENOENT ? LockState::kNone : LockState::kHeld;
  if (CVokDoc::OpenStep()) CVokDoc::OpenStep()("lock opened");
  // Another program merely looking holds the flock for a moment: the lock
  // counts as held then, and the user is asked, which is the safe side.
  const bool unheld = ::flock(file.Fd(), how | LOCK_NB) == 0;
  // Read after the flock: an owner writes its line only once it holds the
  // flock, so a line found under a free flock is one its owner has let go.
  struct stat st {};
  if (::fstat(file.Fd(), &st) != 0 || st.st_size > off_t(merulin_app::MarkerFile::kLimit)) return LockState::kHeld;
  const std::optional<std::string> text = file.Text();
  if (!text || !NamesOwner(*text))
    return unheld && SecondsSinceChange(file.Fd()) > kOwnerlessLockSeconds ? LockState::kLeftOver : LockState::kHeld;
  owner = ParseLock(*text);
  if (!unheld || MayRun(owner)) return LockState::kHeld;
  return LockState::kLeftOver;
}

// Another's lock file opened to take its flock over: over the network
// only a descriptor open for writing takes it, so that is tried first.
merulin_app::MarkerFile OpenToFlock(const std::string& path) {
  merulin_app::MarkerFile file(path, O_RDWR);
  if (!file.IsOpen() && (file.Error() == EACCES || file.Error() == EPERM || file.Error() == EROFS))
    file = merulin_app::MarkerFile(path);
  return file;
}

// The start of a takeover's new lock file, "<lock>." with mkostemp's six
// characters after it; for a lock whose name leaves no room for them, the
// lock's name shortened with its hash (FittingFileName), so that it fits
// too and every program finds it.
std::string TakeoverPrefix(const std::string& lock) {
  const std::size_t slash = lock.rfind('/');
  return lock.substr(0, slash + 1) + zel::FittingFileName("", lock.substr(slash + 1), ".", 255 - 6);
}

// A takeover that ended before its rename left its new lock file
// "<lock>.XXXXXX" (mkostemp's six characters). One whose flock is free and
// that has not changed for kOwnerlessLockSeconds is removed: its maker
// flocks it right after making it and holds the flock until the rename.
void RemoveLeftOverTakeovers(const std::string& lock) {
  const std::string start = TakeoverPrefix(lock);
  const std::size_t slash = start.rfind('/');
  const std::string folder = start.substr(0, slash + 1), prefix = start.substr(slash + 1);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        std::all_of(name.end() - 6, name.end(), alnum))
      found.push_back(folder + name);
  }
  ::closedir(dir);
  for (const std::string& path : found) {
    const merulin_app::MarkerFile file = OpenToFlock(path);
    if (!file.IsOpen() || ::flock(file.Fd(), LOCK_EX | LOCK_NB) != 0 ||
        SecondsSinceChange(file.Fd()) <= kOwnerlessLockSeconds || !file.IsAt(path))
      continue;
    if (::unlink(path.c_str()) == 0) Log(4, "CVokDoc::TakeLock - removed a left-over lock file: " + path);
  }
}

// The path with every symbolic link on the way resolved, the file's own
// too; a file that is not there (yet): its folder resolved.
std::string ResolvedPath(const std::string& path) {
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::string resolved = real;
    std::free(real);
    return resolved;
  }
  const QFileInfo file(QString::fromStdString(path));
  std::string folder = file.absolutePath().toStdString();
  if (char* real = ::realpath(folder.c_str(), nullptr)) {
    folder = real;
    std::free(real);
  }
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + file.fileName().toStdString();
}

// Takes the flock of a lock file this process has just made. Someone
// looking at it meanwhile holds the flock for a moment (LookAt); nobody
// else holds it.
bool FlockNew(int fd) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    ::usleep(2000);
  }
  return false;
}

bool WriteLine(int fd, const std::string& line) {
  return ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

// The caption of the button that saves under another name.
std::string SaveAsText() { return "Speichern unter …"; }

}  // namespace

std::string CVokDoc::LockFileOf(const std::string& path) {
  const std::string file = ResolvedPath(path);
  const std::size_t slash = file.rfind('/');
  // A name too long for the lock's beside it gets a shortened one with its
  // hash: a second program still finds it.
  return file.substr(0, slash + 1) + zel::FittingFileName(".~lock.", file.substr(slash + 1), "#");
}

bool CVokDoc::SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat x {}, y {};
  if (::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0) return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
  return ResolvedPath(a) == ResolvedPath(b);
}

std::optional<CVokDoc::LockOwner> CVokDoc::LockedByOther(const std::string& path) const {
  const std::string lock = LockFileOf(path);
  if (lock == lockPath_) return std::nullopt;
  merulin_app::MarkerFile file(lock);
  LockOwner owner;
  if (LookAt(file, LOCK_SH, owner) != LockState::kHeld) return std::nullopt;
  return owner;
}

CVokDoc::LockTaken CVokDoc::TakeLock(const std::string& path, std::string& lock, int& fd, LockOwner& owner,
                                     int& error) {
  lock = LockFileOf(path);
  fd = -1;
  error = 0;
  const std::string line =
      Field(UserName()) + "," + Field(merulin_app::HostName()) + "," + Now() + "," + OwnIdentity() + "\n";
  RemoveLeftOverTakeovers(lock);
  for (int attempt = 0; attempt < 3; ++attempt) {
    // A new lock is made only where there is none (O_EXCL), and flocked
    // before its line is written: whoever finds its line finds the flock
    // held.
    int made = -1;
    if (const int fault = zel::writeFaults().catalogueLock ? zel::writeFaults().catalogueLock(lock) : 0)
      errno = fault;
    else
      made = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (made >= 0) {
      const bool written = FlockNew(made) && WriteLine(made, line);
      if (!written) error = errno;
      // Another program whose clock found the new file old (a file
      // server's clock behind this one's) may have taken it over before
      // the flock: its lock is at the name then, and is looked at anew.
      const bool replaced = !Names(lock, made);
      if (written && !replaced) {
        fd = made;
        return LockTaken::kTaken;
      }
      DropLock(lock, made);
      if (replaced) continue;
      break;
    }
    if (errno != EEXIST) {
      error = errno;
      break;
    }
    // Another's lock is there.
    merulin_app::MarkerFile file = OpenToFlock(lock);
    const LockState state = LookAt(file, LOCK_EX, owner);
    if (state == LockState::kNone) continue;  // let go meanwhile: made anew
    if (state == LockState::kHeld) return LockTaken::kOther;
    if (OpenStep()) OpenStep()("lock stale");
    // A left-over lock is taken over by renaming a new lock file of this
    // process over it, while this process holds the left-over file's flock
    // and the lock's name still leads to that file; the flock goes only
    // after the rename. Another program taking it over at the same moment
    // either tries the flock while this one holds it (and finds the lock
    // held) or gets it after the rename (and finds that the name leads to
    // another file now, and looks again): one of the two holds the lock.
    // The name is never without a lock meanwhile, and nobody removes a
    // lock file whose flock this process holds (its owner removes it only
    // while holding the flock itself, before it lets it go).
    if (!file.IsAt(lock)) continue;
    // The new file, under a name nobody else knows, is flocked and
    // written before the rename shows it.
    std::string fresh = TakeoverPrefix(lock) + "XXXXXX";
    const int mine = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (mine < 0) {
      error = errno;
      break;
    }
    if (::fchmod(mine, 0644) != 0 || ::flock(mine, LOCK_EX | LOCK_NB) != 0 || !WriteLine(mine, line) ||
        ::rename(fresh.c_str(), lock.c_str()) != 0) {
      error = errno;
      ::unlink(fresh.c_str());
      ::close(mine);
      break;
    }
    fd = mine;
    return LockTaken::kTaken;
  }
  Log(4, "CVokDoc::TakeLock - can not mark the catalogue in use: " + lock);
  return LockTaken::kFailed;
}

void CVokDoc::HoldLock(const std::string& path) {
  ReleaseLock();
  std::string lock;
  int fd = -1, error = 0;
  LockOwner owner;
  const LockTaken taken = TakeLock(path, lock, fd, owner, error);
  if (taken == LockTaken::kFailed) TellUnprotected(path, lock, error, false);
  if (taken != LockTaken::kTaken) return;
  lockPath_ = lock;
  lockFd_ = fd;
}

void CVokDoc::TellUnprotected(const std::string& path, const std::string& lock, int error, bool opening) {
  const std::string reason =
      error != 0 ? hmqt::FileErrorReason(error) : std::string("sie wird fortwährend von anderen Programmen ersetzt");
  const std::string text =
      "Der Katalog \"" + path + "\" wird ohne Schutz vor gleichzeitiger Bearbeitung " +
      (opening ? "geöffnet" : "weiter bearbeitet") +
      ": ein zweites Merulin, das ihn öffnet, wird nicht gewarnt, und beim Speichern können Sie seine Änderungen "
      "überschreiben (Sie werden dann gefragt).\n\nGrund: die Sperrdatei \"" + lock +
      "\" kann nicht angelegt werden (" + reason + ").";
  Log(4, "CVokDoc - " + path + " in use without its lock: " + reason);
  hmqt::ShowMessage(host_.window ? host_.window() : nullptr, LoadString(57344).toStdString(), text,
                    QMessageBox::Warning);
}

void CVokDoc::DropLock(const std::string& lock, int fd) {
  if (fd < 0) return;
  // Only the lock file this process holds is removed (its flock held, so
  // nobody takes it over meanwhile); then the flock goes.
  if (Names(lock, fd)) ::unlink(lock.c_str());
  ::close(fd);
}

void CVokDoc::ReleaseLock() {
  DropLock(lockPath_, lockFd_);
  lockPath_.clear();
  lockFd_ = -1;
}

bool CVokDoc::AskInUse(const std::string& path, const LockOwner& owner, bool saving) {
  std::string text = "Der Katalog \"" + path + "\" wird ";
  if (!owner.since.empty()) text += "seit " + owner.since + " ";
  text += "von " + (owner.user.empty() ? std::string("einem anderen Benutzer") : owner.user);
  if (!owner.host.empty()) text += " auf dem Rechner \"" + owner.host + "\"";
  text += " bearbeitet.\n\n";
  text += saving ? "Wenn Sie ihn überschreiben, gehen die Änderungen verloren, die dort gespeichert werden. "
                   "Trotzdem speichern?"
                 : "Wenn Sie ihn trotzdem öffnen, kann beim Speichern einer die Änderungen des anderen "
                   "überschreiben; Sie werden dann gefragt. Trotzdem öffnen?";
  return hmqt::AskQuestion(host_.window ? host_.window() : nullptr, LoadString(57344).toStdString(), text,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

CVokDoc::ChangedOnDisk CVokDoc::AskChangedOnDisk(const std::string& path, bool offerSaveAs) {
  // Who changed it: a second Merulin that has the file in use tells so by
  // its lock; any other writer is not known.
  std::string who = "von einem anderen Programm";
  if (const std::optional<LockOwner> owner = LockedByOther(path); owner && !owner->process.empty()) {
    who = "von einem zweiten Merulin";
    if (!owner->user.empty()) who += ", " + owner->user;
    if (!owner->host.empty()) who += " auf dem Rechner \"" + owner->host + "\"";
    if (!owner->since.empty()) who += ", dort geöffnet seit " + owner->since;
  }
  std::string text = "Die Datei \"" + path + "\" wurde geändert, seit sie hier geöffnet oder gespeichert wurde (" +
                     who + ").\n\nWenn Sie speichern, gehen diese Änderungen verloren. Trotzdem speichern?";
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (offerSaveAs) {
    text += "\n\nMit \"" + SaveAsText() + "\" speichern Sie Ihren Stand in eine andere Datei; beide Fassungen "
            "bleiben erhalten.";
    buttons |= QMessageBox::Save;
  }
  const hmqt::ScopedButtonTexts texts({{QMessageBox::Save, SaveAsText()}});
  switch (hmqt::AskQuestion(host_.window ? host_.window() : nullptr, LoadString(57344).toStdString(), text, buttons,
                            QMessageBox::No)) {
    case QMessageBox::Yes:
      return ChangedOnDisk::Overwrite;
    case QMessageBox::Save:
      return offerSaveAs ? ChangedOnDisk::SaveAs : ChangedOnDisk::Keep;
    default:
      return ChangedOnDisk::Keep;
  }
}

std::string CVokDoc::ReadOnlyReason(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // As the save helper decides (permission, immutable flag), and by the
  // mode for root, whom no permission stops.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    if (errno == EROFS) return hmqt::FileErrorReason(EROFS);
    if (errno == EACCES || errno == EPERM) return hmqt::ReadOnlyFileReason();
    return {};
  }
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? hmqt::ReadOnlyFileReason() : std::string();
}

bool CVokDoc::RefuseReadOnly(const std::string& path) {
  std::string reason = ReadOnlyReason(path);
  if (reason.empty()) reason = hmqt::ReadOnlyFileReason();
  const std::string text = hmqt::SaveFailureText("Der Katalog", path, reason) + "\n\nMit \"" + SaveAsText() +
                           "\" speichern Sie ihn in eine andere Datei.";
  Log(4, "CVokDoc - " + path + ": " + reason + ", not saved");
  const hmqt::ScopedButtonTexts texts({{QMessageBox::Save, SaveAsText()}});
  if (hmqt::AskQuestion(host_.window ? host_.window() : nullptr, LoadString(57344).toStdString(), text,
                        QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save) != QMessageBox::Save)
    return false;
  return OnFileSaveAs();
}

void CVokDoc::ShowFailure(const std::string& text) {
  Log(3, "CVokDoc - " + text);
  hmqt::ShowMessage(host_.window ? host_.window() : nullptr, LoadString(57344).toStdString(), text,
                    QMessageBox::Warning);
}
