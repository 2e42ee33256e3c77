/*
 * Implements the control object between the host and the OpenGL view. Host calls check their
 * arguments and change the scene tables, properties or camera held in scene_; the view gets that
 * scene when CreateWidget makes it, and printing draws the same scene again in a separate
 * offscreen context. view_ is null before creation and after destruction, so methods that use it
 * either test for that or accept a null parent. Argument errors of the table methods are reported
 * through Success and a log line, while the HRESULT stays S_OK; only a null result pointer gives
 * E_POINTER.
 */
#include "CStereonCtrl.h"

#include <GL/gl.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>

#include "CStereonAbout.h"
#include "CStereonPropPage.h"
#include "com/Bstr.h"
#include "hmqt/Bmp.h"
#include "hmqt/PropertyPage.h"
#include "hmqt/Runners.h"

namespace stereon {

namespace {

// The exact types the methods accept: VT_I4 for ids and flags, VT_R4 or
// VT_R8 for numbers; nothing by reference, nothing converted.
bool IsLong(const VARIANT& v) { return v.vt == VT_I4; }
bool IsNumber(const VARIANT& v) { return v.vt == VT_R4 || v.vt == VT_R8; }
// Reads the union member that vt selects. Call it only after IsNumber, since every type other than
// VT_R4 is read as a double.
double NumberOf(const VARIANT& v) { return v.vt == VT_R4 ? static_cast<double>(v.fltVal) : v.dblVal; }

// Clears the caller's Success and makes it a VT_I4 0.
bool ResetSuccess(VARIANT* success) {
  // A false result makes the callers return E_POINTER before they touch a table. Otherwise the
  // code starts at 0, so a method only has to write it on failure.
  if (success == nullptr) return false;
  VariantClear(success);
  success->vt = VT_I4;
  success->lVal = 0;
  return true;
}

// Treats pVal as a pure output: VariantInit overwrites it without freeing what it held, unlike
// ResetSuccess, which clears the caller's old value first.
HRESULT Angle(double value, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  VariantInit(pVal);
  pVal->vt = VT_R8;
  pVal->dblVal = value;
  return S_OK;
}

// Equals 1 / 0.0254; turns dots per inch into the dots per metre that QImage stores.
constexpr double kInchesPerMetre = 39.37007874015748;

}  // namespace

CStereonCtrl::CStereonCtrl() : log_(this) { SetDefaults(); }

// The view was built with scene_, navigator_ and log_, so it is deleted while these members still
// exist.
void CStereonCtrl::FinalRelease() {
  DestroyWidget();
  site_.reset();
}

// Covers only the two stored values; the scene's tables and display properties stay as they are.
void CStereonCtrl::SetDefaults() {
  caption_.clear();
  borderStyle_ = 0;
}

void CStereonCtrl::Repaint() {
  if (view_ != nullptr) view_->update();
}

// ------------------------------------------------------------ IHmControl

HRESULT CStereonCtrl::SetClientSite(hmqt::IHmControlSite* site) {
  site_ = site;
  return S_OK;
}

HRESULT CStereonCtrl::InitNew() {
  SetDefaults();
  dirty_ = false;
  return S_OK;
}

HRESULT CStereonCtrl::Load(const hmqt::PropertyBag& bag) {
  // The defaults come first, so a value missing from the bag ends as an empty caption or border
  // style 0 and not as whatever was set before.
  SetDefaults();
  com::Variant v;
  if (bag.Read("Caption", VT_BSTR, v)) caption_ = v.str();
  LONG style = 0;
  if (bag.ReadLong("BorderStyle", style)) borderStyle_ = static_cast<SHORT>(style);
  dirty_ = false;
  return S_OK;
}

HRESULT CStereonCtrl::Save(hmqt::PropertyBag& bag, BOOL clearDirty) {
  bag.version = kBagVersion;
  bag.Write("Caption", com::Variant(caption_));
  com::Variant style;
  style.vt = VT_I2;
  style.iVal = borderStyle_;
  bag.Write("BorderStyle", style);
  // Without clearDirty the values still count as unsaved, as when a copy is written.
  if (clearDirty) dirty_ = false;
  return S_OK;
}

// The window's context is made by Qt when the window is first shown; a
// context of the same format is made here first, so that a machine
// without one is told at once (the window is not made then). The tables
// the host filled before are kept.
HRESULT CStereonCtrl::CreateWidget(QWidget* parent, QWidget** widget) {
  if (widget == nullptr) return E_POINTER;
  *widget = nullptr;
  // One widget at a time: a second call fails until DestroyWidget has run or the view is gone, and
  // the caller's pointer is already null by then.
  if (view_ != nullptr) return E_UNEXPECTED;
  const QSurfaceFormat wanted = RequestedFormat();
  QOpenGLContext probe;
  probe.setFormat(wanted);
  if (!probe.create()) {
    log_(0, "InitOpenGL(): No OpenGL Rendering Context available!");
    log_(0, "OnCreate(): InitOpenGL failed, returning -1!");
    return E_FAIL;
  }
  log_(6, "SetupPixelFormat() - want pf:");
  DumpFormat(wanted, true, log_);
  log_(6, "SetupPixelFormat() - got pf:");
  DumpFormat(probe.format(), true, log_);
  log_(6, "SetupPixelFormat() - PixelFormat = %d", 0);
  // view_ is a QPointer, so it turns null by itself when the Qt parent deletes the view, and
  // CreateWidget can then be called again.
  view_ = new CStereonView(scene_, navigator_, log_, parent);
  *widget = view_;
  return S_OK;
}

HRESULT CStereonCtrl::DestroyWidget() {
  if (view_ == nullptr) return S_FALSE;
  // Deleting the view also nulls view_, so a repeated call returns S_FALSE and deletes nothing
  // twice.
  delete view_.data();
  return S_OK;
}

HRESULT CStereonCtrl::GetPropertyPages(std::vector<CLSID>& pages) {
  pages = {CLSID_StereonPropPage, hmqt::CLSID_HmStockColorPage, hmqt::CLSID_HmStockFontPage};
  return S_OK;
}

HRESULT CStereonCtrl::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

// ------------------------------------------------------------ properties

// The display properties a put stores unchecked and repaints.
#define STEREON_PROPERTY(Name, Type, member)                  \
  HRESULT CStereonCtrl::get_##Name(Type* pVal) {              \
    if (pVal == nullptr) return E_POINTER;                    \
    *pVal = static_cast<Type>(scene_.props.member);           \
    return S_OK;                                              \
  }                                                           \
  HRESULT CStereonCtrl::put_##Name(Type newVal) {             \
    scene_.props.member = static_cast<decltype(scene_.props.member)>(newVal); \
    Repaint();                                                \
    return S_OK;                                              \
  }
