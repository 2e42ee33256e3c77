// The document's element configurations over the real model: kinds by
// name, the current configuration's hints, variants, new, copy and delete.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>

#include <filesystem>

#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/coapi.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "com/ComPtr.h"
#include "quadrel.h"
#include "testsupport/Environment.h"
#include "testsupport/Locale.h"
#include "testsupport/LogCapture.h"
#include "corelet/CSortStringArray.h"
#include "guikit/ILayerPageStore.h"

using guikit::ILayerPageStore;

namespace {

constexpr const char* kKey = "SOFTWARE\\Halvemark\\MerulinCfgTest";
constexpr const char* kWindow = "Merulin Cfg Test";

// Notes the hints in the order they arrive. The tests build it after their preparations or clear
// the list, so that it holds just the hints of the step under test.
struct HintView : CVokView {
  using CVokView::CVokView;
  void OnUpdate(int hint) override { hints.push_back(hint); }
  std::vector<int> hints;
};

// Each test runs on a fixture object of its own, so doc starts empty every time. The model
// component is registered in SetUp, before OnNewDocument is called on the document.
class Cfg : public ::testing::Test {
 public:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinCfgTest");
    const std::string folder = testsupport::CurrentTestDir() + "/";
    com::SetProgramFolder(folder);
    // copy_file fails when the target exists already, so the test's folder must not hold a
    // Quadrel.so from before.
    std::filesystem::copy_file(QUADREL_PATH, folder + "Quadrel.so");
    // The application object is needed for the registration alone and is gone when SetUp returns;
    // the tests work with doc afterwards.
    CVokApp app(folder);
    ASSERT_TRUE(app.RegisterComponent("Quadrel.so"));
    ASSERT_TRUE(doc.OnNewDocument());
  }
  void TearDown() override { com::SetProgramFolder(""); }
  // Makes a configuration through the document, which also makes it the current one, and then puts
  // the description straight on the model's element. The usage is "AW" for every kind and name,
  // which the usage checks below rely on. A failed ASSERT here ends this helper but not the test
  // that called it.
  void Make(const char* kind, const std::string& name, const std::string& description = "") {
    ASSERT_TRUE(doc.NewCfg(kind, "AW", name, 0.13, 0.04)) << name;
    com::ComPtr<IDispatch> disp;
    // Attach takes over the reference that GetElementPtr returns, without counting it a second
    // time.
    disp.Attach(doc.GetElementPtr(name));
    com::ComPtr<IZelElementCfg> element;
    ASSERT_EQ(disp.As(element), S_OK);
    ASSERT_EQ(element->put_Description(com::Bstr(description)), S_OK);
  }
  CVokDoc doc;
};

// The kind is the class the model made the configuration as, whatever
// letters its name has.
TEST_F(Cfg, TheModelsClassDecidesTheKind) {
  Make("wall", "DA1");
  Make("roof", "AW7");
  Make("ceiling", "Kopie");
  // Class names match whatever their case: "roofcfg" fits AW7, and "SLABFLOORCFG" fits Kopie,
  // which was made as "ceiling". AW7 is a roof in spite of the letters it shares with the walls of
  // other tests.
  struct Case {
    const char* name;
    const char* className;
    bool result;
  } cases[] = {
      {"DA1", "WallCfg", true},         {"DA1", "RoofCfg", false},     {"AW7", "roofcfg", true},
      {"AW7", "WallCfg", false},        {"Kopie", "SLABFLOORCFG", true}, {"Kopie", "WallCfg", false},
  };
  for (const Case& c : cases) EXPECT_EQ(doc.IsElementOf(c.name, c.className), c.result) << c.name;
  testsupport::LogCapture log(kKey, kWindow);
  // An unknown name is answered with false like a wrong class, but it is also logged, at level 3.
  EXPECT_FALSE(doc.IsElementOf("AW1", "WallCfg"));
  EXPECT_TRUE(log.Has(3, "CVokDoc::IsElementOf - unknown type: AW1"));
  doc.SetCurCfg("AW7");
  // The kind comes back as the word given to NewCfg, "roof", and not as the class name "RoofCfg".
  EXPECT_EQ(doc.GetCurCfgKind(), "roof");
}

