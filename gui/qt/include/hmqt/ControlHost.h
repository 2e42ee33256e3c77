// ControlHost: the widget a dialog or page puts where a control goes. It
// makes the control by ProgID or CLSID, gives it a site with the host's
// ambient values, loads the bag the host kept (or InitNew), places the
// control's widget over its whole area, hands its IDispatch to the client
// wrappers (_DFooClient foo(host.dispatch())) and advises event sinks.
//
// Tear-down (Destroy, also run by the destructor) goes in this order:
// the sinks are unadvised (last first), the control's widget is destroyed,
// the site is taken back (SetClientSite(null); the site object then answers
// nothing more of this host), and the control is released.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "com/ComPtr.h"
#include "com/connection.h"
#include "com/oleauto.h"
#include "hmqt/Control.h"

namespace hmqt {

class ControlHost : public QWidget {
 public:
  explicit ControlHost(QWidget* parent = nullptr);
  ~ControlHost() override;

  // Ambient values given to the control (set before Create; a change
  // later is read by the control when it asks again).
  void setAmbientLocale(LCID lcid) { locale_ = lcid; }
  void setAmbientBackColor(OLE_COLOR colour) { backColor_ = colour; }
  void setAmbientUserMode(bool userMode) { userMode_ = userMode; }
  LCID ambientLocale() const { return locale_; }
  // Called when the control reports a change of its stored values.
  void setModifiedHandler(std::function<void()> handler) { onModified_ = std::move(handler); }

  // Makes the control: nameOrClsid is a ProgID ("TABULO.TabuloCtrl.1") or a
  // braced class id. bag: the stored values, or null for InitNew. Any
  // failure leaves the host empty and returns the failing step's HRESULT.
  HRESULT Create(std::string_view nameOrClsid, const PropertyBag* bag = nullptr);
  void Destroy();

  bool hasControl() const { return control_ != nullptr; }
  IHmControl* control() const { return control_.get(); }
  // The control's IDispatch (no added reference); null without control.
  IDispatch* dispatch() const { return dispatch_.get(); }
  // The control's widget (null without one).
  QWidget* controlWidget() const { return widget_; }

  // Advises sink on the control's connection point for iid; the host
  // unadvises it at tear-down. Fails without control or point.
  HRESULT Advise(IUnknown* sink, REFIID iid);
  // The stored values of the control.
  HRESULT Save(PropertyBag& bag, bool clearDirty = true);
  // The control's property pages in a sheet shown through the dialog
  // runner; the runner's result, or -1 when the control has no pages.
  int ShowProperties(const std::string& caption);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Site;
  friend class Site;
  struct Connection {
    com::ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
  };

  LCID locale_ = 0x0407;
  OLE_COLOR backColor_ = 0x00FFFFFF;
  bool userMode_ = true;
  std::function<void()> onModified_;

  com::ComPtr<IHmControl> control_;
  com::ComPtr<IDispatch> dispatch_;
  Site* site_ = nullptr;  // one reference held
  QWidget* widget_ = nullptr;
  std::vector<Connection> connections_;
};

}  // namespace hmqt
