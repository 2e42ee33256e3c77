// The structure master data ("Verwaltung: Wand-, Decken- und
// Dachaufbauten", dialog 1056): the catalogue part "WallStructures" as a
// tree of structure type, group and structure (CConfigWallstructureGrid:
// U-value, Rw, fire class, the report text's first line; shipped
// structures yellow, the user's green), a keyword search, and "&Neu",
// "&Kopieren", "&Eigenschaften" (also a double click) through the single-
// structure dialog CWallStructureConfigDlg, and "&Löschen". A group left
// without structures is removed from the grid and the catalogue.
//
// OK writes the check boxes ("ConfigManager"/"ConfigWallstructure") and
// column widths in any case and, when anything was changed, the user's
// structures (CataloguePart.h); Cancel after a change asks (61476) and
// reads the part again from its files.
#pragma once

#include <QString>

#include <string>

#include "com/ComPtr.h"
#include "guikit/CResizeDialog.h"
#include "layers/CCatalogueGrid.h"
#include "layers/CMasterDataDlg.h"

struct IZelWallStructure;
struct IZelWallStructureCollection;
class CConfigWallstructureDlg;
class QLineEdit;
class QPushButton;

class CConfigWallstructureGrid : public merulin::CCatalogueGrid {
 public:
  explicit CConfigWallstructureGrid(QWidget* parent = nullptr);
  void Initialize(CConfigWallstructureDlg* owner);
  bool InsertStructure(IZelWallStructure* structure);
  guikit::CTreeListNode* FindOrInsertGroup(const std::string& type, const std::string& group);
  bool SelectStructure(IZelWallStructure* structure);
  // The group name of a structure row ("" for a type row or no row).
  std::string GetSubGroup(int row) const;
  bool DeleteStructure(int row);
  bool RemoveStructure(IZelWallStructure* structure);
  bool UpdateStructure(IZelWallStructure* structure, int row);
  // Type rows cannot be cleared; a group's state goes to its structures.
  void OnCheckChanged(int row) override;
  // The shown text of a structure type: "wall", "ceiling", "roof" by
  // their captions, others as they are.
  static std::string TypeText(const std::string& type);

 private:
  guikit::CTreeListNode* FindStructure(IZelWallStructure* structure);
  void OnSelection(guikit::CTreeListNode* node);
  CConfigWallstructureDlg* owner_ = nullptr;
};

class CConfigWallstructureDlg : public merulin::CMasterDataDlg {
 public:
  CConfigWallstructureDlg(IZelWallStructureCollection* structures, QWidget* parent = nullptr);
  ~CConfigWallstructureDlg() override;

  bool FillGrid();
  void SetCurrentStructure(IZelWallStructure* structure);
  void OnNew();
  void OnCopy();
  void OnProperties();
  void OnDelete();

  CConfigWallstructureGrid* Grid() const { return grid_; }
  IZelWallStructure* CurrentStructure() const { return current_.get(); }


 protected:
  void OnInitDialog() override;
  void OnFirstPaint() override;
  int EntryCount() override;
  bool SelectIfMatches(int index, const QString& keyword) override;
  bool BeforeSave() override;
  void BeforeRestore() override;
  bool OpenPart(const std::string& path, bool reset) override;

 private:
  void RemoveGroupIfEmpty(const std::string& group);
  com::ComPtr<IZelWallStructureCollection> structures_;
  com::ComPtr<IZelWallStructure> current_;
  CConfigWallstructureGrid* grid_;
  QPushButton* newButton_;
  QPushButton* deleteButton_;
  QPushButton* copyButton_;
  QPushButton* propertiesButton_;
};
