#include "app/CVokApp.h"

#include "AppSupport.h"
#include "InstanceMarks.h"
#include "TempFolders.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>

#include <QMessageBox>

#include "app/CAboutDlg.h"
#include "app/CStartupDlg.h"
#include "app/CVokDoc.h"
#include "app/CZelSplash.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "com/types.h"
#include "corelet/CFileUtility.h"
#include "corelet/CMonitor.h"
#include "corelet/CXmlStruct.h"
#include "hmqt/EntryFileMerge.h"
#include "hmqt/FileErrors.h"
#include "hmqt/UserDataFolder.h"
#include "hmqt/Runners.h"
#include "hmqt/Translations.h"
#include "presetto.h"
#include "quadrel.h"
#include "guikit/CPromptDlg.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/CataloguePart.h"
#include "layers/LayerCommands.h"
#include "reports/CBasicSettingsDlg.h"
#include "reports/CProjectPropertiesDlg.h"
#include "reports/CUpdateReminderDlg.h"
#include "guikit/AppProfile.h"
#include "corelet/CSortStringArray.h"
#include "guikit/Strings.h"

using guikit::AppProfile;
using guikit::CSelectListDlg;
using guikit::LoadString;

using merulin_app::Check;
using merulin_app::ComError;
using merulin_app::Flag;
using merulin_app::HostName;
using merulin_app::Log;
using merulin_app::Long;
using merulin_app::Need;

