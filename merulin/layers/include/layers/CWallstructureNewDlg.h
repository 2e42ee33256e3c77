// "Neues Bauteil": the kind of a new component (wall, ceiling, roof), its
// usage from the wall-usage catalogue, the usage's surface resistances and
// the next free short code of its prefix in the building ("AW3" when AW1
// and AW2 exist, "AW2" when AW1 and AW3 do). OK stays disabled while no
// short code stands, so the caller never gets an empty one. OK on a code
// that the building has come to hold meanwhile (another client of the
// model made it) says so (61477) and keeps the dialog open with the next
// free code.
#pragma once

#include <QString>

#include "com/ComPtr.h"
#include "guikit/CResizeDialog.h"

struct IZelWallStructureCollection;
struct IZelBuildingCfg;
namespace guikit {
class CPatternEdit;
class CZelComboBox;
}  // namespace guikit

class CWallstructureNewDlg : public guikit::CResizeDialog {
 public:
  // catalogue: the catalogue server's "WallStructures" part; building: the
  // active document's building configuration. Both held until the end.
  CWallstructureNewDlg(IZelWallStructureCollection* catalogue, IZelBuildingCfg* building,
                       QWidget* parent = nullptr);
  ~CWallstructureNewDlg() override;

  // Results, read after OK.
  QString m_strKind;       // "wall", "ceiling" or "roof"
  QString m_strUsageName;  // the usage's Name
  double m_dRsi = 0, m_dRse = 0;
  QString m_strCode;

  guikit::CZelComboBox* KindList() const;
  guikit::CZelComboBox* UsageList() const;
  guikit::CPatternEdit* Field(int id) const;

  void OnSelchangeListtype();
  void OnSelchangeListusage();

 protected:
  void OnInitDialog() override;
  void accept() override;

 private:
  com::ComPtr<IZelWallStructureCollection> catalogue_;
  com::ComPtr<IZelBuildingCfg> building_;
  bool filling_ = false;
};
