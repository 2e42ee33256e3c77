// The catalogue file as the document holds it: the lock file that marks it
// in use, the state of the file on disk when it was read or written, and
// the messages of failed saves and opens.
#include "app/CVokDoc.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "AppSupport.h"
#include "app/CVokApp.h"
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

// This process as "<pid>-<start ticks>", which a later process with the
// same id does not share.
std::string ProcessMark() {
  const std::string mark = CVokApp::TempFolderName(static_cast<long>(::getpid()));
  return mark.empty() ? std::to_string(::getpid()) : mark;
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

// Whether the owner's process has ended: only a lock of this host can be
// told to be left over, by the process mark it names.
bool Ended(const CVokDoc::LockOwner& owner) {
  if (owner.host.empty() || owner.host != merulin_app::HostName() || owner.process.empty()) return false;
  const std::size_t dash = owner.process.find('-');
  long pid = 0;
  try {
    pid = std::stol(owner.process.substr(0, dash));
  } catch (...) {
    return false;
  }
  if (dash == std::string::npos) return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  return CVokApp::TempFolderName(pid) != owner.process;
}

// The caption of the button that saves under another name.
std::string SaveAsText() { return "Speichern unter …"; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string CVokDoc::LockFileOf(const std::string& path) {
  const QFileInfo file(QString::fromStdString(path));
  return (file.absolutePath() + "/.~lock." + file.fileName() + "#").toStdString();
}

std::optional<CVokDoc::LockOwner> CVokDoc::LockedByOther(const std::string& path) const {
  const std::string lock = LockFileOf(path);
  if (lock == lockPath_) return std::nullopt;
  struct stat st {};
  if (::lstat(lock.c_str(), &st) != 0) return std::nullopt;
  LockOwner owner = ParseLock(ReadAll(lock));
  if (Ended(owner)) return std::nullopt;
  return owner;
}

bool CVokDoc::TakeLock(const std::string& path) {
  const std::string lock = LockFileOf(path);
  if (lock == lockPath_) return true;
  const std::string text = Field(UserName()) + "," + Field(merulin_app::HostName()) + "," + Now() + "," + ProcessMark() + "\n";
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::close(fd);
      if (!written) {
        ::unlink(lock.c_str());
        break;
      }
      ReleaseLock();
      lockPath_ = lock;
      return true;
    }
    if (errno != EEXIST) break;
    // One left by an ended process of this host is taken over.
    if (!Ended(ParseLock(ReadAll(lock)))) return false;
    ::unlink(lock.c_str());
  }
  Log(4, "CVokDoc::TakeLock - can not mark the catalogue in use: " + lock);
  return false;
}

void CVokDoc::ReleaseLock() {
  if (lockPath_.empty()) return;
  // Only a lock that still names this process is removed.
  if (ParseLock(ReadAll(lockPath_)).process == ProcessMark()) ::unlink(lockPath_.c_str());
  lockPath_.clear();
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