namespace {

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
      if (a == "--help" || a == "-h" || a == "-?" || a == "/?") line.help = true;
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

const char* CVokApp::UsageText() {
  return "Aufruf: Merulin [KATALOG]\n"
         "\n"
         "Merulin berechnet den Wärme- und Feuchteschutz von Wänden, Dächern und Decken:\n"
         "U-Wert nach EN ISO 6946, Tauwasser nach DIN 4108-3 und die Temperatur in der Raumecke.\n"
         "\n"
         "  KATALOG                 ein Bauteilkatalog (.vep), der beim Start geöffnet wird;\n"
         "                          ohne ihn beginnt Merulin mit einem neuen Katalog\n"
         "  /Automation, /Embedding Start als Automatisierungsserver, ohne Fenster\n"
         "  --help, -h              zeigt diesen Text und endet\n";
}

CVokApp::CVokApp(std::string programFolder)
    : programFolder_(WithSlash(programFolder.empty() ? com::ProgramFolder() : programFolder)) {
  // The reminder dialog; a test may put its own hook in place.
  updateReminder = [this](int days) {
    // A user who cannot write the program folder (an installation of
    // another account, a read-only file system) cannot update it.
    QString cannotUpdate;
    if (::access(programFolder_.c_str(), W_OK) != 0)
      cannotUpdate = QString::fromStdString("Sie können den Programmordner " + programFolder_ +
                                            " nicht aktualisieren: " + hmqt::FileErrorReason(errno) +
                                            ". Das Update muss ein Administrator ausführen.");
    CUpdateReminderDlg dlg(days, frame_.get(), cannotUpdate);
    return hmqt::ExecDialog(dlg) == QDialog::Accepted;
  };
}

namespace {

// The application whose callbacks the layer pages' environment holds.
const CVokApp* layerEnvironmentOwner = nullptr;

}  // namespace

CVokApp::~CVokApp() {
  // The layer pages' environment, whose callbacks the start put there
  // (with the layer commands'), no longer calls into this application or
  // its window (unless a later one has put its own callbacks there).
  if (layerEnvironmentOwner == this) {
    merulin::LayerEnvironment() = {};
    layerEnvironmentOwner = nullptr;
  }
  // The window's views hold the document: they go first, also when
  // ExitInstance was not run.
  frame_.reset();
  if (configManager_) configManager_->Release();
  if (chartGenerator_) chartGenerator_->Release();
}

std::function<QWidget*(CVokApp& app, CVokDoc& document)>& CVokApp::ViewMaker() {
  static std::function<QWidget*(CVokApp&, CVokDoc&)> maker;
  return maker;
}

bool CVokApp::InitInstance(const QStringList& arguments) {
  Log(6, "CVokApp::InitInstance");
  hmqt::InstallQtTranslations();
  hmqt::Profile profile = AppProfile();
  profile.SetString("Settings", "ConfigDir", programFolder_);
  RegisterUsedComponents();
  commandLine_ = ParseCommandLine(arguments);
  if (!CreateConfiguration()) {
    Log(3, "CVokApp::InitInstance - error creating configuration");
    hmqt::ShowMessage(nullptr, LoadString(57344).toStdString(), LoadString(61461).toStdString(),
                      QMessageBox::Critical);
    return false;
  }
  Log(6, "CVokApp::InitInstance - creating configuration OK");
  if (commandLine_.automation) {
    Log(6, "CVokApp::InitInstance - started with /Embedding or /Automation");
    return true;
  }
  frame_ = std::make_unique<CMainFrame>(*this);
  if (!frame_->Create()) return false;
  StartSplash();
  CVokDoc::Host host;
  host.window = [this]() -> QWidget* { return frame_.get(); };
  host.updateTitle = [this] {
    if (frame_) frame_->OnUpdateFrameTitle(true);
  };
  host.addRecentFile = [this](const std::string& path) { AddRecentFile(path); };
  host.startDialog = [this](std::string& path) { return RunStartDialog(path); };
  host.country = [this] { return GetSimCountry(true); };
  host.programFolder = [this] { return programFolder_; };
  ownDocument_ = std::make_unique<CVokDoc>(std::move(host));
  document_ = ownDocument_.get();
  frame_->ConnectCommand(CMainFrame::ID_FILE_NEW, [this] { document_->OnFileNew(); }, true);
  frame_->ConnectCommand(CMainFrame::ID_FILE_OPEN, [this] { document_->OnFileOpen(); }, true);
  frame_->ConnectCommand(CMainFrame::ID_FILE_SAVE, [this] { document_->OnFileSave(); }, true);
  frame_->ConnectCommand(CMainFrame::ID_FILE_SAVE_AS, [this] { document_->OnFileSaveAs(); }, true);
  frame_->ConnectCommand(CMainFrame::ID_APP_ABOUT, [this] {
    CAboutDlg about(frame_.get());
    hmqt::ExecDialog(about);
  }, true);
  // The shell command: the command line's file, else a new catalogue. A
  // file that cannot be opened has been reported; the program starts
  // with a new catalogue then.
  const bool opened = !commandLine_.file.empty() && document_->OnOpenDocument(commandLine_.file);
  bool made = opened;
  if (!made) made = document_->OnNewDocument();
  if (!made) return false;
  if (ViewMaker())
    if (QWidget* view = ViewMaker()(*this, *document_)) frame_->SetView(view);
  ConnectLayerCommands(*frame_, *this);
  frame_->ConnectCommand(CMainFrame::ID_GRUNDEINSTELLUNGEN, [this] {
    // What a report reads of the basic settings: the author's data and
    // the country, each followed by a zero byte.
    const auto reportRead = [this] {
      const hmqt::Profile profile = AppProfile();
      std::string read = GetSimCountry(true) + '\0';
      for (const CUserDataPage::Field& f : CUserDataPage::kFields)
        read += profile.GetString("UserSettings", f.value, "") + '\0';
      return read;
    };
    const std::string before = reportRead();
    CBasicSettingsDlg dlg({[this] { return GetSimCountry(true); },
                           [this](const std::string& country) { return SetSimCountry(country); }},
                          frame_.get());
    const bool accepted = hmqt::ExecDialog(dlg) == QDialog::Accepted;
    // A report made before is stale only when something it reads changed;
    // an OK that changed nothing keeps it. Whatever reached the settings
    // counts, also when the dialog was then cancelled (it writes nothing
    // then, but the country may have been set).
    const bool changed = reportRead() != before;
    if (changed) ++settingsRevision_;
    if ((accepted || changed) && document_) document_->UpdateAllViews(CVokDoc::kSettings);
  }, true);
  frame_->ConnectCommand(CMainFrame::ID_KATALOGEIGENSCHAFTEN, [this] { OnProjectProperties(); }, true);
  merulin::LayerEnvironment().textures = [this]() -> const zel::CSortStringArray* {
    return document_ ? &document_->Textures() : nullptr;
  };
  merulin::LayerEnvironment().partLoaded = [this](const std::string& part) { return IsPartLoaded(part); };
  merulin::LayerEnvironment().partReadAgain = [this](const std::string& part) { return PartReadAgain(part); };
  layerEnvironmentOwner = this;
  frame_->show();
  frame_->OnUpdateFrameTitle(true);
  if (splash_) splash_->raise();
  TellConfigProblems();
  if (GetSimCountry(false).empty()) AskCountry();
  CheckUpdateReminder(QDate::currentDate());
  // The catalogue asked for on the command line is open: no start chooser
  // over it.
  if (updaterStarted_ || opened) return true;
  std::string path;
  if (RunStartDialog(path)) {
    if (path.empty())
      document_->OnNewDocument();
    else
      document_->OnOpenDocument(path);
  }
  return true;
}

bool CVokApp::OnProjectProperties() {
  if (!document_) return false;
  IZelProject* project = document_->GetProject();
  IZelBuilding* building = document_->GetBuilding();
  IDispatch* book = document_->GetAdressManager();
  bool accepted = false;
  if (project && building) {
    CProjectPropertiesDlg dlg(project, building, book, frame_.get());
    // The address book's help there is the main window's.
    dlg.SetAddressBookHelp([this] { frame_->RunCommand(CMainFrame::ID_HILFE); });
    accepted = hmqt::ExecDialog(dlg) == QDialog::Accepted;
    // The dialog writes into the model: a real change is one of the
    // catalogue, to be saved or asked about.
    if (accepted && dlg.Changed()) document_->SetModifiedFlag(true);
  }
  if (book) book->Release();
  if (building) building->Release();
  if (project) project->Release();
  if (accepted) document_->UpdateAllViews(CVokDoc::kProjectData);
  return accepted;
}

CZelSplashWnd* CVokApp::StartSplash(int pictureId) {
  if (commandLine_.automation) return nullptr;
  splash_ = CZelSplashWnd::Create(pictureId, frame_.get());
  return splash_;
}

void CVokApp::AskCountry() {
  CSelectListDlg dlg(LoadString(61564), LoadString(61565), "", 0, frame_.get());
  dlg.AddItem("Deutschland", "GERMANY");
  dlg.AddItem(QString::fromUtf8("Österreich"), "AUSTRIA");
  if (hmqt::ExecDialog(dlg) == QDialog::Accepted) SetSimCountry(dlg.GetSelection().toStdString());
}

bool CVokApp::RunStartDialog(std::string& path) {
  CStartupDlg dlg(RecentFiles(), frame_.get());
  if (hmqt::ExecDialog(dlg) != QDialog::Accepted) return false;
  path = dlg.GetPath().toStdString();
  return true;
}

QStringList CVokApp::RecentFiles() const {
  const hmqt::Profile profile = AppProfile();
  QStringList files;
  for (int i = 1; i <= 4; ++i) {
    const std::string file = profile.GetString("Recent File List", "File" + std::to_string(i), "");
    if (!file.empty()) files << QString::fromStdString(file);
  }
  return files;
}

namespace {

// Writes the list as "File1" ... "File4", removing the values it does not
// fill.
void StoreRecentFiles(const QStringList& files) {
  hmqt::Profile profile = AppProfile();
  for (int i = 0; i < 4; ++i) {
    const std::string name = "File" + std::to_string(i + 1);
    if (i < files.size())
      profile.SetString("Recent File List", name, files[i].toStdString());
    else
      profile.Remove("Recent File List", name);
  }
}

}  // namespace

void CVokApp::AddRecentFile(const std::string& path) {
  if (path.empty()) return;
  QStringList files = RecentFiles();
  const QString entry = QString::fromStdString(path);
  files.removeAll(entry);
  files.prepend(entry);
  StoreRecentFiles(files);
}

void CVokApp::RemoveRecentFile(const std::string& path) {
  QStringList files = RecentFiles();
  if (files.removeAll(QString::fromStdString(path)) > 0) StoreRecentFiles(files);
}

std::vector<std::string> CVokApp::GetRecentFiles() {
  std::vector<std::string> files;
  for (const QString& file : RecentFiles()) files.push_back(file.toStdString());
  return files;
}

void CVokApp::OpenRecentFile(const std::string& path) {
  if (!document_) return;
  const std::string title = LoadString(57344).toStdString();
  if (!zel::CFileUtility::existFile(path)) {
    Log(4, "CVokApp::OpenRecentFile - file not found, taken off the list: " + path);
    RemoveRecentFile(path);
    hmqt::ShowMessage(frame_.get(), title,
                      "Die Datei \"" + path + "\" wurde nicht gefunden. Sie wurde aus der Liste der zuletzt "
                      "geöffneten Dateien entfernt.",
                      QMessageBox::Warning);
    return;
  }
  // A catalogue that cannot be opened is reported by the document, with
  // the reason; changes given up for it are still the open catalogue's.
  document_->LeaveFor([this, &path] { return document_->OnOpenDocument(path); });
}

bool CVokApp::HasProject() {
  if (!document_) return false;
  IZelProject* project = document_->GetProject();
  if (!project) return false;
  project->Release();
  return true;
}

bool CVokApp::QuerySaveModified() { return !document_ || document_->QuerySaveModified(); }

bool CVokApp::LeaveFor(const std::function<bool()>& replace) {
  return document_ ? document_->LeaveFor(replace) : replace();
}

int CVokApp::ExitInstance() {
  if (splash_) delete splash_.data();
  frame_.reset();
  document_ = nullptr;
  ownDocument_.reset();
  // Only this instance's folder: another Merulin of the same program folder
  // keeps its files.
  const std::string temp = GetTempPath();
  std::error_code ec;
  // An empty path would name the working folder: nothing is cleaned then.
  if (!temp.empty()) std::filesystem::remove_all(temp, ec);
  if (temp.empty() || ec) Log(4, "CVokApp::ExitInstance - error cleaning directory from temporary files: " + temp);
  merulin_app::ReleaseTempFolderMark();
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

std::string CVokApp::TempFolderName(long pid) { return merulin_app::ProcessIdentity(pid); }

std::string CVokApp::GetTempPath() {
  const std::string temp = hmqt::UserDataFolder(programFolder_) + "temp";
  const std::string name = TempFolderName(static_cast<long>(::getpid()));
  const std::string path = name.empty() ? std::string() : temp + "/" + name;
  std::error_code ec;
  if (!path.empty()) std::filesystem::create_directories(path, ec);
  if (path.empty() || !std::filesystem::is_directory(path, ec)) {
    Log(3, "CVokApp::GetTempPath - can not create temp directory: " + (path.empty() ? temp : path));
    return {};
  }
  merulin_app::MarkTempFolder(path);
  if (!tempSwept_) {
    tempSwept_ = true;
    merulin_app::RemoveTempLeftovers(temp, name);
  }
  return path;
}


bool CVokApp::KeepsRunning() const { return !commandLine_.automation && frame_ && frame_->isVisible(); }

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
    // An updater that did not start has been told; the start goes on as
    // without the reminder.
    updaterStarted_ = !frame_ || frame_->OnStartUpdater();
  }
  return days;
}

