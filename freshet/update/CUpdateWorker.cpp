#include "CUpdateWorker.h"

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "../transfer/ZFrameFile.h"
#include "FileOps.h"

extern char** environ;

namespace freshet {

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfigName = "Freshet.cfg";
constexpr const char* kJournalName = ".freshet-journal";
constexpr const char* kStagingName = ".staging";
constexpr const char* kBackupName = ".backup";
// Marks downloads a run kept for the next one (its connection was lost).
constexpr const char* kResumeName = ".resume";
constexpr const char* kUpdaterName = "Freshet";
constexpr const char* kDeliveredUpdater = "Freshet.ex_";
constexpr auto kRegistrationLimit = std::chrono::seconds(60);

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  text.remove_prefix(text.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) !=
        std::toupper(static_cast<unsigned char>(tail[i])))
      return false;
  return true;
}

std::string Parent(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::vector<fs::directory_entry> SortedEntries(const std::string& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) entries.push_back(e);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return entries;
}

// The first of the download folder, its staging and its backup folder
// that is a symbolic link or no folder; "" when none is. Everything the
// run writes goes below these three.
std::string LinkedDownloadFolder(const std::string& dl) {
  const fs::path path(dl);
  const std::string parent = path.parent_path().string();
  const std::string name = path.filename().string();
  for (const char* sub : {kStagingName, kBackupName}) {
    std::string linked = LinkOnTheWay(parent, name + "/" + sub, true);
    if (!linked.empty()) return linked;
  }
  return "";
}

struct JournalItem {
  bool hadOriginal;
  std::string rel;
};

// The journal of an installation: "V <product and service pack>" and one
// line for each name the installation touches, "B <path>" where a file
// stood before (its backup lies in the backup folder) and "N <path>" where
// none did. False when a line names a path that is not a confined
// relative path.
bool ReadJournal(const std::string& path, std::vector<JournalItem>& items, std::string& version,
                 std::string& refused) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 2 && line[0] == 'V' && line[1] == ' ') version = line.substr(2);
    if (line.size() < 2 || (line[0] != 'B' && line[0] != 'N') || line[1] != ' ') continue;
    if (!RelativeConfigPath("\\" + line.substr(2))) {
      refused = line.substr(2);
      return false;
    }
    items.push_back({line[0] == 'B', line.substr(2)});
  }
  return true;
}

// The journal's temporaries of a write that a stop broke off.
void RemoveJournalTemporaries(const std::string& installDir) {
  const std::string prefix = std::string(kJournalName) + ".";
  for (const auto& e : SortedEntries(installDir)) {
    const std::string name = e.path().filename().string();
    std::error_code ec;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        !e.is_directory(ec))
      std::remove(e.path().c_str());
  }
}

// The mode a file new in the folder gets: a program (an ELF executable, or
// a script) can be started, everything else is read and written.
mode_t NewFileMode(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0644;
  Elf64_Ehdr eh{};
  const ssize_t n = ::pread(fd, &eh, sizeof eh, 0);
  bool program = n >= 2 && std::memcmp(&eh, "#!", 2) == 0;
  if (n == static_cast<ssize_t>(sizeof eh) && std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 &&
      eh.e_ident[EI_CLASS] == ELFCLASS64) {
    // A position-independent executable is ET_DYN like a library, but asks
    // for a program interpreter.
    program = eh.e_type == ET_EXEC;
    for (int i = 0; !program && eh.e_type == ET_DYN && i < eh.e_phnum && i < 256; ++i) {
      Elf64_Phdr ph{};
      if (eh.e_phentsize != sizeof ph ||
          ::pread(fd, &ph, sizeof ph, static_cast<off_t>(eh.e_phoff + static_cast<std::uint64_t>(i) * sizeof ph)) !=
              static_cast<ssize_t>(sizeof ph))
        break;
      program = ph.p_type == PT_INTERP;
    }
  }
  ::close(fd);
  return program ? 0755 : 0644;
}