TEST_F(Cfg, CurrentConfigurationHints) {
  HintView view(doc);
  Make("wall", "AW1");
  EXPECT_EQ(doc.GetCurCfg(), "AW1");
  // One hint for the whole of Make: the description goes to the model's element directly and sends
  // none of its own.
  EXPECT_EQ(view.hints, std::vector<int>{CVokDoc::kConfigurations});
  EXPECT_TRUE(doc.IsModified());
  view.hints.clear();
  // Choosing the name that is current already sends no hint.
  doc.SetCurCfg("AW1");
  EXPECT_TRUE(view.hints.empty());
  // Names are compared exactly, so "aw1" is a change from "AW1" and sends the hint for a new
  // current configuration. SetCurCfg takes the name although no configuration has it; the kind of
  // such a name is "", as "Wand1" shows below.
  doc.SetCurCfg("aw1");
  EXPECT_EQ(view.hints, std::vector<int>{CVokDoc::kCurrentConfiguration});
  EXPECT_EQ(doc.GetCurCfg(), "aw1");
  doc.SetCurCfg("AW1");
  EXPECT_EQ(doc.GetCurCfgKind(), "wall");
  doc.SetCurCfg("Wand1");
  EXPECT_EQ(doc.GetCurCfgKind(), "");
}

// The variant belongs to the active element: activating AW1 again keeps AW2, activating AW3 clears
// it. None of these names was made in the document, so neither setter asks for an existing
// configuration.
TEST_F(Cfg, ActiveElementAndVariant) {
  doc.SetElementActive("AW1");
  doc.SetElementVariant("AW2");
  doc.SetElementActive("AW1");
  EXPECT_EQ(doc.GetElementVariant(), "AW2");
  doc.SetElementActive("AW3");
  EXPECT_EQ(doc.GetElementVariant(), "");
  testsupport::LogCapture log(kKey, kWindow);
  // Asking for an element that is not there gives a null pointer without a log line, unlike
  // IsElementOf, so it can serve as a plain test for existence.
  EXPECT_EQ(doc.GetElementPtr(""), nullptr);
  EXPECT_EQ(doc.GetElementPtr("AW9"), nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

// The copy's name is the source's name without its number, followed by the lowest number from 1
// that is free. With AW2 and AW3 present, a copy of AW3 becomes AW1 and not AW4; with AW1 to AW4
// present it becomes AW5. A name without a number, such as X, gets one added: X1.
TEST_F(Cfg, CopiesTakeTheFirstFreeNumber) {
  struct Case {
    std::vector<std::string> present;
    std::string source, copy;
  } cases[] = {
      {{"AW2", "AW3"}, "AW3", "AW1"},
      {{"AW1", "AW2", "AW3", "AW4"}, "AW1", "AW5"},
      {{"X"}, "X", "X1"},
      {{"IW7"}, "IW7", "IW1"},
      {{"DA4"}, "DA4", "DA1"},
  };
  for (const Case& c : cases) {
    // Each case has its own document, since a copy made in one case would take a number in the
    // next.
    CVokDoc fresh;
    ASSERT_TRUE(fresh.OnNewDocument());
    // rfind with position 0 tests whether the name begins with "DA"; those names are made as
    // roofs, the others as walls, and the kind check of the copy below uses the same rule.
    for (const std::string& name : c.present)
      ASSERT_TRUE(fresh.NewCfg(name.rfind("DA", 0) == 0 ? "roof" : "wall", "AW", name, 0.13, 0.04));
    EXPECT_EQ(fresh.CopyCfg(c.source), c.copy) << c.source;
    // The copy becomes the current configuration.
    EXPECT_EQ(fresh.GetCurCfg(), c.copy);
    com::ComPtr<IDispatch> copy;
    copy.Attach(fresh.GetElementPtr(c.copy));
    EXPECT_TRUE(copy) << c.copy;
    // The copy keeps the usage it is judged by, and its kind.
    EXPECT_EQ(fresh.GetCfgUsage(c.copy), "AW");
    EXPECT_EQ(fresh.IsElementOf(c.copy, c.source.rfind("DA", 0) == 0 ? "RoofCfg" : "WallCfg"), true) << c.copy;
  }
  // The stored usage read back: "" for an unknown name.
  Make("wall", "IW1");
  // IW1 was made with the usage "AW", so this answer must come from what was stored and not from
  // the letters of the name.
  EXPECT_EQ(doc.GetCfgUsage("IW1"), "AW");
  EXPECT_EQ(doc.GetCfgUsage("IW9"), "");
  testsupport::LogCapture log(kKey, kWindow);
  EXPECT_EQ(doc.CopyCfg("AW9"), "");
  EXPECT_TRUE(log.Has(4, "CVokDoc::CopyCfg - unknown CfgType"));
}

// A name that a configuration has already (of any kind, compared
// exactly) makes nothing: no second configuration, no hint, the current
// configuration and the modified flag as they were.
TEST_F(Cfg, NewRefusesANameInUse) {
  Make("wall", "AW1", "Erste");
  Make("roof", "DA1");
  struct Case {
    const char* kind;
    const char* name;
  } cases[] = {{"wall", "AW1"}, {"roof", "AW1"}, {"ceiling", "DA1"}};
  for (const Case& c : cases) {
    // The current name is set and the flag cleared before the view exists, so a hint or a flag
    // seen afterwards can come from the refused call alone. For the two AW1 cases the current name
    // DA1 differs from the refused one, so a wrong switch would show.
    doc.SetCurCfg("DA1");
    doc.SetModifiedFlag(false);
    HintView view(doc);
    testsupport::LogCapture log(kKey, kWindow);
    EXPECT_FALSE(doc.NewCfg(c.kind, "IW", c.name, 0.25, 0.25)) << c.kind << " " << c.name;
    EXPECT_TRUE(log.Has(4, std::string("CVokDoc::NewCfg - name already in use: ") + c.name));
    EXPECT_TRUE(view.hints.empty());
    EXPECT_EQ(doc.GetCurCfg(), "DA1");
    EXPECT_FALSE(doc.IsModified());
  }
  zel::CSortStringArray walls;
  // The count of 1 shows that no second wall was made, and the description "Erste" that the first
  // one was not overwritten.
  EXPECT_EQ(doc.GetPossibleVariants("AW1", walls), 1);
  EXPECT_EQ(doc.GetCfgDescription("AW1"), "Erste");
  zel::CSortStringArray roofs;
  EXPECT_EQ(doc.GetPossibleVariants("DA1", roofs), 1);
  zel::CSortStringArray floors;
  // No configuration is called DE1, so there are no variants for it; the refused ceiling left
  // nothing behind either.
  EXPECT_EQ(doc.GetPossibleVariants("DE1", floors), 0);
  EXPECT_TRUE(doc.HasCfg("AW1"));
  EXPECT_FALSE(doc.HasCfg("aw1"));
  // Another case is another name.
  EXPECT_TRUE(doc.NewCfg("wall", "AW", "aw1", 0.13, 0.04));
}

// Variants are chosen by kind, not by the letters of the name: IW1 counts as a variant of AW1
// because both are walls, while the roof DA1 stays out. Each entry has the text "name -
// description" and the bare name as its key. AW2 is made before AW1 to show that the list is
// sorted.
TEST_F(Cfg, VariantsAreTheSameKindSorted) {
  Make("wall", "AW2", "Zweite");
  Make("wall", "AW1", "Erste");
  Make("roof", "DA1", "Dach");
  Make("wall", "IW1", "Innen");
  zel::CSortStringArray variants;
  // An entry from before must be gone after the call: three walls give a size of 3, not 4.
  variants.Add("old");
  ASSERT_EQ(doc.GetPossibleVariants("AW1", variants), 3);
  std::vector<std::string> texts, keys;
  for (long i = 0; i < variants.GetSize(); ++i) {
    texts.push_back(variants.GetTextAt(i));
    keys.push_back(variants.GetKeyAt(i));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"AW1 - Erste", "AW2 - Zweite", "IW1 - Innen"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"AW1", "AW2", "IW1"}));
  // The same list is used again, and its three walls are replaced by the one roof.
  EXPECT_EQ(doc.GetPossibleVariants("DA1", variants), 1);
  EXPECT_EQ(doc.GetCfgDescription("DA1"), "Dach");
  EXPECT_EQ(doc.GetPossibleVariants("Wand", variants), 0);
}