std::string CVokApp::GetSimCountry(bool withDefault) {
  const std::string country = AppProfile().GetString("UserSettings", "SimCountry", "");
  return country.empty() && withDefault ? "GERMANY" : country;
}

std::string CVokApp::GetProjectTitle() {
  if (!document_) return {};
  const std::string title = document_->GetProjectTitle();
  return document_->IsReadOnly() && !title.empty() ? title + " (schreibgeschützt)" : title;
}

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

namespace {

// False when the folder cannot be listed.
bool ListFolder(const std::filesystem::path& folder, zel::CSortStringArray& files, const std::string& suffix) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) return false;
  for (; it != end; it.increment(ec)) {
    if (ec) return false;
    const std::filesystem::directory_entry& entry = *it;
    if (entry.is_symlink(ec) && entry.is_directory(ec)) continue;
    if (entry.is_directory(ec)) {
      if (!ListFolder(entry.path(), files, suffix)) return true;
      continue;
    }
    const std::string ext = entry.path().extension().string();
    if (QString::fromStdString(ext).compare(QString::fromStdString(suffix), Qt::CaseInsensitive) == 0)
      files.AddTextKey(entry.path().stem().string(), entry.path().string());
  }
  return true;
}

}  // namespace

bool FindFilesRecursive(const std::string& folder, zel::CSortStringArray& files, const std::string& extension) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  ListFolder(folder, files, "." + extension);
  return true;
}