// These puts leave dirty_ alone and do not notify the site, because Save writes only Caption and
// BorderStyle.
STEREON_PROPERTY(GlobalCoordinateSystem, BOOL, GlobalCoordinateSystem)
STEREON_PROPERTY(LocalCoordinateSystem, BOOL, LocalCoordinateSystem)
STEREON_PROPERTY(LeftsideFlat, BOOL, LeftsideFlat)
STEREON_PROPERTY(HighlightLayerEdges, BOOL, HighlightLayerEdges)
STEREON_PROPERTY(ComponentHeight, DOUBLE, ComponentHeight)
STEREON_PROPERTY(ComponentDepth, DOUBLE, ComponentDepth)
#undef STEREON_PROPERTY

HRESULT CStereonCtrl::get_BackColor(OLE_COLOR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = static_cast<OLE_COLOR>(scene_.props.BackColor);
  return S_OK;
}
// The clear colour changes at once; the colour shows at the next paint.
HRESULT CStereonCtrl::put_BackColor(OLE_COLOR newVal) {
  scene_.props.BackColor = newVal;
  // Needs the view's GL context; without a view only the property is stored.
  if (view_ != nullptr) view_->WithContext([newVal] { ApplyBackColor(newVal); });
  return S_OK;
}

HRESULT CStereonCtrl::get_CurrentX(VARIANT* pVal) { return Angle(scene_.view.ModelRotation.x, pVal); }
HRESULT CStereonCtrl::get_CurrentY(VARIANT* pVal) { return Angle(scene_.view.ModelRotation.y, pVal); }
HRESULT CStereonCtrl::get_CurrentZ(VARIANT* pVal) { return Angle(scene_.view.ModelRotation.z, pVal); }
// The angles are read-only as properties; the host turns the model through LookAt or the fixed
// views.
HRESULT CStereonCtrl::put_CurrentX(VARIANT) { return CTL_E_SETNOTSUPPORTED; }
HRESULT CStereonCtrl::put_CurrentY(VARIANT) { return CTL_E_SETNOTSUPPORTED; }
HRESULT CStereonCtrl::put_CurrentZ(VARIANT) { return CTL_E_SETNOTSUPPORTED; }

