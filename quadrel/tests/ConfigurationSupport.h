// Helpers of the material and configuration tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "GeometrySupport.h"
#include "ProjectSupport.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "testsupport/Environment.h"

namespace qt {

// The double a getter hands out.
template <class Get>
double ValueOf(Get&& get) {
  // get is called with the address of v. A failed call or another type is recorded as a test
  // failure, but the function still returns, and dblVal then means nothing.
  com::Variant v;
  EXPECT_EQ(get(&v), S_OK);
  EXPECT_EQ(v.vt, VT_R8);
  return v.dblVal;
}

// Reads one whole element (start tag with ID, content, end tag) into
// object and gives back what object then writes under tag.
inline std::string ReadAndWrite(quadrel::CRootImpl& object, const std::string& tag, const std::string& element) {
  const std::size_t open = element.find('>');
  const std::size_t idAt = element.find("ID=\"");
  // Only an ID inside the start tag counts; one found behind the first ">" belongs to a nested
  // element. For <A ID="{1}"> idAt is 3, from is 7, and the three characters up to the quote give
  // {1}.
  if (idAt != std::string::npos && idAt < open) {
    const std::size_t from = idAt + 4;
    object.set_GlobalId(element.substr(from, element.find('"', from) - from));
  }
  // The last "</" is the element's own end tag, so nested elements stay whole in the body.
  const std::size_t close = element.rfind("</");
  std::string body = open + 1 <= close ? element.substr(open + 1, close - open - 1) : "";
  // A start tag that closes itself, as in <A/>, has no content; close is npos then, and the body
  // is emptied explicitly.
  if (!element.empty() && element[open - 1] == '/') body.clear();
  EXPECT_TRUE(ReadInto(&object, body));
  return Written(object, tag);
}

// Binary mode keeps line endings as they are stored. A file that cannot be opened gives an empty
// string, not a failure.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One layer as the main program stores it: name, material values, Main.
inline void StoreLayer(IZelMaterialLayer* layer, const char* type, double thickness, double lambda, bool main) {
  com::ComPtr<IZelMaterial> m;
  // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
  ASSERT_EQ(layer->get_Material(&m), S_OK);
  ASSERT_EQ(m->put_Type(com::Bstr(type).get()), S_OK);
  ASSERT_EQ(m->put_Name(com::Bstr(type).get()), S_OK);
  ASSERT_EQ(layer->put_Thickness(com::Variant(thickness)), S_OK);
  ASSERT_EQ(m->put_ThermalConductivityCoefficient(com::Variant(lambda)), S_OK);
  ASSERT_EQ(m->put_LowerMoistureResistenceValue(com::Variant(5.0)), S_OK);
  ASSERT_EQ(m->put_UpperMoistureResistenceValue(com::Variant(10.0)), S_OK);
  ASSERT_EQ(m->put_MassDensity(com::Variant(1800.0)), S_OK);
  ASSERT_EQ(m->put_Sd(com::Variant(0.5)), S_OK);
  // LONG makes this variant an integer, where the values above are doubles.
  ASSERT_EQ(m->put_DisplayType(com::Variant(LONG{3})), S_OK);
  ASSERT_EQ(m->put_Texture(com::Bstr("t.bmp").get()), S_OK);
  ASSERT_EQ(layer->put_Main(com::Variant(main)), S_OK);
}

// The main program's store pattern: sublayers and layers deleted last
// first, two main layers, one sublayer with one layer and its share.
inline void StoreComponent(IZelMaterialLayerSet* set) {
  com::ComPtr<IZelMaterialSublayerCollection> sublayers;
  ASSERT_EQ(set->get_MaterialSublayers(&sublayers), S_OK);
  com::Variant count;
  ASSERT_EQ(sublayers->get_Count(&count), S_OK);
  // Going backwards keeps the remaining indexes valid after each deletion: a count of 3 visits 2,
  // 1, 0. The signed index lets an empty collection start at -1 and skip the loop.
  for (LONG i = count.lVal - 1; i >= 0; --i) {
    com::ComPtr<IZelMaterialSublayer> s;
    ASSERT_EQ(sublayers->GetAt(com::Variant(i), &s), S_OK);
    // Received because the call has an out parameter; only the HRESULT is checked.
    com::Variant deleted;
    ASSERT_EQ(set->DeleteMaterialSublayer(s.get(), &deleted), S_OK);
  }
  ASSERT_EQ(set->put_IsInsideFlat(com::Variant(true)), S_OK);
  ASSERT_EQ(set->put_LayerName(com::Bstr("Hauptteil").get()), S_OK);
  com::ComPtr<IZelMaterialLayerCollection> layers;
  ASSERT_EQ(set->get_MaterialLayers(&layers), S_OK);
  ASSERT_EQ(layers->get_Count(&count), S_OK);
  for (LONG i = count.lVal - 1; i >= 0; --i) {
    com::ComPtr<IZelMaterialLayer> l;
    ASSERT_EQ(layers->GetAt(com::Variant(i), &l), S_OK);
    com::Variant deleted;
    ASSERT_EQ(set->DeleteMaterialLayer(l.get(), &deleted), S_OK);
  }
  com::ComPtr<IZelMaterialLayer> layer;
  ASSERT_EQ(set->NewMaterialLayer(com::Bstr("Putz").get(), &layer), S_OK);
  // Of the three layers stored here, only this one gets Main as true.
  StoreLayer(layer.get(), "Kalkputz", 0.24, 0.7, true);
  ASSERT_EQ(set->NewMaterialLayer(com::Bstr("Daemmung").get(), &layer), S_OK);
  StoreLayer(layer.get(), "Mineralwolle", 0.1, 0.035, false);
  com::ComPtr<IZelMaterialSublayer> sub;
  ASSERT_EQ(set->NewMaterialSublayer(com::Bstr("Stiel").get(), &sub), S_OK);
  // Created through the sublayer, not the set, so the layer belongs to sub.
  ASSERT_EQ(sub->NewMaterialLayer(com::Bstr("Holz").get(), &layer), S_OK);
  StoreLayer(layer.get(), "Fichte", 0.1, 0.13, false);
  ASSERT_EQ(sub->put_SublayerPart(com::Variant(0.125)), S_OK);
}

// The building's configuration events and marks, in order.
class ConfigSink : public _IZelBuildingEventsSink {
 public:
  // One list for all kinds of event, so a test can compare their order across kinds, for example
  // "new ..." before "mark ...".
  std::vector<std::string> seen;
  HRESULT OnModified(IZelBuilding*, VARIANT mark) override {
    // Reads lVal without looking at the type, so it counts on the mark being a VT_I4.
    seen.push_back("mark " + std::to_string(mark.lVal));
    return S_OK;
  }
  HRESULT OnConfigurationChange(IZelBuilding*, BSTR type) override {
    // Copied into a string, because a BSTR argument belongs to the caller and may be gone after
    // the call.
    seen.push_back("change " + com::BstrToUtf8(type));
    return S_OK;
  }
  HRESULT OnElementConfigurationChange(IZelBuilding*, IUnknown*) override {
    seen.push_back("element change");
    return S_OK;
  }
  HRESULT OnNewBuildingElement(IZelBuilding*, IUnknown*, BSTR id) override {
    seen.push_back("new " + com::BstrToUtf8(id));
    return S_OK;
  }
  HRESULT OnDeleteBuildingElement(IZelBuilding*, IUnknown*, BSTR id) override {
    seen.push_back("delete " + com::BstrToUtf8(id));
    return S_OK;
  }
};

}  // namespace qt