// Keeps the installed file at target under saved and leaves target where
// it is: a hard link, or where the file system has none, a copy that
// reaches its name only when complete. So the old file stands at its name
// until the new one is renamed over it, and a backup found under its name
// is always whole.
bool KeepBackup(const std::string& target, const std::string& saved) {
  std::remove(saved.c_str());
  if (::link(target.c_str(), saved.c_str()) == 0) return true;
  const std::string part = saved + ".part";
  std::remove(part.c_str());
  std::error_code ec;
  fs::copy_file(target, part, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::remove(part.c_str());
    return false;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) ::chmod(part.c_str(), st.st_mode & 07777);
  SyncPath(part);
  if (std::rename(part.c_str(), saved.c_str()) != 0) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}

// The sentence that names an interrupted installation.
std::string Interrupted(const std::string& version) {
  return "Eine unterbrochene Installation" + (version.empty() ? std::string() : " von " + version);
}

// Undoes the moves the journal of installDir announced, whatever mix of old
// and new files a stop left: every backup is renamed back over its name (the
// name never misses a file, and a backup that is still the installed file
// itself changes nothing), every new file that reached its place is removed.
// Each item is checked as the installation checks it (inside the folder, no
// link on the way), and nothing is done when one fails. Where a restore
// fails, the journal and the backups stay for the next start. note tells
// what was done, in German.
bool RollBack(const std::string& installDir, std::string& note) {
  const std::string journal = JoinPath(installDir, kJournalName);
  const std::string update = JoinPath(installDir, "update");
  const std::string staging = JoinPath(update, kStagingName);
  const std::string backup = JoinPath(update, kBackupName);
  const std::string kept = "\r\nDas Installationsprotokoll " + journal + " und die Sicherungen in " + backup +
                           " bleiben erhalten; Freshet installiert nichts, bis die Rücknahme gelingt.";
  std::vector<JournalItem> items;
  std::string version, refused;
  const bool read = ReadJournal(journal, items, version, refused);
  const std::string failed = Interrupted(version) + " wurde gefunden, konnte aber nicht zurückgenommen werden: ";
  // Backups taken from behind a link would bring foreign files into the
  // installation: the journal then stays until the folder is mended.
  const std::string linked = LinkedDownloadFolder(update);
  if (!linked.empty()) {
    note = failed + linked + " ist ein symbolischer Link oder kein Verzeichnis." + kept;
    return false;
  }
  if (!read) {
    note = failed + "das Protokoll nennt einen Pfad außerhalb des Programmordners (" + refused + ")." + kept;
    return false;
  }
  for (const JournalItem& item : items) {
    std::string link = LinkOnTheWay(installDir, item.rel, false);
    if (link.empty()) link = LinkOnTheWay(backup, item.rel, false);
    if (link.empty()) link = LinkOnTheWay(staging, item.rel, false);
    struct stat st {};
    if (link.empty() && ::lstat(JoinPath(installDir, item.rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      link = JoinPath(installDir, item.rel);
    if (!link.empty()) {
      note = failed + "das Protokoll nennt " + item.rel + ", aber " + link +
             " ist ein symbolischer Link oder ein Verzeichnis." + kept;
      return false;
    }
  }
  std::string failure;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const std::string target = JoinPath(installDir, it->rel);
    if (it->hadOriginal) {
      const std::string saved = JoinPath(backup, it->rel);
      if (!FileExists(saved)) continue;
      if (std::rename(saved.c_str(), target.c_str()) == 0)
        SyncPath(Parent(target));
      else if (failure.empty())
        failure = target + ": " + ReasonText(errno);
    } else if (FileExists(target) && !FileExists(JoinPath(staging, it->rel))) {
      if (std::remove(target.c_str()) == 0)
        SyncPath(Parent(target));
      else if (errno != ENOENT && failure.empty())
        failure = target + ": " + ReasonText(errno);
    }
  }
  if (!failure.empty()) {
    note = failed + failure + "." + kept;
    return false;
  }
  if (std::remove(journal.c_str()) != 0 && errno != ENOENT) {
    note = failed + journal + ": " + ReasonText(errno) + ".";
    return false;
  }
  SyncPath(installDir);
  DeleteDirectoryTree(staging);
  DeleteDirectoryTree(backup);
  note = Interrupted(version) + " wurde gefunden und zurückgenommen.";
  return true;
}

// Runs program with args and waits at most limit; its exit code, or -1.
int RunAndWait(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + kRegistrationLimit;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

bool AllPathsConfined(const CSetupRecord& record) {
  const CFileListRecord& files = record.GetFiles();
  for (int i = 0; i < files.GetCount(); ++i)
    if (!RelativeConfigPath(files.At(i).GetPath())) return false;
  return true;
}

std::string ListedUpdaterRunFile(const CSetupRecord& record) {
  const CFileListRecord& files = record.GetFiles();
  for (int i = 0; i < files.GetCount(); ++i) {
    const auto rel = RelativeConfigPath(files.At(i).GetPath());
    if (rel && UpdaterRunFile(*rel)) return files.At(i).GetPath();
  }
  return "";
}

std::uint32_t CrcFromText(const std::string& text) {
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

std::string CrcToText(std::uint32_t crc) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(crc));
  return buf;
}

bool LibraryExports(const std::string& path, const char* name) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool found = false;
  Elf64_Ehdr eh{};
  auto readAt = [&](void* buf, std::size_t n, std::uint64_t off) {
    return off <= static_cast<std::uint64_t>(st.st_size) &&
           n <= static_cast<std::uint64_t>(st.st_size) - off &&
           ::pread(fd, buf, n, static_cast<off_t>(off)) == static_cast<ssize_t>(n);
  };
  if (::fstat(fd, &st) == 0 && readAt(&eh, sizeof eh, 0) &&
      std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 && eh.e_ident[EI_CLASS] == ELFCLASS64 &&
      eh.e_shentsize == sizeof(Elf64_Shdr) && eh.e_shnum < 4096) {
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (readAt(sections.data(), sections.size() * sizeof(Elf64_Shdr), eh.e_shoff)) {
      for (const auto& sh : sections) {
        if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= sections.size() ||
            sh.sh_entsize != sizeof(Elf64_Sym) || sh.sh_size > (64u << 20))
          continue;
        const Elf64_Shdr& strtab = sections[sh.sh_link];
        if (strtab.sh_size > (64u << 20)) continue;
        std::vector<Elf64_Sym> syms(sh.sh_size / sizeof(Elf64_Sym));
        std::string strings(strtab.sh_size, '\0');
        if (!readAt(syms.data(), syms.size() * sizeof(Elf64_Sym), sh.sh_offset) ||
            !readAt(strings.data(), strings.size(), strtab.sh_offset))
          continue;
        for (const auto& sym : syms) {
          if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strings.size()) continue;
          if (std::strcmp(strings.c_str() + sym.st_name, name) == 0) found = true;
        }
      }
    }
  }
  ::close(fd);
  return found;
}

