// File and folder helpers. Paths are UTF-8 and joined with "/".
//
// saveFile is the one way the suite writes a file a user may lose work in:
// the content goes to a temporary file in the target's folder, is flushed to
// disk (fsync) and then renamed over the target, so a failed save leaves the
// previous file as it was and removes the temporary file. The temporary
// file is written unnamed where the file system allows (O_TMPFILE) and gets
// its short fixed name (".hm<hash>.tmp") only for the rename, so a save
// killed at any moment leaves at most one temporary file per target, which
// the next save of that target removes. A symbolic link as target is
// followed: the file it points to is replaced, the link stays. The
// replaced file keeps its permission bits (and its owner when root saves);
// a file the caller may not write is refused and left alone.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace zel {

class CFileUtility {
 public:
  // True when path names a regular file (links followed).
  static bool existFile(const std::string& path);
  // True when path names a folder (links followed).
  static bool existDirectory(const std::string& path);
  // Makes the folder with its missing parents; true when it exists
  // afterwards.
  static bool createDirectory(const std::string& path);
  // Removes everything inside the folder; the folder itself stays. True
  // when it is empty afterwards.
  static bool cleanDirectory(const std::string& path);
  // Copies a regular file; an existing target is replaced only with
  // overwrite. The copy is written like saveFile, so a failed copy never
  // truncates an existing target. True on success.
  static bool copyFile(const std::string& source, const std::string& target, bool overwrite);
  // Removes a file (not a folder); true when it is gone afterwards.
  static bool deleteFile(const std::string& path);
  // Replaces each character that may not stand in a file name
  // ("\\ / : * ? \" < > |" and control characters) by '_'. The buffer is
  // changed in place and returned.
  static std::string& cleanFileName(std::string& buffer);

  // Writes content to path through a temporary file in the same folder,
  // fsync and rename. An existing target keeps its permission bits. True on
  // success; on failure the target is untouched.
  static bool saveFile(const std::string& path, std::string_view content);
  // The same, the content produced by writer; writer returning false (or
  // the stream going bad) counts as a failure and nothing is replaced.
  static bool saveFile(const std::string& path,
                       const std::function<bool(std::ostream&)>& writer);
  // Why the last failed save of this thread failed (file and reason).
  static const std::string& lastSaveError();

  // Copies the file at path to "<path>.bak", or when that exists to the
  // first free of "<path>.bak.1", "<path>.bak.2", ...; an existing file is
  // never overwritten. True with the copy's name in backup; false with
  // errno telling why (a test's write fault, WriteFaults::write, is
  // asked with "<path>.bak" before the copy is written).
  static bool keepBackup(const std::string& path, std::string& backup);

  // A file name's hash (64-bit FNV-1a) as 16 hexadecimal digits, for the
  // short names the suite derives from a file's name (the temporary file
  // of a save, a lock beside a long name): the same in every program.
  static std::string nameHash(const std::string& name);
};

}  // namespace zel
