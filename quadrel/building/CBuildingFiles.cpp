// The building configuration and terminal files: export of a copy, import
// into a temporary object merged by type (configurations) or short
// description (terminals).
#include <array>

#include "CBuilding.h"
#include "com/Bstr.h"
#include "corelet/CXmlTreeBuilder.h"

namespace quadrel {

namespace {

// The seven configuration kinds with their flag bit and the merge of an
// imported configuration into the building's.
struct CfgFileKind {
  const char* name;
  unsigned bit;
  bool (*copy)(CConfigurableImpl* into, CConfigurableImpl* from);
};

template <class C>
bool CopyCfg(CConfigurableImpl* into, CConfigurableImpl* from) {
  auto* target = dynamic_cast<C*>(into);
  auto* source = dynamic_cast<C*>(from);
  if (target == nullptr || source == nullptr) return false;
  // Windows and doors arrive without their shading.
  if constexpr (requires { source->resetShadingProperties(); }) source->resetShadingProperties();
  return target->copyFrom(*source);
}

constexpr std::array<CfgFileKind, 7> kCfgFileKinds = {{
    {"WallCfg", 0x01, &CopyCfg<CWallCfg>},
    {"RoofCfg", 0x02, &CopyCfg<CRoofCfg>},
    {"SlabFloorCfg", 0x04, &CopyCfg<CSlabFloorCfg>},
    {"WindowCfg", 0x08, &CopyCfg<CWindowCfg>},
    {"DoorCfg", 0x10, &CopyCfg<CDoorCfg>},
    {"CoveringCfg", 0x20, &CopyCfg<CCoveringCfg>},
    {"ThermalBridgeCfg", 0x40, &CopyCfg<CThermalBridgeCfg>},
}};

const CfgFileKind* FileKindOf(CConfigurableImpl* cfg) {
  const ConfigKind* kind = KindOf(cfg);
  if (kind == nullptr) return nullptr;
  for (const CfgFileKind& k : kCfgFileKinds)
    if (std::string_view(k.name) == kind->name) return &k;
  return nullptr;
}

void ReleaseReadCfg(CConfigurableImpl* cfg) {
  if (const ConfigKind* kind = KindOf(cfg)) kind->unknown(cfg)->Release();
}

}  // namespace

// Overwrite counts only when given, convertible and true.
bool OverwriteOf(const VARIANT& overwrite) {
  bool value = false;
  return IsGiven(overwrite) && SUCCEEDED(ArgToBool(overwrite, value)) && value;
}

namespace {

// Writes a copy of cfg (only the kinds of flags, textures always) with
// reset shading as a building configuration file.
bool ExportCfg(const CBuildingCfg& cfg, CRootImpl* building, const std::string& path, unsigned flags) {
  CBuildingCfg* copy = CBuildingCfg::clone(cfg, building);
  if (copy == nullptr) return false;
  std::vector<CConfigurableImpl*> dropped;
  for (CConfigurableImpl* c : copy->configurations().items()) {
    const CfgFileKind* kind = FileKindOf(c);
    if (kind != nullptr && (flags & kind->bit) == 0) dropped.push_back(c);
  }
  for (CConfigurableImpl* c : dropped) {
    copy->configurations().remove(c);
    ReleaseReadCfg(c);
  }
  for (CConfigurableImpl* c : copy->configurations().items()) {
    if (auto* window = dynamic_cast<CWindowCfg*>(c)) window->resetShadingProperties();
    if (auto* door = dynamic_cast<CDoorCfg*>(c)) door->resetShadingProperties();
  }
  zel::CXmlTreeBuilder builder(copy, "1.0");
  const bool written = builder.WriteDataFile(path, "BUILDINGCFG", true, true);
  static_cast<IZelBuildingCfg*>(copy)->Release();
  return written;
}

}  // namespace

// Reads path into a temporary building configuration and merges it: a
// type already taken gets the next free type unless overwrite; only the
// kinds of flags (all when withFlags is false, where a configuration of no
// kind ends the merge with failure).
bool CBuilding::importCfg(const char* method, const std::string& path, bool overwrite, bool withFlags,
                          unsigned flags) {
  if (!buildingCfg_) return false;
  com::ComObject<CBuildingCfg>* file = nullptr;
  if (FAILED(CreateHeld(&file))) return false;
  struct Release {
    CBuildingCfg* cfg;
    ~Release() { static_cast<IZelBuildingCfg*>(cfg)->Release(); }
  } release{file};
  if (!ReadFileLogged(file, method, path)) return false;
  CConfigurationCollection& mine = buildingCfg_->configurations();
  for (CConfigurableImpl* cfg : std::vector(file->configurations().items())) {
    std::string type = cfg->value_ConfigType().get();
    if (mine.existConfigType(type) && !overwrite) type = mine.getNextFreeConfigType(type);
    const CfgFileKind* kind = FileKindOf(cfg);
    if (kind == nullptr) {
      if (withFlags) continue;
      LogLine(kLevelError, method, "unknown Cfg-Type");
      return false;
    }
    if (withFlags && (flags & kind->bit) == 0) continue;
    CConfigurableImpl* target = mine.getWithConfigType(type);
    if (target != nullptr && FileKindOf(target) != kind) {
      // A configuration of another kind carries the type: no match.
      type = mine.getNextFreeConfigType(type);
      target = nullptr;
    }
    if (target == nullptr) target = buildingCfg_->createCfg(*KindNamed(kind->name), type);
    if (target == nullptr || !kind->copy(target, cfg)) return false;
    target->value_ConfigType() = type;
  }
  markModified(2);
  return true;
}

HRESULT CBuilding::ExportBuildingCfg(BSTR FileName, VARIANT* IsExported) {
  return Guard("ExportBuildingCfg", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsExported); FAILED(h)) return h;
    SetBool(IsExported, buildingCfg_ && ExportCfg(*buildingCfg_, this, com::BstrToUtf8(FileName), 0xFF));
    return S_OK;
  });
}

