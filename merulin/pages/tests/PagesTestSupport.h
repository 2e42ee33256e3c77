// What the element pages' tests share: a document over the real model in
// the test's own program folder, screenshots under <build>/screenshots, a
// recording object registered in place of the wall diagram and 3D
// controls, and the controls themselves registered.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "hmqt/ControlHost.h"
#include "pages/ElementView.h"
#include "guikit/AppProfile.h"
#include "pages/PageContext.h"
#include "quadrel.h"
#include "stereon.h"
#include "testsupport/Environment.h"
#include "testsupport/Regsvr.h"

namespace pagestest {

inline void Screenshot(QWidget& widget, const char* name) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  QCoreApplication::processEvents();
  ASSERT_TRUE(widget.grab().save(folder + "/" + name)) << name;
}

// The view button of a page shows each text it can carry whole, clear of
// its drop-down arrow (the 20 pixels on its right; the text is centred
// from 5 pixels in), and overlaps none of its neighbours.
inline void ExpectViewTextsWhole(QWidget& page, const char* name) {
  auto* button = page.findChild<QPushButton*>("1003");
  ASSERT_NE(button, nullptr) << name;
  for (int kind = 0; kind <= 6; ++kind)
    for (const QString& text : {merulin::ViewButtonText(kind), merulin::ViewMenuText(kind)}) {
      const int advance = button->fontMetrics().horizontalAdvance(text);
      const int textRight = 5 + (button->width() - 20 + advance) / 2;
      EXPECT_LE(textRight, button->width() - 20) << name << ": " << text.toStdString() << " in " << button->width();
    }
  for (QWidget* sibling : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (sibling == button || !sibling->isVisibleTo(&page) || qobject_cast<QGroupBox*>(sibling)) continue;
    EXPECT_FALSE(sibling->geometry().intersects(button->geometry()))
        << name << ": the view button meets " << sibling->objectName().toStdString();
  }
}

// One Invoke as the recorder saw it: the dispatch id, put or get or call,
// and the arguments in the caller's order (the last given first reversed).
struct Call {
  DISPID id;
  WORD flags;
  std::vector<com::Variant> args;
  bool IsPut() const { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
  double Arg(std::size_t i) const {
    com::Variant v;
    VariantChangeType(&v, &args[i], 0, VT_R8);
    return v.dblVal;
  }
  // The value a put sets (its last argument).
  double Value() const { return Arg(args.size() - 1); }
};

// Records every Invoke; gets answer the value set in answers (VT_EMPTY
// else); out arguments are left alone.
class Recorder : public IDispatch {
 public:
  virtual ~Recorder() = default;
  std::vector<Call> calls;
  std::map<DISPID, com::Variant> answers;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid != IUnknown::iid && riid != IDispatch::iid) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    Call call{id, flags, {}};
    for (UINT i = params ? params->cArgs : 0; i > 0; --i) {
      const VARIANT& a = params->rgvarg[i - 1];
      if (a.vt & VT_BYREF) {
        call.args.emplace_back();
      } else {
        call.args.emplace_back(a);
      }
    }
    calls.push_back(std::move(call));
    if (result && (flags & DISPATCH_PROPERTYGET)) {
      auto it = answers.find(id);
      if (it != answers.end()) VariantCopy(result, &it->second);
    }
    return S_OK;
  }

  std::vector<Call> Puts(DISPID id) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.id == id && c.IsPut()) out.push_back(c);
    return out;
  }
  std::vector<Call> Of(DISPID id) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.id == id) out.push_back(c);
    return out;
  }
  // The index of the first call with the id, -1 when none.
  int IndexOf(DISPID id) const {
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (calls[i].id == id) return static_cast<int>(i);
    return -1;
  }

 private:
  ULONG refs_ = 0;
};

// Puts recorders in place of both controls while it lives; the last made
// ones are kept (null for a class when made is false).
class RecordingControls {
 public:
  RecordingControls() : saved_(merulin::ElementControlMaker()) {
    merulin::ElementControlMaker() = [this](hmqt::ControlHost&, const char* clsid) -> com::ComPtr<IDispatch> {
      if (!make) return nullptr;
      com::ComPtr<Recorder> r(new Recorder);
      if (std::string(clsid) == merulin::kLamelloClsid) {
        for (const auto& [id, v] : lamelloAnswers) r->answers[id] = v;
        lamello = r;
      } else {
        for (const auto& [id, v] : stereonAnswers) r->answers[id] = v;
        stereon = r;
      }
      return com::ComPtr<IDispatch>(static_cast<IDispatch*>(r.get()));
    };
  }
  ~RecordingControls() { merulin::ElementControlMaker() = saved_; }
  bool make = true;
  std::map<DISPID, com::Variant> lamelloAnswers, stereonAnswers;
  com::ComPtr<Recorder> lamello, stereon;

 private:
  merulin::ControlMaker saved_;
};

