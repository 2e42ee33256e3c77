/*
 * Maps the update configuration to and from XML. When reading, XmlDocument asks LookupChild for
 * the handler of a child element and fills what it gets back; when writing, the WriteChildren
 * functions put the elements out in a fixed order and stop at the first failure. File entries are
 * found by a key computed from the path on demand, which must be dropped whenever the path
 * changes.
 */
#include "SetupRecord.h"

#include <cctype>

namespace freshet {

namespace {
constexpr const char* kVersion = "1.0";
constexpr const char* kRootTag = "SETUP";
}  // namespace

void CFileRecord::SetPath(std::string_view path) {
  path_.value = path;
  key_.clear();
}

std::string CFileRecord::KeyOf(std::string_view path) {
  std::string key(path);
  for (char& c : key) {
    const auto u = static_cast<unsigned char>(c);
    // Works byte by byte, so a UTF-8 letter of two bytes gives "__". Different paths can share a
    // key: "a-b.dll" and "a_b.dll" both give "A_B_DLL".
    if (u >= 128 || !(std::isalnum(u) || u == '_'))
      c = '_';
    else
      c = static_cast<char>(std::toupper(u));
  }
  return key;
}

const std::string& CFileRecord::GetKey() const {
  if (key_.empty()) key_ = KeyOf(path_.value);
  return key_;
}

XmlElementHandler* CFileRecord::LookupChild(std::string_view name) {
  if (name == "PATH") {
    // The reader fills path_ directly, without SetPath, so the kept key is dropped here.
    key_.clear();
    return &path_;
  }
  if (name == "CRC") return &crc_;
  if (name == "FILESIZE") return &size_;
  return nullptr;
}

bool CFileRecord::WriteChildren(std::string& out, int depth) const {
  return path_.Write(out, "PATH", depth) && crc_.Write(out, "CRC", depth) &&
         size_.Write(out, "FILESIZE", depth);
}

CFileRecord& CFileListRecord::AddNew() {
  // Entries are held by pointer, so references handed out earlier stay valid when the vector
  // grows.
  files_.push_back(std::make_unique<CFileRecord>());
  return *files_.back();
}

CFileRecord& CFileListRecord::AddCopy(const CFileRecord& entry) {
  CFileRecord& copy = AddNew();
  copy.SetPath(entry.GetPath());
  copy.SetCrc(entry.GetCrc());
  copy.SetFileSize(entry.GetFileSize());
  return copy;
}

bool CFileListRecord::RemoveAt(int index) {
  if (index < 0 || index >= GetCount()) return false;
  files_.erase(files_.begin() + index);
  return true;
}

CFileRecord* CFileListRecord::FindByPath(std::string_view path, int* index) {
  const std::string key = CFileRecord::KeyOf(path);
  if (index) *index = -1;
  // Searched from the end, so with keys A, B, A a search for A gives index 2.
  for (int i = GetCount() - 1; i >= 0; --i) {
    if (files_[static_cast<std::size_t>(i)]->GetKey() == key) {
      if (index) *index = i;
      return files_[static_cast<std::size_t>(i)].get();
    }
  }
  return nullptr;
}

std::int64_t CFileListRecord::TotalFileSize() const {
  std::int64_t total = 0;
  for (const auto& f : files_) total += f->GetFileSize();
  return total;
}

XmlElementHandler* CFileListRecord::LookupChild(std::string_view name) {
  // Each FILE element appends an entry, so a second read into the same record adds to the list.
  if (name == "FILE") return &AddNew();
  return nullptr;
}

bool CFileListRecord::WriteChildren(std::string& out, int depth) const {
  for (const auto& f : files_)
    if (!f->Write(out, "FILE", depth)) return false;
  return true;
}

XmlElementHandler* CSetupRecord::LookupChild(std::string_view name) {
  if (name == "APPNAME") return &appName_;
  if (name == "SERVICEPACK") return &servicePack_;
  if (name == "FILES") return &files_;
  return nullptr;
}

bool CSetupRecord::WriteChildren(std::string& out, int depth) const {
  return appName_.Write(out, "APPNAME", depth) && servicePack_.Write(out, "SERVICEPACK", depth) &&
         files_.Write(out, "FILES", depth);
}

bool ReadSetupFile(CSetupRecord& record, const std::string& path, std::string* error) {
  XmlDocument doc(record, kVersion);
  const bool ok = doc.Parse(path);
  // Assigned after a successful read too, replacing the caller's earlier text.
  if (error) *error = doc.ErrorText();
  return ok;
}

bool ReadSetupBytes(CSetupRecord& record, std::string_view bytes, std::string* error) {
  XmlDocument doc(record, kVersion);
  const bool ok = doc.ParseBytes(bytes);
  if (error) *error = doc.ErrorText();
  return ok;
}

std::string SetupText(const CSetupRecord& record) {
  // The cast is needed because XmlDocument also parses into records; writing goes through the
  // const WriteChildren.
  XmlDocument doc(const_cast<CSetupRecord&>(record), kVersion);
  std::string text;
  doc.WriteText(text, kRootTag);
  return text;
}

bool WriteSetupFile(const CSetupRecord& record, const std::string& path) {
  XmlDocument doc(const_cast<CSetupRecord&>(record), kVersion);
  return doc.Write(path, kRootTag);
}

}  // namespace freshet