void CUpdateWorker::SetInstallDir(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  installDir_ = std::move(folder);
}

const std::string& CUpdateWorker::GetInstallDir() {
  if (installDir_.empty()) {
    std::error_code ec;
    installDir_ = fs::current_path(ec).string();
  }
  return installDir_;
}

std::string CUpdateWorker::GetDownloadDir() {
  downloadDir_ = JoinPath(GetInstallDir(), "update");
  linkedFolder_ = LinkedDownloadFolder(downloadDir_);
  if (!linkedFolder_.empty()) {
    downloadDir_.clear();
    return downloadDir_;
  }
  int error = 0;
  if (!DirectoryExists(downloadDir_) && !CreateDirectoryPath(downloadDir_, &error)) {
    // Told once, however often the run asks for the folder.
    if (!downloadDirFailureTold_)
      Message("Fehler bei Anlegen des Update-Verzeichnis: " + downloadDir_ + "\n" + ReasonText(error) + ".");
    downloadDirFailureTold_ = true;
    downloadDir_.clear();
  }
  return downloadDir_;
}

bool CUpdateWorker::LoadLocalConfig() {
  config_.GetFiles().RemoveAll();
  return ReadSetupFile(config_, JoinPath(GetInstallDir(), kConfigName)) && AllPathsConfined(config_);
}

bool CUpdateWorker::CompareWithServerConfig(const std::string& serverConfigPath) {
  CSetupRecord server;
  if (!ReadSetupFile(server, serverConfigPath) || !AllPathsConfined(server) ||
      !ListedUpdaterRunFile(server).empty())
    return false;
  CFileListRecord& mine = config_.GetFiles();
  CFileListRecord& theirs = server.GetFiles();
  for (int i = theirs.GetCount() - 1; i >= 0; --i) {
    const CFileRecord& entry = theirs.At(i);
    int index = -1;
    CFileRecord* own = mine.FindByPath(entry.GetPath(), &index);
    if (own == nullptr) {
      mine.AddCopy(entry);
    } else if (own->GetFileSize() == entry.GetFileSize()) {
      if (own->GetCrc() != entry.GetCrc())
        own->SetCrc(entry.GetCrc());
      else
        mine.RemoveAt(index);
    }
  }
  for (int i = mine.GetCount() - 1; i >= 0; --i)
    if (theirs.FindByPath(mine.At(i).GetPath()) == nullptr) mine.RemoveAt(i);
  return true;
}

