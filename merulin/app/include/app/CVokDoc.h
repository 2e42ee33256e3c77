// The catalogue document and its views.
//
// A catalogue is one project of the data model (ZelProject of Quadrel);
// its element configurations are those of the project's one building
// "IST-Zustand". The document creates a new project on New and on Open,
// lets the model read and write the ".vep" file, keeps a modified flag of
// its own, asks before changes are lost, refuses to overwrite the example
// catalogue "Beispielprojekt.vep" unless Control is held, and hands out the
// project, the building and the building configuration.
//
// Views register with the document and hear from it by update hints:
//   5 a new or opened catalogue, 1 another current configuration,
//   0 the configurations changed, 2 the texture list reloaded,
//   4 the template list reloaded, 6 the catalogue's project data changed,
//   7 the country changed, 8 the program's settings changed (author).
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corelet/FileFailures.h"

namespace zel {
class CSortStringArray;
}
struct IDispatch;
struct IUnknown;
struct IZelProject;
struct IZelMaterialLayerSet;
namespace guikit {
class ILayerPageStore;
class CXTabCtrl;
}  // namespace guikit
struct IZelBuilding;
struct IZelBuildingCfg;
class CVokDoc;

// A window that shows the document; OnUpdate runs for every hint.
class CVokView : public QWidget {
 public:
  explicit CVokView(CVokDoc& document, QWidget* parent = nullptr);
  ~CVokView() override;
  CVokDoc& GetDocument() const { return document_; }
  virtual void OnUpdate(int hint) = 0;
  // Before the shown element is left or reloaded from outside the view
  // (the catalogue left by New, Open, a recent file, closing the window or
  // the updater; another country): a view holding an unsaved edit of it
  // asks the user here. False keeps the element, the catalogue and the
  // country. dropped (may be null) gets the element's name when the user
  // gave its edit up ("Nein").
  virtual bool QueryLeaveElement(std::string* /*dropped*/) { return true; }

 private:
  CVokDoc& document_;
};

class CVokDoc {
 public:
  enum Hint { kConfigurations = 0, kCurrentConfiguration = 1, kTextures = 2, kTemplates = 4, kCatalogue = 5,
              kProjectData = 6, kCountry = 7, kSettings = 8 };
  // What the document needs of the application: the window that owns its
  // prompts (may be null), the frame title's renewal, the recent-file
  // list and the start dialog of the Open command (true on OK, with the
  // chosen path; "" for a new catalogue).
  struct Host {
    std::function<QWidget*()> window;
    std::function<void()> updateTitle;
    std::function<void(const std::string& path)> addRecentFile;
    std::function<bool(std::string& path)> startDialog;
    // The catalogues' country, "GERMANY" when none is set.
    std::function<std::string()> country;
    // The program folder, ending in "/".
    std::function<std::string()> programFolder;
  };
  // Whether Control is held now (QGuiApplication::queryKeyboardModifiers;
  // tests replace it).
  static std::function<bool()>& ControlHeld();
  // Called at the steps of an open, so that a test can act as a second
  // program in between: "read" (the catalogue's lock taken, the file not
  // yet read), "lock opened" (a lock file found and opened, its owner's
  // flock not yet tried) and "lock stale" (a lock left by an ended process
  // found, not yet replaced). Empty unless a test sets it.
  static std::function<void(const std::string& step)>& OpenStep();
  // Whether the program's windows stay alive while a catalogue is read
  // (they repaint and timers run between two pieces of the file; the
  // user's input waits) and, once the read takes longer than
  // ProgressAfterMs, a dialog names the file and shows how far the read has
  // come. Only with a QApplication; tests switch it (true by default).
  static bool& ShowsReadProgress();
  static int& ProgressAfterMs();  // 500 by default

  explicit CVokDoc(Host host = {});
  CVokDoc(const CVokDoc&) = delete;
  CVokDoc& operator=(const CVokDoc&) = delete;
  virtual ~CVokDoc();

  // Whether a catalogue is being read (OnOpenDocument, until its views are
  // updated): the document's catalogue is the one before until the read is
  // complete, and no other catalogue is opened, made or saved meanwhile.
  bool IsReading() const { return reading_; }

  // Every registered view's OnUpdate with the hint, in registration order.
  void UpdateAllViews(int hint);
  const std::vector<CVokView*>& Views() const { return views_; }

