// One product to update: its update configuration and its folders, and the
// file work of an update run (the download folder, the fetch decision, the
// check of the transfer files, the staged installation, the registration of
// the components) and of the maintainer mode (building, checking and
// extending update sets).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "../config/SetupRecord.h"
#include "FolderLock.h"

namespace freshet {

class CUpdateWorker {
 public:
  virtual ~CUpdateWorker() = default;

  CSetupRecord& Config() { return config_; }
  const std::string& GetRemoteFolder() const { return remoteFolder_; }
  void SetRemoteFolder(std::string folder) { remoteFolder_ = std::move(folder); }
  void SetInstallDir(std::string folder);
  // The installation folder (the current folder when none was set).
  const std::string& GetInstallDir();
  // installation folder + "/update", created when missing; "" (after the
  // message hook) when it cannot be created. "" as well, without a
  // message, when it, its staging or its backup folder is a symbolic link
  // or no folder: LinkedFolder() then names it.
  std::string GetDownloadDir();
  // The folder a link refused at the last GetDownloadDir or InstallUpdate
  // ("" when none was).
  const std::string& LinkedFolder() const { return linkedFolder_; }
  const std::string& DownloadDir() const { return downloadDir_; }
  void SetDownloadDir(std::string folder) { downloadDir_ = std::move(folder); }

  // Empties the file list and reads the installed "Freshet.cfg"; false when
  // it cannot be read or holds a refused path.
  bool LoadLocalConfig();
  // Reduces the file list to the entries to fetch (new on the server, or
  // another size or CRC text). False, the list unchanged, when the server's
  // file cannot be read or holds a refused path (also one of the updater's
  // own files).
  bool CompareWithServerConfig(const std::string& serverConfigPath);
  // True when the transfer file is sound and its CRC equals the CRC text.
  static bool IsAlreadyDownloaded(const std::string& transferFile, const std::string& crcText);
  // True when the transfer file of every listed entry is sound.
  bool CheckDownloadedFiles();
  // True when every ".z" file below folder is sound (a missing folder is).
  static bool CheckFramesInFolder(const std::string& folder);

  // Installs the listed files and then the fetched "Freshet.cfg": unpacks
  // them into a staging folder below the download folder, writes a journal
  // (the version and every name touched, "Freshet" too when the set brings
  // "Freshet.ex_"), then moves them into place one by one, each replaced
  // file kept as a backup. A failure rolls everything back. False when
  // nothing changed; nothing is written when the download, staging or
  // backup folder is a link (LinkedFolder() names it), when another
  // updater holds the folder's lock, or when an interrupted installation
  // found first cannot be rolled back (FailureReason() tells the latter two).
  bool InstallUpdate();
  // The start's recovery: rolls back an installation that a killed run
  // left half done (its journal is still there), and clears what a stopped
  // run left (journal temporaries, the staging and backup folders, and
  // downloads no run kept for the next). True when there was nothing to
  // do or it was rolled back; where a rollback was tried, note (when
  // given) says in German whether it succeeded, or why not (the journal
  // and the backups then stay). Call it while holding the folder's lock.
  static bool RecoverInterruptedInstall(const std::string& installDir, std::string* note = nullptr);
  // Whether an installation in installDir was left half done.
  static bool HasJournal(const std::string& installDir);
  // Locks the installation folder for as long as this worker lives, so
  // that no other updater moves files in it meanwhile (see FolderLock);
  // false, FailureReason() telling why, when another one holds it.
  bool LockInstallDir();
  // Why the last InstallUpdate or LockInstallDir failed, where the run's
  // own message does not say it ("" otherwise).
  const std::string& FailureReason() const { return failure_; }
  // What the start's recovery told (empty when it found nothing), for the
  // first page and the log.
  const std::string& RecoveryNote() const { return recoveryNote_; }
  void SetRecoveryNote(std::string note) { recoveryNote_ = std::move(note); }
  // Marks the download folder as kept for the next run (a broken-off
  // transfer), so that the next start does not clear it.
  void KeepDownloadsForTheNextRun();
  // Removes the download folder with everything fetched into it; kept
  // (false) while a journal still needs its backups, or when it is a link.
  bool ClearDownloads();
  // Registers each shared library directly in the installation folder that
  // exports DllRegisterServer, through regsvr; false when one fails.
  bool RegisterComponents();
  void SetRegsvrPath(std::string path) { regsvrPath_ = std::move(path); }
  // The regsvr RegisterComponents runs: the one set, else that of the
  // installation folder.
  std::string RegsvrPath();

  // Maintainer mode: the source folder is the installation folder, the
  // output folder the download folder. The updater's own files of the
  // source folder (UpdaterRunFile) and a stale "Freshet.ex_" there stay
  // out of the set; the updater itself goes in as "\Freshet.ex_".
  bool DeepCheckDirectory(const std::string& relative, const std::string& source);
  // Lists the file and compresses it into the output folder; sourcePath
  // is where its content comes from when not from its own path below the
  // source folder.
  bool AddFileEntry(const std::string& relativeConfigPath, std::int64_t size, const std::string& sourcePath = "");
  std::string CheckSetup();
  bool AddFileToSetup(const std::string& path);

  // Message boxes and questions of the operations (none by default, the
  // question then answers no).
  std::function<void(const std::string&)> onMessage;
  std::function<bool(const std::string&)> onQuestion;
  // Called before the k-th move of an installation (0-based); false fails
  // that move (tests).
  std::function<bool(int)> moveHook;
  // The steps of the k-th move, each called before it is taken (Moved
  // after the rename, Committed with k = the number of moves after the
  // journal is gone): tests stop the process there.
  enum class InstallStep { Backup, Rename, Moved, Committed };
  std::function<void(int, InstallStep)> stepHook;
  // Asked after the journal is written, right before the first file
  // moves; false ends the installation with nothing moved.
  std::function<bool()> beforeMoves;

 private:
  void Message(const std::string& text) const {
    if (onMessage) onMessage(text);
  }

  CSetupRecord config_;
  std::string remoteFolder_;
  std::string installDir_;
  std::string downloadDir_;
  std::string linkedFolder_;
  std::string regsvrPath_;
  std::string failure_;
  std::string recoveryNote_;
  std::unique_ptr<FolderLock> lock_;
  bool downloadDirFailureTold_ = false;
};

// Every PATH of the record is a confined relative path.
bool AllPathsConfined(const CSetupRecord& record);
// The first PATH of the record that names one of the updater's own files
// in the installation folder (UpdaterRunFile), "" when none does: a set
// that lists one is refused.
std::string ListedUpdaterRunFile(const CSetupRecord& record);
// Reads the CRC text as strtoul reads it in base 16.
std::uint32_t CrcFromText(const std::string& text);
// The CRC as lower-case hex without leading zeros.
std::string CrcToText(std::uint32_t crc);
// Whether a shared library's dynamic symbol table defines name (read from
// the ELF file, nothing of the library is run).
bool LibraryExports(const std::string& path, const char* name);

}  // namespace freshet
