// The control's property page "General" (caption, help kind, tooltip) and
// its about dialog. The page exchanges with the control by property name;
// the colour buttons and "Use Control's Help File" store nothing.
#pragma once

#include "com/object.h"
#include "hmqt/PropertyPageBase.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace lamello {

inline constexpr CLSID CLSID_LamelloPropPage{
    0x4F655CBD, 0xB032, 0x4E02, {0x9F, 0x39, 0xC3, 0x6A, 0x22, 0xEE, 0xE4, 0xAB}};

class CLamelloPropPage : public com::ComObjectRoot,
                         public com::ComCoClass<CLamelloPropPage, CLSID_LamelloPropPage>,
                         public hmqt::PropertyPageImpl {
 public:
  using Interfaces = com::InterfaceMap<hmqt::IHmPropertyPage>;
  static constexpr bool Aggregatable = false;

 protected:
  std::string Title() const override { return "General"; }
  QWidget* BuildPage(QWidget* parent) override;
  void Fill() override;
  HRESULT Store() override;

 private:
  void UpdateStates();
  QLineEdit* caption_ = nullptr;
  QRadioButton* popup_[2] = {};
  QCheckBox* myHelp_ = nullptr;
  QCheckBox* showTip_ = nullptr;
  QLineEdit* tipText_ = nullptr;
};

// The about dialog, run through the dialog runner.
void ShowLamelloAbout(QWidget* parent);

}  // namespace lamello