// DA1 was made last and is therefore current when it is deleted. The document moves to AW1 with a
// single hint for the changed list, and sends no second one for the new current name. Deleting the
// last configuration leaves the current name "".
TEST_F(Cfg, DeleteMovesToTheFirstRemaining) {
  Make("wall", "AW1");
  Make("roof", "DA1");
  HintView view(doc);
  ASSERT_TRUE(doc.DeleteCfg("DA1"));
  EXPECT_EQ(doc.GetCurCfg(), "AW1");
  EXPECT_EQ(view.hints, std::vector<int>{CVokDoc::kConfigurations});
  ASSERT_TRUE(doc.DeleteCfg("AW1"));
  EXPECT_EQ(doc.GetCurCfg(), "");
  // An unknown name changes nothing.
  doc.SetCurCfg("AW7");
  testsupport::LogCapture log(kKey, kWindow);
  // AW7 is the current name but no configuration, so the delete fails, is logged at level 4 and
  // leaves the current name as it is.
  EXPECT_FALSE(doc.DeleteCfg("AW7"));
  EXPECT_EQ(doc.GetCurCfg(), "AW7");
  EXPECT_TRUE(log.Has(4, "CVokDoc::DeleteCfg - unknown CfgType"));
}

// The usage chosen for an element (kept with the building under the
// element's id) goes to a copy, and goes with the element when it is
// deleted: the building keeps no entry of an element it no longer has.
TEST_F(Cfg, TheChosenUsageGoesWithCopyAndDelete) {
  Make("wall", "AW1");
  Make("wall", "AW2");
  doc.SetElementActive("AW1");
  // SaveElementUsage takes no name: it stores for the element made active just before. The same
  // holds for GetElementUsage, so each check below first activates its element.
  ASSERT_TRUE(doc.SaveElementUsage("GERMANY:FX_0_6"));
  doc.SetElementActive("AW2");
  EXPECT_EQ(doc.GetElementUsage(), "");
  const std::string copy = doc.CopyCfg("AW1");
  ASSERT_FALSE(copy.empty());
  doc.SetElementActive(copy);
  EXPECT_EQ(doc.GetElementUsage(), "GERMANY:FX_0_6");
  // Counts the building's additional attributes whose names begin with "ELEMENTUSAGE_", which is
  // how the entries show up in the model itself. Other attributes of the building are passed over.
  const auto kept = [&] {
    com::ComPtr<IZelBuilding> building;
    building.Attach(doc.GetBuilding());
    com::ComPtr<IZelParameterCollection> all;
    EXPECT_EQ(building->get_AdditionalAttributes(&all), S_OK);
    com::Variant count;
    EXPECT_EQ(all->get_Count(&count), S_OK);
    int n = 0;
    for (LONG i = 0; i < count.lVal; ++i) {
      com::ComPtr<IZelParameter> p;
      EXPECT_EQ(all->GetAt(com::Variant(i), &p), S_OK);
      // The caller owns the string that get_Name hands out, so it is freed once its text has been
      // compared.
      BSTR name = nullptr;
      p->get_Name(&name);
      if (com::BstrToUtf8(name).rfind("ELEMENTUSAGE_", 0) == 0) ++n;
      SysFreeString(name);
    }
    return n;
  };
  // One entry for AW1 and one for its copy; AW2 was only activated and read, which makes no entry.
  EXPECT_EQ(kept(), 2);
  ASSERT_TRUE(doc.DeleteCfg("AW1"));
  EXPECT_EQ(kept(), 1);
  doc.SetElementActive(copy);
  // The copy has an entry of its own, so deleting the source does not take the usage from it.
  EXPECT_EQ(doc.GetElementUsage(), "GERMANY:FX_0_6");
  ASSERT_TRUE(doc.DeleteCfg(copy));
  EXPECT_EQ(kept(), 0);
}

