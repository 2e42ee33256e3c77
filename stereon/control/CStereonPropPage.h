// The control's property page "General": the fields it has always shown,
// connected to no property (OK and Apply change nothing).
#pragma once

#include "com/object.h"
#include "hmqt/PropertyPageBase.h"

namespace stereon {

// A class id of its own (the page once shared the wall diagram control's,
// so registering one module overwrote the other's page).
inline constexpr CLSID CLSID_StereonPropPage{
    0x9BE0B39C, 0xA465, 0x4A9C, {0x96, 0x66, 0xD8, 0x80, 0xFD, 0x63, 0xC1, 0xD3}};

class CStereonPropPage : public com::ComObjectRoot,
                         public com::ComCoClass<CStereonPropPage, CLSID_StereonPropPage>,
                         public hmqt::PropertyPageImpl {
 public:
  using Interfaces = com::InterfaceMap<hmqt::IHmPropertyPage>;
  static constexpr bool Aggregatable = false;

 protected:
  std::string Title() const override;
  QWidget* BuildPage(QWidget* parent) override;
  void Fill() override {}
  HRESULT Store() override { return S_OK; }
};

}  // namespace stereon
