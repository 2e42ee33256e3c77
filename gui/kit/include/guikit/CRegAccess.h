// Values in one section below the program's profile key
// HKEY_CURRENT_USER\Software\<company>\<product> (an empty product word
// stands for "Merulin"), including string lists (REG_MULTI_SZ). Every call
// opens its keys itself; reads never create a key, writes create the
// section when missing. Nothing is logged: a failed read gives the default
// (integers, texts) or false (lists), a failed write false.
#pragma once

#include <string>
#include <vector>

#include "hmqt/Profile.h"

namespace zel {
class CSortStringArray;
}

namespace guikit {

class CRegAccess {
 public:
  explicit CRegAccess(std::string company = "Halvemark", std::string product = {});

  void SetCompany(std::string company);
  void SetProduct(std::string product);
  // "Software\<company>\<product>\<section>".
  std::string KeyPath(const char* section) const;

  // A REG_DWORD value, or def when missing or of another kind.
  int GetProfileInt(const char* section, const char* entry, int def) const;
  // A REG_SZ value, or def when missing or of another kind.
  std::string GetProfileString(const char* section, const char* entry, const std::string& def = {}) const;
  // A REG_MULTI_SZ value, cut at its first empty string: the array is
  // emptied and filled. False (array untouched) when the value is missing
  // or of another kind.
  bool GetProfileStringArray(const char* section, const char* entry, std::vector<std::string>& list) const;
  bool GetProfileStringArray(const char* section, const char* entry, zel::CSortStringArray& list) const;

  bool WriteProfileInt(const char* section, const char* entry, int value);
  // A null entry deletes the section with everything below it; a null text
  // deletes the value; otherwise a REG_SZ is written.
  bool WriteProfileString(const char* section, const char* entry, const char* text);
  bool WriteProfileStringArray(const char* section, const char* entry, const std::vector<std::string>& list);
  bool WriteProfileStringArray(const char* section, const char* entry, const zel::CSortStringArray& list);

 private:
  hmqt::Profile Profile() const;
  std::string company_, product_;
};

}  // namespace guikit