// First means first made, not first by name: AW3 was made before AW1, and AW3 is chosen on
// opening. AW1 was the current one when the file was saved, so that choice is not carried over.
TEST_F(Cfg, OpenChoosesTheFirstConfiguration) {
  Make("wall", "AW3");
  Make("wall", "AW1");
  const std::string file = testsupport::CurrentTestDir() + "/c.vep";
  ASSERT_TRUE(doc.OnSaveDocument(file));
  CVokDoc other;
  // A view that changes the current configuration from inside its update. The document's own
  // choice must still hold once OnOpenDocument has returned.
  struct Reloader : CVokView {
    using CVokView::CVokView;
    void OnUpdate(int) override { GetDocument().SetCurCfg("AW1"); }
  } reloader(other);
  ASSERT_TRUE(other.OnOpenDocument(file));
  EXPECT_EQ(other.GetCurCfg(), "AW3");
}

// ---------------------------------------------------------------- storing

// A layer page that stores fixed rows and notes what it was asked.
struct Page : ILayerPageStore {
  // The pages of a test write into one shared list, so that the order of calls across pages can be
  // checked; the list must outlive them. With agrees false the page refuses in Prepare, before
  // anything is stored.
  Page(std::string name, std::vector<std::string>& calls, bool agrees = true)
      : name(std::move(name)), calls(calls), agrees(agrees) {}
  bool Prepare() override {
    calls.push_back("Prepare " + name);
    return agrees;
  }
  bool StoreMainLayer(IUnknown* set) override {
    calls.push_back("Main " + name);
    com::ComPtr<IZelMaterialLayerSet> layers;
    if (!set || FAILED(set->QueryInterface(IZelMaterialLayerSet::iid, reinterpret_cast<void**>(&layers))))
      return false;
    // The main layer's rows made anew, as the layer page does.
    com::ComPtr<IZelMaterialLayerCollection> own;
    layers->get_MaterialLayers(&own);
    com::Variant count;
    own->get_Count(&count);
    // The count arrives as a variant whose type is up to the model, so it is converted to VT_I4
    // before lVal is read.
    VariantChangeType(&count, &count, 0, VT_I4);
    // Deleting goes from the last row to the first, so that the index of a row still to be deleted
    // stays right when the ones behind it are gone.
    for (LONG i = count.lVal - 1; i >= 0; --i) {
      com::ComPtr<IZelMaterialLayer> layer;
      own->GetAt(com::Variant(i), &layer);
      com::Variant deleted;
      layers->DeleteMaterialLayer(layer.get(), &deleted);
    }
    // The rows differ in thickness alone, and a page with no rows leaves the main layer empty.
    for (double thickness : rows) {
      com::ComPtr<IZelMaterialLayer> layer;
      layers->NewMaterialLayer(com::Bstr("Putz"), &layer);
      layer->put_Thickness(com::Variant(thickness));
    }
    return true;
  }
  // Notes the call and writes nothing into the sublayer; it fails when no sublayer is handed in.
  bool StoreLayer(IUnknown* sublayer) override {
    calls.push_back("Layer " + name);
    return sublayer != nullptr;
  }
  std::string GetLayerName() override { return name; }
  std::string name;
  std::vector<std::string>& calls;
  bool agrees;
  std::vector<double> rows;  // thicknesses of the main layer's rows
};

