// "Randbedingungen": the boundary conditions of the vapour-diffusion check
// (the DiffusionSettings text, see DiffusionSettings.h) for the
// condensation and the evaporation period. Opened with the caller's copy of
// the text, or with one or two element configurations (wall, slab floor or
// roof) whose texts it reads and writes; in temperature-only mode only the
// two temperatures of the condensation period can be changed.
//
// A stored value that is no entry of its list is added to that list as an
// extra entry and shown, so that OK writes it back unchanged (a value the
// list cannot show is never replaced by the standard value behind the
// user's back). A part that is no number keeps the standard value.
#pragma once

#include <QString>

#include "com/ComPtr.h"
#include "guikit/CResizeDialog.h"

namespace guikit {
class CPatternEdit;
class CZelComboBox;
}  // namespace guikit
class QPushButton;
struct IUnknown;

class CDiagramConditionsDlg : public guikit::CResizeDialog {
 public:
  // The eight lists (control ids, in the order of the text's fields
  // 1-4 and 6-9) and the two duration fields.
  static constexpr int kListIds[8] = {1266, 1265, 1269, 1268, 1273, 1271, 1277, 1275};
  static constexpr int kCondensationDuration = 947, kEvaporationDuration = 962;

  // settings: the caller's copy of the text (read at start, written on
  // OK), or null. first, second: configurations, each held with a
  // reference until the dialog ends.
  CDiagramConditionsDlg(bool temperatureOnly, QString* settings, IUnknown* first = nullptr,
                        IUnknown* second = nullptr, QWidget* parent = nullptr);
  ~CDiagramConditionsDlg() override;

  guikit::CZelComboBox* List(int id) const;
  guikit::CPatternEdit* Duration(int id) const;
  // The text OK would write.
  std::string ComposeText() const;
  // After OK: whether it wrote into a configuration a text that differs
  // from the one it held (the catalogue changed).
  bool Changed() const { return changed_; }

  void OnNormCondensation();
  void OnNormEvaporation();

 protected:
  void OnInitDialog() override;
  void accept() override;

 private:
  std::string ReadStoredText();
  bool temperatureOnly_;
  QString* settings_;
  com::ComPtr<IUnknown> first_, second_;
  bool changed_ = false;
};