  // ---- lifecycle
  bool OnNewDocument();
  // The one way a catalogue is opened (the start dialog, the recent list,
  // the command line): a file that cannot be opened (not there, not
  // readable, empty, cut off or damaged, another program's) is named in a
  // message with the reason, and with line and column where the reader
  // found them; the open catalogue stays. The catalogue's lock is taken
  // before the file is read, so that a second program opening it
  // meanwhile is told; a catalogue another program has in use (its lock
  // file) is opened only when the user says so, and then without the lock.
  // An open that fails gives back the lock it took.
  bool OnOpenDocument(const std::string& path);
  // The one way a catalogue is written. A failed save says so, naming the
  // file and the reason, and leaves the file, the path and the modified
  // flag as they were. Before the document's own file is overwritten the
  // file on disk is compared with the one read or last written: a file
  // changed since is overwritten only when the user says so; so is a file
  // another program has in use. An element being edited is stored or
  // given up first, as the user answers "Bauteil speichern?"
  // (QueryLeaveElement): Abbrechen, or a store the page refused, saves
  // nothing; a catalogue saved without the edit given up says so.
  bool OnSaveDocument(const std::string& path);
  bool IsModified() const { return modified_ != 0; }
  // Marking the catalogue changed counts its revision up: every change of
  // its contents (elements, layers, boundary conditions, project data,
  // plant and economy values) passes here.
  void SetModifiedFlag(bool modified = true) {
    modified_ = modified ? 1 : 0;
    if (modified) ++revision_;
  }
  // The catalogue's revision: counted up by every change and by every
  // other catalogue taking its place. What is made from the catalogue (a
  // report) keeps the revision it was made for and is stale when it
  // differs.
  unsigned long Revision() const { return revision_; }
  // Every view's QueryLeaveElement in registration order; false as soon
  // as one keeps its element. dropped (may be null) gets the name of an
  // element whose edit the user gave up.
  bool QueryLeaveElement(std::string* dropped = nullptr);
  // First the views' question about an element being edited
  // (QueryLeaveElement; false when one keeps it); then, with changes,
  // "Sollen die geänderten Werte übernommen werden ?" with Yes, No,
  // Cancel. False (flag kept) on Cancel, and on Yes when the save failed
  // or was cancelled, so that no change is lost unasked. *givenUp, when
  // given, tells whether "Nein" gave changes up: they stay in the
  // catalogue until another one takes its place.
  bool QuerySaveModified(bool* givenUp = nullptr);
  // QuerySaveModified, then replace (what takes the catalogue's place:
  // another catalogue, the updater). False on Cancel and when replace
  // failed; changes given up ("Nein") for a replacement that failed are
  // still the catalogue's, marked unsaved, so that leaving later asks again.
  bool LeaveFor(const std::function<bool()>& replace);
  void OnFileNew();
  void OnFileOpen();
  // False when nothing was saved.
  bool OnFileSave();
  // No file yet: an empty path or "unbenannt" in any capitals; Save asks
  // for a file then.
  static bool IsUntitled(const std::string& path);
  bool OnFileSaveAs();
  // Whether the catalogue was opened from a file without write permission
  // (the title says "schreibgeschützt"); Speichern then refuses, naming the
  // reason, and offers "Speichern unter …".
  bool IsReadOnly() const { return readOnly_; }
  // Why path may not be written, "" when it may (or does not exist): the
  // user may not write it, or its mode lets nobody write it (root, who may
  // write any file, keeps to the mode the owner set).
  static std::string ReadOnlyReason(const std::string& path);

  // The catalogue file's name without folder and extension; "" when there
  // is no path.
  std::string GetProjectTitle() const;
  const std::string& GetPathName() const { return path_; }
  bool IsOpenLocked() const { return openLock_ != 0; }

