#include "app/CVokApp.h"

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "com/coapi.h"
#include "com/types.h"
#include "corelet/CMonitor.h"
#include "layers/LayerCommands.h"
#include "ui/AppProfile.h"
#include "ui/Strings.h"

namespace {

void Log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text); }

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

const std::vector<std::string>& CVokApp::ComponentFiles() {
  static const std::vector<std::string> files = {"Quadrel.so", "Presetto.so", "Plotwerk.so", "Tabulo.so",
                                                 "Lamello.so", "Stereon.so",  "Kontakta.so", "Postelle.so"};
  return files;
}

CVokApp::CommandLine CVokApp::ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  bool haveFile = false;
  for (const QString& a : arguments) {
    if (a.size() > 1 && (a[0] == '/' || a[0] == '-')) {
      const QString name = a.mid(1);
      if (name.compare("Embedding", Qt::CaseInsensitive) == 0 || name.compare("Automation", Qt::CaseInsensitive) == 0)
        line.automation = true;
      // A "/" argument holding another "/" is an absolute path, not a switch.
      if (a[0] == '-' || !name.contains('/')) continue;
    }
    if (!haveFile) {
      line.file = a.toStdString();
      haveFile = true;
    }
  }
  return line;
}

CVokApp::CVokApp(std::string programFolder)
    : programFolder_(WithSlash(programFolder.empty() ? com::ProgramFolder() : programFolder)) {}

CVokApp::~CVokApp() = default;

bool CVokApp::InitInstance(const QStringList& arguments) {
  Log(6, "CVokApp::InitInstance");
  hmqt::Profile profile = AppProfile();
  profile.SetString("Settings", "ConfigDir", programFolder_);
  RegisterUsedComponents();
  commandLine_ = ParseCommandLine(arguments);
  if (commandLine_.automation) {
    Log(6, "CVokApp::InitInstance - started with /Embedding or /Automation");
    return true;
  }
  frame_ = std::make_unique<CMainFrame>(*this);
  if (!frame_->Create()) return false;
  ConnectLayerCommands(*frame_, *this);
  frame_->show();
  CheckUpdateReminder(QDate::currentDate());
  return true;
}

int CVokApp::ExitInstance() {
  const std::string temp = GetTempPath();
  // An empty path would name the working folder: nothing is cleaned then.
  if (temp.empty()) {
    Log(4, "CVokApp::ExitInstance - error cleaning directory from temporary files: " + temp);
    return 0;
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
    std::filesystem::remove_all(entry.path(), ec);
    if (ec) break;
  }
  if (ec) Log(4, "CVokApp::ExitInstance - error cleaning directory from temporary files: " + temp);
  frame_.reset();
  return 0;
}

bool CVokApp::RegisterComponent(const std::string& file) {
  try {
    const std::string path = programFolder_ + file;
    // The runtime's own rule decides which libraries may be loaded.
    if (!com::IsLoadablePath(path)) return false;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, "DllRegisterServer"));
    const bool ok = fn && SUCCEEDED(fn());
    ::dlclose(handle);
    return ok;
  } catch (const std::exception&) {
    Log(3, "CVokApp::RegisterComponent - unexpected error registering component");
    return false;
  }
}

bool CVokApp::RegisterUsedComponents() {
  Log(6, "CVokApp::RegisterUsedComponents - trying to register components");
  for (const std::string& file : ComponentFiles()) {
    if (!RegisterComponent(file)) {
      Log(3, "CVokApp::RegisterUsedComponents - error registering " + file);
      return false;
    }
  }
  return true;
}

std::string CVokApp::GetTempPath() {
  const std::string path = programFolder_ + "userdata/temp";
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (!std::filesystem::is_directory(path, ec)) {
    Log(3, "CVokApp::GetTempPath - can not create temp directory: " + path);
    return {};
  }
  return path;
}

int CVokApp::CheckUpdateReminder(const QDate& today) {
  const hmqt::Profile profile = AppProfile();
  const int interval = static_cast<int>(profile.GetDword("UserSettings", "FreshetInterval", 30));
  if (interval <= 0) return -1;
  QDate last = QDate::fromString(QString::fromStdString(profile.GetString("UserSettings", "LastUpdate", "")), "d.M.yyyy");
  if (!last.isValid()) last = QDate(2007, 11, 27);
  const int days = static_cast<int>(last.daysTo(today));
  char line[96];
  std::snprintf(line, sizeof line, "Update Interval: %d, Last Update Interval: %d", interval, days);
  Log(6, std::string("CVokApp::InitInstance - ") + line);
  if (days <= interval) return -1;
  if (updateReminder && updateReminder(days)) {
    Log(6, "CVokApp::InitInstance - starting Freshet ...");
    if (frame_) frame_->OnStartUpdater();
  }
  return days;
}

std::string CVokApp::GetSimCountry(bool withDefault) {
  const std::string country = AppProfile().GetString("UserSettings", "SimCountry", "");
  return country.empty() && withDefault ? "GERMANY" : country;
}

std::string CVokApp::GetProjectTitle() { return "unbenannt"; }

int SplitString(const std::string& text, char separator, std::vector<std::string>& parts) {
  parts.clear();
  const auto trim = [](const std::string& s) {
    const char* ws = " \t\r\n\v\f";
    const auto b = s.find_first_not_of(ws);
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(ws) - b + 1);
  };
  std::size_t start = 0;
  for (std::size_t pos; (pos = text.find(separator, start)) != std::string::npos; start = pos + 1)
    parts.push_back(trim(text.substr(start, pos - start)));
  const std::string rest = trim(text.substr(start));
  if (!rest.empty()) parts.push_back(rest);
  return static_cast<int>(parts.size());
}