HRESULT CStereonCtrl::get_BorderStyle(SHORT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = borderStyle_;
  return S_OK;
}
HRESULT CStereonCtrl::put_BorderStyle(SHORT newVal) {
  borderStyle_ = newVal;
  // Set before the site is told, so a site that calls IsDirty from within OnModified already gets
  // S_OK.
  dirty_ = true;
  if (site_ != nullptr) site_->OnModified();
  return S_OK;
}
HRESULT CStereonCtrl::get_Caption(BSTR* pVal) {
  // The string is detached from its wrapper, so the caller owns it and has to free it.
  if (pVal == nullptr) return E_POINTER;
  *pVal = com::Bstr(caption_).Detach();
  return S_OK;
}
HRESULT CStereonCtrl::put_Caption(BSTR newVal) {
  caption_ = com::BstrToUtf8(newVal);
  dirty_ = true;
  if (site_ != nullptr) site_->OnModified();
  return S_OK;
}

// ------------------------------------------------------------ views

void CStereonCtrl::FixedView(const Point3D& rotation) {
  SetFixedView(scene_.view, rotation, scene_.tables, scene_.props);
  Repaint();
}

HRESULT CStereonCtrl::LookAtFront() { FixedView(kFrontView); return S_OK; }
HRESULT CStereonCtrl::LookAtBack() { FixedView(kBackView); return S_OK; }
HRESULT CStereonCtrl::LookAtBottom() { FixedView(kBottomView); return S_OK; }
HRESULT CStereonCtrl::LookInclined() { FixedView(kInclinedView); return S_OK; }

HRESULT CStereonCtrl::LookAt(VARIANT XCoord, VARIANT YCoord, VARIANT ZCoord) {
  const std::pair<const VARIANT*, const char*> args[] = {
      {&XCoord, "XCoord"}, {&YCoord, "YCoord"}, {&ZCoord, "ZCoord"}};
  // Checks all three before the camera changes, so a wrong type leaves the view as it was. With a
  // VT_I4 as YCoord, the log names YCoord, ZCoord is not looked at, and the host still gets S_OK.
  for (const auto& [arg, name] : args) {
    if (!IsNumber(*arg)) {
      log_(3, "LookAt(): Argument %s: type VT_R4 or VT_R8 expected", name);
      return S_OK;
    }
  }
  FixedView({NumberOf(XCoord), NumberOf(YCoord), NumberOf(ZCoord)});
  return S_OK;
}

// ------------------------------------------------------------ tables

HRESULT CStereonCtrl::AddTexture(VARIANT ID, BSTR* Filename, VARIANT* Success) {
  if (!ResetSuccess(Success)) return E_POINTER;
  // The order of the tests matters: lVal is valid only for VT_I4, and the id must be in bounds
  // before it indexes the texture array. Success is 1 for the type, 2 for the bounds and 3 for an
  // id in use.
  if (!IsLong(ID)) {
    log_(3, "AddTexture() - Argument ID: type VT_I4 expected");
    Success->lVal = 1;
  } else if (!IsTextureId(ID.lVal)) {
    log_(3, "AddTexture() - Argument ID: out of bounds");
    Success->lVal = 2;
  } else if (std::string& entry = scene_.tables.textures[static_cast<std::size_t>(ID.lVal)];
             !entry.empty()) {
    log_(3, "AddTextureInternal2() - Texture ID %d already defined", static_cast<int>(ID.lVal));
    Success->lVal = 3;
  } else {
    // An empty name marks a free slot. A null Filename therefore stores nothing, and the same id
    // can be added again later.
    entry = Filename != nullptr ? com::BstrToUtf8(*Filename) : std::string();
  }
  return S_OK;
}

HRESULT CStereonCtrl::ClearTextures(VARIANT* Success) {
  if (!ResetSuccess(Success)) return E_POINTER;
  if (view_ != nullptr) view_->DeleteTextures();
  // Emptying the names frees the ids for AddTexture; the array keeps its size. The view's own
  // textures are dropped in the same call so that they do not outlive the names.
  for (std::string& name : scene_.tables.textures) name.clear();
  return S_OK;
}