// Gives the element's layer set for looking at the model past the document. The name must belong
// to a configuration, since the element is used without a check.
com::ComPtr<IZelMaterialLayerSet> LayersOf(CVokDoc& doc, const std::string& name) {
  com::ComPtr<IDispatch> disp;
  disp.Attach(doc.GetElementPtr(name));
  com::ComPtr<IZelElementCfg> element;
  disp.As(element);
  com::ComPtr<IZelMaterialLayerSet> layers;
  element->get_MaterialLayerSet(&layers);
  return layers;
}

// The names in the order of the collection. The main layer is not among them, as the storing tests
// show.
std::vector<std::string> SublayerNames(IZelMaterialLayerSet* layers) {
  com::ComPtr<IZelMaterialSublayerCollection> subs;
  layers->get_MaterialSublayers(&subs);
  com::Variant count;
  subs->get_Count(&count);
  VariantChangeType(&count, &count, 0, VT_I4);
  std::vector<std::string> names;
  for (LONG i = 0; i < count.lVal; ++i) {
    com::ComPtr<IZelMaterialSublayer> sub;
    subs->GetAt(com::Variant(i), &sub);
    BSTR name = nullptr;
    sub->get_Name(&name);
    names.push_back(com::BstrToUtf8(name));
    SysFreeString(name);
  }
  return names;
}

// The first page stands for the main layer and gets the whole layer set; each further page gets a
// sublayer named after it. All pages are asked to Prepare before the first one stores, so a
// refusal can still stop everything.
TEST_F(Cfg, StoringWritesValuesAndRebuildsSublayers) {
  Make("wall", "AW1");
  std::vector<std::string> calls;
  Page main("Hauptschicht", calls), second("Gefach", calls), third("Ständer", calls);
  CVokDoc::CfgValues v;
  v.uValue = 0.281;
  v.dU = 0.02;
  v.rw = 52;
  v.fireClass = "F90";
  v.group = "Außenwände";
  v.structure = "<< Freie Eingabe >>";
  v.description = "Holzständerwand";
  v.diffusionSettings = "-5;80;20;50;12;70;12;70;1440;2160";
  v.rsi = 0.13;
  v.rse = 0.04;
  v.ru = 0.2;
  // A value other than 0 and 1, to show that only 1 is stored as true; the check further down
  // expects VARIANT_FALSE.
  v.insideFlat = 2;
  HintView view(doc);
  doc.SetModifiedFlag(false);
  ASSERT_TRUE(doc.SaveCurCfg({&main, &second, &third}, v));
  EXPECT_EQ(calls, (std::vector<std::string>{"Prepare Hauptschicht", "Prepare Gefach", "Prepare Ständer",
                                              "Main Hauptschicht", "Layer Gefach", "Layer Ständer"}));
  EXPECT_EQ(view.hints, std::vector<int>{CVokDoc::kConfigurations});
  EXPECT_TRUE(doc.IsModified());
  // This set is fetched once and read again after the second save, so the sublayers must be
  // rebuilt in the same set.
  com::ComPtr<IZelMaterialLayerSet> layers = LayersOf(doc, "AW1");
  EXPECT_EQ(SublayerNames(layers.get()), (std::vector<std::string>{"Gefach", "Ständer"}));
  com::Variant flat, ru;
  layers->get_IsInsideFlat(&flat);
  VariantChangeType(&flat, &flat, 0, VT_BOOL);
  EXPECT_EQ(flat.boolVal, VARIANT_FALSE);  // 2 is no 1
  layers->get_UnheatedThermalResistance(&ru);
  VariantChangeType(&ru, &ru, 0, VT_R8);
  EXPECT_DOUBLE_EQ(ru.dblVal, 0.2);
  EXPECT_EQ(doc.GetCfgDescription("AW1"), "Holzständerwand");
  doc.SetCurCfg("AW1");
  EXPECT_EQ(doc.GetDiffusionSettings(), v.diffusionSettings);
  // With the main page alone no sublayer stays.
  ASSERT_TRUE(doc.SaveCurCfg({&main}, v));
  EXPECT_TRUE(SublayerNames(layers.get()).empty());
}

