#include "app/CVokDoc.h"

#include "AppSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressDialog>

#include <algorithm>
#include <exception>
#include <utility>

#include "com/Bstr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "corelet/CMonitor.h"
#include "corelet/ProcessHeap.h"
#include "corelet/CSortStringArray.h"
#include "corelet/CXmlReadProgress.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"
#include "quadrel.h"
#include "guikit/AppProfile.h"
#include "guikit/Strings.h"

using guikit::CatalogueFolder;
using guikit::LoadString;

using merulin_app::Check;
using merulin_app::ComError;
using merulin_app::Flag;
using merulin_app::Log;
using merulin_app::Long;
using merulin_app::Need;

// ---------------------------------------------------------------- views

CVokView::CVokView(CVokDoc& document, QWidget* parent) : QWidget(parent), document_(document) {
  document_.views_.push_back(this);
}

CVokView::~CVokView() {
  auto& views = document_.views_;
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

void CVokDoc::UpdateAllViews(int hint) {
  // Another catalogue, or elements added or removed: the country whose
  // usages the elements store, before any view judges one.
  // A catalogue without elements yet is of the country chosen now (a new
  // one made before the country was first asked).
  if (hint == kCountry && host_.country && project_ && ElementCount() == 0) {
    RecordCatalogueCountry(host_.country(), true);
    NoteCatalogueCountry();
  }
  if (hint == kCatalogue || hint == kConfigurations) NoteCatalogueCountry();
  // A view may go away while it updates: walk a copy, skipping gone ones.
  const std::vector<CVokView*> views = views_;
  for (CVokView* view : views)
    if (std::find(views_.begin(), views_.end(), view) != views_.end()) view->OnUpdate(hint);
}

// ---------------------------------------------------------------- lifecycle

std::function<bool()>& CVokDoc::ControlHeld() {
  static std::function<bool()> held = [] {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
  };
  return held;
}

std::function<void(const std::string&)>& CVokDoc::OpenStep() {
  static std::function<void(const std::string&)> step;
  return step;
}

bool& CVokDoc::ShowsReadProgress() {
  static bool shows = true;
  return shows;
}

int& CVokDoc::ProgressAfterMs() {
  static int ms = 500;
  return ms;
}

CVokDoc::CVokDoc(Host host)
    : host_(std::move(host)),
      textures_(std::make_unique<zel::CSortStringArray>()),
      templates_(std::make_unique<zel::CSortStringArray>()) {}

CVokDoc::~CVokDoc() {
  ReleaseLock();
  if (addressBook_) addressBook_->Release();
  ReleaseProject();
}

void CVokDoc::ReleaseProject() {
  if (project_) project_->Release();
  project_ = nullptr;
}

void CVokDoc::ReturnMemory() {
  // The heap keeps freed memory for the next read; a large catalogue left
  // for a small one would keep the program at the large one's size.
  zel::ReturnFreedHeap();
}

IZelProject* CVokDoc::MakeProject() {
  IUnknown* unknown = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ZelProject, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&unknown))))
    return nullptr;
  IZelProject* project = nullptr;
  if (FAILED(unknown->QueryInterface(IID_IZelProject, reinterpret_cast<void**>(&project)))) project = nullptr;
  unknown->Release();
  return project;
}

// A new project object of the model, or none when it cannot be made.
void CVokDoc::CreateProject() {
  ReleaseProject();
  project_ = MakeProject();
}