// ---------------------------------------------------------------- catalogues

namespace {

GUID Guid(const char* text) {
  GUID g{};
  com::GuidFromString(text, g);
  return g;
}
const CLSID kChartGeneratorClsid = Guid("{5B3BAFD2-FDF7-43C0-9AB7-F78520383287}");
const IID kChartGeneratorIid = Guid("{38D74218-3B28-4F5D-9F7C-854492FBE708}");

// The named entries of a part file, as element name and NAME: the root's
// children and the entries of the lists among them (a structure file's
// groups, usages and parts), each of which keeps the first definition of
// a name. {} when the file cannot be read.
std::vector<std::pair<std::string, std::string>> EntryNames(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> names;
  zel::CXmlStruct xml;
  if (xml.ReadDataFile(file, 0) != 0) return names;
  const zel::CXmlItemHandle root = xml.GetRootItem();
  if (!root) return names;
  for (zel::CXmlItemHandle item = xml.GetChildItem(root); item; item = xml.GetNextSiblingItem(item)) {
    if (xml.IsAttribut(item, "NAME")) {
      names.emplace_back(xml.GetElementName(item), xml.GetAttributValue(item, "NAME"));
      continue;
    }
    for (zel::CXmlItemHandle entry = xml.GetChildItem(item); entry; entry = xml.GetNextSiblingItem(entry))
      if (xml.IsAttribut(entry, "NAME"))
        names.emplace_back(xml.GetElementName(entry), xml.GetAttributValue(entry, "NAME"));
  }
  return names;
}

// A copy of the user file as it is now that an earlier load kept beside it
// ("<file>.bak", "<file>.bak.N"): while the file cannot be written without
// the shadowed entries (read-only, a full disk) every start finds them
// again, and one copy of them is enough. "" when there is none.
std::string EarlierCopy(const std::string& userFile) {
  namespace fs = std::filesystem;
  const fs::path file(userFile);
  std::error_code ec;
  // The file itself also when reached through a link, as the copy is made.
  const merulin_app::MarkerFile own(fs::canonical(file, ec).string());
  struct stat st {};
  if (ec || !own.IsOpen() || ::fstat(own.Fd(), &st) != 0) return {};
  const std::size_t size = std::size_t(st.st_size);
  const auto content = own.Text(size);
  if (!content) return {};
  const std::string stem = file.filename().string() + ".bak";
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, stem.size(), stem) != 0) continue;
    const std::string rest = name.substr(stem.size());
    if (!rest.empty() && (rest[0] != '.' || rest.size() == 1 || rest[1] == '0' ||
                          !std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; })))
      continue;
    if (merulin_app::MarkerFile(it->path().string()).Text(size) == content) return it->path().string();
  }
  return {};
}