HRESULT CStereonCtrl::ClearComponents(VARIANT* Success) {
  if (!ResetSuccess(Success)) return E_POINTER;
  scene_.tables.components.clear();
  return S_OK;
}

HRESULT CStereonCtrl::ClearLayers(VARIANT ComponentID, VARIANT* Success) {
  if (!ResetSuccess(Success)) return E_POINTER;
  // The type is tested before lVal is used as the key; code 1 means a wrong type, 2 an unknown
  // component.
  if (!IsLong(ComponentID)) {
    log_(3, "ClearLayers() - ComponentID: wrong datatype 0x%04X, should be 0x%04X",
         static_cast<unsigned>(ComponentID.vt), static_cast<unsigned>(VT_I4));
    Success->lVal = 1;
    return S_OK;
  }
  const auto found = scene_.tables.components.find(ComponentID.lVal);
  if (found == scene_.tables.components.end()) {
    log_(3, "ClearLayersInternal(): component %d not defined", static_cast<int>(ComponentID.lVal));
    Success->lVal = 2;
    return S_OK;
  }
  // Only the layers go. The component stays in the table, so its id is still taken for
  // AddComponent and ready for AddLayer.
  found->second.DeleteLayers();
  return S_OK;
}

HRESULT CStereonCtrl::AddComponent(VARIANT ID, VARIANT Percentage, VARIANT* Success) {
  if (!ResetSuccess(Success)) return E_POINTER;
  if (!IsLong(ID)) {
    log_(3, "AddComponent() - Argument vID: type VT_I4 expected");
    Success->lVal = 1;
  } else if (!IsNumber(Percentage)) {
    log_(3, "AddComponent() - Argument vPercentage: type VT_R4 or VT_R8 expected");
    Success->lVal = 2;
  } else if (ID.lVal < 0) {
    log_(3, "AddComponentInternal(): component id %d is negative", static_cast<int>(ID.lVal));
    // emplace does not overwrite: a component that already has this id keeps its percentage and
    // layers. This case shares code 3 with negative ids, so only the log line tells them apart.
    Success->lVal = 3;
  } else if (!scene_.tables.components.emplace(ID.lVal, CComponent(NumberOf(Percentage))).second) {
    log_(3, "AddComponentInternal(): component %d already defined", static_cast<int>(ID.lVal));
    Success->lVal = 3;
  }
  return S_OK;
}

HRESULT CStereonCtrl::AddLayer(VARIANT ID, VARIANT ComponentID, VARIANT Width, VARIANT TextureID,
                               VARIANT Main, VARIANT* Success) {
  if (!ResetSuccess(Success)) return E_POINTER;
  struct Check {
    bool ok;
    const char* line;
  };
  // The whole array is built before any result is looked at, which is fine because the tests read
  // only vt and never the value.
  const Check checks[] = {
      {IsLong(ID), "AddLayer() - Argument vID: type VT_I4 expected"},
      {IsLong(ComponentID), "AddLayer() - Argument vComponentID: type VT_I4 expected"},
      {IsNumber(Width), "AddLayer() - Argument vWidth: type VT_R4 or VT_R8 expected"},
      {IsLong(TextureID), "AddLayer() - Argument vTextureID: type VT_I4 expected"},
      {IsLong(Main), "AddLayer() - Argument vMain: type VT_I4 expected"},
  };
  // The code is the position of the first argument that fails. If Width and Main both have wrong
  // types, Success becomes 3, only the Width line is logged, and the method returns without
  // touching the scene.
  for (LONG code = 1; const Check& check : checks) {
    if (!check.ok) {
      log_(3, "%s", check.line);
      Success->lVal = code;
      return S_OK;
    }
    ++code;
  }
  const int layerId = static_cast<int>(ID.lVal), componentId = static_cast<int>(ComponentID.lVal);
  const auto found = scene_.tables.components.find(ComponentID.lVal);
  // From here on all failures give code 6; the log line says whether the component is unknown, the
  // layer id negative or the layer already there.
  if (componentId < 0 || found == scene_.tables.components.end()) {
    log_(3, "AddLayerInternal(): component %d not defined", componentId);
    Success->lVal = 6;
  } else if (layerId < 0) {
    log_(3, "AddLayerInternal(): layer id %d is negative", layerId);
    Success->lVal = 6;
  } else if (!found->second.SetLayer(ID.lVal, CLayer{Main.lVal != 0, NumberOf(Width), TextureID.lVal})) {
    log_(3, "AddLayerInternal(): layer %d already defined", layerId);
    Success->lVal = 6;
  }
  // Reached after a code 6 as well as after success; only the type failures return earlier.
  ResetCamera(scene_.view, scene_.tables, scene_.props);
  return S_OK;
}

