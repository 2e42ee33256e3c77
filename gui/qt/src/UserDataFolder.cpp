#include "hmqt/UserDataFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace hmqt {

namespace {

namespace fs = std::filesystem;

struct State {
  std::mutex mutex;
  std::function<bool(const std::string&)> writable;
  std::map<std::string, std::string> chosen;  // program folder -> data folder
  std::string note;
};

State& TheState() {
  static State state;
  return state;
}

bool MayWrite(State& state, const std::string& folder) {
  if (state.writable) return state.writable(folder);
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Whether the program folder's userdata, its config folder and each
// country folder below can be written (or, where missing, made).
bool ProgramFolderWritable(State& state, const std::string& programFolder) {
  std::error_code ec;
  const fs::path userdata = programFolder + "userdata";
  if (!fs::is_directory(userdata, ec)) return MayWrite(state, programFolder);
  if (!MayWrite(state, userdata.string())) return false;
  const fs::path config = userdata / "config";
  if (!fs::is_directory(config, ec)) return true;
  if (!MayWrite(state, config.string())) return false;
  for (fs::directory_iterator it(config, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && !MayWrite(state, it->path().string())) return false;
  return true;
}

std::string UsersFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/halvemark/userdata/";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.local/share/halvemark/userdata/";
}

}  // namespace

std::string UserDataFolder(const std::string& programFolder) {
  State& state = TheState();
  std::lock_guard<std::mutex> guard(state.mutex);
  if (auto it = state.chosen.find(programFolder); it != state.chosen.end()) return it->second;
  std::string folder = programFolder + "userdata/";
  if (!ProgramFolderWritable(state, programFolder)) {
    const std::string own = UsersFolder();
    std::error_code ec;
    const fs::path config = fs::path(own) / "config";
    if (!own.empty() && fs::is_directory(config, ec)) {
      folder = own;
    } else if (!own.empty()) {
      // First time: the shipped user data (the program folder's) are the
      // start of the user's own.
      // A program folder that ships none (the staged one) starts the
      // user's folder empty; asking after a missing seed must not count as
      // a failure to make the folder.
      const fs::path seed = programFolder + "userdata/config";
      std::error_code seedError;
      fs::create_directories(own, ec);
      if (!ec && fs::is_directory(seed, seedError))
        fs::copy(seed, config, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
      else if (!ec)
        fs::create_directories(config, ec);
      if (!ec && fs::is_directory(config, ec)) {
        folder = own;
        state.note = "Der Programmordner \"" + programFolder +
                     "userdata\" kann nicht beschrieben werden. Ihre eigenen Stammdaten (Materialien und "
                     "Schichtaufbauten) und Ihr Adressbuch werden deshalb in Ihrem Ordner \"" + own +
                     "\" gespeichert.";
      }
    }
  }
  state.chosen[programFolder] = folder;
  return folder;
}

std::string TakeUserDataNote() {
  State& state = TheState();
  std::lock_guard<std::mutex> guard(state.mutex);
  std::string note;
  note.swap(state.note);
  return note;
}

void SetFolderWritableCheck(std::function<bool(const std::string& folder)> check) {
  State& state = TheState();
  std::lock_guard<std::mutex> guard(state.mutex);
  state.writable = std::move(check);
  state.chosen.clear();
  state.note.clear();
}

}  // namespace hmqt
