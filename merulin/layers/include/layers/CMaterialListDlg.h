// The material master data ("Verwaltung: Materialien", dialog 384): the
// catalogue part "WallMaterials" in a tree of group, subgroup and material
// (CMaterialGrid, seven value columns, the origin image), a source filter,
// a keyword search, the selected material's values in fields (editable for
// the user's own materials only), "&Neu" (CNewMaterialDlg), "&Löschen" and,
// opened from a layer page, "&Auswahl übernehmen" to hand the material to
// the page.
//
// Changes are made in the catalogue at once. OK writes the user's entries
// of the part (CataloguePart.h) when anything changed and the grid's
// check boxes and widths in any case; Cancel after a change asks (61476)
// and reads the part again from its files.
//
// A change of the hatching choice alone counts as an edit of the values.
#pragma once

#include <QDialog>

#include <string>

#include "com/ComPtr.h"
#include "guikit/CResizeDialog.h"
#include "layers/CCatalogueGrid.h"
#include "layers/CMasterDataDlg.h"

struct IZelWallMaterial;
struct IZelWallMaterialCollection;
class CMaterialListDlg;
namespace guikit {
class CPageDialog;
class CPatternEdit;
class CZelComboBox;
}  // namespace guikit
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CMaterialGrid : public merulin::CCatalogueGrid {
 public:
  explicit CMaterialGrid(QWidget* parent = nullptr);
  void Initialize(CMaterialListDlg* owner);
  bool InsertMaterial(IZelWallMaterial* material);
  guikit::CTreeListNode* FindOrInsertGroup(const std::string& type, const std::string& subtype);
  bool RemoveMaterial(IZelWallMaterial* material);
  bool UpdateMaterial(IZelWallMaterial* material);
  bool SelectMaterial(IZelWallMaterial* material);
  // Numbering-aware order of the children.
  int SortChildren(guikit::CTreeListNode* node, bool recursive) override;

 private:
  guikit::CTreeListNode* FindMaterial(IZelWallMaterial* material);
  void OnSelection(guikit::CTreeListNode* node);
  CMaterialListDlg* owner_ = nullptr;
};

class CMaterialListDlg : public merulin::CMasterDataDlg {
 public:
  // page: the layer page the selection is handed to, or null (main menu).
  explicit CMaterialListDlg(guikit::CPageDialog* page, QWidget* parent = nullptr);
  ~CMaterialListDlg() override;

  void ShowMaterial(IZelWallMaterial* material);
  void FillList(const QString& filter);
  void OnChangeValue();
  // Takes the typed values into the material, all or none; false (nothing
  // taken, the reason said) for a λ not above 0 or a value the material
  // refuses: the refused field shows the material's value again, the
  // other typed values wait for the next commit.
  bool OnCommit();
  void OnNew();
  void OnDelete();
  void OnTransfer();
  void OnFilter();
  void OnSelchangeFilter();

  CMaterialGrid* Grid() const { return grid_; }
  IZelWallMaterial* CurrentMaterial() const { return current_.get(); }
  bool ValuesEdited() const { return edited_; }
  guikit::CPatternEdit* Field(int id) const;
  // The collection "WallMaterials" with a reference, or null.
  static com::ComPtr<IZelWallMaterialCollection> Materials();


 protected:
  void OnInitDialog() override;
  void OnFirstPaint() override;
  int EntryCount() override;
  bool SelectIfMatches(int index, const QString& keyword) override;
  bool BeforeSave() override;
  void BeforeRestore() override;
  bool OpenPart(const std::string& path, bool reset) override;

 private:
  CMaterialGrid* grid_;
  guikit::CZelComboBox* filterCombo_;
  QCheckBox* filterSwitch_;
  guikit::CZelComboBox* hatch_;
  QPlainTextEdit* description_;
  guikit::CPatternEdit* lambda_;
  guikit::CPatternEdit* ro_;
  guikit::CPatternEdit* mue_;
  guikit::CPatternEdit* mue2_;
  guikit::CPatternEdit* sd_;
  guikit::CPatternEdit* c_;
  QPushButton* newButton_;
  QPushButton* deleteButton_;
  QPushButton* commitButton_;
  QPushButton* transferButton_;
  QPushButton* okButton_;
  guikit::CPageDialog* page_;
  QString filter_;
  com::ComPtr<IZelWallMaterial> current_;
  bool edited_ = false;
  bool showing_ = false;
  bool keeping_ = false;
};

// "Neues Material": group, subgroup, name and the values the one material
// check asks for (λ, µ1, µ2, ρ). It opens in the group (and subgroup) given
// to SetStart, the one selected in the master data. OK refuses a taken
// name (61477) and a value the check refuses (its rule, warning icon); the
// dialog stays open then. Nothing is stored by the dialog itself.
class CNewMaterialDlg : public guikit::CResizeDialog {
 public:
  CNewMaterialDlg(IZelWallMaterialCollection* materials, QWidget* parent = nullptr);
  ~CNewMaterialDlg() override;
  // Before it is shown: the group and subgroup to start in.
  void SetStart(const QString& group, const QString& subgroup);
  QString GetGroup() const { return group_; }
  QString GetSubgroup() const { return subgroup_; }
  QString GetName() const { return name_; }
  double GetLambda() const { return lambda_; }
  double GetMue1() const { return mue1_; }
  double GetMue2() const { return mue2_; }
  double GetDensity() const { return density_; }
  void OnSelchangeGroup();
  void OnChangeName();
  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  com::ComPtr<IZelWallMaterialCollection> materials_;
  QLineEdit* nameField_;
  guikit::CZelComboBox* subgroups_;
  guikit::CZelComboBox* groups_;
  guikit::CPatternEdit* lambdaField_;
  guikit::CPatternEdit* mue1Field_;
  guikit::CPatternEdit* mue2Field_;
  guikit::CPatternEdit* densityField_;
  QPushButton* ok_;
  QString group_, subgroup_, name_;
  QString startGroup_, startSubgroup_;
  double lambda_ = 0, mue1_ = 0, mue2_ = 0, density_ = 0;
};
