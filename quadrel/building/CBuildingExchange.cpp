// Building files of the project: a building written as a file of its own
// (ExportBuilding), added back unchanged, as a copy or in place of the
// building with its id (ImportBuilding, ImportBuildingEx), joined onto a
// building of the project above or below it (MergeBuilding), and the
// virtual building that stands for one kept elsewhere.
#include <filesystem>
#include <fstream>

#include "BuildingCopies.h"
#include "CAdministrationEntity.h"
#include "CEnvelopeElement.h"
#include "CProject.h"
#include "CSpace.h"
#include "corelet/CXmlTreeBuilder.h"

namespace quadrel {

namespace {

std::string Utf8(BSTR b) { return com::BstrToUtf8(b); }

// Reads one line of at most 1023 characters (the rest of a longer line is
// passed over); false at the end of the file.
bool ReadShortLine(std::istream& in, std::string& line) {
  line.clear();
  char c = 0;
  // Tells an empty line, which returns true with line empty, from the end of the file, where no
  // character is read at all. The newline is consumed but not stored; a carriage return before it
  // stays in the line for the caller to strip.
  bool any = false;
  while (in.get(c)) {
    any = true;
    if (c == '\n') break;
    if (line.size() < 1023) line.push_back(c);
  }
  return any;
}

void ReleaseBuilding(CBuilding* building) {
  if (building != nullptr) com::detail::DefaultUnknown(building)->Release();
}

// The texts of the two imports.
struct ImportTexts {
  const char* method;
  bool withForce;
};

}  // namespace

// ------------------------------------------------------------ export
HRESULT CProject::ExportBuilding(IZelBuilding* Building, BSTR FileName, VARIANT* IsExported) {
  return Guard("ExportBuilding", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsExported); FAILED(h)) return h;
    if (Building == nullptr) return E_POINTER;
    const std::string id = GlobalIdText(Building);
    // The caller's pointer supplies only an id. What gets written is the project's own building
    // with that id, and a project without a building list counts as not having it.
    auto* building = buildings_ ? dynamic_cast<CBuilding*>(buildings_->withGlobalId(id)) : nullptr;
    if (building == nullptr) {
      LogLine(kLevelWarning, "ExportBuilding", "building not in project");
      SetBool(IsExported, false);
      return S_OK;
    }
    zel::CXmlTreeBuilder builder(building, version_);
    // A failed write shows only in IsExported; the call itself still returns S_OK.
    SetBool(IsExported, builder.WriteDataFile(Utf8(FileName), "BUILDING", true, true));
    return S_OK;
  });
}

// Finds the id by plain text search, without parsing the XML, so that the import knows it before
// it creates a building. An empty result means no id was found, and the reason has been logged.
std::string CProject::getToplevelId(const std::string& path) {
  std::error_code error;
  // Only a regular file is opened (no device, pipe or folder).
  if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), error)) {
    LogLine(kLevelError, "getToplevelId", "file does not exist");
    return {};
  }
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  std::string first, second;
  if (!in || !ReadShortLine(in, first)) {
    LogLine(kLevelError, "getToplevelId", "file does not exist");
    return {};
  }
  // The id is looked for on the second line only; the first is read just to get past it. In a file
  // of one line, second stays empty and fails the pattern test below.
  ReadShortLine(in, second);
  if (!second.empty() && second.back() == '\r') second.pop_back();
  // ID=, a double quote, at least one character, the last double quote of
  // the line.
  const std::size_t start = second.find("ID=\"");
  const std::size_t end = second.rfind('"');
  // In <BUILDING ID="ab"> start is 10 and end is 16, so the id begins at 14 and is 2 characters
  // long. With ID="" end is 14, equal to start + 4, and the line is refused.
  if (start == std::string::npos || end == std::string::npos || end <= start + 4) {
    LogLine(kLevelWarning, "getToplevelId", "line does not fit pattern: " + second);
    return {};
  }
  return second.substr(start + 4, end - start - 4);
}

