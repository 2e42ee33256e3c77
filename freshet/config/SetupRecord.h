// The update configuration "Freshet.cfg" in memory: the set's application
// name and service pack, and its file list (path, CRC text, size per file).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "XmlEngine.h"

namespace freshet {

class CFileRecord : public XmlRecordHandler {
 public:
  const std::string& GetPath() const { return path_.value; }
  void SetPath(std::string_view path);
  const std::string& GetCrc() const { return crc_.value; }
  void SetCrc(std::string_view crc) { crc_.value = crc; }
  int GetFileSize() const { return size_.value; }
  void SetFileSize(int size) { size_.value = size; }
  // The lookup key: every byte outside [0-9_a-zA-Z] becomes "_", then upper
  // case ("\bin\a-b.dll" gives "_BIN_A_B_DLL"). Kept once computed.
  const std::string& GetKey() const;
  static std::string KeyOf(std::string_view path);

  XmlElementHandler* LookupChild(std::string_view name) override;

 protected:
  bool WriteChildren(std::string& out, int depth) const override;

 private:
  XmlTextElement path_;
  XmlTextElement crc_;
  XmlIntElement size_;
  mutable std::string key_;
};

class CFileListRecord : public XmlRecordHandler {
 public:
  int GetCount() const { return static_cast<int>(files_.size()); }
  CFileRecord& At(int index) { return *files_.at(static_cast<std::size_t>(index)); }
  const CFileRecord& At(int index) const { return *files_.at(static_cast<std::size_t>(index)); }
  CFileRecord& AddNew();
  CFileRecord& AddCopy(const CFileRecord& entry);
  // False when index is outside [0, count).
  bool RemoveAt(int index);
  void RemoveAll() { files_.clear(); }
  // The last entry whose key equals the path's key; index -1 when none.
  CFileRecord* FindByPath(std::string_view path, int* index = nullptr);
  // The sum of the sizes (64 bits: a large set does not wrap).
  std::int64_t TotalFileSize() const;

  XmlElementHandler* LookupChild(std::string_view name) override;

 protected:
  bool WriteChildren(std::string& out, int depth) const override;

 private:
  std::vector<std::unique_ptr<CFileRecord>> files_;
};

class CSetupRecord : public XmlRecordHandler {
 public:
  const std::string& GetAppName() const { return appName_.value; }
  void SetAppName(std::string_view name) { appName_.value = name; }
  const std::string& GetServicePack() const { return servicePack_.value; }
  void SetServicePack(std::string_view pack) { servicePack_.value = pack; }
  CFileListRecord& GetFiles() { return files_; }
  const CFileListRecord& GetFiles() const { return files_; }

  XmlElementHandler* LookupChild(std::string_view name) override;

 protected:
  bool WriteChildren(std::string& out, int depth) const override;

 private:
  XmlTextElement appName_;
  XmlTextElement servicePack_;
  CFileListRecord files_;
};

// Fills the record from the file (without clearing it first); true when the
// whole file was read. error gets the reader's text on failure.
bool ReadSetupFile(CSetupRecord& record, const std::string& path, std::string* error = nullptr);
bool ReadSetupBytes(CSetupRecord& record, std::string_view bytes, std::string* error = nullptr);
// The file's exact text (lines ended by "\r\n").
std::string SetupText(const CSetupRecord& record);
// Writes through a temporary file renamed over path; false on failure (the
// old file stays).
bool WriteSetupFile(const CSetupRecord& record, const std::string& path);

}  // namespace freshet