HRESULT CBuilding::ExportBuildingCfgEx(BSTR FileName, VARIANT Flags, VARIANT* IsExported) {
  return Guard("ExportBuildingCfgEx", [&]() -> HRESULT {
    if (IsExported == nullptr) return E_POINTER;
    LONG flags = 0;
    if (HRESULT h = ArgToI4(Flags, flags); FAILED(h)) {
      LogLine(kLevelError, "ExportBuildingCfgEx", "Flags not of I4");
      return h;
    }
    if (HRESULT h = InitOut(IsExported); FAILED(h)) return h;
    SetBool(IsExported, buildingCfg_ && ExportCfg(*buildingCfg_, this, com::BstrToUtf8(FileName),
                                                  static_cast<unsigned>(flags) & 0xFFu));
    return S_OK;
  });
}

HRESULT CBuilding::ImportBuildingCfg(BSTR FileName, VARIANT Overwrite, VARIANT* IsImported) {
  return Guard("ImportBuildingCfg", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsImported); FAILED(h)) return h;
    SetBool(IsImported,
            importCfg("ImportBuildingCfg", com::BstrToUtf8(FileName), OverwriteOf(Overwrite), false, 0xFF));
    return S_OK;
  });
}

HRESULT CBuilding::ImportBuildingCfgEx(BSTR FileName, VARIANT Flags, VARIANT Overwrite, VARIANT* IsImported) {
  return Guard("ImportBuildingCfgEx", [&]() -> HRESULT {
    if (IsImported == nullptr) return E_POINTER;
    LONG flags = 0;
    if (HRESULT h = ArgToI4(Flags, flags); FAILED(h)) {
      LogLine(kLevelError, "ImportBuildingCfgEx", "Flags not of I4");
      return h;
    }
    if (HRESULT h = InitOut(IsImported); FAILED(h)) return h;
    SetBool(IsImported, importCfg("ImportBuildingCfgEx", com::BstrToUtf8(FileName), OverwriteOf(Overwrite), true,
                                  static_cast<unsigned>(flags) & 0xFFu));
    return S_OK;
  });
}

}  // namespace quadrel
