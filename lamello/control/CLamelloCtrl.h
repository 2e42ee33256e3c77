// The wall diagram control: one wall model (layers, climates, results),
// the four diagrams drawn by the renderer on its widget, printing, the
// clipboard, BMP files and the data tip. Hosts fill it through _DLamello.
//
// The control works without its widget: every property answers, and the
// results need no window. The corner model is never relaxed inside a paint
// event: a kind-4 paint of a model without one draws "building model..."
// and queues the run, which relaxes straight through (repainting its
// progress bar) and redraws. Members that read the corner or render the
// diagram elsewhere relax synchronously first.
#pragma once

#include <QtCore/QPointer>

#include <string>

#include "com/ComPtr.h"
#include "com/connection.h"
#include "com/object.h"
#include "hmqt/Control.h"
#include "lamello.h"
#include "lamello/CDrawing.h"
#include "lamello/draw/CDiagramRenderer.h"

class QImage;

namespace lamello {

class CLamelloView;

class CLamelloCtrl : public com::ComObjectRoot,
                     public com::ComCoClass<CLamelloCtrl, Lamello::clsid>,
                     public com::DispatchImpl<_DLamelloServer>,
                     public hmqt::IHmControl,
                     public CProxy__DLamelloEvents,
                     public com::ConnectionPointContainerImpl<CLamelloCtrl, CProxy__DLamelloEvents> {
 public:
  using Interfaces = com::InterfaceMap<_DLamelloServer, hmqt::IHmControl, IConnectionPointContainer>;
  static constexpr bool Aggregatable = false;
  static constexpr DWORD kBagVersion = 0x00010000;

  CLamelloCtrl();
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

  // _DLamello
  HRESULT get_ShowToolTip(BOOL* pVal) override;
  HRESULT put_ShowToolTip(BOOL newVal) override;
  HRESULT get_ToolTipText(BSTR* pVal) override;
  HRESULT put_ToolTipText(BSTR newVal) override;
  HRESULT get_UsePopupHelp(SHORT* pVal) override;
  HRESULT put_UsePopupHelp(SHORT newVal) override;
  HRESULT get_NotDrawSteamDiffusion(BOOL* pVal) override;
  HRESULT put_NotDrawSteamDiffusion(BOOL newVal) override;
  HRESULT get_WinterDrawSteamDiffusion(BOOL* pVal) override;
  HRESULT put_WinterDrawSteamDiffusion(BOOL newVal) override;
  HRESULT get_SummerDrawSteamDiffusion(BOOL* pVal) override;
  HRESULT put_SummerDrawSteamDiffusion(BOOL newVal) override;
  HRESULT get_Size(SHORT* pVal) override;
  HRESULT put_Size(SHORT newVal) override;
  HRESULT get_DurationSummer(LONG* pVal) override;
  HRESULT put_DurationSummer(LONG newVal) override;
  HRESULT get_Roof(BOOL* pVal) override;
  HRESULT put_Roof(BOOL newVal) override;
  HRESULT get_DurationWinter(LONG* pVal) override;
  HRESULT put_DurationWinter(LONG newVal) override;
  HRESULT get_InsideRelativeHumiditySummer(DOUBLE* pVal) override;
  HRESULT put_InsideRelativeHumiditySummer(DOUBLE newVal) override;
  HRESULT get_InsideRelativeHumidityWinter(DOUBLE* pVal) override;
  HRESULT put_InsideRelativeHumidityWinter(DOUBLE newVal) override;
  HRESULT get_InsideTemperatureSummer(DOUBLE* pVal) override;
  HRESULT put_InsideTemperatureSummer(DOUBLE newVal) override;
  HRESULT get_InsideTemperatureWinter(DOUBLE* pVal) override;
  HRESULT put_InsideTemperatureWinter(DOUBLE newVal) override;
  HRESULT get_OutsideRelativeHumiditySummer(DOUBLE* pVal) override;
  HRESULT put_OutsideRelativeHumiditySummer(DOUBLE newVal) override;
  HRESULT get_OutsideRelativeHumidityWinter(DOUBLE* pVal) override;
  HRESULT put_OutsideRelativeHumidityWinter(DOUBLE newVal) override;
  HRESULT get_OutsideTemperatureSummer(DOUBLE* pVal) override;
  HRESULT put_OutsideTemperatureSummer(DOUBLE newVal) override;
  HRESULT get_OutsideTemperatureWinter(DOUBLE* pVal) override;
  HRESULT put_OutsideTemperatureWinter(DOUBLE newVal) override;
  HRESULT get_State(SHORT* pVal) override;
  HRESULT put_State(SHORT newVal) override;
  HRESULT get_AnalyseText(BSTR* pVal) override;
  HRESULT put_AnalyseText(BSTR newVal) override;
  HRESULT get_Top(SHORT* pVal) override;
  HRESULT put_Top(SHORT newVal) override;
  HRESULT get_Right(SHORT* pVal) override;
  HRESULT put_Right(SHORT newVal) override;
  HRESULT get_Left(SHORT* pVal) override;
  HRESULT put_Left(SHORT newVal) override;
  HRESULT get_Bottom(SHORT* pVal) override;
  HRESULT put_Bottom(SHORT newVal) override;
  HRESULT get_Ri(DOUBLE* pVal) override;
  HRESULT put_Ri(DOUBLE newVal) override;
  HRESULT get_Ra(DOUBLE* pVal) override;
  HRESULT put_Ra(DOUBLE newVal) override;
  HRESULT get_DrawGlaser(BOOL* pVal) override;
  HRESULT put_DrawGlaser(BOOL newVal) override;
  HRESULT get_Direction(SHORT* pVal) override;
  HRESULT put_Direction(SHORT newVal) override;
  HRESULT get_CornerTemperature(BOOL* pVal) override;
  HRESULT put_CornerTemperature(BOOL newVal) override;
  HRESULT get_FormatedLayerData(BSTR* pVal) override;
  HRESULT put_FormatedLayerData(BSTR newVal) override;
  HRESULT get_Color(BOOL* pVal) override;
  HRESULT put_Color(BOOL newVal) override;
  HRESULT get_CornerTemperatureValue(DOUBLE* pVal) override;
  HRESULT put_CornerTemperatureValue(DOUBLE newVal) override;
  HRESULT get_CornerCondensationHumidity(DOUBLE* pVal) override;
  HRESULT put_CornerCondensationHumidity(DOUBLE newVal) override;
  HRESULT get_CondensationHumidity(DOUBLE* pVal) override;
  HRESULT put_CondensationHumidity(DOUBLE newVal) override;
  HRESULT get_Evaporated(DOUBLE* pVal) override;
  HRESULT put_Evaporated(DOUBLE newVal) override;
  HRESULT get_DewInWall(DOUBLE* pVal) override;
  HRESULT put_DewInWall(DOUBLE newVal) override;
  HRESULT get_BackColor(OLE_COLOR* pVal) override;
  HRESULT put_BackColor(OLE_COLOR newVal) override;
  HRESULT get_BorderStyle(SHORT* pVal) override;
  HRESULT put_BorderStyle(SHORT newVal) override;
  HRESULT get_Caption(BSTR* pVal) override;
  HRESULT put_Caption(BSTR newVal) override;
  HRESULT Print() override;
  HRESULT CopyToClipboard() override;
  HRESULT SaveToBitmap(BSTR path, BOOL* pRetVal) override;
  HRESULT get_Kind(SHORT index, SHORT* pRetVal) override;
  HRESULT put_Kind(SHORT index, SHORT nNewValue) override;
  HRESULT get_Lambda(SHORT index, DOUBLE* pRetVal) override;
  HRESULT put_Lambda(SHORT index, DOUBLE newValue) override;
  HRESULT get_Mue(SHORT index, DOUBLE* pRetVal) override;
  HRESULT put_Mue(SHORT index, DOUBLE newValue) override;
  HRESULT get_Name(SHORT index, BSTR* pRetVal) override;
  HRESULT put_Name(SHORT index, BSTR lpszNewValue) override;
  HRESULT get_Thickness(SHORT index, DOUBLE* pRetVal) override;
  HRESULT put_Thickness(SHORT index, DOUBLE newValue) override;
  HRESULT get_Mue2(SHORT index, DOUBLE* pRetVal) override;
  HRESULT put_Mue2(SHORT index, DOUBLE newValue) override;
  HRESULT get_Sd(SHORT index, DOUBLE* pRetVal) override;
  HRESULT put_Sd(SHORT index, DOUBLE newValue) override;
  HRESULT get_HybridElement(SHORT index, BOOL* pRetVal) override;
  HRESULT put_HybridElement(SHORT index, BOOL bNewValue) override;
  HRESULT AboutBox() override;

  // For the widget and tests.
  CDrawing& model() { return model_; }
  CDiagramRenderer& renderer() { return renderer_; }
  QWidget* widget() const;
  // Whether a queued corner run is pending or running.
  bool CornerRunPending() const { return runQueued_ || running_; }
  bool CornerRunning() const { return running_; }
  double CornerProgress() const { return progress_; }

  // The widget's paint: the diagram, or the relaxation's progress.
  void Paint(QPainter& painter, const QRect& rect);
  // The widget's mouse move (client coordinates).
  void MouseMoved(QPoint point, QPoint globalPos);
  // The diagram rendered into a white image of the widget's size (the
  // corner relaxed first); null without a widget.
  QImage RenderClient();

 private:
  class ProgressView;
  // A recalculating input changed.
  void Recalculate();
  void SetModified();
  void Redraw();
  // Relaxes the corner now when kind 4 needs it.
  void EnsureCorner();
  void QueueCornerRun();
  void RunCorner();
  bool SelectKind(BOOL on, int kind);
  // The record of index, or null after logging text.
  CLayerRecord* Record(SHORT index, const char* text);

  CDrawing model_;
  CDiagramRenderer renderer_;
  BOOL showToolTip_ = FALSE;
  std::string toolTipText_;
  SHORT usePopupHelp_ = 0;
  OLE_COLOR backColor_ = 0x80000005;  // the window colour
  SHORT borderStyle_ = 0;
  std::string caption_;
  bool dirty_ = false;
  bool runQueued_ = false;
  bool running_ = false;
  bool cornerFailed_ = false;
  double progress_ = 0;
  com::ComPtr<hmqt::IHmControlSite> site_;
  QPointer<CLamelloView> view_;
};

}  // namespace lamello