// ------------------------------------------------------------ output

QImage CStereonCtrl::GetScreenshotBitmap() {
  if (view_ == nullptr) return {};
  return view_->grabFramebuffer();
}

QImage CStereonCtrl::RenderPrintPage(int pageWidth, int pageHeight, int dpiX, int dpiY) {
  // The page image is fitted to the window's size; without a window both sizes are 0.
  const int w = view_ != nullptr ? view_->width() : 0;
  const int h = view_ != nullptr ? view_->height() : 0;
  const PrintFit fit = FitPrintImage(pageWidth, pageHeight, w, h);
  if (fit.dibWidth <= 0 || fit.height <= 0) return {};

  // Declared before target, so the context outlives the textures that are loaded into it while
  // drawing. The GL calls below depend on it.
  OffscreenFrame frame(fit.dibWidth, fit.height);
  if (!frame.ok()) {
    log_(3, "RenderPrintPage(): no OpenGL Rendering Context for the page");
    return {};
  }
  // A new context has none of the window's GL state, so properties and projection are set up
  // again, the latter for the image size and not the window's.
  SetupOpenGLProperties(scene_.props, log_);
  SetProjection(fit.dibWidth, fit.height);
  RenderTarget target;
  DrawScene(scene_, target, log_);
  // Waits until drawing is complete before the pixels are read.
  glFinish();
  QImage image = frame.image();
  // These textures belong to the frame's context and must be deleted before it goes; the view's
  // textures are not affected.
  target.DeleteTextures();
  if (!image.isNull()) {
    // The image's resolution follows its scale on the page. With a scale of 0.5 at 600 dpi, 0.5 *
    // 600 * 39.37 gives 11811 dots per metre, the fraction being cut off.
    image.setDotsPerMeterX(static_cast<int>(fit.scale * dpiX * kInchesPerMetre));
    image.setDotsPerMeterY(static_cast<int>(fit.scale * dpiY * kInchesPerMetre));
  }
  return image;
}

HRESULT CStereonCtrl::Print() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setFromTo(1, 1);
  // A cancelled dialog is not an error for the host. view_ may be null here, and the dialog then
  // has no parent.
  if (!hmqt::RunPrintDialog(view_, printer)) return S_OK;
  printer.setDocName(QString::fromStdString("3D View: " + caption_));
  QPainter painter;
  if (!painter.begin(&printer)) {
    log_(3, "OnPrintView() - Printer doesn't initialize");
    return S_OK;
  }
  const int horz = printer.width(), vert = printer.height();
  // Rendered only after the painter has started, so no context is made for a printer that does not
  // work.
  const QImage image = RenderPrintPage(horz, vert, printer.logicalDpiX(), printer.logicalDpiY());
  if (!image.isNull()) {
    // The image is stretched to this size from the top left corner of the page.
    const auto [destW, destH] = PrintDestination(horz, vert, image.width(), image.height());
    painter.drawImage(QRect(0, 0, destW, destH), image);
  }
  painter.end();
  return S_OK;
}

HRESULT CStereonCtrl::CopyToClipboard() {
  const QImage image = GetScreenshotBitmap();
  // Without a window the clipboard keeps what it had.
  if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
  return S_OK;
}

// pRetVal is 0 when the file was written and 1 when there is no window or writing failed; the
// HRESULT is S_OK in both cases. Without an image WriteBmp is not called, so no file is touched.
HRESULT CStereonCtrl::SaveToBitmap(BSTR lpszFilename, LONG* pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  const QImage image = GetScreenshotBitmap();
  *pRetVal = !image.isNull() && hmqt::WriteBmp(image, com::BstrToUtf8(lpszFilename)) ? 0 : 1;
  return S_OK;
}

HRESULT CStereonCtrl::AboutBox() {
  ShowAboutBox(view_);
  return S_OK;
}

}  // namespace stereon
