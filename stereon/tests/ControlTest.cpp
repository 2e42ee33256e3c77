// The control as a host fills it, without a window: the exact-type checks
// of each method with their Success codes and log lines, the scene tables,
// the display properties, the view angles, the stored values, the pages,
// the window refused without OpenGL, and the about box.
#include <gtest/gtest.h>

#include <QtGui/QOpenGLContext>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>

#include "CStereonAbout.h"
#include "CStereonPropPage.h"
#include "StereonTestSupport.h"
#include "hmqt/PropertyPage.h"
#include "hmqt/Runners.h"

namespace {

using stereon::CStereonCtrl;
using namespace stereon::test;

// One argument row: the VARIANT given, the Success code and the log line
// ("" for none).
struct ArgCase {
  const char* name;
  com::Variant arg;
  LONG code;
  std::string line;
};

// The target of the VT_BYREF arguments. It is global so that the pointer stays valid for every
// table that uses it; the value itself is irrelevant, since these arguments are refused for their
// type.
LONG g_byRef = 1;

// The lines since the last call are the one level-3 line given (with the
// instance's prefix), or none for "".
void ExpectLogged(LogCapture& log, const Made& m, const std::string& line, const std::string& name) {
  // The whole list is compared, so an additional line or a different level fails as well as a
  // wrong text.
  const std::vector<LogLine> expected =
      line.empty() ? std::vector<LogLine>{} : std::vector<LogLine>{{3, m.Prefix() + line}};
  EXPECT_EQ(log.Lines(), expected) << name;
}

// The rows share one control and their order matters: id 5 must be stored by the first row for the
// later one to find it defined. A wrong type gives code 1, while an id of the right type that the
// tables refuse gives 3.
TEST(StereonChecks, AddComponent) {
  const ArgCase idCases[] = {
      {"I4", com::Variant(LONG{5}), 0, ""},
      {"I2", I2(6), 1, "AddComponent() - Argument vID: type VT_I4 expected"},
      {"BSTR", com::Variant("7"), 1, "AddComponent() - Argument vID: type VT_I4 expected"},
      {"I4 by reference", com::Variant(I4Ref(&g_byRef)), 1,
       "AddComponent() - Argument vID: type VT_I4 expected"},
      {"R8", com::Variant(8.0), 1, "AddComponent() - Argument vID: type VT_I4 expected"},
      {"same id again", com::Variant(LONG{5}), 3, "AddComponentInternal(): component 5 already defined"},
      {"negative", com::Variant(LONG{-1}), 3, "AddComponentInternal(): component id -1 is negative"},
  };
  LogCapture log;
  Made m;
  for (const ArgCase& c : idCases) {
    // A fresh VARIANT for each row, so the check of vt shows that this very call wrote the code.
    com::Variant success;
    ASSERT_EQ(m.ctrl->AddComponent(c.arg, com::Variant(0.5), &success), S_OK);
    EXPECT_EQ(success.vt, VT_I4) << c.name;
    EXPECT_EQ(success.lVal, c.code) << c.name;
    ExpectLogged(log, m, c.line, c.name);
  }
  const ArgCase percentCases[] = {
      {"R4", R4(0.25f), 0, ""},
      {"I4", com::Variant(LONG{1}), 2, "AddComponent() - Argument vPercentage: type VT_R4 or VT_R8 expected"},
      {"BSTR", com::Variant("0.5"), 2, "AddComponent() - Argument vPercentage: type VT_R4 or VT_R8 expected"},
  };
  // Each row gets an unused id from 10 on, so only the percentage can be the reason for a refusal.
  // Id 10 belongs to the accepted VT_R4 row.
  for (LONG id = 10; const ArgCase& c : percentCases) {
    com::Variant success;
    m.ctrl->AddComponent(com::Variant(id++), c.arg, &success);
    EXPECT_EQ(success.lVal, c.code) << c.name;
    ExpectLogged(log, m, c.line, c.name);
  }
  // The refused ones left nothing behind; the first component keeps its
  // share, a VT_R4 share is widened.
  const auto& components = m.ctrl->scene().tables.components;
  // Components 5 and 10, the only two accepted calls.
  EXPECT_EQ(components.size(), 2u);
  EXPECT_DOUBLE_EQ(components.at(5).Percentage, 0.5);
  // 0.25 is exact in single precision, so widening it to double loses nothing.
  EXPECT_DOUBLE_EQ(components.at(10).Percentage, 0.25);
}

TEST(StereonChecks, AddLayer) {
  LogCapture log;
  Made m;
  ASSERT_EQ(m.AddComponent(0, 1.0), 0);
  // Drops whatever was logged during the set-up, so the first row sees only its own line.
  log.Lines();
  // Argument position, the VARIANT, code, line.
  struct Row {
    int position;
    com::Variant arg;
    LONG code;
    const char* line;
  };
  const Row rows[] = {
      {0, I2(1), 1, "AddLayer() - Argument vID: type VT_I4 expected"},
      {0, com::Variant(I4Ref(&g_byRef)), 1, "AddLayer() - Argument vID: type VT_I4 expected"},
      {1, com::Variant("0"), 2, "AddLayer() - Argument vComponentID: type VT_I4 expected"},
      {1, com::Variant(0.0), 2, "AddLayer() - Argument vComponentID: type VT_I4 expected"},
      {2, com::Variant(LONG{1}), 3, "AddLayer() - Argument vWidth: type VT_R4 or VT_R8 expected"},
      {3, I2(0), 4, "AddLayer() - Argument vTextureID: type VT_I4 expected"},
      {4, com::Variant(true), 5, "AddLayer() - Argument vMain: type VT_I4 expected"},
  };
  for (const Row& r : rows) {
    // All five arguments start out valid and one is then replaced. The code is therefore the
    // argument's position plus 1, and no other argument can cause it.
    com::Variant args[5] = {com::Variant(LONG{1}), com::Variant(LONG{0}), com::Variant(0.2),
                            com::Variant(LONG{0}), com::Variant(LONG{0})};
    args[r.position] = r.arg;
    com::Variant success;
    m.ctrl->AddLayer(args[0], args[1], args[2], args[3], args[4], &success);
    EXPECT_EQ(success.lVal, r.code) << r.line;
    ExpectLogged(log, m, r.line, r.line);
  }
  // Component 0 exists and the other arguments were valid, so a layer here would mean that a
  // refused call had stored something.
  EXPECT_EQ(m.ctrl->scene().tables.components.at(0).GetLayerCount(), 0);
  // Type errors leave the camera alone; a refused store resets it too.
  const double initial = m.ctrl->scene().view.CameraPosition.z;
  EXPECT_DOUBLE_EQ(initial, 1.5);
  ASSERT_EQ(m.AddLayer(0, 0, 0.4, 0, 1), 0);
  // Width 0.4, height 2 and depth 1 give a half diagonal of sqrt(0.04 + 1 + 0.25), about 1.136.
  // Times 1.1 and times the tangent of 67.5 degrees, about 2.414, that is 3.016.
  EXPECT_NEAR(m.ctrl->scene().view.CameraPosition.z, 3.016, 0.001);
  struct Refusal {
    LONG layer, component;
    std::string line;
  } refusals[] = {
      {1, 9, "AddLayerInternal(): component 9 not defined"},
      {0, 0, "AddLayerInternal(): layer 0 already defined"},
      {1, -3, "AddLayerInternal(): component -3 not defined"},
      {-2, 0, "AddLayerInternal(): layer id -2 is negative"},
  };
  // Each refusal follows a new height, so the reset shows in the distance.
  for (double height = 3; const Refusal& r : refusals) {
    // The heights run 3, 4, 5 and 6, so the fitting distance is a new one for every refusal.
    m.ctrl->put_ComponentHeight(height);
    // The expected distance is worked out on a copy of the view, which leaves the control's own
    // camera as it is.
    stereon::ViewState expected = m.ctrl->scene().view;
    stereon::ResetCamera(expected, m.ctrl->scene().tables, m.ctrl->scene().props);
    // Makes sure that setting the height has not moved the camera already; otherwise the
    // comparison after AddLayer would prove nothing about AddLayer.
    EXPECT_NE(expected.CameraPosition.z, m.ctrl->scene().view.CameraPosition.z);
    // One code, 6, stands for every refusal by the tables; only the log line tells the reasons
    // apart.
    EXPECT_EQ(m.AddLayer(r.layer, r.component, 0.1, 0, 0), 6) << r.line;
    ExpectLogged(log, m, r.line, r.line);
    EXPECT_DOUBLE_EQ(m.ctrl->scene().view.CameraPosition.z, expected.CameraPosition.z) << r.line;
    height += 1;
  }
  // Only layer 0 is left, the one stored before the refusals.
  EXPECT_EQ(m.ctrl->scene().tables.components.at(0).GetLayerCount(), 1);
}

TEST(StereonChecks, AddTextureAndClearTextures) {
  LogCapture log;
  Made m;
  // 1000 and -1 are the nearest ids outside the table and 999 is the last one inside it.
  EXPECT_EQ(m.AddTexture(1000, "a.bmp"), 2);
  ExpectLogged(log, m, "AddTexture() - Argument ID: out of bounds", "1000");
  EXPECT_EQ(m.AddTexture(-1, "a.bmp"), 2);
  ExpectLogged(log, m, "AddTexture() - Argument ID: out of bounds", "-1");
  EXPECT_EQ(m.AddTexture(999, "a.bmp"), 0);
  EXPECT_EQ(m.AddTexture(999, "b.bmp"), 3);
  ExpectLogged(log, m, "AddTextureInternal2() - Texture ID 999 already defined", "999 again");
  // The refused second call must not replace the first name.
  EXPECT_EQ(m.ctrl->scene().tables.textures[999], "a.bmp");
  // An empty name leaves the id free.
  EXPECT_EQ(m.AddTexture(5, ""), 0);
  EXPECT_EQ(m.AddTexture(5, "c.bmp"), 0);
  // Wrong id types.
  for (const com::Variant& id : {I2(1), com::Variant("1"), com::Variant(I4Ref(&g_byRef)), com::Variant(1.0)}) {
    com::Variant success;
    com::Bstr name("d.bmp");
    // The method takes a pointer to a BSTR, so the string is detached into a plain variable for
    // the call and attached again afterwards. Bstr then owns and frees whatever the variable
    // holds.
    BSTR b = name.Detach();
    m.ctrl->AddTexture(id, &b, &success);
    name.Attach(b);
    EXPECT_EQ(success.lVal, 1);
    ExpectLogged(log, m, "AddTexture() - Argument ID: type VT_I4 expected", std::to_string(id.vt));
  }
  // Starts at 77, so the 0 expected below can only come from the call.
  com::Variant success(LONG{77});
  ASSERT_EQ(m.ctrl->ClearTextures(&success), S_OK);
  EXPECT_EQ(success.vt, VT_I4);
  EXPECT_EQ(success.lVal, 0);
  // Ids 5 and 999 held names before, so their being accepted again shows that the table was
  // emptied. Id 0 was not used in this test.
  for (LONG id : {0L, 5L, 999L}) EXPECT_EQ(m.AddTexture(id, "e.bmp"), 0) << id;
}

TEST(StereonChecks, ClearLayersAndComponents) {
  LogCapture log;
  Made m;
  ASSERT_EQ(m.AddComponent(2, 1.0), 0);
  ASSERT_EQ(m.AddLayer(0, 2, 0.1, 0, 0), 0);
  log.Lines();
  // The log line gives the VARIANT type in hexadecimal: 0x0003 is VT_I4, and 0x4003 is the same
  // with the VT_BYREF bit. The accepted row comes last because it removes the layer.
  const ArgCase cases[] = {
      {"BSTR", com::Variant("2"), 1, "ClearLayers() - ComponentID: wrong datatype 0x0008, should be 0x0003"},
      {"I2", I2(2), 1, "ClearLayers() - ComponentID: wrong datatype 0x0002, should be 0x0003"},
      {"I4 by reference", com::Variant(I4Ref(&g_byRef)), 1,
       "ClearLayers() - ComponentID: wrong datatype 0x4003, should be 0x0003"},
      {"R8", com::Variant(2.0), 1, "ClearLayers() - ComponentID: wrong datatype 0x0005, should be 0x0003"},
      {"unknown", com::Variant(LONG{4}), 2, "ClearLayersInternal(): component 4 not defined"},
      {"I4", com::Variant(LONG{2}), 0, ""},
  };
  for (const ArgCase& c : cases) {
    com::Variant success;
    m.ctrl->ClearLayers(c.arg, &success);
    EXPECT_EQ(success.lVal, c.code) << c.name;
    ExpectLogged(log, m, c.line, c.name);
  }
  // Clearing the layers keeps the component itself; only ClearComponents below removes it.
  ASSERT_EQ(m.ctrl->scene().tables.components.size(), 1u);
  EXPECT_EQ(m.ctrl->scene().tables.components.at(2).GetLayerCount(), 0);
  com::Variant success;
  m.ctrl->ClearComponents(&success);
  EXPECT_EQ(success.lVal, 0);
  EXPECT_TRUE(m.ctrl->scene().tables.components.empty());
}

TEST(StereonChecks, LookAtTakesOnlyNumbers) {
  LogCapture log;
  Made m;
  // VT_R4 and VT_R8 are mixed on purpose, as each argument may be either.
  m.ctrl->LookAt(R4(10), com::Variant(20.0), com::Variant(30.0));
  EXPECT_EQ(m.ctrl->scene().view.ModelRotation, (stereon::Point3D{10, 20, 30}));
  const char* names[] = {"XCoord", "YCoord", "ZCoord"};
  // Each round spoils one argument and leaves the other two valid and different from the stored
  // angles. An unchanged rotation thus shows that nothing is stored before all three have passed.
  // LookAt has no Success argument, so the log line is the only sign of a refusal.
  for (int bad = 0; bad < 3; ++bad) {
    com::Variant args[3] = {com::Variant(1.0), com::Variant(2.0), com::Variant(3.0)};
    args[bad] = com::Variant(LONG{1});
    m.ctrl->LookAt(args[0], args[1], args[2]);
    EXPECT_EQ(m.ctrl->scene().view.ModelRotation, (stereon::Point3D{10, 20, 30}));
    ExpectLogged(log, m, std::string("LookAt(): Argument ") + names[bad] + ": type VT_R4 or VT_R8 expected",
                 names[bad]);
  }
}

// Reads and writes the angles through the client class over the control's IDispatch pointer
// instead of calling the control directly.
TEST(StereonControl, ViewAnglesAreReadOnlyDoubles) {
  Made m;
  m.ctrl->LookAtBack();
  // The cast goes through _DStereonServer first, which settles the base whose IDispatch is taken.
  _DStereonClient client(static_cast<IDispatch*>(static_cast<_DStereonServer*>(m.ctrl.get())));
  const double expected[] = {0, 180, 0};
  // Tables of member pointers let one loop cover the three properties, with index i standing for
  // X, Y and Z in the order of the expected values.
  HRESULT (_DStereonClient::*gets[])(com::VariantOut) = {&_DStereonClient::get_CurrentX,
                                                  &_DStereonClient::get_CurrentY,
                                                  &_DStereonClient::get_CurrentZ};
  HRESULT (_DStereonClient::*puts[])(const VARIANT&) = {&_DStereonClient::put_CurrentX,
                                                 &_DStereonClient::put_CurrentY,
                                                 &_DStereonClient::put_CurrentZ};
  for (int i = 0; i < 3; ++i) {
    com::Variant v;
    ASSERT_EQ((client.*gets[i])(&v), S_OK);
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_EQ(v.dblVal, expected[i]);
    // 5.0 differs from all three angles, so a write that got through would show in the rotation
    // checked after the loop.
    EXPECT_EQ((client.*puts[i])(com::Variant(5.0)), CTL_E_SETNOTSUPPORTED);
  }
  EXPECT_EQ(m.ctrl->scene().view.ModelRotation, (stereon::Point3D{0, 180, 0}));
  m.ctrl->LookInclined();
  EXPECT_EQ(m.ctrl->scene().view.ModelRotation, (stereon::Point3D{25, 335, 0}));
  m.ctrl->LookAtBottom();
  EXPECT_EQ(m.ctrl->scene().view.ModelRotation, (stereon::Point3D{270, 0, 0}));
}

TEST(StereonControl, DefaultsBagPrefixAndPages) {
  Made m;
  // TRUE is the opposite of the first answer expected, so a getter that wrote nothing would be
  // noticed there. The number and the colour start at 0 for the same reason.
  BOOL flag = TRUE;
  double number = 0;
  OLE_COLOR colour = 0;
  m.ctrl->get_GlobalCoordinateSystem(&flag);
  EXPECT_EQ(flag, FALSE);
  m.ctrl->get_LocalCoordinateSystem(&flag);
  EXPECT_EQ(flag, FALSE);
  m.ctrl->get_LeftsideFlat(&flag);
  EXPECT_EQ(flag, TRUE);
  m.ctrl->get_HighlightLayerEdges(&flag);
  EXPECT_EQ(flag, TRUE);
  m.ctrl->get_ComponentHeight(&number);
  EXPECT_EQ(number, 2.0);
  m.ctrl->get_ComponentDepth(&number);
  EXPECT_EQ(number, 1.0);
  m.ctrl->get_BackColor(&colour);
  // White, the same in either byte order of red and blue.
  EXPECT_EQ(colour, 0xFFFFFFu);

  // The prefix carries the whole address.
  char expected[64];
  // The address is that of the CStereonCtrl part, which may differ from the pointer to the whole
  // object or to another base. %08llX pads to eight digits but cuts nothing off, so a longer
  // address appears in full.
  std::snprintf(expected, sizeof expected, "PELQ [0x%08llX] ",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(
                    static_cast<CStereonCtrl*>(m.ctrl.get()))));
  EXPECT_EQ(m.Prefix(), expected);
  // Eight digits are the least the address can take, so the prefix may be longer than this sample
  // but not shorter.
  EXPECT_GE(m.Prefix().size(), std::string("PELQ [0x12345678] ").size());