bool CUpdateWorker::IsAlreadyDownloaded(const std::string& transferFile, const std::string& crcText) {
  if (!FileExists(transferFile)) return false;
  std::uint32_t crc = 0;
  return CheckCRC32on(transferFile, crc) && crc == CrcFromText(crcText);
}

bool CUpdateWorker::CheckDownloadedFiles() {
  const std::string dl = downloadDir_.empty() ? GetDownloadDir() : downloadDir_;
  if (dl.empty()) return false;
  const CFileListRecord& files = config_.GetFiles();
  for (int i = 0; i < files.GetCount(); ++i) {
    const auto rel = RelativeConfigPath(files.At(i).GetPath());
    std::uint32_t crc = 0;
    if (!rel || !CheckCRC32on(JoinPath(dl, *rel + ".z"), crc)) return false;
  }
  return true;
}

bool CUpdateWorker::CheckFramesInFolder(const std::string& folder) {
  if (!DirectoryExists(folder)) return true;
  for (const auto& e : SortedEntries(folder)) {
    std::error_code ec;
    if (e.is_directory(ec)) {
      if (!CheckFramesInFolder(e.path().string())) return false;
    } else if (EndsWithNoCase(e.path().filename().string(), ".z")) {
      std::uint32_t crc = 0;
      if (!CheckCRC32on(e.path().string(), crc)) return false;
    }
  }
  return true;
}