// "Speichern" with nothing changed stores what the configuration holds:
// the catalogue stays unchanged. A different value, row or sublayer marks
// it changed.
TEST_F(Cfg, StoringWhatIsStoredAlreadyChangesNothing) {
  Make("wall", "AW1");
  std::vector<std::string> calls;
  Page main("Hauptschicht", calls), second("Gefach", calls);
  main.rows = {0.015, 0.175};
  CVokDoc::CfgValues v;
  v.uValue = 0.281;
  v.description = "Ziegelwand";
  v.structure = "<< Freie Eingabe >>";
  v.diffusionSettings = "-5;80;20;50;12;70;12;70;1440;2160";
  v.rsi = 0.13;
  v.rse = 0.04;
  ASSERT_TRUE(doc.SaveCurCfg({&main, &second}, v));
  EXPECT_TRUE(doc.IsModified());
  // Each case changes one thing in copies of the first state: a value, a row of the main page or
  // the list of pages. Taking the last page away leaves the configuration without the sublayer
  // Gefach.
  struct Case {
    const char* change;
    std::function<void(CVokDoc::CfgValues&, Page&, std::vector<ILayerPageStore*>&)> apply;
    bool changes;
  } cases[] = {
      {"nothing", [](auto&, auto&, auto&) {}, false},
      {"the description", [](auto& values, auto&, auto&) { values.description = "Ziegelwand, verputzt"; }, true},
      {"the U-value in its last digit", [](auto& values, auto&, auto&) { values.uValue = 0.282; }, true},
      {"the inside surface resistance", [](auto& values, auto&, auto&) { values.rsi = 0.25; }, true},
      {"a row's thickness", [](auto&, auto& page, auto&) { page.rows = {0.015, 0.24}; }, true},
      {"a sublayer less", [](auto&, auto&, auto& pages) { pages.pop_back(); }, true},
  };
  for (const Case& c : cases) {
    CVokDoc::CfgValues values = v;
    Page page("Hauptschicht", calls);
    page.rows = main.rows;
    std::vector<ILayerPageStore*> pages{&page, &second};
    c.apply(values, page, pages);
    // Cleared for every case, because putting back the first state after a changing case sets the
    // flag again.
    doc.SetModifiedFlag(false);
    HintView view(doc);
    ASSERT_TRUE(doc.SaveCurCfg(pages, values)) << c.change;
    EXPECT_EQ(doc.IsModified(), c.changes) << c.change;
    // The hint is sent even when nothing changed; only the modified flag depends on the
    // comparison.
    EXPECT_EQ(view.hints, std::vector<int>{CVokDoc::kConfigurations}) << c.change;
    // Back to the first state for the next case.
    ASSERT_TRUE(doc.SaveCurCfg({&main, &second}, v));
  }
  // A modified flag set before stays set.
  doc.SetModifiedFlag(true);
  ASSERT_TRUE(doc.SaveCurCfg({&main, &second}, v));
  EXPECT_TRUE(doc.IsModified());
}

// The refusing page is the last of three, so the two before it have agreed already. The calls end
// with its Prepare, and no page gets to store.
TEST_F(Cfg, ARefusingPageLeavesTheLayersAlone) {
  Make("wall", "AW1");
  std::vector<std::string> calls;
  Page main("Haupt", calls), second("Gefach", calls), refusing("Kaputt", calls, false);
  CVokDoc::CfgValues v;
  // A good save comes first, so that there is a sublayer, Gefach, that the refused save could
  // lose.
  ASSERT_TRUE(doc.SaveCurCfg({&main, &second}, v));
  doc.SetModifiedFlag(false);
  calls.clear();
  HintView view(doc);
  EXPECT_FALSE(doc.SaveCurCfg({&main, &second, &refusing}, v));
  EXPECT_EQ(calls, (std::vector<std::string>{"Prepare Haupt", "Prepare Gefach", "Prepare Kaputt"}));
  EXPECT_EQ(SublayerNames(LayersOf(doc, "AW1").get()), std::vector<std::string>{"Gefach"});
  EXPECT_TRUE(view.hints.empty());
  EXPECT_FALSE(doc.IsModified());
  // A name of no kind is not stored at all.
  Make("wall", "AW2");
  // AW2 was current after Make; now the current name has no configuration. The save stops before
  // the first Prepare and logs at level 3.
  doc.SetCurCfg("Wand1");
  calls.clear();
  testsupport::LogCapture log(kKey, kWindow);
  EXPECT_FALSE(doc.SaveCurCfg({&main}, v));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.Has(3, "CVokDoc::SaveCurCfg - unknown type: Wand1"));
}

// ---------------------------------------------------------------- parameters

com::ComPtr<IZelParameterCollection> Attributes(CVokDoc& doc) {
  com::ComPtr<IZelBuilding> building;
  building.Attach(doc.GetBuilding());
  com::ComPtr<IZelParameterCollection> all;
  building->get_AdditionalAttributes(&all);
  return all;
}