  // Only Caption and BorderStyle are stored, version 1.0.
  m.ctrl->put_Caption(com::Bstr("Wand 1"));
  m.ctrl->put_BorderStyle(1);
  // Changed together with the two stored values to show that a display property stays out of the
  // bag.
  m.ctrl->put_ComponentHeight(3.0);
  EXPECT_EQ(m.ctrl->IsDirty(), S_OK);
  hmqt::PropertyBag bag;
  m.ctrl->Save(bag, TRUE);
  // The major version is in the high 16 bits and the minor in the low ones, so 1.0 is 0x00010000.
  EXPECT_EQ(bag.version, 0x00010000u);
  ASSERT_EQ(bag.values().size(), 2u);
  EXPECT_EQ(bag.values()[0].first, "Caption");
  EXPECT_EQ(bag.values()[1].first, "BorderStyle");
  // A second control reads the bag, so the values found there can only have come through it and
  // not from the control that was set.
  Made other;
  other.ctrl->Load(bag);
  com::Bstr caption;
  other.ctrl->get_Caption(&caption);
  EXPECT_EQ(caption.str(), "Wand 1");
  SHORT style = 0;
  other.ctrl->get_BorderStyle(&style);
  EXPECT_EQ(style, 1);

  std::vector<CLSID> pages;
  m.ctrl->GetPropertyPages(pages);
  // The vectors are compared in order, so the sequence of the pages counts too: the control's own
  // page first, then the stock colour and font pages.
  EXPECT_EQ(pages, (std::vector<CLSID>{stereon::CLSID_StereonPropPage, hmqt::CLSID_HmStockColorPage,
                                       hmqt::CLSID_HmStockFontPage}));
}

