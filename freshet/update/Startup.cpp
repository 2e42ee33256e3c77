/*
 * Provides what is settled before an update run: which product is meant, whether its folder takes
 * new files, and which programs still run from it. The command line goes into a map of flags, and
 * SelectProduct looks there for the flag of each row in the product table. The folder checks work
 * on the file system and /proc, independently of the flags. The usage text and the question about
 * running programs are put together here in German for the user.
 */
#include "Startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "UpdateRun.h"

namespace freshet {

namespace fs = std::filesystem;

namespace {
constexpr const char* kMessageA =
    "Die Freshet Konfiguration konnte nicht gefunden werden.\n\rFreshet wird abgebrochen.";
constexpr const char* kMessageB =
    "Es wurden keine Konfigurationsdaten gefunden.\n\r        Freshet wird abgebrochen.";
}  // namespace

// last_ is the flag that still waits for a value. "-s host:2121" first stores "TRUE" under "s",
// then replaces it with "host:2121"; a value with no flag waiting is ignored.
void CFlagCommandLineInfo::ParseParam(const std::string& argument) {
  if (!argument.empty() && (argument[0] == '-' || argument[0] == '/')) {
    // "-name=value" carries its value itself (a folder's path, which
    // begins with "/", cannot follow as an argument of its own).
    const auto equals = argument.find('=');
    // equals > 1 asks for at least one character of name, so "-=x" is stored as a flag called
    // "=x".
    if (equals != std::string::npos && equals > 1) {
      flags_[argument.substr(1, equals - 1)] = argument.substr(equals + 1);
      last_.clear();
      return;
    }
    last_ = argument.substr(1);
    // Stored at once, so a flag at the end of the line or before another flag, such as "-Setup",
    // still counts as given.
    flags_[last_] = "TRUE";
  } else if (!last_.empty()) {
    flags_[last_] = argument;
    // Each flag takes one value; a second loose argument must not replace it.
    last_.clear();
  }
}

void CFlagCommandLineInfo::Parse(const std::vector<std::string>& arguments) {
  for (const auto& a : arguments) ParseParam(a);
}

// A flag without a value gives "TRUE", so presence shows in the optional and not in the text.
std::optional<std::string> CFlagCommandLineInfo::GetFlagValue(const std::string& name) const {
  const auto it = flags_.find(name);
  if (it == flags_.end()) return std::nullopt;
  return it->second;
}

bool WantsUsage(const std::vector<std::string>& arguments) {
  for (const auto& a : arguments)
    if (a == "--help" || a == "-help" || a == "-h" || a == "-?" || a == "/?") return true;
  return false;
}

std::string UsageText(const std::string& programName) {
  return "Aufruf: " + programName + " -Merulin3 [-" + kFolderFlag + "=Programmordner] [-s Server[:Port]]\n" +
         "        " + programName + " -Setup\n"
         "\n"
         "  -Merulin3               aktualisiert Merulin vom Update-Server (ebenso -Brix, -Brix4,\n"
         "                          -orlaZoDI, -orlaZoDI4, -orlaZoDI5, -KelmZoDI4, -KelmUWert2\n"
         "                          und -Quor die Installation dieser Produkte)\n"
         "  -" + kFolderFlag + "=Programmordner  der Programmordner, der aktualisiert wird; ohne ihn der\n"
         "                          Ordner, in dem " + programName + " liegt\n"
         "  -s Server[:Port]        der Update-Server (sonst Settings/Server oder " + kDefaultServer + ")\n"
         "  -Setup                  erstellt, prüft oder ergänzt ein Update-Set (für den Betreuer\n"
         "                          des Update-Servers)\n"
         "  --help, -h              zeigt diesen Text und endet\n";
}

// Built at the first call and kept until the program ends, so the row pointers SelectProduct hands
// out stay valid.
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

// With several product flags the order of the table decides, not that of the command line: "-Quor
// -Brix" gives Brix. Null means no product flag was given.
const ProductRow* SelectProduct(const CFlagCommandLineInfo& flags) {
  for (const auto& row : ProductTable())
    if (flags.GetFlagValue(row.flag)) return &row;
  return nullptr;
}

// Tries what a replacement needs, creating a file and renaming it over an existing one, with two
// probe files that are removed again. error may be null and is set just on failure.
bool CanReplaceFilesIn(const std::string& folder, int* error) {
  std::string first = folder + "/.freshet-probe-XXXXXX";
  // mkstemp writes the name it chose over the X's, so first holds the real path from here on.
  const int fd = ::mkstemp(first.data());
  if (fd < 0) {
    if (error) *error = errno;
    return false;
  }
  ::close(fd);
  std::string second = folder + "/.freshet-probe-XXXXXX";
  const int fd2 = ::mkstemp(second.data());
  bool ok = fd2 >= 0;
  // errno is read right after the call that failed, before the clean-up can change it.
  if (!ok && error) *error = errno;
  if (ok) {
    ::close(fd2);
    ok = std::rename(first.c_str(), second.c_str()) == 0;
    if (!ok && error) *error = errno;
    std::remove(second.c_str());
  }
  // After a successful rename this name is gone and the call does nothing; after a failed one it
  // removes the first probe.
  std::remove(first.c_str());
  return ok;
}

std::vector<RunningProgram> ProgramsRunningFrom(const std::string& folder) {
  std::vector<RunningProgram> found;
  std::error_code ec;
  // The links in /proc give resolved paths, so a folder reached through a symbolic link must be
  // resolved too or nothing would match.
  const fs::path wanted = fs::weakly_canonical(folder, ec);
  if (ec) return found;
  const int self = static_cast<int>(::getpid());
  int seen = 0;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    if (++seen > 1000000) break;
    const std::string name = e.path().filename().string();
    // Process folders have names made of digits; other entries of /proc are passed over.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::atoi(name.c_str());
    // Freshet may itself lie in the folder it updates and must not report itself.
    if (pid == self) continue;
    std::error_code linkError;
    std::string exe = fs::read_symlink(e.path() / "exe", linkError).string();
    if (linkError) continue;  // another user's process, or one that ended
    constexpr std::string_view kDeleted = " (deleted)";
    // Linux adds this ending once the file of a running program was removed or replaced. Cut off,
    // "/opt/m/merulin (deleted)" still counts as running from "/opt/m".
    if (exe.size() > kDeleted.size() && exe.compare(exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
      exe.resize(exe.size() - kDeleted.size());
    const fs::path program(exe);
    // Compares the direct parent, so a program in a subfolder such as "bin" is not found.
    if (program.parent_path() == wanted) found.push_back({pid, program.filename().string()});
  }
  // /proc promises no order; sorting by number keeps the list steady between calls.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
  return found;
}

// Expects at least one program, as the sentence names them: "a (Prozess 12), b (Prozess 15)".
std::string RunningProgramsQuestion(const std::string& folder, const std::vector<RunningProgram>& running) {
  std::string names;
  for (const auto& p : running)
    names += (names.empty() ? "" : ", ") + p.name + " (Prozess " + std::to_string(p.pid) + ")";
  return "Aus dem Ordner " + folder + " läuft noch: " + names +
         ".\r\nFreshet würde die Dateien des laufenden Programms ersetzen.\r\n\r\n"
         "Beenden Sie das Programm und wählen Sie dann \"Wiederholen\".";
}

}  // namespace freshet