std::string Field(CVokDoc& doc, const char* name, HRESULT (IZelParameter::*get)(BSTR*)) {
  com::ComPtr<IZelParameter> p;
  if (FAILED(Attributes(doc)->GetFirst(com::Bstr(name), &p)) || !p) return "<none>";
  BSTR b = nullptr;
  ((*p).*get)(&b);
  std::string text = com::BstrToUtf8(b);
  SysFreeString(b);
  return text;
}

// Counts all additional attributes of the building, so a test can tell whether a save made new
// ones.
LONG Count(CVokDoc& doc) {
  com::Variant n;
  Attributes(doc)->get_Count(&n);
  VariantChangeType(&n, &n, 0, VT_I4);
  return n.lVal;
}

TEST_F(Cfg, SystemParametersMadeOnceValuesInTheCLocale) {
  testsupport::LocaleSwitch german;
  // German writes a decimal comma, so a value formatted by the current locale would be stored as
  // "1,23".
  german.Enter("de_DE.UTF-8");
  ASSERT_TRUE(doc.SaveCurSystem("Erdgas", "Brennwert", 1.234, 1.1, 250, 10.35));
  // The six arguments become six parameters. The factor 1.234 is stored with two decimals, as
  // "1.23".
  EXPECT_EQ(Count(doc), 6);
  EXPECT_EQ(Field(doc, "SYSTEM_P", &IZelParameter::get_Value), "1.23");
  EXPECT_EQ(Field(doc, "SYSTEM_P", &IZelParameter::get_Type), "REAL");
  EXPECT_EQ(Field(doc, "SYSTEM_P", &IZelParameter::get_Text), "Primärenergiefaktor");
  EXPECT_EQ(Field(doc, "SYSTEM_CO2", &IZelParameter::get_Unit), "g/kWh");
  EXPECT_EQ(Field(doc, "SYSTEM_ENERGYSOURCE", &IZelParameter::get_Type), "STRING");
  // A unit the user gave keeps; the second save makes nothing new.
  com::ComPtr<IZelParameter> co2;
  ASSERT_EQ(Attributes(doc)->GetFirst(com::Bstr("SYSTEM_CO2"), &co2), S_OK);
  ASSERT_EQ(co2->put_Unit(com::Bstr("kg/MWh")), S_OK);
  // The CO2 value 300.456 is rounded to 300.46 on storing, and that is what GetCurSystem reads
  // back further down. Text and numbers are replaced, while the unit set above stays.
  ASSERT_TRUE(doc.SaveCurSystem("Heizöl", "Niedertemperatur", 1.1, 1.0, 300.456, 9.8));
  EXPECT_EQ(Count(doc), 6);
  EXPECT_EQ(Field(doc, "SYSTEM_CO2", &IZelParameter::get_Unit), "kg/MWh");
  std::string source, type;
  double p = 0, e = 0, c = 0, h = 0;
  ASSERT_TRUE(doc.GetCurSystem(source, type, p, e, c, h));
  EXPECT_EQ(source, "Heizöl");
  EXPECT_EQ(type, "Niedertemperatur");
  EXPECT_DOUBLE_EQ(p, 1.1);
  EXPECT_DOUBLE_EQ(c, 300.46);
  EXPECT_DOUBLE_EQ(h, 9.8);
}

TEST_F(Cfg, EconomyParameters) {
  // The numbers start at -1, which is none of the defaults, so the check below shows that each was
  // written: 0 for four of them and 1.5 for the growth.
  double invest = -1, sowieso = -1, rate = -1, cost = -1, growth = -1;
  std::string unit = "ct/kWh";
  ASSERT_TRUE(doc.GetCurInvest(invest, sowieso, rate, cost, growth, unit));
  EXPECT_EQ(std::vector<double>({invest, sowieso, rate, cost, growth}), std::vector<double>({0, 0, 0, 0, 1.5}));
  EXPECT_EQ(unit, "ct/kWh");
  ASSERT_TRUE(doc.SaveCurInvest(10000, 2500.5, 3.25, 0.1234, 2, "EUR/l"));
  // The energy price keeps three decimals: 0.1234 becomes "0.123".
  EXPECT_EQ(Field(doc, "ECO_ENERGYCOST", &IZelParameter::get_Value), "0.123");
  // Unlike the CO2 unit of the plant, the price unit is an argument of the save, so "EUR/kWh"
  // replaces the "EUR/l" stored before.
  ASSERT_TRUE(doc.SaveCurInvest(10000, 2500.5, 3.25, 0.5, 2, "EUR/kWh"));
  EXPECT_EQ(Field(doc, "ECO_ENERGYCOST", &IZelParameter::get_Unit), "EUR/kWh");
  EXPECT_EQ(Field(doc, "ECO_INVESTRATE", &IZelParameter::get_Unit), "% p.a.");
  ASSERT_TRUE(doc.GetCurInvest(invest, sowieso, rate, cost, growth, unit));
  EXPECT_EQ(std::vector<double>({invest, sowieso, rate, cost, growth}),
            std::vector<double>({10000, 2500.5, 3.25, 0.5, 2}));
  EXPECT_EQ(unit, "EUR/kWh");
}