// ------------------------------------------------------------ import
HRESULT CProject::importBuilding(const char* method, BSTR FileName, const VARIANT& vNew, const VARIANT* vForce,
                                 VARIANT* IsImported) {
  // Checks run from cheap to costly, and the project's lists change only after the last of them.
  // An unsupported argument type is reported as a failure; later refusals are logged and return
  // S_OK with IsImported false.
  if (HRESULT h = InitOut(IsImported); FAILED(h)) return h;
  const std::string path = Utf8(FileName);
  LogLine(kLevelInfo, method, path);
  // Arguments that are not given leave these false. A null vForce is how ImportBuilding calls in,
  // so there a building whose id is already taken is refused.
  bool isNew = false, force = false;
  if (IsGiven(vNew) && FAILED(ArgToBool(vNew, isNew)))
    return ReportFailure(method, "the VARIANT type of vNew is not supported!");
  if (vForce != nullptr && IsGiven(*vForce) && FAILED(ArgToBool(*vForce, force)))
    return ReportFailure(method, "the VARIANT type of vForceReplace is not supported!");
  SetBool(IsImported, false);
  VARIANT compatible;
  VariantInit(&compatible);
  if (FAILED(IsCompatible(FileName, &compatible)) || compatible.boolVal == VARIANT_FALSE) {
    LogLine(kLevelWarning, method, "the model versions are not compatible.");
    return S_OK;
  }
  const std::string id = getToplevelId(path);
  if (id.empty()) {
    LogLine(kLevelWarning, method, "building id not found.");
    return S_OK;
  }
  LogLine(kLevelInfo, method, "building id found: " + id);
  // From here this method owns one reference to the building. The early exits below must give it
  // back, while on success it stays with the project's list, which is why no release follows the
  // push_back.
  CBuilding* building = NewHeld<CBuilding>();
  if (building == nullptr) {
    LogLine(kLevelError, method, "error creating building object");
    return S_OK;
  }
  building->set_Project(this);
  if (!ReadFileLogged(building, method, path)) {
    ReleaseBuilding(building);
    LogLine(kLevelError, method, "error importing building");
    return S_OK;
  }
  // For a copy, the building read from the file is only the source. It is released before the null
  // check so that it goes whether or not the clone succeeded. The id found in the file is set only
  // in the other branch; the copy keeps the one it has after clone.
  if (isNew) {
    CBuilding* copy = CBuilding::clone(*building);
    ReleaseBuilding(building);
    // A copy that cannot be made adds nothing.
    if (copy == nullptr) {
      LogLine(kLevelError, method, "error importing building");
      return S_OK;
    }
    copy->set_Project(this);
    copy->set_Name(copy->get_Name().get() + std::string(ServerString(103)));
    building = copy;
  } else {
    building->set_GlobalId(id);
  }
  // The clash is tested with the id of the building about to be added, so a copy is checked under
  // its own id and not under the one in the file.
  const std::string newId = building->get_GlobalId().get();
  CBuilding* old = buildings_ ? dynamic_cast<CBuilding*>(buildings_->withGlobalId(newId)) : nullptr;
  if (old != nullptr && !force) {
    ReleaseBuilding(building);
    LogLine(kLevelWarning, method, "there is already a building with this id in project");
    return S_OK;
  }
  if (old != nullptr) {
    LogLine(kLevelInfo, method, "there is already a building with this id in project => replacing it");
    // The order matters: the old building leaves the list, then everything that names it is turned
    // to the new one, and only then is it released. Releasing it earlier would hand
    // replaceBuilding a pointer that may be dead.
    buildings_->remove(old);
    replaceBuilding(method, old, building);
    ReleaseBuilding(old);
  }
  buildings_->push_back(building);
  // A replacement is announced only as an import, a building with a new id as both new and
  // imported. The events come after push_back, so a listener already finds the building in the
  // project.
  if (old == nullptr) Fire_OnNewBuilding(this, building);
  Fire_OnImportBuilding(this, building);
  SetBool(IsImported, true);
  return S_OK;
}

