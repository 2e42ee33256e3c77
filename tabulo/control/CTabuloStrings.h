// The list control's texts by string id: German built in, English from
// "Tabulo_EN.strings" ("id<TAB>text" per line, UTF-8), which ships beside
// the control library and is read only from that folder, by absolute path,
// as text. A missing or unreadable file keeps German.
#pragma once

#include <map>
#include <string>

namespace tabulo {

constexpr int IDS_NOITEMS = 205;    // shown when the list is empty
constexpr int IDS_SORTEDBY = 207;   // header hint, "%s" = the column
constexpr int IDS_REQUIRED = 211;   // marker of an empty required cell
constexpr int IDS_CONFIRM_DELETE = 203;   // the question before deleting rows
constexpr int IDS_CONFIRM_CAPTION = 209;  // its caption
constexpr int IDS_TABULO = 1;             // the control's name
constexpr int IDS_ABOUT_CAPTION = 213;    // the about box's caption, "%s" = the name
constexpr int IDS_ABOUT_VERSION = 214;    // "%s" the name, then "%s" the version
constexpr int IDS_ABOUT_COPYRIGHT = 215;

class CTabuloStrings {
 public:
  static constexpr const char* kEnglishFile = "Tabulo_EN.strings";

  // The text of id in the language in force (German when the id is not in
  // the English file).
  std::string Get(int id) const;
  // Switches to English from folder/Tabulo_EN.strings; false (and German
  // kept) when the file cannot be read. path: the file's absolute name.
  bool UseEnglish(const std::string& folder, std::string& path);
  void UseGerman() { english_.clear(); }
  bool IsEnglish() const { return !english_.empty(); }

  // The folder of the control library (absolute).
  static std::string LibraryFolder();

 private:
  std::map<int, std::string> english_;
};

}  // namespace tabulo