// Tables filled before the window exists are kept when it is made.
TEST(StereonControl, WithoutOpenGLTheWindowIsRefused) {
  {
    // Tries to create a context before anything else, because the refusal can be seen only on a
    // platform without OpenGL. The inner block destroys the probe before the control is made.
    QOpenGLContext probe;
    if (probe.create()) GTEST_SKIP() << "this platform gives OpenGL; the GL tests cover the window";
  }
  LogCapture log;
  Made m;
  ASSERT_EQ(m.AddComponent(0, 1.0), 0);
  log.Lines();
  // A value that is neither null nor a real widget, so the check for nullptr shows that the
  // failing call wrote the pointer. It is never dereferenced here.
  QWidget* widget = reinterpret_cast<QWidget*>(1);
  EXPECT_EQ(m.ctrl->CreateWidget(&m.parent, &widget), E_FAIL);
  EXPECT_EQ(widget, nullptr);
  // Both lines are at level 0 and in this order: first the cause, then the creation that gives up
  // because of it.
  EXPECT_EQ(log.Lines(), (std::vector<LogLine>{
                             {0, m.Prefix() + "InitOpenGL(): No OpenGL Rendering Context available!"},
                             {0, m.Prefix() + "OnCreate(): InitOpenGL failed, returning -1!"}}));
  // The component added before the failed creation is still there.
  EXPECT_EQ(m.ctrl->scene().tables.components.size(), 1u);
  // What needs the window answers without it.
  LONG result = 0;
  // The call itself succeeds; the failure is told by the result, which starts at 0 and becomes 1.
  EXPECT_EQ(m.ctrl->SaveToBitmap(com::Bstr(testsupport::CurrentTestDir() + "/x.bmp"), &result), S_OK);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(m.ctrl->GetScreenshotBitmap().isNull());
}

