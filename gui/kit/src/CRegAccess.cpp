/*
 * Reads and writes numbers, strings and string lists under the path company\product, through an
 * hmqt::Profile built afresh for each call. A new company or product therefore counts from the
 * next call on. A null section or entry is turned away before the profile is touched, except that
 * a null entry has a meaning of its own in WriteProfileString.
 */
#include "guikit/CRegAccess.h"

#include "corelet/CSortStringArray.h"

namespace guikit {

CRegAccess::CRegAccess(std::string company, std::string product)
    : company_(std::move(company)), product_(std::move(product)) {}

void CRegAccess::SetCompany(std::string company) { company_ = std::move(company); }
void CRegAccess::SetProduct(std::string product) { product_ = std::move(product); }

// An empty product falls back to a fixed name, so the path does not end right after the backslash.
hmqt::Profile CRegAccess::Profile() const {
  return hmqt::Profile(company_ + "\\" + (product_.empty() ? std::string("Merulin") : product_));
}

std::string CRegAccess::KeyPath(const char* section) const { return Profile().KeyPath(section ? section : ""); }

int CRegAccess::GetProfileInt(const char* section, const char* entry, int def) const {
  if (!section || !entry) return def;
  const auto v = Profile().GetDword(section, entry);
  // The cast keeps the bits: -1 is written as 0xFFFFFFFF and reads back as -1.
  return v ? static_cast<int>(*v) : def;
}

std::string CRegAccess::GetProfileString(const char* section, const char* entry, const std::string& def) const {
  if (!section || !entry) return def;
  return Profile().GetString(section, entry, def);
}

bool CRegAccess::GetProfileStringArray(const char* section, const char* entry, std::vector<std::string>& list) const {
  if (!section || !entry) return false;
  // The registry's decoding already ends a list at its first empty string.
  return Profile().GetStringList(section, entry, list);
}

bool CRegAccess::GetProfileStringArray(const char* section, const char* entry, zel::CSortStringArray& list) const {
  std::vector<std::string> read;
  if (!GetProfileStringArray(section, entry, read)) return false;
  // Emptied only after the read has succeeded, so a failed read leaves the caller's list as it
  // was.
  list.RemoveAll();
  for (std::string& s : read) list.Add(std::move(s));
  return true;
}

bool CRegAccess::WriteProfileInt(const char* section, const char* entry, int value) {
  if (!section || !entry) return false;
  return Profile().SetDword(section, entry, static_cast<std::uint32_t>(value));
}

bool CRegAccess::WriteProfileString(const char* section, const char* entry, const char* text) {
  if (!section) return false;
  hmqt::Profile profile = Profile();
  // The order matters: a null entry removes the whole section whatever text holds, and only with
  // an entry given does a null text remove that single value.
  if (!entry) return profile.RemoveSection(section);
  if (!text) return profile.Remove(section, entry);
  return profile.SetString(section, entry, text);
}

bool CRegAccess::WriteProfileStringArray(const char* section, const char* entry,
                                         const std::vector<std::string>& list) {
  if (!section || !entry) return false;
  return Profile().SetStringList(section, entry, list);
}

bool CRegAccess::WriteProfileStringArray(const char* section, const char* entry,
                                         const zel::CSortStringArray& list) {
  std::vector<std::string> all;
  for (long i = 0; i < list.GetSize(); ++i) all.push_back(list.GetAt(i));
  return WriteProfileStringArray(section, entry, all);
}

}  // namespace guikit
