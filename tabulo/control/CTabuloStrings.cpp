/*
 * Looks texts up in two layers: an English map read from a file, then the built-in German table. A
 * non-empty English map is itself the language switch, so UseEnglish fills a local map and moves
 * it in only on success.
 */
#include "CTabuloStrings.h"

#include <charconv>
#include <fstream>

#include "com/registrar.h"

namespace tabulo {

namespace {
// Built on the first call and shared afterwards.
const std::map<int, std::string>& German() {
  static const std::map<int, std::string> texts = {
      {IDS_NOITEMS, "Keine Einträge."},
      {IDS_SORTEDBY, "Sortiert nach %s"},
      {IDS_REQUIRED, "<!>"},
      {IDS_CONFIRM_DELETE, "Sind Sie sich sicher?"},
      {IDS_CONFIRM_CAPTION, "Sicherheitsabfrage"},
      {IDS_TABULO, "Tabulo Control"},
      {IDS_ABOUT_CAPTION, "Info über %s"},
      {IDS_ABOUT_VERSION, "%s, Version %s"},
      {IDS_ABOUT_COPYRIGHT, "Copyright (C) Halvemark"},
      // The bar's commands: status text, line feed, tool tip.
      {32768, "Neuer Eintrag\nNeuer Eintrag"},
      {32769, "Eintrag Löschen\nEintrag Löschen"},
      {32770, "Eintrag nach oben\nEintrag nach oben"},
      {32771, "Eintrag nach unten\nEintrag nach unten"},
      {32772, "Eintrag Kopieren\nEintrag Kopieren"},
  };
  return texts;
}
}  // namespace

std::string CTabuloStrings::Get(int id) const {
  if (auto it = english_.find(id); it != english_.end()) return it->second;
  auto it = German().find(id);
  return it != German().end() ? it->second : std::string();
}

bool CTabuloStrings::UseEnglish(const std::string& folder, std::string& path) {
  // Set before any check, so the caller has the name to report even on failure.
  path = folder + "/" + kEnglishFile;
  if (folder.empty() || folder.front() != '/') return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::map<int, std::string> texts;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the CR of a CRLF line ending in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    int id = 0;
    const auto r = std::from_chars(line.data(), line.data() + tab, id);
    // The number must reach right up to the tab: "205<TAB>text" is taken, "205x<TAB>text" is
    // skipped. A repeated id keeps its last text.
    if (r.ec != std::errc() || r.ptr != line.data() + tab) continue;
    texts[id] = line.substr(tab + 1);
  }
  if (in.bad() || texts.empty()) return false;
  english_ = std::move(texts);
  return true;
}

std::string CTabuloStrings::LibraryFolder() {
  // The address of a function in this library identifies the library's own file rather than the
  // host program's. Without a slash the result is empty, which UseEnglish refuses.
  const std::string file = com::ModuleFileOf(reinterpret_cast<const void*>(&German));
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

}  // namespace tabulo
