// The monitor's command line: the flag "i" (written "-i" or "/i"; the
// letter's case counts) makes the next plain argument the registry key of
// the program whose lines are shown; a later "i" replaces it. "--help",
// "-h", "-?" or "/?" asks for the usage text instead of the window.
// Everything else is ignored.
#pragma once

#include <string>
#include <vector>

namespace vigilo {

class CCommandLine {
 public:
  // The key used when the command line names none.
  static constexpr const char* DefaultKey = "HALVEMARK\\Xq";
  // The profile's name below the key.
  static constexpr const char* ProgramName = "Vigilo";

  // args without the program's own name.
  explicit CCommandLine(const std::vector<std::string>& args);

  // The text "Vigilo --help" prints: the arguments, and the command that
  // shows Merulin's lines from its start on.
  static const char* Usage();
  bool HelpAsked() const { return help_; }

  // The registry key ("Halvemark\Merulin"); the default without "i".
  const std::string& RegistryKey() const { return key_; }
  // What the monitor log is initialised with: "Software\" and the key.
  std::string MonitorKey() const { return "Software\\" + key_; }
  // The profile's base key below HKEY_CURRENT_USER\Software.
  std::string ProfileBase() const { return key_ + "\\" + ProgramName; }
  // The full profile key: "Software\<key>\Vigilo".
  std::string ProfileKey() const { return "Software\\" + ProfileBase(); }

 private:
  std::string key_ = DefaultKey;
  bool help_ = false;
};

}  // namespace vigilo