// What names the old building follows the new one, in the order the
// import logs it.
void CProject::replaceBuilding(const char* method, CBuilding* old, CBuilding* building) {
  // A collection the project does not have is skipped, as are items of another concrete class, but
  // the log line after each step is written either way.
  if (entities_)
    for (CAdministrationEntityImpl* item : entities_->items())
      if (auto* entity = dynamic_cast<CAdministrationEntity*>(item)) entity->reconnectBuilding(old, building);
  LogLine(kLevelInfo, method, "reconnect administrationentities ok");
  // Every real estate of the tree: a link left to the old building would
  // outlive it.
  std::vector<CRealEstate*> pending;
  if (realEstates_)
    for (CRealEstateImpl* r : realEstates_->items())
      if (auto* estate = dynamic_cast<CRealEstate*>(r)) pending.push_back(estate);
  // Walks the estates with a stack of its own instead of recursion. For A with children B and C,
  // the order is A, C, B. Visited estates are not marked, so the walk ends only because the
  // estates form a tree.
  while (!pending.empty()) {
    CRealEstate* estate = pending.back();
    pending.pop_back();
    estate->reconnectBuilding(old, building);
    if (estate->children())
      for (CRealEstateImpl* r : estate->children()->items())
        if (auto* child = dynamic_cast<CRealEstate*>(r)) pending.push_back(child);
  }
  LogLine(kLevelInfo, method, "reconnect realestates ok");
  if (datasourceinfos_)
    for (CDatasourceinfoImpl* item : datasourceinfos_->items())
      if (auto* info = dynamic_cast<CDatasourceinfo*>(item)) info->reconnectBuilding(old, building);
  LogLine(kLevelInfo, method, "reconnect datasourceinfos ok");
  if (analysers_)
    for (CAnalysersheetinfoImpl* item : analysers_->items())
      if (auto* sheet = dynamic_cast<CAnalysersheetinfo*>(item)) sheet->reconnectBuilding(old, building);
  LogLine(kLevelInfo, method, "reconnect analysersheetinfos ok");
}

HRESULT CProject::ImportBuilding(BSTR FileName, VARIANT vNew, VARIANT* IsImported) {
  return Guard("ImportBuilding", [&] { return importBuilding("ImportBuilding", FileName, vNew, nullptr, IsImported); });
}

HRESULT CProject::ImportBuildingEx(BSTR FileName, VARIANT vNew, VARIANT vForceReplace, VARIANT, VARIANT,
                                   VARIANT* IsImported) {
  // The two unnamed arguments are accepted and ignored. Only vForceReplace sets this method apart
  // from ImportBuilding.
  return Guard("ImportBuildingEx",
               [&] { return importBuilding("ImportBuildingEx", FileName, vNew, &vForceReplace, IsImported); });
}

// ------------------------------------------------------------ merge
namespace {

// The building a moved space, storey or element belongs to from now on.
void Rehome(CSpace& space, CBuilding& master) {
  space.set_Parent(&master);
  space.set_BuildingPart(nullptr);  // the import's parts stay behind
  // Regions and occupancy numbers carry an owner link of their own. Left alone, it would still
  // name the import, which MergeBuilding releases when it returns.
  if (space.regions())
    for (CRegionImpl* r : space.regions()->items()) r->set_Owner(&master);
  if (space.occupancyNumbers())
    for (COccupancyNumberImpl* n : space.occupancyNumbers()->items()) n->set_Owner(&master);
  // The inventory of the import's systems stays behind with them.
  if (space.relationships()) {
    // The ids are collected first because removeElement changes the relationships this loop walks
    // through.
    std::vector<std::string> devices;
    for (CElementRelationshipImpl* r : space.relationships()->items())
      if (CRootImpl* e = r->get_Element(); e != nullptr && ElementKindOf(e) >= 7) devices.push_back(e->get_GlobalId().get());
    for (const std::string& id : devices) space.removeElement(id);
  }
}

}  // namespace