namespace {

// Keeps the user's input from the program's windows while a catalogue is
// read (the read lets the windows repaint in between): clicks, keys, the wheel, drops and closing a window wait until the
// read is complete (a window closed meanwhile would end the document the
// read is for). Painting, resizing and timers go on.
class InputHeld : public QObject {
 public:
  InputHeld() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputHeld() override { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Close:
        event->ignore();
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

// The model's Open of path on the calling thread; the reason of a failed
// read is the reading thread's to tell.
CVokDoc::ReadOutcome CVokDoc::ReadOn(IZelProject* project, const std::string& path) {
  CVokDoc::ReadOutcome outcome;
  com::Variant opened;
  outcome.result = project->Open(com::Bstr(path), &opened);
  outcome.opened = SUCCEEDED(outcome.result) && Flag(opened);
  if (SUCCEEDED(outcome.result) && !outcome.opened) outcome.reason = hmqt::LastXmlReadFailureReason(path);
  return outcome;
}

CVokDoc::ReadOutcome CVokDoc::ReadProject(IZelProject* project, const std::string& path) {
  if (!ShowsReadProgress() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return ReadOn(project, path);
  // The read runs here, on the thread of the windows and of the model
  // (whose objects the heap of this thread then holds): between two pieces
  // of the file, at most every 20 ms, the windows repaint and timers run,
  // with the user's input held. A read done within 100 ms (or before the
  // dialog is due) lets nothing else run.
  const InputHeld held;
  QElapsedTimer clock;
  clock.start();
  const qint64 quiet = std::min(100, ProgressAfterMs());
  qint64 last = -1000;
  std::unique_ptr<QProgressDialog> dialog;
  zel::CXmlReadProgress progress([&](double fraction) {
    const qint64 now = clock.elapsed();
    if (now < quiet || now - last < 20) return;
    last = now;
    if (!dialog && now >= ProgressAfterMs()) {
      dialog = std::make_unique<QProgressDialog>(host_.window ? host_.window() : nullptr);
      dialog->setWindowTitle(LoadString(57344));
      dialog->setLabelText(
          QString("Der Katalog wird geöffnet:\n%1").arg(QFileInfo(QString::fromStdString(path)).fileName()));
      dialog->setCancelButton(nullptr);
      dialog->setRange(0, 1000);
      dialog->setAutoClose(false);
      dialog->setAutoReset(false);
      dialog->setMinimumDuration(0);
      dialog->setWindowModality(Qt::ApplicationModal);
      dialog->show();
    }
    if (dialog) dialog->setValue(static_cast<int>(fraction * 1000));
    QCoreApplication::processEvents();
  });
  const zel::CXmlReadProgress::Watch watch(progress);
  return ReadOn(project, path);
}

bool CVokDoc::OnNewDocument() {
  if (reading_) {
    Log(3, "CVokDoc::OnNewDocument - a catalogue is being read");
    return false;
  }
  try {
    if (!QuerySaveModified()) return false;
    CreateProject();
    // Made under the country chosen now: the catalogue records it, so that
    // its elements' short names are read in it wherever it is opened.
    if (host_.country) RecordCatalogueCountry(host_.country());
    // Another catalogue: a report made before is not its.
    ++revision_;
    path_ = "unbenannt";
    onDisk_ = {};
    readOnly_ = false;
    ReleaseLock();
    currentCfg_.clear();
    // The elements shown and compared were the catalogue's before.
    activeElement_.clear();
    variant_.clear();
    // Unchanged as made, before the views show it: the Katalogdaten they
    // ask for a catalogue without a name are the user's work, to be saved
    // or asked about.
    SetModifiedFlag(false);
    UpdateAllViews(kCatalogue);
    if (host_.updateTitle) host_.updateTitle();
    ReturnMemory();
    return true;
  } catch (...) {
    Log(3, "CVokDoc::OnNewDocument - error recreating project");
    return false;
  }
}

bool CVokDoc::OnOpenDocument(const std::string& path) {
  // One catalogue is read at a time; what asks for another meanwhile (the
  // user's input waits) is refused.
  if (reading_) {
    Log(3, "CVokDoc::OnOpenDocument - another catalogue is being read: " + path);
    return false;
  }
  // What can be told before reading: not there, not readable, empty,
  // no XML, another program's file.
  if (const std::string problem = hmqt::XmlFileProblem(path, "PROJECT"); !problem.empty()) {
    ShowFailure(hmqt::OpenFailureText("Der Katalog", path, problem));
    return false;
  }
  // The catalogue is marked in use before it is read, so that a second
  // program opening it meanwhile is told. One another program has in use
  // is opened only when the user wants it, and then not marked in use by
  // this one. The open catalogue again keeps its lock.
  std::string lock;
  int lockFd = -1, lockError = 0;
  bool unprotected = false;
  const bool sameLock = !lockPath_.empty() && LockFileOf(path) == lockPath_;
  if (!sameLock) {
    LockOwner owner;
    const LockTaken taken = TakeLock(path, lock, lockFd, owner, lockError);
    if (taken == LockTaken::kOther && !AskInUse(path, owner, false)) return false;
    unprotected = taken == LockTaken::kFailed;
  }
  // The catalogue stays as it was unless the new one opened: the project
  // is read apart and swapped in only on success; until then the views
  // (which may repaint while the file is read) show the one before.
  IZelProject* previous = project_;
  IZelProject* fresh = nullptr;
  openLock_ = 1;
  reading_ = true;
  if (OpenStep()) OpenStep()("read");
  const zel::FileStamp read = zel::FileStampOf(path);
  try {
    fresh = MakeProject();
    const ReadOutcome outcome = ReadProject(Need(fresh), path);
    Check(outcome.result);
    if (!outcome.opened) {
      fresh->Release();
      fresh = nullptr;
      ReturnMemory();
      openLock_ = 0;
      reading_ = false;
      DropLock(lock, lockFd);
      std::string reason = outcome.reason;
      if (reason.empty()) reason = "die Datei ist kein lesbarer Katalog";
      ShowFailure(hmqt::OpenFailureText("Der Katalog", path, reason));
      return false;
    }
    project_ = std::exchange(fresh, nullptr);
    if (previous) previous->Release();
    previous = nullptr;
    // Another catalogue: a report made before is not its. One that could
    // not be opened leaves the catalogue, and its report, as they were.
    ++revision_;
    path_ = path;
    onDisk_ = read;
    readOnly_ = !ReadOnlyReason(path).empty();
    if (!sameLock) {
      ReleaseLock();
      if (lockFd >= 0) {
        lockPath_ = lock;
        lockFd_ = lockFd;
      }
    }
    if (host_.addRecentFile) host_.addRecentFile(path);
    currentCfg_.clear();
    if (IZelBuildingCfg* cfg = GetBuildingCfg()) {
      IZelConfigurationCollection* configurables = nullptr;
      if (SUCCEEDED(cfg->get_Configurables(&configurables)) && configurables) {
        com::Variant count;
        if (SUCCEEDED(configurables->get_Count(&count)) && Long(count) > 0) {
          BSTR type = nullptr;
          if (SUCCEEDED(configurables->GetConfigTypeAt(com::Variant(LONG{0}), &type))) currentCfg_ = com::BstrToUtf8(type);
          SysFreeString(type);
        }
        configurables->Release();
      }
      cfg->Release();
    }
    // The elements shown and compared were the catalogue's before.
    activeElement_.clear();
    variant_.clear();
    // Unchanged as read, before the views show it (see OnNewDocument).
    SetModifiedFlag(false);
    UpdateAllViews(kCatalogue);
    if (host_.updateTitle) host_.updateTitle();
    openLock_ = 0;
    reading_ = false;
    // The catalogue before is gone, and with the views updated so are
    // their references into it.
    ReturnMemory();
    // Opened, but no lock could be made: a second program would not learn
    // of this one, which the user is told.
    if (unprotected) TellUnprotected(path, lock, lockError, true);
    return true;
  } catch (...) {
    Log(3, "CVokDoc::OnOpenDocument - error opening " + path);
    // Before the swap the catalogue is the one before, after it the new one.
    if (fresh) fresh->Release();
    ReturnMemory();
    openLock_ = 0;
    reading_ = false;
    // Unless it became the document's.
    if (lockFd != lockFd_) DropLock(lock, lockFd);
    ShowFailure(hmqt::OpenFailureText("Der Katalog", path, "das Datenmodell hat ihn nicht gelesen"));
    return false;
  }
}

bool CVokDoc::OnSaveDocument(const std::string& path) {
  if (reading_) {
    Log(3, "CVokDoc::OnSaveDocument - a catalogue is being read: " + path);
    return false;
  }
  try {
    if (!project_) return false;
    const QFileInfo file(QString::fromStdString(path));
    if (file.fileName().compare("Beispielprojekt.vep", Qt::CaseInsensitive) == 0 && !ControlHeld()()) {
      hmqt::ShowMessage(host_.window ? host_.window() : nullptr, LoadString(57344).toStdString(),
                        "Sie können das Beispielprojekt nicht überschreiben. Falls Sie Ihre Änderungen speichern "
                        "wollen, wählen Sie <Speichern unter ...>.",
                        QMessageBox::NoIcon);
      return false;
    }
    // A file without write permission is not replaced (the save helper
    // would refuse most such files; root may write any).
    if (const std::string reason = ReadOnlyReason(path); !reason.empty()) {
      ShowFailure(hmqt::SaveFailureText("Der Katalog", path, reason));
      return false;
    }
    // No save overwrites unasked what another program saved since this
    // document read or wrote its file, nor another file that another
    // program has in use.
    const zel::FileStamp now = zel::FileStampOf(path);
    const bool ownFile = !IsUntitled(path_) && SameFile(path, path_);
    if (ownFile && now.exists && onDisk_.exists && !(now == onDisk_)) {
      const ChangedOnDisk answer = AskChangedOnDisk(path, !savingAs_);
      if (answer == ChangedOnDisk::SaveAs) return OnFileSaveAs();
      if (answer != ChangedOnDisk::Overwrite) return false;
    } else if (!ownFile && now.exists) {
      if (const std::optional<LockOwner> owner = LockedByOther(path); owner && !AskInUse(path, *owner, true))
        return false;
    }
    // The element being edited goes into the file or is given up, as the
    // user answers; Abbrechen (or a store refused) writes nothing.
    std::string dropped;
    if (!QueryLeaveElement(&dropped)) return false;
    // An older catalogue records its country once it is known: the one its
    // elements' usages tell (one made here records it already).
    NoteCatalogueCountry();
    if (!catalogueCountryRecorded_ && !catalogueCountry_.empty()) {
      RecordCatalogueCountry(catalogueCountry_);
      NoteCatalogueCountry();
    }
    com::Variant saved;
    Check(project_->Save(com::Bstr(path), &saved));
    if (!Flag(saved)) {
      ShowFailure(hmqt::SaveFailureText("Der Katalog", path));
      return false;
    }
    if (ownFile) onDisk_ = zel::FileStampOf(path);
    // The file just written, whatever the stored path says.
    if (host_.addRecentFile) host_.addRecentFile(path);
    if (host_.updateTitle) host_.updateTitle();
    SetModifiedFlag(false);
    if (!dropped.empty())
      hmqt::ShowMessage(host_.window ? host_.window() : nullptr, LoadString(57344).toStdString(),
                        "Der Katalog wurde ohne die Änderungen am Bauteil \"" + dropped +
                            "\" gespeichert: sie wurden verworfen.",
                        QMessageBox::Information);
    return true;
  } catch (...) {
    Log(3, "CVokDoc::OnSaveDocument - error saving " + path);
    ShowFailure("Der Katalog konnte nicht gespeichert werden:\n\"" + path + "\"\n\nunerwarteter Fehler im Datenmodell.");
    return false;
  }
}

bool CVokDoc::QueryLeaveElement(std::string* dropped) {
  // A view may go away while it asks: walk a copy, skipping gone ones.
  const std::vector<CVokView*> views = views_;
  for (CVokView* view : views)
    if (std::find(views_.begin(), views_.end(), view) != views_.end() && !view->QueryLeaveElement(dropped))
      return false;
  return true;
}

bool CVokDoc::QuerySaveModified(bool* givenUp) {
  if (givenUp) *givenUp = false;
  // An element stored by the views' question marks the catalogue changed:
  // its own question follows.
  if (!QueryLeaveElement()) return false;
  if (IsModified()) {
    const auto answer = hmqt::AskQuestion(host_.window ? host_.window() : nullptr, LoadString(57344).toStdString(),
                                          LoadString(61473).toStdString(),
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) return false;
    // A failed or cancelled save keeps the changes and the question open.
    if (answer == QMessageBox::Yes && !OnFileSave()) return false;
    if (givenUp) *givenUp = answer == QMessageBox::No;
  }
  SetModifiedFlag(false);
  return true;
}

void CVokDoc::OnFileNew() { OnNewDocument(); }

bool CVokDoc::LeaveFor(const std::function<bool()>& replace) {
  bool givenUp = false;
  if (!QuerySaveModified(&givenUp)) return false;
  if (replace()) return true;
  // The changes were given up for something that did not come: the
  // catalogue on screen still holds them, unsaved. Its contents are as
  // before (no new revision): a report made of them stays current.
  if (givenUp) modified_ = 1;
  return false;
}

void CVokDoc::OnFileOpen() {
  LeaveFor([this] {
    std::string path;
    if (!host_.startDialog || !host_.startDialog(path)) return false;
    return path.empty() ? OnNewDocument() : OnOpenDocument(path);
  });
}

bool CVokDoc::IsUntitled(const std::string& path) {
  return path.empty() || QString::fromStdString(path).compare("unbenannt", Qt::CaseInsensitive) == 0;
}

bool CVokDoc::OnFileSave() {
  if (IsUntitled(path_)) return OnFileSaveAs();
  if (readOnly_ && ReadOnlyReason(path_).empty()) {
    // Made writable since it was opened.
    readOnly_ = false;
    if (host_.updateTitle) host_.updateTitle();
  }
  if (readOnly_) return RefuseReadOnly(path_);
  return OnSaveDocument(path_);
}

bool CVokDoc::OnFileSaveAs() {
  hmqt::FileChoice choice;
  choice.mode = hmqt::FileChoice::Mode::Save;
  choice.caption = LoadString(57344).toStdString();
  // The chooser starts in the catalogues' folder ("VokDoc"/"LastProjectPath",
  // where the last catalogue was opened or saved); a name typed without
  // ".vep" gets it.
  choice.name = path_.empty() ? std::string("unbenannt") : QFileInfo(QString::fromStdString(path_)).fileName().toStdString();
  choice.filter = "Kataloge (*.vep)";
  const auto chosen = hmqt::ChooseFile(host_.window ? host_.window() : nullptr, choice, CatalogueFolder());
  if (!chosen || chosen->empty()) return false;
  // The document takes the new path only once the file is written: after
  // a failed save it keeps its last good one.
  savingAs_ = true;
  const bool saved = OnSaveDocument(*chosen);
  savingAs_ = false;
  if (!saved) return false;
  if (!SameFile(*chosen, path_)) {
    path_ = *chosen;
    HoldLock(path_);
  }
  readOnly_ = false;
  onDisk_ = zel::FileStampOf(path_);
  if (host_.updateTitle) host_.updateTitle();
  return true;
}

std::string CVokDoc::GetProjectTitle() const {
  if (path_.empty()) return {};
  return QFileInfo(QString::fromStdString(path_)).completeBaseName().toStdString();
}

IZelProject* CVokDoc::GetProject() const {
  if (project_) project_->AddRef();
  return project_;
}

IZelBuilding* CVokDoc::GetBuilding() {
  if (!project_) return nullptr;
  IZelBuildingCollection* buildings = nullptr;
  IZelBuilding* building = nullptr;
  try {
    Check(project_->get_Buildings(&buildings));
    com::Variant count;
    Check(Need(buildings)->get_Count(&count));
    if (Long(count) != 0)
      Check(buildings->GetAt(com::Variant(LONG{0}), &building));
    else
      Check(project_->NewBuilding(com::Bstr("IST-Zustand"), &building));
    buildings->Release();
    return building;
  } catch (...) {
    if (buildings) buildings->Release();
    if (building) building->Release();
    Log(3, "CVokDoc::GetBuilding - unexpected error");
    return nullptr;
  }
}

IZelBuildingCfg* CVokDoc::GetBuildingCfg() {
  if (!project_) return nullptr;
  IZelBuilding* building = GetBuilding();
  if (!building) {
    Log(3, "CVokDoc::GetBuildingCfg - unexpected error");
    return nullptr;
  }
  IZelBuildingCfg* cfg = nullptr;
  if (FAILED(building->get_BuildingCfg(&cfg))) {
    cfg = nullptr;
    Log(3, "CVokDoc::GetBuildingCfg - unexpected error");
  }
  building->Release();
  return cfg;
}