TEST(StereonControl, AboutBoxShowsTheVersionData) {
  Made m;
  std::vector<std::string> texts;
  std::string title;
  hmqt::Runners runners;
  // Stands in for running the dialog, so the test needs nobody to close it. The texts have to be
  // copied here, while the dialog exists. The lambda holds title and texts by reference, so both
  // are declared before it and live longer.
  runners.execDialog = [&](QDialog& dialog) {
    title = dialog.windowTitle().toStdString();
    // A label that is not found adds nothing, so the list comes out short and the comparison below
    // fails instead of a null pointer being used.
    for (int id : {201, 202, 203})
      if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("text%1").arg(id)))
        texts.push_back(label->text().toStdString());
    return static_cast<int>(QDialog::Accepted);
  };
  // The replacement has to be in place before AboutBox is called.
  hmqt::ScopedRunners scope(runners);
  _DStereonClient client(static_cast<IDispatch*>(static_cast<_DStereonServer*>(m.ctrl.get())));
  ASSERT_EQ(client.AboutBox(), S_OK);
  EXPECT_EQ(title, "About Stereon Control ...");
  EXPECT_EQ(texts, (std::vector<std::string>{"Stereon", std::string("Version: ") + HM_PROJECT_VERSION,
                                             "Copyright: (C) Halvemark"}));
}