bool CUpdateWorker::InstallUpdate() {
  const std::string install = GetInstallDir();
  const std::string dl = downloadDir_.empty() ? GetDownloadDir() : downloadDir_;
  if (dl.empty() || !DirectoryExists(install)) return false;
  const std::string staging = JoinPath(dl, kStagingName);
  const std::string backup = JoinPath(dl, kBackupName);
  const std::string journal = JoinPath(install, kJournalName);
  linkedFolder_ = LinkedDownloadFolder(dl);
  if (!linkedFolder_.empty()) return false;
  failure_.clear();
  if (!LockInstallDir()) return false;
  // An installation a stop left half done is undone first; where that
  // fails, its journal and backups are kept and nothing is installed.
  if (HasJournal(install)) {
    std::string note;
    if (!RollBack(install, note)) {
      failure_ = note;
      return false;
    }
    recoveryNote_ = note;
  }
  RemoveJournalTemporaries(install);
  DeleteDirectoryTree(staging);
  DeleteDirectoryTree(backup);

  // Unpack into the staging folder: nothing of the installation changes yet.
  std::vector<std::string> items;
  std::set<std::string> seen;
  const CFileListRecord& files = config_.GetFiles();
  bool ok = true;
  for (int i = 0; ok && i < files.GetCount(); ++i) {
    const auto rel = RelativeConfigPath(files.At(i).GetPath());
    if (!rel || *rel == kConfigName) {
      ok = rel.has_value();
      continue;
    }
    // The installation's own lock and journal are never replaced by a
    // set's file: a new lock file would end the lock in the middle of the run.
    if (*rel == kLockFile || rel->rfind(kJournalName, 0) == 0) continue;
    if (!seen.insert(*rel).second) continue;
    const std::string staged = JoinPath(staging, *rel);
    ok = NoLinkOnTheWay(install, *rel) && NoLinkOnTheWay(staging, *rel) &&
         NoLinkOnTheWay(dl, *rel) && CreateDirectoryPath(Parent(staged)) &&
         UncompressFrames(staged, JoinPath(dl, *rel + ".z"));
    items.push_back(*rel);
  }
  ok = ok && CopyFileChecked(JoinPath(staging, kConfigName), JoinPath(dl, kConfigName), true);
  items.push_back(kConfigName);
  // The updater's own new version arrives as "Freshet.ex_", which Merulin
  // puts over "Freshet" at its start. The installation keeps a backup of
  // "Freshet" too (nothing is moved over it), so that a rollback restores
  // the updater that belongs to the old files whatever happened to it.
  std::set<std::string> backupOnly;
  const auto delivered = std::find(items.begin(), items.end(), std::string(kDeliveredUpdater));
  struct stat updater {};
  if (delivered != items.end() && seen.count(kUpdaterName) == 0 &&
      ::lstat(JoinPath(install, kUpdaterName).c_str(), &updater) == 0 && S_ISREG(updater.st_mode)) {
    items.insert(delivered, kUpdaterName);
    backupOnly.insert(kUpdaterName);
  }
  // The version installed, for the message of a rollback.
  CSetupRecord offered;
  std::string text;
  if (ReadSetupFile(offered, JoinPath(dl, kConfigName)))
    text = "V " + offered.GetAppName() + " Service Pack " +
           (offered.GetServicePack().empty() ? std::string("(keines)") : offered.GetServicePack()) + "\n";
  for (const auto& rel : items) {
    struct stat st {};
    const std::string target = JoinPath(install, rel);
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) ok = false;
    text += (exists ? "B " : "N ") + rel + "\n";
  }
  if (!ok || !SaveFileAtomically(journal, text)) {
    RemoveJournalTemporaries(install);
    DeleteDirectoryTree(staging);
    return false;
  }
  // The journal's name reaches the disk before any move that relies on it.
  SyncPath(install);
  // The last look before the first file moves (a program may have started
  // since the run began); nothing has moved yet when it says no.
  if (beforeMoves && !beforeMoves()) ok = false;

  // Move into place. A replaced file is first kept in the backup folder
  // beside itself (a hard link), then the new file is renamed over it: at
  // every moment the old or the new file stands at each name, so a stop at
  // any point leaves a folder whose programs start and whose journal the
  // next start rolls back.
  for (std::size_t k = 0; ok && k < items.size(); ++k) {
    const std::string& rel = items[k];
    const std::string target = JoinPath(install, rel);
    const std::string staged = JoinPath(staging, rel);
    const int move = static_cast<int>(k);
    if (moveHook && !moveHook(move)) {
      ok = false;
      break;
    }
    if (stepHook) stepHook(move, InstallStep::Backup);
    struct stat st {};
    mode_t mode = 0;
    if (::lstat(target.c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
      const std::string saved = JoinPath(backup, rel);
      ok = NoLinkOnTheWay(backup, rel) && CreateDirectoryPathDurably(Parent(saved)) && KeepBackup(target, saved);
      if (ok) SyncPath(Parent(saved));
    }
    if (backupOnly.count(rel) != 0) continue;
    if (mode == 0) mode = NewFileMode(staged);
    if (ok && stepHook) stepHook(move, InstallStep::Rename);
    ok = ok && CreateDirectoryPathDurably(Parent(target)) && ::chmod(staged.c_str(), mode) == 0;
    if (ok) SyncPath(staged);
    ok = ok && std::rename(staged.c_str(), target.c_str()) == 0;
    if (ok) {
      SyncPath(Parent(target));
      if (stepHook) stepHook(move, InstallStep::Moved);
    }
  }
  if (!ok) {
    std::string note;
    if (!RollBack(install, note)) failure_ = note;
    return false;
  }
  // Removing the journal commits the installation.
  std::remove(journal.c_str());
  SyncPath(install);
  if (stepHook) stepHook(static_cast<int>(items.size()), InstallStep::Committed);
  DeleteDirectoryTree(backup);
  DeleteDirectoryTree(staging);
  return true;
}

bool CUpdateWorker::RecoverInterruptedInstall(const std::string& installDir, std::string* note) {
  std::string told;
  if (note) note->clear();
  if (FileExists(JoinPath(installDir, kJournalName))) {
    const bool done = RollBack(installDir, told);
    if (note) *note = told;
    if (!done) return false;
  }
  RemoveJournalTemporaries(installDir);
  // Without a journal nothing in them is needed: a run stopped before its
  // moves began, or after its commit, left them. The downloads go too,
  // unless a run that lost its connection kept them for the next one.
  const std::string update = JoinPath(installDir, "update");
  if (DirectoryExists(update) && LinkedDownloadFolder(update).empty()) {
    if (!FileExists(JoinPath(update, kResumeName))) {
      DeleteDirectoryTree(update);
      return true;
    }
    for (const char* sub : {kStagingName, kBackupName}) {
      const std::string folder = JoinPath(update, sub);
      if (FileExists(folder)) DeleteDirectoryTree(folder);
    }
  }
  return true;
}

