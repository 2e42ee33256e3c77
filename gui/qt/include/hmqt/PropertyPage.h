// Property pages and the sheet that shows them: a control's design-time
// options, exchanged with the control through its IDispatch by property
// name (any number of controls edited at once: the page reads the first
// and applies to all).
#pragma once

#include <QtWidgets/QDialog>

#include <functional>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/oleauto.h"
#include "com/unknown.h"

class QTabWidget;
class QPushButton;

namespace hmqt {

struct IHmPropertyPage : IUnknown {
  COM_IID(0xE0A84B18, 0xC4A9, 0x45BF, 0x97, 0x20, 0x00, 0x5C, 0x71, 0xA5, 0xC6, 0x61);
  // The tab caption.
  virtual HRESULT GetTitle(std::string& title) = 0;
  // The objects the page edits (each answers IDispatch); the page holds
  // them until the next call (count 0 lets them go).
  virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
  // Makes the page's widget inside parent and fills it from the objects.
  virtual HRESULT CreatePage(QWidget* parent, QWidget** page) = 0;
  // Deletes the widget (S_FALSE when there was none).
  virtual HRESULT DestroyPage() = 0;
  // Writes the page's values into every object; the page is clean after.
  virtual HRESULT Apply() = 0;
  // S_OK when the user changed something since the last fill or Apply.
  virtual HRESULT IsPageDirty() = 0;
  // Called whenever the page becomes dirty (the sheet enables Apply).
  virtual HRESULT SetChangeHandler(std::function<void()> handler) = 0;

 protected:
  ~IHmPropertyPage() = default;
};

// Stock pages of ours: colour properties "BackColor", "ForeColor" (OLE_COLOR)
// and font properties "FontName", "FontSize", "FontBold", "FontItalic";
// each page shows the ones the first object has.
inline constexpr CLSID CLSID_HmStockColorPage{
    0x1CEE0292, 0x4A0A, 0x4855, {0x8A, 0x25, 0x0E, 0x38, 0x1A, 0x75, 0x40, 0x5B}};
inline constexpr CLSID CLSID_HmStockFontPage{
    0x66937007, 0x006D, 0x451E, {0xAA, 0x1D, 0xF2, 0x10, 0x9E, 0xDD, 0x10, 0x50}};

// Makes a page: the stock pages directly, any other through the class
// registry (CoCreateInstance).
HRESULT CreatePropertyPage(REFCLSID clsid, IHmPropertyPage** page);

// Reading and writing a property by name, as pages exchange values.
HRESULT GetPropertyByName(IUnknown* object, const char* name, VARIANT* value);
HRESULT PutPropertyByName(IUnknown* object, const char* name, const VARIANT& value);

// The sheet: one tab per page (made by CLSID in the given order; a page
// that cannot be made is left out), and OK, Cancel, Apply. OK applies every
// dirty page and closes; Apply applies and stays; Cancel closes and applies
// nothing. Show it with the dialog runner (Runners.h).
class PropertySheet : public QDialog {
 public:
  PropertySheet(QWidget* parent, const std::string& caption, const std::vector<CLSID>& pages,
                const std::vector<IUnknown*>& objects);
  ~PropertySheet() override;

  int pageCount() const;
  IHmPropertyPage* page(int index) const;
  QTabWidget* tabs() const { return tabs_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* applyButton() const { return apply_; }

  // Applies every dirty page; false when one failed.
  bool ApplyAll();

 private:
  void UpdateApply();

  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  std::vector<com::ComPtr<IHmPropertyPage>> pages_;
};

}  // namespace hmqt

constexpr IID IID_IHmPropertyPage = hmqt::IHmPropertyPage::iid;
