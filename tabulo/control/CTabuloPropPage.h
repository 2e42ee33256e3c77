// The list control's two property pages: "Allgemein" (editing row,
// selection, grid lines and their style, read-only, single selection,
// header, column removal) and "Buttonleiste" (the bar and its five
// buttons). Both exchange with the controls by property name.
#pragma once

#include <QtWidgets/QWidget>

#include <vector>

#include "com/object.h"
#include "hmqt/PropertyPageBase.h"

class QCheckBox;
class QRadioButton;

namespace tabulo {

inline constexpr CLSID CLSID_TabuloPropPage{
    0x560EABFD, 0x0BC8, 0x4D8A, {0x95, 0x85, 0x5F, 0x23, 0xB2, 0xFB, 0x73, 0x5F}};
inline constexpr CLSID CLSID_TabuloPropPage2{
    0x3B8199D7, 0x4DDB, 0x4EF3, {0x9D, 0xF0, 0x2C, 0x00, 0x96, 0x3D, 0xC8, 0xED}};

// One check box of a page: its property, text and place (dialog units).
struct PageBox {
  const char* property;
  const char* text;
  int x, y;
};

// A page of check boxes (and optionally the grid-style radios), built from
// a table; each box carries its value also while disabled.
class CTabuloPageBase : public hmqt::PropertyPageImpl {
 public:
  QCheckBox* box(const char* property) const;
  QRadioButton* radio(int style) const { return radios_[style]; }

 protected:
  CTabuloPageBase(const char* title, std::vector<PageBox> boxes, bool styleRadios);
  std::string Title() const override { return title_; }
  QWidget* BuildPage(QWidget* parent) override;
  void Fill() override;
  HRESULT Store() override;
  // Enabled states after filling and after a click.
  virtual void UpdateStates() = 0;

 private:
  const char* title_;
  std::vector<PageBox> rows_;
  std::vector<QCheckBox*> boxes_;
  bool hasRadios_;
  QRadioButton* radios_[3] = {};
};

class CTabuloPropPage : public com::ComObjectRoot,
                        public com::ComCoClass<CTabuloPropPage, CLSID_TabuloPropPage>,
                        public CTabuloPageBase {
 public:
  using Interfaces = com::InterfaceMap<hmqt::IHmPropertyPage>;
  static constexpr bool Aggregatable = false;
  CTabuloPropPage();

 protected:
  // The style radios follow HGrid and VGrid.
  void UpdateStates() override;
};

class CTabuloPropPage2 : public com::ComObjectRoot,
                         public com::ComCoClass<CTabuloPropPage2, CLSID_TabuloPropPage2>,
                         public CTabuloPageBase {
 public:
  using Interfaces = com::InterfaceMap<hmqt::IHmPropertyPage>;
  static constexpr bool Aggregatable = false;
  CTabuloPropPage2();

 protected:
  // The five button boxes follow ButtonBar.
  void UpdateStates() override;
};

}  // namespace tabulo