// The user's entries of the part that carry a shipped entry's name are not
// taken by the reader: before the user file is written without them, the
// file is copied (keepBackup, unless an earlier load kept the same copy)
// and each name logged at level 4. "" when done or
// there are none; else what to tell the user: without the copy the file
// stays as it is, and the part, which lacks those entries, is not written
// over it either.
std::string KeepShadowedEntries(const std::string& part, const std::string& systemFile, const std::string& userFile,
                                const std::string& who) {
  const auto shippedNames = EntryNames(systemFile);
  std::vector<std::string> dropped;
  for (const auto& entry : EntryNames(userFile))
    if (std::find(shippedNames.begin(), shippedNames.end(), entry) != shippedNames.end())
      dropped.push_back(entry.second);
  if (dropped.empty()) return {};
  // Linked under the first free name: never over a copy another program
  // made of the same file meanwhile.
  std::string backup = EarlierCopy(userFile);
  if (backup.empty() && !zel::CFileUtility::keepBackup(userFile, backup)) {
    const std::string reason = hmqt::FileErrorReason(errno);
    backup = userFile + ".bak";
    Log(4, who + " - problems saving userdata " + backup);
    std::string names;
    for (const std::string& name : dropped) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    return hmqt::SaveFailureText("Die Sicherungskopie der Stammdatendatei", backup, reason) +
           "\n\nIhre Stammdatendatei \"" + userFile +
           "\" enthält Einträge mit dem Namen eines mitgelieferten Eintrags (" + names +
           "); sie werden vor dem Speichern in dieser Kopie aufbewahrt. Ohne die Kopie bleibt die Datei, wie "
           "sie ist, und Änderungen an den " + merulin::CataloguePartNoun(part) +
           " können nicht gespeichert werden, bis die Kopie angelegt werden kann (beim Wechsel des Landes oder "
           "beim nächsten Start).";
  }
  for (const std::string& name : dropped)
    Log(4, who + " - user entry with the name of a shipped one kept in " + backup + ": " + name);
  return {};
}

