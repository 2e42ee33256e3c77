// The catalogue's wall structures as the main page offers them, read
// apart from the model's interfaces (the two servers' headers do not go
// into one source).
#pragma once

#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/oleauto.h"

class QWidget;
struct IZelBuildingCfg;

namespace merulin {

struct PageContext;

// The layers of one page to be made: the main layer or a sublayer.
struct PageSource {
  std::string caption;
  double share = 0;
  com::ComPtr<IUnknown> layers;  // the layer collection
};
// A structure's or layer set's pages and values.
struct StructurePages {
  std::vector<PageSource> pages;  // the main layer first
  bool insideFlat = false;
  double rw = 0;
  std::string fireClass;
};

struct CatalogueGroup {
  std::string type, name;
};
struct CatalogueStructure {
  std::string group, name;
  double uValue = 0;
  // The structure's U-value defect (UValueCheck's brief), "" for none.
  std::string noU;
};

// Every failure raises (the caller logs).
std::vector<CatalogueGroup> CatalogueGroups(const PageContext& context);
// One structure that cannot be read is logged (level 3) and skipped.
std::vector<CatalogueStructure> CatalogueStructures(const PageContext& context);
// The structure of that name; raises when there is none.
StructurePages CatalogueStructurePages(const PageContext& context, const std::string& name);
// The new-element dialog over the catalogue's structures and the
// document's building configuration; true on OK with its choice.
struct NewElementChoice {
  std::string kind, usage, code;
  double rsi = 0, rse = 0;
};
bool RunNewElementDialog(const PageContext& context, IZelBuildingCfg* buildingCfg, QWidget* parent,
                         NewElementChoice& choice);

}  // namespace merulin
