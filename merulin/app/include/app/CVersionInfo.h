// The version of a file and the text of a system error code.
//
// The program's version is compiled into it (there is no version resource
// on this system): Load accepts only the running program's own file and
// hands out that version; any other file has none.
#pragma once

#include <cstdint>
#include <string>

// The fixed version block: 13 32-bit words.
struct VS_FIXEDFILEINFO {
  std::uint32_t dwSignature;  // 0xFEEF04BD
  std::uint32_t dwStrucVersion;
  std::uint32_t dwFileVersionMS;
  std::uint32_t dwFileVersionLS;
  std::uint32_t dwProductVersionMS;
  std::uint32_t dwProductVersionLS;
  std::uint32_t dwFileFlagsMask;
  std::uint32_t dwFileFlags;
  std::uint32_t dwFileOS;
  std::uint32_t dwFileType;
  std::uint32_t dwFileSubtype;
  std::uint32_t dwFileDateMS;
  std::uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

class CVersionInfo {
 public:
  CVersionInfo() = default;
  // True for the running program's own file (the block and the translation
  // German / Windows-1252 are then held); false, leaving the object empty,
  // for any other file.
  bool Load(const std::string& path);
  bool GetFixedFileInfo(VS_FIXEDFILEINFO& info) const;
  // "%u.%u.%u.%u" of the product version; "" without a loaded block.
  std::string GetProductVersion() const;
  std::uint32_t GetTranslation() const { return translation_; }

 private:
  bool loaded_ = false;
  VS_FIXEDFILEINFO info_{};
  std::uint32_t translation_ = 0;
};

// The text of an error code: the component runtime's text of a known
// HRESULT, else the C library's text of a known errno value, else
// "FormatMessage Netive Error".
std::string GetSystemErrorMessage(long code);
