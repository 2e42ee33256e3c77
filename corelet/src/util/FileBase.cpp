/*
 * Holds either a file's bytes or a note in the same string, with a flag that tells which of the
 * two it is.
 */
#include "corelet/FileBase.h"

#include <utility>

namespace zel {

SharedFileRead FileBase::Read(const std::string& path, int& error) {
  std::string bytes;
  const SharedFileRead read = ReadSharedFile(path, bytes, error);
  // Every other outcome drops the former content, so that it can't be taken for this file's.
  if (read == SharedFileRead::Read)
    TakeFileBytes(std::move(bytes));
  else
    Clear();
  return read;
}

void FileBase::TakeFileBytes(std::string bytes) {
  text_ = std::move(bytes);
  fileBytes_ = true;
}

void FileBase::Note(std::string text) {
  text_ = std::move(text);
  fileBytes_ = false;
}

void FileBase::Clear() {
  text_.clear();
  fileBytes_ = false;
}

}  // namespace zel
