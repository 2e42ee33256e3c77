// The 3D view control object: the scene tables the host fills through
// _DStereon (with their exact-type argument checks, result codes and log
// lines), the display properties, the camera and the fixed views, and the
// output of the view (print, clipboard, BMP file). The stored values are
// only Caption and BorderStyle.
//
// The control works without its widget: the tables and properties keep
// what the host gives (also across the widget's creation) and are drawn
// once the widget exists; the outputs that need the window report so.
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <string>

#include "CStereonLog.h"
#include "CStereonView.h"
#include "Scene.h"
#include "com/ComPtr.h"
#include "com/object.h"
#include "hmqt/Control.h"
#include "stereon.h"

namespace stereon {

class CStereonCtrl : public com::ComObjectRoot,
                     public com::ComCoClass<CStereonCtrl, Stereon::clsid>,
                     public com::DispatchImpl<_DStereonServer>,
                     public hmqt::IHmControl {
 public:
  using Interfaces = com::InterfaceMap<_DStereonServer, hmqt::IHmControl>;
  static constexpr bool Aggregatable = false;
  static constexpr DWORD kBagVersion = 0x00010000;  // 1.0

  CStereonCtrl();
  void FinalRelease();

  // IHmControl
  HRESULT SetClientSite(hmqt::IHmControlSite* site) override;
  HRESULT InitNew() override;
  HRESULT Load(const hmqt::PropertyBag& bag) override;
  HRESULT Save(hmqt::PropertyBag& bag, BOOL clearDirty) override;
  HRESULT CreateWidget(QWidget* parent, QWidget** widget) override;
  HRESULT DestroyWidget() override;
  HRESULT GetPropertyPages(std::vector<CLSID>& pages) override;
  HRESULT IsDirty() override;

  // _DStereon
  HRESULT get_GlobalCoordinateSystem(BOOL* pVal) override;
  HRESULT put_GlobalCoordinateSystem(BOOL newVal) override;
  HRESULT get_LocalCoordinateSystem(BOOL* pVal) override;
  HRESULT put_LocalCoordinateSystem(BOOL newVal) override;
  HRESULT get_ComponentHeight(DOUBLE* pVal) override;
  HRESULT put_ComponentHeight(DOUBLE newVal) override;
  HRESULT get_ComponentDepth(DOUBLE* pVal) override;
  HRESULT put_ComponentDepth(DOUBLE newVal) override;
  HRESULT get_BackColor(OLE_COLOR* pVal) override;
  HRESULT put_BackColor(OLE_COLOR newVal) override;
  HRESULT get_LeftsideFlat(BOOL* pVal) override;
  HRESULT put_LeftsideFlat(BOOL newVal) override;
  HRESULT get_HighlightLayerEdges(BOOL* pVal) override;
  HRESULT put_HighlightLayerEdges(BOOL newVal) override;
  HRESULT get_CurrentX(VARIANT* pVal) override;
  HRESULT put_CurrentX(VARIANT newVal) override;
  HRESULT get_CurrentY(VARIANT* pVal) override;
  HRESULT put_CurrentY(VARIANT newVal) override;
  HRESULT get_CurrentZ(VARIANT* pVal) override;
  HRESULT put_CurrentZ(VARIANT newVal) override;
  HRESULT get_BorderStyle(SHORT* pVal) override;
  HRESULT put_BorderStyle(SHORT newVal) override;
  HRESULT get_Caption(BSTR* pVal) override;
  HRESULT put_Caption(BSTR newVal) override;
  HRESULT LookAtFront() override;
  HRESULT LookAtBack() override;
  HRESULT LookAtBottom() override;
  HRESULT LookInclined() override;
  HRESULT AddTexture(VARIANT ID, BSTR* Filename, VARIANT* Success) override;
  HRESULT ClearTextures(VARIANT* Success) override;
  HRESULT ClearComponents(VARIANT* Success) override;
  HRESULT ClearLayers(VARIANT ComponentID, VARIANT* Success) override;
  HRESULT AddComponent(VARIANT ID, VARIANT Percentage, VARIANT* Success) override;
  HRESULT AddLayer(VARIANT ID, VARIANT ComponentID, VARIANT Width, VARIANT TextureID,
                   VARIANT Main, VARIANT* Success) override;
  HRESULT LookAt(VARIANT XCoord, VARIANT YCoord, VARIANT ZCoord) override;
  HRESULT Print() override;
  HRESULT CopyToClipboard() override;
  HRESULT SaveToBitmap(BSTR lpszFilename, LONG* pRetVal) override;
  HRESULT AboutBox() override;

  // The pixels the window shows (null without a window).
  QImage GetScreenshotBitmap();
  // A print page's image: the scene drawn again at the page's resolution
  // in a context of its own (textures read again from their files); null
  // when the control has no area or no context can be made.
  QImage RenderPrintPage(int pageWidth, int pageHeight, int dpiX, int dpiY);

  // Tests: the scene, the window, the log prefix.
  const StereonScene& scene() const { return scene_; }
  CStereonView* view() const { return view_; }
  const CStereonLog& log() const { return log_; }

 private:
  void SetDefaults();
  void Repaint();
  void FixedView(const Point3D& rotation);

  CStereonLog log_;
  StereonScene scene_;
  CNavigator navigator_;
  std::string caption_;
  SHORT borderStyle_ = 0;
  bool dirty_ = false;
  com::ComPtr<hmqt::IHmControlSite> site_;
  QPointer<CStereonView> view_;
};

}  // namespace stereon