// Makes the real 3D control in place of the host's one, without its window
// (which wants OpenGL): the calls go through its IDispatch as the host's
// would. The last made is kept. Needs the control registered.
class WindowlessStereon {
 public:
  WindowlessStereon() : saved_(merulin::ElementControlMaker()) {
    merulin::ElementControlMaker() = [this](hmqt::ControlHost& host, const char* clsid) -> com::ComPtr<IDispatch> {
      if (std::string(clsid) != merulin::kStereonClsid) return saved_(host, clsid);
      CLSID id;
      EXPECT_EQ(CLSIDFromString(com::Utf8ToUtf16(clsid).c_str(), &id), S_OK);
      com::ComPtr<hmqt::IHmControl> control;
      EXPECT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, hmqt::IHmControl::iid,
                                 reinterpret_cast<void**>(&control)),
                S_OK);
      if (!control || control->InitNew() != S_OK) return nullptr;
      stereon = nullptr;
      control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&stereon));
      return stereon;
    };
  }
  ~WindowlessStereon() { merulin::ElementControlMaker() = saved_; }
  // Whether the control holds a texture at each of the first `count`
  // positions and none after: adding one there again is refused (3,
  // "already defined"), the place after the last is free (0).
  void ExpectTextures(long count) {
    ASSERT_TRUE(stereon);
    _DStereonClient client(stereon.get());
    for (LONG id = 0; id <= static_cast<LONG>(count); ++id) {
      com::Bstr path("again.bmp");
      com::Variant success;
      ASSERT_EQ(client.AddTexture(com::Variant(id), path, success), S_OK);
      ASSERT_EQ(success.vt, VT_I4);
      EXPECT_EQ(success.lVal, id < count ? 3 : 0) << id;
      EXPECT_EQ(path.str(), "again.bmp");
    }
  }
  com::ComPtr<IDispatch> stereon;

 private:
  merulin::ControlMaker saved_;
};

// Dispatch ids of the wall diagram control used in the checks.
enum LamelloId : DISPID {
  kSize = 7, kDurationWinter = 9, kInsideTemperatureWinter = 13, kOutsideTemperatureWinter = 17, kState = 18,
  kTop = 20, kLeft = 22, kRi = 24, kRa = 25, kDrawGlaser = 26, kPrint = 27, kKind = 30, kLambda = 31, kMue = 32,
  kName = 33, kThickness = 34, kMue2 = 35, kSd = 36, kDirection = 37, kCornerTemperature = 38, kHybrid = 44,
  kDewInWall = 46, kWinterDraw = 5,
};
// ... and of the 3D control.
enum StereonId : DISPID {
  kCurrentX = 8, kCurrentY = 9, kCurrentZ = 10, kLookAtFront = 11, kLookAtBack = 12, kLookAtBottom = 13,
  kLookInclined = 14, kAddTexture = 15, kClearTextures = 16, kClearComponents = 17, kAddComponent = 19,
  kAddLayer = 20, kLookAt = 21, kStereonPrint = 22, kLeftsideFlat = 6,
};

// A document over the real model: the model library copied into the
// test's program folder and registered there.
class WithDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinPagesTest");
    folder = testsupport::CurrentTestDir() + "/";
    com::SetProgramFolder(folder);
    std::filesystem::copy_file(QUADREL_PATH, folder + "Quadrel.so",
                               std::filesystem::copy_options::overwrite_existing);
    CVokApp app(folder);
    ASSERT_TRUE(app.RegisterComponent("Quadrel.so"));
    ASSERT_TRUE(doc.OnNewDocument());
    context.document = &doc;
    context.programFolder = folder;
    hmqt::Profile profile = guikit::AppProfile();
    profile.Remove("WallstructureUnitsDlg", "UnitThickness");
  }
  void TearDown() override { com::SetProgramFolder(""); }
  // Registers a staged control library.
  static void Register(const char* path) { ASSERT_EQ(testsupport::RegisterOnce(path, ""), 0) << path; }

  std::string folder;
  CVokDoc doc;
  merulin::PageContext context;
};

}  // namespace pagestest

namespace pagestest {

// One material layer for the model: name, thickness (m), λ, µ, µ2, Sd,
// display type, texture name, group.
struct ModelLayerSpec {
  const char* name;
  double thickness, lambda, mue, mue2, sd;
  long displayType;
  const char* texture;
  const char* group;
  double density = 0;
};

template <class Owner>
inline void AddModelLayers(Owner* owner, const std::vector<ModelLayerSpec>& layers) {
  for (const ModelLayerSpec& s : layers) {
    com::ComPtr<IZelMaterialLayer> layer;
    ASSERT_EQ(owner->NewMaterialLayer(com::Bstr(s.name).get(), layer.GetAddressOf()), S_OK);
    ASSERT_EQ(layer->put_Thickness(com::Variant(s.thickness)), S_OK);
    com::ComPtr<IZelMaterial> material;
    ASSERT_EQ(layer->get_Material(material.GetAddressOf()), S_OK);
    ASSERT_NE(material.get(), nullptr);
    material->put_Name(com::Bstr(s.name).get());
    material->put_Type(com::Bstr(s.group).get());
    material->put_Texture(com::Bstr(s.texture).get());
    material->put_ThermalConductivityCoefficient(com::Variant(s.lambda));
    material->put_LowerMoistureResistenceValue(com::Variant(s.mue));
    material->put_UpperMoistureResistenceValue(com::Variant(s.mue2));
    material->put_Sd(com::Variant(s.sd));
    material->put_MassDensity(com::Variant(s.density));
    material->put_DisplayType(com::Variant(static_cast<LONG>(s.displayType)));
  }
}

}  // namespace pagestest