bool CUpdateWorker::LockInstallDir() {
  if (lock_) return true;
  auto lock = std::make_unique<FolderLock>(GetInstallDir());
  if (lock->GetState() == FolderLock::State::Busy || lock->GetState() == FolderLock::State::Failed) {
    failure_ = lock->Refusal();
    return false;
  }
  lock_ = std::move(lock);
  return true;
}

void CUpdateWorker::KeepDownloadsForTheNextRun() {
  const std::string update = JoinPath(GetInstallDir(), "update");
  struct stat st {};
  if (::lstat(update.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && LinkedDownloadFolder(update).empty())
    SaveFileAtomically(JoinPath(update, kResumeName), "");
}

bool CUpdateWorker::HasJournal(const std::string& installDir) {
  return FileExists(JoinPath(installDir, kJournalName));
}

bool CUpdateWorker::ClearDownloads() {
  const std::string install = GetInstallDir();
  const std::string update = JoinPath(install, "update");
  // A journal still needs the backups below the download folder.
  if (HasJournal(install)) return false;
  struct stat st {};
  if (::lstat(update.c_str(), &st) != 0) return true;
  // A link is left alone, and so is a folder with links where the run
  // writes (the run refused it; the administrator is to look at it).
  if (!S_ISDIR(st.st_mode) || !LinkedDownloadFolder(update).empty()) return false;
  return DeleteDirectoryTree(update);
}

std::string CUpdateWorker::RegsvrPath() {
  return regsvrPath_.empty() ? JoinPath(GetInstallDir(), "regsvr") : regsvrPath_;
}

bool CUpdateWorker::RegisterComponents() {
  const std::string install = GetInstallDir();
  if (!DirectoryExists(install)) return false;
  const std::string regsvr = RegsvrPath();
  bool ok = true;
  for (const auto& e : SortedEntries(install)) {
    std::error_code ec;
    const std::string name = e.path().filename().string();
    const bool library = name.size() > 3 && (EndsWithNoCase(name, ".so") ||
                                             name.find(".so.") != std::string::npos);
    if (!library || !e.is_regular_file(ec) || !LibraryExports(e.path().string(), "DllRegisterServer"))
      continue;
    if (RunAndWait(regsvr, {"-s", fs::absolute(e.path()).string()}) != 0) ok = false;
  }
  return ok;
}

bool CUpdateWorker::DeepCheckDirectory(const std::string& relative, const std::string& source) {
  if (!DirectoryExists(source)) return false;
  std::string relFolder = relative;
  for (char& c : relFolder)
    if (c == '\\') c = '/';
  const std::string output = downloadDir_ + relFolder;
  if (!CreateDirectoryPath(output)) return false;
  // An unlisted, unsigned copy of the updater that earlier builds put
  // beside its transfer file goes.
  if (relative.empty()) std::remove(JoinPath(output, "Freshet.ex_").c_str());
  for (const auto& e : SortedEntries(source)) {
    const std::string name = e.path().filename().string();
    const std::string absolute = source + "/" + name;
    const std::string rel = relative + "\\" + name;
    std::error_code ec;
    // The updater's log, key, downloads, journal, lock and temporaries in
    // the folder are the installation's, and a "Freshet.ex_" there is a
    // delivery not yet put in place: the set makes its own from the
    // updater itself.
    std::string ownRel = rel.substr(1);
    for (char& c : ownRel)
      if (c == '\\') c = '/';
    if (UpdaterRunFile(ownRel) || ownRel == "Freshet.ex_") continue;
    if (e.is_directory(ec)) {
      if (EndsWithNoCase(absolute, "USERDATA")) continue;
      if (!DeepCheckDirectory(rel, absolute)) return false;
      continue;
    }
    if (EndsWithNoCase(rel, kConfigName) || EndsWithNoCase(rel, "Freshet.sig")) continue;
    if (name == "Freshet" || EndsWithNoCase(absolute, "FRESHET.EXE")) {
      // The updater cannot replace itself while it runs: it comes as
      // "Freshet.ex_", listed and signed like every file (only its
      // transfer file is in the set), and is put in place after the
      // installation.
      if (!AddFileEntry(relative + "\\Freshet.ex_", static_cast<std::int64_t>(e.file_size(ec)), absolute))
        return false;
      continue;
    }
    if (!RelativeConfigPath(rel) || rel.find('<') != std::string::npos) {
      Message("Der Pfad kann im Setup nicht gespeichert werden: " + absolute);
      return false;
    }
    if (!AddFileEntry(rel, static_cast<std::int64_t>(e.file_size(ec)))) return false;
  }
  return true;
}

bool CUpdateWorker::AddFileEntry(const std::string& relativeConfigPath, std::int64_t size,
                                 const std::string& sourcePath) {
  CFileRecord& entry = config_.GetFiles().AddNew();
  entry.SetPath(relativeConfigPath);
  entry.SetFileSize(static_cast<int>(size));
  const auto rel = RelativeConfigPath(relativeConfigPath);
  if (!rel) return false;
  std::uint64_t raw = 0, packed = 0;
  std::uint32_t crc = 0;
  const std::string target = JoinPath(downloadDir_, *rel + ".z");
  if (!CreateDirectoryPath(Parent(target)) ||
      !CompressToFrames(sourcePath.empty() ? JoinPath(GetInstallDir(), *rel) : sourcePath, target, raw, packed,
                        crc))
    return false;
  entry.SetCrc(CrcToText(crc));
  return true;
}

std::string CUpdateWorker::CheckSetup() {
  std::string report;
  const CFileListRecord& files = config_.GetFiles();
  for (int i = files.GetCount() - 1; i >= 0; --i) {
    const CFileRecord& entry = files.At(i);
    const auto rel = RelativeConfigPath(entry.GetPath());
    std::string path = rel ? JoinPath(GetInstallDir(), *rel) : GetInstallDir() + entry.GetPath();
    // The updater's delivery is made from the updater itself.
    if (rel && *rel == "Freshet.ex_" && !FileExists(path)) path = JoinPath(GetInstallDir(), "Freshet");
    report += path + "\t";
    std::uint32_t crc = 0;
    if (!rel || !FileExists(path))
      report += "not found.";
    else if (!FileCrc32(path, crc))
      report += "CRC calculation failed.";
    else if (crc == CrcFromText(entry.GetCrc()))
      report += "OK.";
    else
      report += "--------------   CRC failed -----------";
    report += "\n";
  }
  return report;
}

bool CUpdateWorker::AddFileToSetup(const std::string& path) {
  const std::string install = GetInstallDir();
  std::string relConfig;
  if (path.size() > install.size() + 1 && path.compare(0, install.size(), install) == 0 &&
      path[install.size()] == '/') {
    relConfig = "\\" + path.substr(install.size() + 1);
    for (char& c : relConfig)
      if (c == '/') c = '\\';
  }
  if (relConfig.empty() || !RelativeConfigPath(relConfig)) {
    Message("Die einzufügende Datei muss im angegebenen Programmordner stehen");
    return false;
  }
  if (UpdaterRunFile(*RelativeConfigPath(relConfig))) {
    Message("Die Datei " + path + " gehört Freshet selbst (Protokoll, Schlüssel, Downloads oder "
            "Zwischendateien) und kommt in kein Setup.");
    return false;
  }
  int index = -1;
  if (config_.GetFiles().FindByPath(relConfig, &index) != nullptr) {
    if (!onQuestion ||
        !onQuestion("Die angegebene Datei ist bereits im Setup enthalten!\n\n               Aktualisieren?"))
      return false;
    config_.GetFiles().RemoveAt(index);
  }
  downloadDir_ = install + "_z";
  if (!FileExists(path)) {
    Message(path + " datei nicht gefunden.");
    return false;
  }
  std::error_code ec;
  if (AddFileEntry(relConfig, static_cast<std::int64_t>(fs::file_size(path, ec)))) {
    Message("Hinzufügen OK. Komprimierte Datei und Setup kann auf den Server gesetellt werden.");
    return true;
  }
  Message(path + " hinzufügen ist gescheitert");
  return false;
}

}  // namespace freshet