  // ---- the catalogue in use
  // Who has a catalogue in use, from its lock file "<folder>/.~lock.<name>#"
  // (one line "user,host,since,<pid>-<start ticks>"), which its owner
  // keeps flocked while it runs. A name too long for that gets the lock
  // ".~lock.<the name's beginning>~<hash of the whole name>#" (255 bytes).
  struct LockOwner {
    std::string user, host, since, process;
  };
  // The lock file beside the file path leads to (symbolic links to the
  // file or its folders resolved).
  static std::string LockFileOf(const std::string& path);
  // The owner of path's lock unless it is this document, or the lock was
  // left by an ended process of this host (flock free, process ended) or
  // names no owner and has not changed for a few seconds (flock free).
  // What is no readable lock file counts as held, its owner unknown.
  std::optional<LockOwner> LockedByOther(const std::string& path) const;
  // The lock file this document holds, "" when none.
  const std::string& HeldLock() const { return lockPath_; }
  // (A test's WriteFaults::catalogueLock is asked before a lock file is
  // made.)
  const std::string& GetCurCfgName() const { return currentCfg_; }

  // ---- element configurations (the building configuration's
  // Configurables, named by their ConfigType)
  // The current configuration: a new name (exact comparison) while no
  // catalogue is being opened sends hint 1.
  void SetCurCfg(const std::string& name);
  std::string GetCurCfg() const { return currentCfg_; }
  // Another active element clears the chosen variant; no hint.
  void SetElementActive(const std::string& name);
  std::string GetElementActive() const { return activeElement_; }
  void SetElementVariant(const std::string& name) { variant_ = name; }
  std::string GetElementVariant() const { return variant_; }
  // The configuration of that name as IDispatch with a reference; null
  // for an empty or unknown name (no log line).
  IDispatch* GetElementPtr(const std::string& name);
  // Whether a configuration has that name (exact comparison).
  bool HasCfg(const std::string& name);
  IDispatch* GetElementActive1Ptr();
  IDispatch* GetElementVariantPtr();
  std::string GetCfgDescription(const std::string& name);
  // The usage the configuration's layer set stores (the name of the
  // catalogue's usage it was made with; merulin::UsageOf), "" when none.
  std::string GetCfgUsage(const std::string& name);
  // Learns the catalogue's country and tells the usage rules
  // (merulin::SetCatalogueCountry): the one the catalogue records (made
  // under it, or saved with it known), else the one the usages its
  // elements store give, as assumed; an element storing no usage is
  // guessed in that country.
  void NoteCatalogueCountry();
  // The catalogue's country as last noted ("" none known), and whether
  // the catalogue records it (an older file does not).
  const std::string& CatalogueCountry() const { return catalogueCountry_; }
  bool CatalogueCountryRecorded() const { return catalogueCountryRecorded_; }
  // The country the catalogue records (its building's additional
  // attribute "CATALOGUE_COUNTRY"), "" none.
  std::string RecordedCatalogueCountry();
  std::string GetDiffusionSettings();
  // "wall", "roof", "ceiling" by the current configuration's name, or "".
  std::string GetCurCfgKind();
  // The configurations of the same kind as name, itself included: text
  // "<ConfigType> - <Description>", key the ConfigType, sorted.
  int GetPossibleVariants(const std::string& name, zel::CSortStringArray& list);
  // Whether the configuration of that name is of the class ("WallCfg",
  // "RoofCfg", "SlabFloorCfg", compared without regard to case): the kind
  // the model made it as ("Neues Bauteil" takes it from the usage).
  bool IsElementOf(const std::string& name, const std::string& className);
  static std::string GetConfigTypeOf(IUnknown* configuration);
  // kind "wall", "ceiling" or "roof". A name that a configuration already
  // has is refused (false, level 4, nothing made or changed).
  bool NewCfg(const std::string& kind, const std::string& usageType, const std::string& configType, double rsi,
              double rse);
  // False, changing nothing, when the model refused (level 4) or failed.
  bool DeleteCfg(const std::string& configType);
  // The copy's name: the source's first two characters and the first free
  // number; "" on failure.
  std::string CopyCfg(const std::string& configType);

  // ---- storing the current configuration from the edit pages
  struct CfgValues {
    double uValue = 0, dU = 0, rw = 0;
    std::string fireClass, group, structure, description, diffusionSettings;
    double rsi = 0, rse = 0, ru = 0;
    int insideFlat = 0;  // 1: the flat side is the inside
  };
  // pages: tab 0 the main layer, the others the sublayers in tab order.
  // False (nothing written) for a name of no kind. The catalogue is marked
  // changed only when the configuration reads differently afterwards:
  // storing what it holds already leaves the modified flag as it was.
  bool SaveCurCfg(const std::vector<guikit::ILayerPageStore*>& pages, const CfgValues& values);
  // Every page prepares first; a refusal writes nothing into the layer
  // set and gives false. Then the sublayers are made anew in tab order.
  static bool StoreMaterialLayerSet(const std::vector<guikit::ILayerPageStore*>& pages, IZelMaterialLayerSet* layerSet,
                                    int insideFlat);
  // The layer pages held as the tabs of a tab control.
  static std::vector<guikit::ILayerPageStore*> PagesOf(guikit::CXTabCtrl& tabs);