HRESULT CProject::MergeBuilding(BSTR FileName, BSTR BuildingId, VARIANT vVar1, VARIANT, VARIANT, VARIANT* IsMerged) {
  return Guard("MergeBuilding", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsMerged); FAILED(h)) return h;
    // Names the storey at which the two buildings join. It must be present in both, at opposite
    // ends.
    std::string storeyName;
    if (IsGiven(vVar1) && FAILED(ArgToText(vVar1, storeyName)))
      return ReportFailure("MergeBuilding", "the VARIANT type of vVar1 is not supported!");
    SetBool(IsMerged, false);
    CBuilding* master = nullptr;
    try {
      master = buildings_ ? dynamic_cast<CBuilding*>(buildings_->withGlobalId(Utf8(BuildingId))) : nullptr;
    } catch (...) {
      LogLine(kLevelError, "MergeBuilding", "unexpected error search building");
      return S_OK;
    }
    if (master == nullptr) {
      LogLine(kLevelError, "MergeBuilding", "building not found in project");
      return S_OK;
    }
    LogLine(kLevelInfo, "MergeBuilding", "building found in project");
    CBuilding* import = NewHeld<CBuilding>();
    if (import == nullptr) {
      LogLine(kLevelError, "MergeBuilding", "error creating building object");
      return S_OK;
    }
    // The import goes with this call, whatever it ends with.
    struct Release {
      // The destructor runs on each way out from here on, early returns included. After a full
      // merge the takeAll calls below have already emptied the import's lists, so the moved
      // objects do not go with it.
      CBuilding* b;
      ~Release() { ReleaseBuilding(b); }
    } release{import};
    try {
      import->set_Project(this);
      if (!ReadFileLogged(import, "MergeBuilding", Utf8(FileName))) {
        LogLine(kLevelError, "MergeBuilding", "error importing building");
        return S_OK;
      }
    } catch (...) {
      LogLine(kLevelError, "MergeBuilding", "unexpected error reading building");
      return S_OK;
    }
    try {
      // Every check comes before the first change of the master.
      CBuildingStorey* masterStorey = nullptr;
      CBuildingStorey* importStorey = nullptr;
      bool below = false;
      CBuildingStorey* bottom = master->storeys().extreme(-1);
      CBuildingStorey* top = master->storeys().extreme(1);
      // If the master has a single storey, bottom and top are the same and this branch wins: the
      // import is then taken to lie below, and its topmost storey must bear the name.
      if (bottom != nullptr && bottom->get_Name().get() == storeyName) {
        importStorey = import->storeys().extreme(1);
        if (importStorey == nullptr || importStorey->get_Name().get() != storeyName) {
          LogLine(kLevelError, "MergeBuilding", "storey not topmost in import");
          return S_OK;
        }
        masterStorey = bottom;
        below = true;
      } else if (top != nullptr && top->get_Name().get() == storeyName) {
        importStorey = import->storeys().extreme(-1);
        if (importStorey == nullptr || importStorey->get_Name().get() != storeyName) {
          LogLine(kLevelError, "MergeBuilding", "storey not bottommost in import");
          return S_OK;
        }
        masterStorey = top;
      } else {
        LogLine(kLevelError, "MergeBuilding", "storey not topmost or bottommost in master");
        return S_OK;
      }
      // Levels are not shifted to fit, so both files must give the joining storey the same one.
      // For a master with levels 0 to 2 joined at 0 and an import with -2 to 0, the import's 0 is
      // dropped and the result runs from -2 to 2.
      if (masterStorey->get_Level() != importStorey->get_Level()) {
        LogLine(kLevelError, "MergeBuilding", "level of storeys not identical");
        return S_OK;
      }
      // The joining storey leaves the import; the others keep their levels,
      // which already stand where they join the master.
      std::vector<std::pair<CBuildingStorey*, int>> levels;
      // The levels are noted before removeStorey and written back after it, so any renumbering
      // done by the removal has no effect on the storeys that move.
      for (CBuildingStoreyImpl* s : import->storeys().items())
        if (auto* storey = dynamic_cast<CBuildingStorey*>(s); storey && storey != importStorey)
          levels.emplace_back(storey, storey->get_Level());
      // This changes only the import, so giving up here still leaves the master as it was.
      if (!import->removeStorey(importStorey->get_GlobalId().get())) {
        LogLine(kLevelError, "MergeBuilding", "error deleting import storey");
        return S_OK;
      }
      for (auto& [storey, level] : levels) storey->set_Level(level);
      LogLine(kLevelInfo, "MergeBuilding", "succeeded preparing storeys");

      // Configurations of a type the master lacks join it; the others go
      // with the import.
      CBuildingCfg* masterCfg = master->buildingCfg();
      if (CBuildingCfg* importCfg = import->buildingCfg(); importCfg != nullptr && masterCfg != nullptr) {
        // Each configuration taken out must end in one of two ways: released, or pushed to the
        // master. The inner loop reads the master's list as it grows, so of two imported
        // configurations with the same new type only the first joins.
        auto taken = importCfg->configurations().takeAll();
        for (CConfigurableImpl* cfg : taken) {
          bool known = false;
          for (CConfigurableImpl* own : masterCfg->configurations().items())
            if (own->value_ConfigType().get() == cfg->value_ConfigType().get()) known = true;
          if (known) {
            if (IUnknown* u = CfgUnknownOf()(cfg)) u->Release();
            continue;
          }
          cfg->set_Building(master);
          masterCfg->configurations().push_back(cfg);
        }
      }
      // The side of the joining storey that now meets the import loses its closing elements: slab
      // floors when the import lies below, roofs when it lies above. The loop runs over a copy of
      // the list, so the deletions cannot disturb it.
      if (masterStorey->spaces())
        for (CSpaceImpl* s : std::vector<CSpaceImpl*>(masterStorey->spaces()->items()))
          if (auto* space = dynamic_cast<CSpace*>(s)) below ? space->deleteSlabFloors() : space->deleteRoofs();

      // The objects themselves move, not copies of them. Whatever in them still points to the
      // import has to be turned to the master before this call ends.
      for (CSpaceImpl* s : import->spaces()->takeAll()) {
        master->spaces()->push_back(s);
        if (auto* space = dynamic_cast<CSpace*>(s)) Rehome(*space, *master);
      }
      for (CBuildingStoreyImpl* s : import->storeys().takeAll()) {
        master->storeys().push_back(s);
        if (auto* storey = dynamic_cast<CBuildingStorey*>(s)) storey->set_Parent(master);
      }
      // The elements were linked to the import's configuration while it was read. That one stays
      // behind, so they are given the master's.
      for (CRootImpl* e : import->buildingElements().takeAll()) {
        master->buildingElements().push_back(e);
        if (auto* record = dynamic_cast<CEnvelopeRecord*>(e)) record->set_BuildingCfg(masterCfg);
      }
      LogLine(kLevelInfo, "MergeBuilding", "succeeded transfer spaces, storeys and elements");
      // Set only after the last transfer, so true means that all the steps were gone through.
      SetBool(IsMerged, true);
    } catch (...) {
      LogLine(kLevelError, "MergeBuilding", "unexpected error merge building");
    }
    return S_OK;
  });
}

// ------------------------------------------------------------ virtual building
HRESULT CProject::NewVirtualBuilding(BSTR Name, BSTR GlobalId, IZelBuilding** pVal) {
  return Guard("NewVirtualBuilding", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CBuilding* building = NewHeld<CBuilding>();
    // Either lack ends with S_OK and the null that NullOut put into pVal; ReleaseBuilding accepts
    // a null building.
    if (building == nullptr || !buildings_) {
      ReleaseBuilding(building);
      return S_OK;
    }
    building->set_Name(Utf8(Name));
    building->set_GlobalId(Utf8(GlobalId));
    building->set_IsVirtual(true);
    // Handing out comes before the building joins the list, so a failure needs only the release
    // and no removal from the project.
    if (FAILED(HandOut(building, pVal))) {
      ReleaseBuilding(building);
      return S_OK;
    }
    // The list keeps the reference from NewHeld. The event is fired last, when the building is
    // both in the list and linked to its project.
    buildings_->push_back(building);
    building->set_Project(this);
    Fire_OnNewBuilding(this, building);
    return S_OK;
  });
}

}  // namespace quadrel