// The structure catalogue empties only its structures when it is read
// anew; its usages and groups keep the first definition of a name. Before
// a country's shipped file is read they go, so that the "Verwendung" lists
// and the groups' kinds are that country's alone (the user's file holds no
// usages, and its groups are read after the shipped ones).
void ForgetCountryLists(IZelConfigManager* root) {
  com::ComPtr<IZelWallStructureCollection> structures;
  if (FAILED(root->get_WallStructures(structures.GetAddressOf())) || !structures) {
    Log(3, "CVokApp::OpenConfiguration - no wall structure catalogue");
    return;
  }
  com::ComPtr<IZelWallUsageCollection> usages;
  if (SUCCEEDED(structures->get_WallUsages(usages.GetAddressOf())) && usages) usages->RemoveAll();
  com::ComPtr<IZelWallStructureGroupCollection> groups;
  if (SUCCEEDED(structures->get_WallStructureGroups(groups.GetAddressOf())) && groups) groups->RemoveAll();
}

}  // namespace

const std::vector<std::string>& CVokApp::WallParts() {
  static const std::vector<std::string> parts = {"WallMaterials", "WallStructures"};
  return parts;
}

bool CVokApp::CreateConfiguration() {
  try {
    bool registeredAgain = false;
    const auto create = [&](const CLSID& clsid, const IID& iid, void** out) {
      HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, iid, out);
      if (FAILED(hr) && !registeredAgain) {
        registeredAgain = true;
        RegisterUsedComponents();
      }
      if (FAILED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, iid, out);
      return SUCCEEDED(hr);
    };
    if (configManager_) configManager_->Release();
    configManager_ = nullptr;
    if (!create(CLSID_ConfigManager, IID_IZelConfigManager, reinterpret_cast<void**>(&configManager_))) {
      configManager_ = nullptr;
      Log(2, "CVokApp::CreateConfiguration - Error CoCreateInstance ConfigManager");
      return false;
    }
    if (chartGenerator_) chartGenerator_->Release();
    chartGenerator_ = nullptr;
    if (!create(kChartGeneratorClsid, kChartGeneratorIid, reinterpret_cast<void**>(&chartGenerator_))) {
      chartGenerator_ = nullptr;
      Log(2, "CVokApp::CreateConfiguration - Error CoCreateInstance ChartGenerator");
      return false;
    }
    if (!UpdateConfiguration()) return false;
    Log(6, "CVokApp::CreateConfiguration - ConfigManager succeeded");
    return true;
  } catch (...) {
    Log(2, "CVokApp::CreateConfiguration - unexpected error initializing components");
    hmqt::ShowMessage(nullptr, LoadString(57344).toStdString(), LoadString(61460).toStdString(),
                      QMessageBox::Critical);
    return false;
  }
}