  // ---- plant and economy parameters (additional attributes of the
  // building; numbers "%.2f", the energy cost "%.3f", in the C locale;
  // type, label and unit set when a parameter is made; the energy cost's
  // unit at every save). A save writes only the texts that differ from
  // the stored ones and marks the catalogue changed only when it made a
  // parameter or wrote one: storing the values again changes nothing.
  bool SaveCurSystem(const std::string& energySource, const std::string& systemType, double primary, double final,
                     double co2, double heatValue);
  bool GetCurSystem(std::string& energySource, std::string& systemType, double& primary, double& final,
                    double& co2, double& heatValue);
  bool SaveCurInvest(double invest, double sowieso, double rate, double energyCost, double growth,
                     const std::string& energyCostUnit);
  // The active element's area ("DefaultArea"), written and marking the
  // catalogue changed only when it differs from the stored one. False
  // without an active element or on error (level 3).
  bool SaveElementArea(double area);
  // The usage key chosen for the active element on the report page
  // ("Verwendung"), kept in the catalogue with the element: written and
  // marking the catalogue changed only when it differs from the stored
  // one; "" where none was chosen (the report page then takes the default
  // of the element's code). False without an active element or on error.
  bool SaveElementUsage(const std::string& usage);
  std::string GetElementUsage();
  // The usage chosen for the element `from` given to its copy `to` (made
  // by CopyCfg); nothing where none was chosen.
  void CopyElementUsage(IUnknown* from, IUnknown* to);
  // The name of the building attribute that keeps an element's chosen
  // usage ("" on error), and that attribute removed (the element deleted).
  std::string ElementUsageName(IUnknown* element);
  void ForgetElementUsage(const std::string& name);
  // Growth 1.5 without its parameter; the unit stays as passed without an
  // energy cost parameter.
  bool GetCurInvest(double& invest, double& sowieso, double& rate, double& energyCost, double& growth,
                    std::string& energyCostUnit);
  // The renovation state: 82, 75, 66 or 0 (the building's CodeUseType).
  int GetFGT();
  // The building's CodeUseType as text; false without a building. A
  // failed call throws.
  bool GetCodeUseType(std::string& code);
  // "GERMANY": "FGT82" 82, "FGT75" 75 (any case), else 66; "AUSTRIA" 82;
  // another country 0.
  static int FgtOf(const std::string& code, const std::string& country);
  // The leading decimal number of a text (point; 0 when none).
  static double LeadingNumber(const std::string& text);

  // ---- address book, textures, templates, condensation verdict
  // The address book of "UserSettings"/"Adressbook" (Kontakta unless the
  // value is exactly Postelle's "24B62CD4-E885-4c26-B90B-E32C7B8FB344"),
  // opened on "<program folder>userdata/config"; an empty Kontakta book
  // gets a sample person and is saved. A book whose file cannot be read
  // or made is told once (file and reason) and gets no sample person, so
  // nothing is written over the user's file. With a reference; null when
  // the server cannot be made.
  IDispatch* GetAdressManager();
  // The fourteen material groups' textures ("TextureConfig"/<group> when
  // it names an existing file, else the shipped default; a stale value is
  // deleted), then every "*.bmp" (any case) below "system/texture";
  // hint 2.
  int ReloadTextures();
  // Every "*.htm" (any case) below "system/template"; hint 4.
  int ReloadTemplates();
  const zel::CSortStringArray& Textures() const;
  const zel::CSortStringArray& Templates() const;
  // The group keys and default bitmaps (relative to the texture folder).
  struct TextureGroup {
    const char* key;
    const char* file;
  };
  static const std::vector<TextureGroup>& TextureGroups();
  // The verdict on the wall diagram control's condensation (DewInWall,
  // dispid 46; Evaporated, dispid 45); the reference given is released.
  std::string GetAnalyseText(IDispatch* control);
  // The verdict's rule for dew and evaporation (kg/m²): the Glaser check's
  // own (lamello::CDIN4108::Judge), which gives its state too: 1 ... 5, 0
  // for figures that are not numbers (the empty text).
  static int VerdictRule(double dew, double evaporation);
  // The rule's text (lamello::CDIN4108::RuleText); "" for an unknown rule.
  static std::string VerdictText(int rule);

