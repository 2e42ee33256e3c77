// Control hosting without in-place activation: what a control and its host
// say to each other besides the control's dispatch interface.
//
// A control is a COM object (made by CLSID or ProgID through the class
// registry) that answers IHmControl. Its host (ControlHost) gives it a site
// first, then either InitNew or Load with the property bag it kept, and only
// then asks for the widget. The control must work without a widget: every
// property and method answers, and what needs the window reports so.
//
//   host                        control
//   SetClientSite(site)   ->    reads the ambient values it cares about
//   InitNew() | Load(bag) ->    defaults | stored values
//   CreateWidget(parent)  ->    builds its QWidget as a child of parent
//   ... IDispatch calls, events through connection points ...
//   Save(bag)             ->    the stored values (when the host keeps them)
//   DestroyWidget()       ->    the widget is deleted; the object lives on
//   SetClientSite(null)   ->    lets go of the site
//
// These interfaces carry Qt pointers, so they are C++ interfaces of this
// process only, never called through IDispatch.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/Variant.h"
#include "com/unknown.h"

class QWidget;

// The ambient properties a site answers (the platform's dispatch ids).
constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
constexpr DISPID DISPID_AMBIENT_USERMODE = -709;

namespace hmqt {

// The values a control keeps in its host: a version and named VARIANTs in
// the order the control wrote them. Names compare without regard to case.
class PropertyBag {
 public:
  DWORD version = 0;

  // Replaces the value of that name, or appends it.
  void Write(std::string_view name, const VARIANT& value);
  // The value of that name, or null when there is none.
  const VARIANT* Find(std::string_view name) const;
  // Copies the value into out converted to vt; false (out untouched) when
  // missing or not convertible.
  bool Read(std::string_view name, VARTYPE vt, VARIANT& out) const;
  bool ReadBool(std::string_view name, bool& out) const;
  bool ReadLong(std::string_view name, LONG& out) const;

  const std::vector<std::pair<std::string, com::Variant>>& values() const { return values_; }
  void Clear() { values_.clear(); }

 private:
  std::vector<std::pair<std::string, com::Variant>> values_;
};

struct IHmControlSite : IUnknown {
  COM_IID(0x667743C5, 0xB0F8, 0x43CA, 0x89, 0x22, 0x6C, 0x0F, 0x2E, 0x95, 0x6A, 0xB4);
  // One ambient value (DISPID_AMBIENT_*) into *value (which the caller
  // clears); DISP_E_MEMBERNOTFOUND when the host does not give it.
  virtual HRESULT GetAmbientProperty(DISPID id, VARIANT* value) = 0;
  // The control's stored values changed (the host marks its document).
  virtual HRESULT OnModified() = 0;

 protected:
  ~IHmControlSite() = default;
};

struct IHmControl : IUnknown {
  COM_IID(0x61C2D808, 0x1FE5, 0x4E19, 0x8C, 0x14, 0xB8, 0xE3, 0x51, 0x1B, 0x4B, 0x47);
  // The site is held (AddRef) until the next call; null lets it go.
  virtual HRESULT SetClientSite(IHmControlSite* site) = 0;
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(const PropertyBag& bag) = 0;
  // Writes the stored values (bag.version too); clearDirty resets IsDirty.
  virtual HRESULT Save(PropertyBag& bag, BOOL clearDirty) = 0;
  // Makes the control's widget as a child of parent; *widget is the widget
  // (owned by the control: parent deletes it only if the control is gone).
  // E_UNEXPECTED when it exists already.
  virtual HRESULT CreateWidget(QWidget* parent, QWidget** widget) = 0;
  // Deletes the widget; S_FALSE when there was none.
  virtual HRESULT DestroyWidget() = 0;
  // The class ids of its property pages, in the order they are shown.
  virtual HRESULT GetPropertyPages(std::vector<CLSID>& pages) = 0;
  // S_OK when stored values changed since InitNew, Load or a clearing Save,
  // else S_FALSE.
  virtual HRESULT IsDirty() = 0;

 protected:
  ~IHmControl() = default;
};

}  // namespace hmqt

constexpr IID IID_IHmControl = hmqt::IHmControl::iid;
constexpr IID IID_IHmControlSite = hmqt::IHmControlSite::iid;

namespace hmqt {
// The miscellaneous status a control registers (set client site first,
// activate when visible, inside-out, cannot link inside, recompose on
// resize): "MiscStatus\1" = "131473".
constexpr DWORD kControlMiscStatus = 0x20191;
}  // namespace hmqt