bool CVokApp::UpdateConfiguration() {
  try {
    for (const std::string& part : WallParts()) OpenConfiguration(part);
    return true;
  } catch (...) {
    Log(2, "CVokApp::UpdateConfiguration - unexpected error initializing components");
    hmqt::ShowMessage(nullptr, LoadString(57344).toStdString(), LoadString(61460).toStdString(),
                      QMessageBox::Critical);
    return false;
  }
}

void CVokApp::OpenConfiguration(const std::string& part) {
  loadedParts_.erase(std::remove(loadedParts_.begin(), loadedParts_.end(), part), loadedParts_.end());
  try {
    if (!configManager_) throw ComError{E_POINTER};
    std::string country = GetSimCountry(true);
    if (country != "GERMANY" && country != "AUSTRIA") {
      Log(4, "CVokApp::OpenConfiguration - unknown country " + country + ", reading GERMANY");
      country = "GERMANY";
    }
    Log(6, "CVokApp::OpenConfiguration - read configuration for " + country);
    const std::string letter = country == "GERMANY" ? "D" : "A";
    const std::string userFolder = hmqt::UserDataFolder(programFolder_) + "config/" + letter;
    const std::string systemFolder = programFolder_ + "system/config/" + letter;
    const std::string userFile = userFolder + "/" + part + ".cfg";
    const std::string systemFile = systemFolder + "/" + part + ".cfg";
    const std::string folderProblem = hmqt::MissingFolderReason(userFolder);
    const std::string noun = merulin::CataloguePartNoun(part);
    com::Variant answer;
    if (part == "WallStructures") ForgetCountryLists(configManager_);
    Check(configManager_->Open(com::Bstr(systemFolder), com::Bstr(part), com::Variant(true), &answer));
    if (!Flag(answer)) {
      Log(4, "CVokApp::OpenConfiguration - problems opening system " + systemFile);
      // The shipped entries are missing: told with the file and the
      // reason. The user's file is neither read nor written then.
      std::string text = merulin::ShippedCatalogueProblemText(part, systemFile);
      if (zel::CFileUtility::existFile(userFile))
        text += " Ihre eigenen " + noun + " aus \"" + userFile +
                "\" werden deshalb nicht gelesen; die Datei bleibt, wie sie ist, und Änderungen an den " + noun +
                " können bis dahin nicht gespeichert werden.";
      configProblems_.push_back(text);
      return;
    }
    // Noted before the read: a save by another program meanwhile counts as
    // that program's when the part is written.
    merulin::NoteUserCatalogueFile(userFile);
    if (zel::CFileUtility::existFile(userFile)) {
      answer.Clear();
      Check(configManager_->Open(com::Bstr(userFolder), com::Bstr(part), com::Variant(false), &answer));
      if (!Flag(answer)) {
        Log(4, "CVokApp::OpenConfiguration - problems opening userdata " + userFile);
        // The user's own entries are missing now: told with the file and
        // the reason. The file is not written over.
        configProblems_.push_back(merulin::UserCatalogueProblemText(part, userFile));
        return;
      }
      // User entries with a shipped entry's name were not taken: keep the
      // user's file as it is before it is written without them.
      const std::string problem = KeepShadowedEntries(part, systemFile, userFile, "CVokApp::OpenConfiguration");
      if (!problem.empty()) {
        configProblems_.push_back(problem);
        return;
      }
    }
    // The file is written (without the shipped entries) through the merge
    // of the master-data dialogs, which leaves a file alone that holds the
    // same entries and takes what another program saved meanwhile.
    std::string reason;
    const merulin::UserFileWrite written = merulin::WriteUserCatalogue(
        nullptr, configManager_, part, userFile, false, "CVokApp::OpenConfiguration", reason);
    if (written == merulin::UserFileWrite::NotMerged) {
      Log(4, "CVokApp::OpenConfiguration - userdata " + userFile + " changed by another program, not merged");
      configProblems_.push_back("Die Stammdatendatei \"" + userFile +
                                "\" wurde während des Lesens von einem anderen Programm geändert und kann nicht "
                                "mit dem Stand hier zusammengeführt werden: " + reason +
                                ". Sie bleibt, wie sie ist; beim Speichern der " + noun +
                                " wird erneut zusammengeführt.");
    } else if (written == merulin::UserFileWrite::NotWritten) {
      Log(4, "CVokApp::OpenConfiguration - problems saving userdata " + userFile);
      // Everything was read: the part stays loaded, and a later save tries
      // again and says so when it fails too.
      if (!folderProblem.empty())
        reason = folderProblem;
      else if (reason.empty())
        reason = hmqt::LastSaveFailureReason();
      configProblems_.push_back(hmqt::SaveFailureText("Die Stammdatendatei", userFile, reason) +
                                "\n\nDie Einträge sind gelesen; die Datei bleibt, wie sie ist. Solange sie nicht "
                                "geschrieben werden kann, können auch Änderungen an den " + noun +
                                " nicht gespeichert werden.");
    }
    loadedParts_.push_back(part);
  } catch (const ComError&) {
    Log(3, "CVokApp::OpenConfiguration - unexpected error reading " + part);
  } catch (const std::exception&) {
    Log(3, "CVokApp::OpenConfiguration - unexpected error reading " + part);
  }
}