TEST_F(Cfg, StoringTheSameParametersAgainLeavesTheCatalogueUnchanged) {
  // The first save makes the parameters: that is a change.
  ASSERT_FALSE(doc.IsModified());
  ASSERT_TRUE(doc.SaveCurSystem("GAS", "GAS_BRENNWERT", 1.1, 1.18, 244, 10));
  EXPECT_TRUE(doc.IsModified());
  doc.SetModifiedFlag(false);
  ASSERT_TRUE(doc.SaveCurInvest(10000, 2500, 3.5, 0.0626, 2, "EUR/m³"));
  EXPECT_TRUE(doc.IsModified());
  // Values are compared as they are stored, after rounding: 1.1001 and 244.004 come to 1.1 and 244
  // in two decimals and change nothing, while 1.2 in place of 1.18 does. A different unit with the
  // same price is a change too.
  struct Case {
    const char* what;
    std::function<bool(CVokDoc&)> save;
    bool changes;
  } cases[] = {
      {"the same plant", [](CVokDoc& d) { return d.SaveCurSystem("GAS", "GAS_BRENNWERT", 1.1, 1.18, 244, 10); },
       false},
      {"the same plant in the stored decimals",
       [](CVokDoc& d) { return d.SaveCurSystem("GAS", "GAS_BRENNWERT", 1.1001, 1.18, 244.004, 10); }, false},
      {"the same economy", [](CVokDoc& d) { return d.SaveCurInvest(10000, 2500, 3.5, 0.0626, 2, "EUR/m³"); },
       false},
      {"another heating system",
       [](CVokDoc& d) { return d.SaveCurSystem("GAS", "GAS_NIEDERTEMPERATUR", 1.1, 1.18, 244, 10); }, true},
      {"another factor", [](CVokDoc& d) { return d.SaveCurSystem("GAS", "GAS_BRENNWERT", 1.1, 1.2, 244, 10); },
       true},
      {"another investment", [](CVokDoc& d) { return d.SaveCurInvest(12000, 2500, 3.5, 0.0626, 2, "EUR/m³"); },
       true},
      {"another energy price unit",
       [](CVokDoc& d) { return d.SaveCurInvest(10000, 2500, 3.5, 0.0626, 2, "EUR/kWh"); }, true},
  };
  for (const Case& c : cases) {
    // Each case starts from the stored values above.
    ASSERT_TRUE(doc.SaveCurSystem("GAS", "GAS_BRENNWERT", 1.1, 1.18, 244, 10));
    ASSERT_TRUE(doc.SaveCurInvest(10000, 2500, 3.5, 0.0626, 2, "EUR/m³"));
    // Cleared after both saves, since they set the flag themselves when the case before has left
    // other values.
    doc.SetModifiedFlag(false);
    // A save that finds nothing to change still reports success.
    EXPECT_TRUE(c.save(doc)) << c.what;
    EXPECT_EQ(doc.IsModified(), c.changes) << c.what;
  }
}

TEST(CfgParameters, LeadingNumberAndRenovationState) {
  // Blanks in front and a sign are accepted, and reading stops at the first character that does
  // not fit: "3,7" gives 3, since the comma ends the number. Text without a number in front gives
  // 0.
  const std::pair<const char*, double> numbers[] = {
      {"1.23", 1.23}, {" 2.5 kWh", 2.5}, {"-0.5", -0.5}, {"", 0}, {"abc", 0}, {"3,7", 3}, {"+4", 4}};
  for (const auto& [text, value] : numbers) EXPECT_DOUBLE_EQ(CVokDoc::LeadingNumber(text), value) << text;
  // The code is read whatever its case, and the country decides what it can mean. In Germany FGT0
  // falls back to 66; in Austria both FGT75 and FGT0 give 82; for Switzerland the result is 0 even
  // with FGT82.
  struct Case {
    const char* code;
    const char* country;
    int fgt;
  } cases[] = {
      {"FGT82", "GERMANY", 82}, {"fgt75", "GERMANY", 75}, {"FGT66", "GERMANY", 66}, {"FGT0", "GERMANY", 66},
      {"FGT75", "AUSTRIA", 82}, {"FGT0", "AUSTRIA", 82},  {"FGT82", "SWITZERLAND", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CVokDoc::FgtOf(c.code, c.country), c.fgt) << c.code << c.country;
}

}  // namespace