// A building of a project with a sink on its events.
struct BuildingWithSink {
  // Members are initialised in this order before the constructor body runs, so the project exists
  // when NewBuilding is called.
  com::ComPtr<IZelProject> project = qt::NewProject();
  com::ComPtr<IZelBuilding> building;
  com::ComPtr<IZelBuildingCfg> buildingCfg;
  qt::ConfigSink* sink = new qt::ConfigSink;
  BuildingWithSink() {
    // EXPECT, because ASSERT cannot be used in a constructor.
    EXPECT_EQ(project->NewBuilding(com::Bstr("B").get(), &building), S_OK);
    EXPECT_EQ(building->get_BuildingCfg(&buildingCfg), S_OK);
    // The fixture's own reference, given back in the destructor.
    sink->AddRef();
    EXPECT_EQ(sink->Advise(building.get()), S_OK);
  }
  ~BuildingWithSink() {
    // The destructor body runs before the members are released, so the building still exists when
    // the sink disconnects.
    sink->Unadvise();
    sink->Release();
  }
  // Both accessors lend pointers without a reference; they are valid while this struct lives.
  IZelBuildingCfg* cfg() { return buildingCfg.get(); }
  quadrel::CBuilding* impl() { return static_cast<quadrel::CBuilding*>(building.get()); }
};