void CVokApp::TellConfigProblems() {
  if (!frame_) return;
  const std::vector<std::string> problems = std::move(configProblems_);
  configProblems_.clear();
  // One message for all the parts' problems of a start or a change of
  // country.
  // Where the user's data are kept, when that was settled now, goes first
  // in the same message.
  std::string text = hmqt::TakeUserDataNote();
  for (const std::string& problem : problems) text += (text.empty() ? "" : "\n\n") + problem;
  if (!text.empty())
    hmqt::ShowMessage(frame_.get(), LoadString(57344).toStdString(), text,
                      problems.empty() ? QMessageBox::Information : QMessageBox::Warning);
}

bool CVokApp::IsPartLoaded(const std::string& part) const {
  return std::find(loadedParts_.begin(), loadedParts_.end(), part) != loadedParts_.end();
}

std::string CVokApp::PartReadAgain(const std::string& part) {
  if (IsPartLoaded(part)) return {};
  const std::string letter = GetSimCountry(true) == "AUSTRIA" ? "A" : "D";
  const std::string systemFile = programFolder_ + "system/config/" + letter + "/" + part + ".cfg";
  const std::string userFile = hmqt::UserDataFolder(programFolder_) + "config/" + letter + "/" + part + ".cfg";
  const std::string problem = KeepShadowedEntries(part, systemFile, userFile, "CVokApp::PartReadAgain");
  if (!problem.empty()) return problem;
  Log(6, "CVokApp::PartReadAgain - " + part + " read again whole: loaded");
  loadedParts_.push_back(part);
  return {};
}

bool CVokApp::SetSimCountry(const std::string& country) {
  if (GetSimCountry(false) == country) return true;
  // The pages show the element in the country's catalogues and by its
  // rules: an edit of it is stored or given up first, as the user answers.
  if (document_ && !document_->QueryLeaveElement()) return false;
  AppProfile().SetString("UserSettings", "SimCountry", country);
  UpdateConfiguration();
  TellConfigProblems();
  if (document_) {
    if (frame_) frame_->ShowCountry();
    document_->UpdateAllViews(CVokDoc::kCountry);
  }
  return true;
}

IZelConfigManager* CVokApp::GetZelConfigManager() {
  if (configManager_) configManager_->AddRef();
  return configManager_;
}

IDispatch* CVokApp::GetConfigManager() { return GetZelConfigManager(); }

IDispatch* CVokApp::GetChartGenerator() {
  if (chartGenerator_) chartGenerator_->AddRef();
  return chartGenerator_;
}

void CVokApp::SetConfigManager(IZelConfigManager* root) {
  if (root) root->AddRef();
  if (configManager_) configManager_->Release();
  configManager_ = root;
}

IDispatch* CVokApp::GetAdressManager() { return document_ ? document_->GetAdressManager() : nullptr; }

void CVokApp::ReloadTextures() {
  if (document_) document_->ReloadTextures();
}