// Goes through the page's life in order: objects set, page created, applied, destroyed and the
// objects given back.
TEST(StereonControl, PropertyPageChangesNothing) {
  Made m;
  com::ComObject<stereon::CStereonPropPage>* p = nullptr;
  ASSERT_EQ(com::ComObject<stereon::CStereonPropPage>::CreateInstance(&p), S_OK);
  com::ComPtr<hmqt::IHmPropertyPage> page(p);
  std::string title;
  page->GetTitle(title);
  EXPECT_EQ(title, "General");
  // The page receives the control as a plain IUnknown, taken through its server interface.
  IUnknown* objects[] = {static_cast<_DStereonServer*>(m.ctrl.get())};
  page->SetObjects(1, objects);
  QWidget parent;
  QWidget* widget = nullptr;
  ASSERT_EQ(page->CreatePage(&parent, &widget), S_OK);
  for (const char* text : {"Layers..", "Temperature..", "Pressure..", "Help in a Popup Window",
                           "Show the Whole Help File", "Use Control's Help File",
                           "Use ToolTip For this Control", "Tooltip Caption:", "&Caption:"}) {
    // Reads the Qt property text, which labels and buttons both have, so the kind of widget does
    // not matter. A child without it gives an empty string and matches none of the texts. Only
    // direct children of the page are searched.
    bool found = false;
    for (QObject* child : widget->children())
      found |= child->property("text").toString() == QString::fromUtf8(text);
    EXPECT_TRUE(found) << text;
  }
  EXPECT_EQ(page->Apply(), S_OK);
  // S_FALSE means that the control has nothing to save, so Apply changed no stored value.
  EXPECT_EQ(m.ctrl->IsDirty(), S_FALSE);
  // Done while the parent widget still exists; parent is declared after page and so would be
  // destroyed before it.
  page->DestroyPage();
  page->SetObjects(0, nullptr);
}

}  // namespace
