#include "Startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace freshet {

namespace {
constexpr const char* kMessageA =
    "Die Freshet Konfiguration konnte nicht gefunden werden.\n\rFreshet wird abgebrochen.";
constexpr const char* kMessageB =
    "Es wurden keine Konfigurationsdaten gefunden.\n\r        Freshet wird abgebrochen.";
}  // namespace

void CFlagCommandLineInfo::ParseParam(const std::string& argument) {
  if (!argument.empty() && (argument[0] == '-' || argument[0] == '/')) {
    last_ = argument.substr(1);
    flags_[last_] = "TRUE";
  } else if (!last_.empty()) {
    flags_[last_] = argument;
    last_.clear();
  }
}

void CFlagCommandLineInfo::Parse(const std::vector<std::string>& arguments) {
  for (const auto& a : arguments) ParseParam(a);
}

std::optional<std::string> CFlagCommandLineInfo::GetFlagValue(const std::string& name) const {
  const auto it = flags_.find(name);
  if (it == flags_.end()) return std::nullopt;
  return it->second;
}

const std::vector<ProductRow>& ProductTable() {
  static const std::vector<ProductRow> rows = {
      {"Brix", "Halvemark", "Brisolde", "/Brix_z", "Anwendung 'Brisolde' nicht gefunden.", kMessageA},
      {"Brix4", "Halvemark", "Brisolde", "/Brix4_z", "Anwendung 'Brisolde' nicht gefunden.", kMessageA},
      {"orlaZoDI", "Halvemark", "orla-ZoDI", "/orla-ZoDI_z", "Anwendung 'orla-ZoDI' nicht gefunden.",
       kMessageB},
      {"orlaZoDI4", "Halvemark", "orla-ZoDI", "/orla-ZoDI4_z",
       "Anwendung 'orla-ZoDI' nicht gefunden.", kMessageB},
      {"orlaZoDI5", "Halvemark", "orla-ZoDI", "/orla-ZoDI5_z",
       "Anwendung 'orla-ZoDI' nicht gefunden.", kMessageB},
      {"KelmZoDI4", "Halvemark", "Kelm ZoDI", "/KelmZoDI_z", "Anwendung 'Kelm ZoDI' nicht gefunden.",
       kMessageB},
      {"KelmUWert2", "Kelm", "Kelm U-Wert", "/KelmUWert2_z",
       "Anwendung 'Kelm U-Wert' nicht gefunden.", kMessageB},
      {"Merulin3", "Halvemark", "Merulin", "/Merulin3_z", "Anwendung 'Merulin' nicht gefunden.",
       kMessageB},
      {"Quor", "Halvemark", "Quor - Panorama Desk", "/Quor_z",
       "Anwendung 'Quor - Panorama Desk' nicht gefunden.", kMessageB},
  };
  return rows;
}

const ProductRow* SelectProduct(const CFlagCommandLineInfo& flags) {
  for (const auto& row : ProductTable())
    if (flags.GetFlagValue(row.flag)) return &row;
  return nullptr;
}

bool CanReplaceFilesIn(const std::string& folder) {
  std::string first = folder + "/.freshet-probe-XXXXXX";
  const int fd = ::mkstemp(first.data());
  if (fd < 0) return false;
  ::close(fd);
  std::string second = folder + "/.freshet-probe-XXXXXX";
  const int fd2 = ::mkstemp(second.data());
  bool ok = fd2 >= 0;
  if (ok) {
    ::close(fd2);
    ok = std::rename(first.c_str(), second.c_str()) == 0;
    std::remove(second.c_str());
  }
  std::remove(first.c_str());
  return ok;
}

}  // namespace freshet