  // With a reference for the caller; null when there is none (or on error).
  IZelProject* GetProject() const;
  IZelBuilding* GetBuilding();
  IZelBuildingCfg* GetBuildingCfg();

 private:
  friend class CVokView;
  void CreateProject();
  void ReleaseProject();
  // A new project object of the model (one reference), null when none can
  // be made.
  static IZelProject* MakeProject();
  // What the model's read of a file gave: its result, whether it read the
  // file, and the reader's reason where it did not.
  struct ReadOutcome {
    std::int32_t result = 0;  // an HRESULT
    bool opened = false;
    std::string reason;
  };
  // project's Open of path on the calling thread (the reason of a failed
  // read is the reading thread's to tell).
  static ReadOutcome ReadOn(IZelProject* project, const std::string& path);
  // project's Open of path, with the windows alive and the progress shown
  // where ShowsReadProgress says so.
  ReadOutcome ReadProject(IZelProject* project, const std::string& path);
  // Gives the heap's free memory back to the system (a catalogue was let
  // go).
  static void ReturnMemory();
  // The same file: device and inode where both are there, else the same
  // path with the symbolic links on the way resolved.
  static bool SameFile(const std::string& a, const std::string& b);
  // Takes path's lock: made where there is none, a left-over one (see
  // LockedByOther) taken over, a takeover's left-over file removed. kTaken with the lock file and
  // the descriptor that holds its flock (for DropLock), kOther with the
  // owner of a lock held, kFailed (logged; error: the system's error
  // number, 0 when others kept replacing it) when none can be made there.
  enum class LockTaken { kTaken, kOther, kFailed };
  LockTaken TakeLock(const std::string& path, std::string& lock, int& fd, LockOwner& owner, int& error);
  // Tells that path is opened (or, after Save As, worked on) without its
  // lock, naming the lock file and the reason.
  void TellUnprotected(const std::string& path, const std::string& lock, int error, bool opening);
  // The document's lock let go, then path's taken when it can be.
  void HoldLock(const std::string& path);
  // Removes the lock file while it is the one fd holds, then closes fd.
  static void DropLock(const std::string& lock, int fd);
  void ReleaseLock();
  bool AskInUse(const std::string& path, const LockOwner& owner, bool saving);
  // The answer to the question before overwriting a file changed on disk.
  enum class ChangedOnDisk { Overwrite, Keep, SaveAs };
  ChangedOnDisk AskChangedOnDisk(const std::string& path, bool offerSaveAs);
  // Speichern of a read-only catalogue: the reason, and "Speichern unter …"
  // offered; true when saved under another name.
  bool RefuseReadOnly(const std::string& path);
  void ShowFailure(const std::string& text);

  Host host_;
  std::vector<CVokView*> views_;
  std::string catalogueCountry_;
  bool catalogueCountryRecorded_ = false;
  // Records the country with the catalogue where it records none (with
  // replace, also over the one it records).
  void RecordCatalogueCountry(const std::string& country, bool replace = false);
  // The number of the catalogue's element configurations.
  long ElementCount();
  IZelProject* project_ = nullptr;
  std::string currentCfg_, activeElement_, variant_;
  IDispatch* addressBook_ = nullptr;
  std::string addressBookId_;
  bool addressBookUnread_ = false;  // its file could not be read or made
  std::unique_ptr<zel::CSortStringArray> textures_, templates_;
  int openLock_ = 0;
  bool reading_ = false;
  std::string path_;
  std::string lockPath_;
  int lockFd_ = -1;  // holds lockPath_'s flock
  // The file as it was read or written: a save compares it with the disk.
  zel::FileStamp onDisk_;
  bool readOnly_ = false;
  // Within Save As: its questions do not offer Save As again.
  bool savingAs_ = false;
  int modified_ = 0;
  unsigned long revision_ = 0;
};
