// German texts for files that could not be written or read, for the
// messages every program shows when a save or an open fails: the reason
// in the user's words, naming the file, and for a damaged XML file the
// line and column where reading stopped.
#pragma once

#include <string>

namespace zel {
struct SaveLockOutcome;
}

namespace hmqt {

// The reason a file operation failed with this system error number, as a
// German phrase without a closing full stop ("keine Schreibberechtigung
// für diesen Ordner", "auf dem Datenträger ist kein Platz mehr", ...).
std::string FileErrorReason(int error);

// The reason the last save through the suite's save helper on this thread
// failed (zel::CFileUtility::lastSaveError and zel::lastSaveErrno).
std::string LastSaveFailureReason();

// "<what> konnte nicht gespeichert werden:\n\"<path>\"\n\n<reason>." for
// the last failed save of this thread; what is e.g. "Der Katalog".
std::string SaveFailureText(const std::string& what, const std::string& path);
// The same with a reason the caller found before saving.
std::string SaveFailureText(const std::string& what, const std::string& path, const std::string& reason);

// "die Datei ist schreibgeschützt": why a file that may not be written
// (by its permission or its immutable flag) is not saved.
std::string ReadOnlyFileReason();

// What stands at a save lock's name where no lock file this program can
// lock does ("ein harter Verweis: ...", "ein Ordner"), which counts as a
// lock held elsewhere but is no program saving; "" for a lock file (held
// by another program) or nothing.
std::string SaveLockObstacle(const std::string& lockFile);
// Why a file is not saved when another program held its save lock
// (zel::CFileSaveLock) for longer than the wait: that program saves it
// right now; the lock file is named.
std::string SaveLockBusyReason(const std::string& lockFile);
// Why a save its lock refused did not happen: another program's save held
// it too long (or something that cannot be locked stands at its name, which
// counts as such and is named), the user stopped waiting, or the lock file
// cannot be locked. "" for a lock that did not refuse.
std::string SaveLockReason(const zel::SaveLockOutcome& outcome);

// Why the XML file at path cannot be read, or "" when nothing is found
// wrong before reading: not there, a folder, not readable, empty, or a
// document whose root element is not rootTag (another program's file;
// rootTag "" takes any). The position is given where it is known.
std::string XmlFileProblem(const std::string& path, const std::string& rootTag);
// The same for a whole file's text already read.
std::string XmlTextProblem(const std::string& text, const std::string& rootTag);

// The reason the last failed read of path on this thread stopped
// (zel::lastFileReadFailure): the parser's finding in
// German with line and column; "" when no read of path failed.
std::string LastXmlReadFailureReason(const std::string& path);

// "<what> \"<path>\" konnte nicht geöffnet werden:\n\n<reason>."
std::string OpenFailureText(const std::string& what, const std::string& path, const std::string& reason);

}  // namespace hmqt
