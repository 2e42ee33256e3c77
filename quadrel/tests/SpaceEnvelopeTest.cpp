// A space with the building's real elements: walls, roofs and slab floors
// read through their configurations for the space's quantities, windows and
// doors set into walls and roofs as element relationships, the building's
// element index for the space's references, and the devices and furniture
// that stand in a space.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CEnvelopeElement.h"
#include "CSpaceDevice.h"
#include "ConfigurationSupport.h"
#include "SpaceSupport.h"
#include "com/coapi.h"
#include "testsupport/Regsvr.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using quadrel::CRoof;
using quadrel::CSlabFloor;
using quadrel::CWall;
using quadrel::CWindow;
using Strings = std::vector<std::string>;

// The references an object has left: one more and one less.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// A building with configurations of each thickness and a space in it,
// holding the elements it makes until the end.
struct Envelope {
  qt::SpaceFixture f;
  ComPtr<IZelBuildingCfg> cfg;
  ComPtr<IZelSpace> space;
  std::vector<ComPtr<IUnknown>> held;

  Envelope() {
    EXPECT_EQ(f.building->get_BuildingCfg(&cfg), S_OK);
    space = f.Add("A");
    Configure<IZelWallCfg>(&IZelBuildingCfg::NewWallCfg, "AW", 0.3);
    Configure<IZelWallCfg>(&IZelBuildingCfg::NewWallCfg, "IW2", 0.2);
    Configure<IZelWallCfg>(&IZelBuildingCfg::NewWallCfg, "IW1", 0.1);
    Configure<IZelSlabFloorCfg>(&IZelBuildingCfg::NewSlabFloorCfg, "FB", 0.4);
    Configure<IZelRoofCfg>(&IZelBuildingCfg::NewRoofCfg, "D", 0.2);
    ComPtr<IZelWindowCfg> window;
    EXPECT_EQ(cfg->NewWindowCfg(Bstr("F").get(), &window), S_OK);
  }
  template <class Itf>
  void Configure(HRESULT (IZelBuildingCfg::*make)(BSTR, Itf**), const char* type, double thickness) {
    ComPtr<Itf> c;
    ASSERT_EQ((cfg.get()->*make)(Bstr(type).get(), &c), S_OK);
    ASSERT_EQ(c->put_Thickness(Variant(thickness)), S_OK);
  }
  // A new element of class T with the configuration type, in the
  // building's element list and element index.
  template <class T, class Itf>
  T* Make(const char* configType) {
    auto e = qt::Make<T, Itf>();
    auto* impl = static_cast<T*>(e.get());
    impl->set_BuildingCfg(f.impl()->buildingCfg());
    impl->value_ConfigType() = std::string(configType);
    f.impl()->buildingElements().push_back(impl);
    f.impl()->indexReadElement(impl);
    held.emplace_back(static_cast<IUnknown*>(com::detail::DefaultUnknown(impl)));
    return impl;
  }
  // Relates element to the space as a factory does (one reference for the
  // relationship, the space as first space).
  template <class T>
  void Relate(T* element, HRESULT (quadrel::CSpace::*add)(quadrel::CRootImpl*)) {
    element->set_Space(qt::Impl(space.get()));
    element->unknown()->AddRef();
    ASSERT_EQ((qt::Impl(space.get())->*add)(element), S_OK);
  }
};

TEST(QuadrelSpaceEnvelope, QuantitiesReadThroughTheRealElements) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Envelope e;
  ASSERT_EQ(e.space->put_TotalArea(Variant(20.0)), S_OK);
  ASSERT_EQ(e.space->put_TotalVolume(Variant(50.0)), S_OK);
  struct WallRow {
    const char* configType;
    double length;
    bool external, adjacent;
  };
  for (const WallRow& row : {WallRow{"AW", 5, true, false}, WallRow{"IW2", 4, false, true}, WallRow{"IW1", 3, false, false}}) {
    CWall* wall = e.Make<CWall, IZelWall>(row.configType);
    wall->value_LengthQuantity() = row.length;
    wall->m_IsExternalWall = row.external;
    wall->m_IsAdjacentToOtherSpace = row.adjacent;
    e.Relate(wall, &quadrel::CSpace::addWallSilent);
  }
  e.Relate(e.Make<CSlabFloor, IZelSlabFloor>("FB"), &quadrel::CSpace::addSlabFloorSilent);
  e.Relate(e.Make<CRoof, IZelRoof>("D"), &quadrel::CSpace::addRoofSilent);

  EXPECT_NEAR(qt::GetR8(e.space.get(), &IZelSpace::get_GrossArea), 22.2, 1e-12);
  EXPECT_EQ(log.lines(),
            (Strings{"6 CSpace::get_GrossArea - A - external Wall: d=0.300000 l=5.000000, d x l=1.500000",
                     "6 CSpace::get_GrossArea - A - adjacent Wall: d=0.200000 l=4.000000, 0.5 x d x l=0.400000",
                     "6 CSpace::get_GrossArea - A - internal Wall: d=0.100000 l=3.000000, d x l=0.300000",
                     "6 CSpace::get_GrossArea - A - sum: netto=20.000000 wall=2.200000, brutto=22.200000"}));
  // Net height 50 / 20, the floor's and the roof's mean thickness 0.3.
  EXPECT_NEAR(qt::GetR8(e.space.get(), &IZelSpace::get_GrossVolume), (2.5 + 0.3) * 22.2, 1e-12);
  log.lines();

  // A wall without its configuration: its thickness cannot be read.
  CWall* lost = e.Make<CWall, IZelWall>("none");
  lost->value_LengthQuantity() = 1.0;
  e.Relate(lost, &quadrel::CSpace::addWallSilent);
  EXPECT_EQ(qt::GetR8(e.space.get(), &IZelSpace::get_GrossArea), -1.0);
  const Strings lines = log.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "3 CSpace::get_GrossArea - error getting thickness quantity");
  // CalcArea takes the stored areas of walls (2), slab floors and roofs (4).
  lost->value_AreaQuantity() = 7.0;
  Variant area;
  ASSERT_EQ(e.space->CalcArea(CALC_PART(2), &area), S_OK);
  EXPECT_EQ(area.dblVal, 7.0);
}

TEST(QuadrelSpaceEnvelope, OpeningsAreRelationshipsOfTheirWallOrRoof) {
  Envelope e;
  CWall* wall = e.Make<CWall, IZelWall>("AW");
  CRoof* roof = e.Make<CRoof, IZelRoof>("D");
  CWindow* window = e.Make<CWindow, IZelWindow>("F");
  CWindow* skylight = e.Make<CWindow, IZelWindow>("F");
  CSlabFloor* floor = e.Make<CSlabFloor, IZelSlabFloor>("FB");
  const std::string wallId = wall->quadrel::CRootImpl::get_GlobalId().get();
  const std::string windowId = window->quadrel::CRootImpl::get_GlobalId().get();
  e.Relate(wall, &quadrel::CSpace::addWallSilent);
  e.Relate(roof, &quadrel::CSpace::addRoofSilent);
  window->set_Space(qt::Impl(e.space.get()));
  window->unknown()->AddRef();
  ASSERT_EQ(qt::Impl(e.space.get())->addWindow(window, wallId), S_OK);
  skylight->set_Space(qt::Impl(e.space.get()));
  skylight->unknown()->AddRef();
  ASSERT_EQ(qt::Impl(e.space.get())->addWindow(skylight, roof->quadrel::CRootImpl::get_GlobalId().get()), S_OK);

  // The wall's relationships (dispid 20) and the roof's (dispid 18) name
  // their windows; a slab floor holds none.
  struct Host {
    IDispatch* host;
    DISPID dispid;
    CWindow* opening;
  };
  for (const Host& h : {Host{static_cast<IZelWall*>(wall), 20, window}, Host{static_cast<IZelRoof*>(roof), 18, skylight}}) {
    Variant result;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(h.host->Invoke(h.dispid, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    ComPtr<IZelSpatialElementElementRelationshipCollection> list;
    ASSERT_EQ(result.pdispVal->QueryInterface(IZelSpatialElementElementRelationshipCollection::iid,
                                              reinterpret_cast<void**>(&list)),
              S_OK);
    Variant count;
    ASSERT_EQ(list->get_Count(&count), S_OK);
    EXPECT_EQ(count.lVal, 1);
    ComPtr<IUnknown> first;
    ASSERT_EQ(list->GetFirstElement(Bstr("").get(), &first), S_OK);
    EXPECT_EQ(first.get(), h.opening->unknown());
    Variant related;
    ASSERT_EQ(h.opening->IsRelated(&related), S_OK);
    EXPECT_EQ(related.boolVal, VARIANT_TRUE);
  }
  // A slab floor as host: the window is related to the space once more,
  // without a host.
  window->unknown()->AddRef();
  ASSERT_EQ(qt::Impl(e.space.get())->addWindow(window, floor->quadrel::CRootImpl::get_GlobalId().get()), S_OK);
  EXPECT_EQ(wall->openingCount(), 1u);

  // The window: ours, the space's (twice), the wall's.
  EXPECT_EQ(References(window->unknown()), 4u);
  // The space lets go of the wall: the wall gives its window back and the
  // building drops it; the window stays related to the space.
  ASSERT_TRUE(qt::Impl(e.space.get())->removeElement(wallId));
  EXPECT_EQ(wall->openingCount(), 0u);
  EXPECT_EQ(References(window->unknown()), 3u);
  EXPECT_EQ(References(wall->unknown()), 1u);
  EXPECT_LT(e.f.impl()->buildingElements().indexOf(window), 0);
  // The space lets go of the window: it leaves the roof alone.
  ASSERT_TRUE(qt::Impl(e.space.get())->removeElement(windowId));
  EXPECT_EQ(roof->openingCount(), 1u);
}

TEST(QuadrelSpaceEnvelope, BulkDeletionTakesRealOpeningsWithTheirHosts) {
  Envelope e;
  CWall* wall = e.Make<CWall, IZelWall>("AW");
  wall->m_IsExternalWall = true;
  CWindow* window = e.Make<CWindow, IZelWindow>("F");
  e.Relate(wall, &quadrel::CSpace::addWallSilent);
  window->set_Space(qt::Impl(e.space.get()));
  window->unknown()->AddRef();
  ASSERT_EQ(qt::Impl(e.space.get())->addWindow(window, wall->quadrel::CRootImpl::get_GlobalId().get()), S_OK);
  Variant deleted;
  ASSERT_EQ(e.space->DeleteExternalConstructionElements(&deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(qt::Count(e.space.get()), 0);
  EXPECT_TRUE(e.f.impl()->buildingElements().empty());
  // Only our references are left.
  EXPECT_EQ(References(wall->unknown()), 1u);
  EXPECT_EQ(References(window->unknown()), 1u);
}

TEST(QuadrelSpaceEnvelope, ReferencesAreResolvedThroughTheElementIndex) {
  Envelope e;
  CWall* wall = e.Make<CWall, IZelWall>("AW");
  const std::string id = wall->quadrel::CRootImpl::get_GlobalId().get();
  EXPECT_EQ(e.f.impl()->findReadElement(id), wall);
  EXPECT_EQ(e.f.impl()->findReadElement(""), nullptr);
  EXPECT_EQ(e.f.impl()->findReadElement("unknown"), nullptr);
  // A space read now links the wall; after the index was emptied the
  // reference is skipped.
  const std::string body = "<WALL REFERENCE=\"" + id + "\"></WALL>";
  auto* space = qt::Impl(e.space.get());
  ASSERT_TRUE(qt::ReadInto(space, body));
  EXPECT_EQ(qt::Count(e.space.get()), 1);
  EXPECT_EQ(wall->get_Space(), space);
  EXPECT_EQ(References(wall->unknown()), 2u);  // ours and the space's
  e.f.impl()->clearReadIndex();
  EXPECT_EQ(e.f.impl()->findReadElement(id), nullptr);
  ASSERT_TRUE(qt::ReadInto(space, body));
  EXPECT_EQ(qt::Count(e.space.get()), 1);
  // An element that ends leaves the index.
  CWall* gone = nullptr;
  {
    auto w = qt::Make<CWall, IZelWall>();
    gone = static_cast<CWall*>(w.get());
    e.f.impl()->indexReadElement(gone);
    EXPECT_EQ(e.f.impl()->findReadElement(gone->quadrel::CRootImpl::get_GlobalId().get()), gone);
  }
  EXPECT_EQ(e.f.impl()->findReadElement(id), nullptr);
}

// ------------------------------------------------------------ devices
TEST(QuadrelSpaceEnvelope, DevicesByProgIdAndDispid) {
  ASSERT_EQ(testsupport::RunRegsvr({HM_QUADREL_PATH}, HM_TEST_BINARY_DIR), 0);
  struct Device {
    const char* progId;
    DISPID spaceId;
  };
  for (const Device& d : {Device{"QUADREL.ElectricalAppliance.1", 10}, Device{"QUADREL.ElectricalFixture.1", 12},
                          Device{"QUADREL.LightFixture.1", 12}, Device{"Quadrel.Furniture.1", 6}}) {
    SCOPED_TRACE(d.progId);
    CLSID clsid{};
    ASSERT_EQ(com::ClsidFromProgId(d.progId, clsid), S_OK);
    ComPtr<IDispatch> device;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, 1, IDispatch::iid, reinterpret_cast<void**>(&device)), S_OK);
    ASSERT_NE(device.get(), nullptr);
    Variant name("Leuchte");
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&name, &named, 1, 1};
    EXPECT_EQ(device->Invoke(2, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant back;
    ASSERT_EQ(device->Invoke(2, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &back, nullptr, nullptr), S_OK);
    ASSERT_EQ(back.vt, VT_BSTR);
    EXPECT_EQ(com::BstrToUtf8(back.bstrVal), "Leuchte");
    // Space by its dispid: none yet.
    Variant space;
    ASSERT_EQ(device->Invoke(d.spaceId, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &space, nullptr, nullptr), S_OK);
    EXPECT_TRUE(space.vt == VT_EMPTY || (space.vt == VT_DISPATCH && space.pdispVal == nullptr));
  }
}

TEST(QuadrelSpaceEnvelope, DevicesAndFurnitureStandInTheSpace) {
  qt::SpaceFixture f;
  ComPtr<IZelSpace> space = f.Add("A");
  quadrel::CSpace* s = qt::Impl(space.get());
  auto appliance = qt::Make<quadrel::CElectricalAppliance, IZelElectricalAppliance>();
  auto fixture = qt::Make<quadrel::CElectricalFixture, IZelElectricalFixture>();
  auto light = qt::Make<quadrel::CLightFixture, IZelLightFixture>();
  auto furniture = qt::Make<quadrel::CFurniture, IZelFurniture>();
  struct Row {
    quadrel::CElementImpl* element;
    const char* kind;
  };
  const Row rows[] = {{static_cast<quadrel::CElectricalAppliance*>(appliance.get()), "ElectricalAppliance"},
                      {static_cast<quadrel::CElectricalFixture*>(fixture.get()), "ElectricalFixture"},
                      {static_cast<quadrel::CLightFixture*>(light.get()), "LightFixture"},
                      {static_cast<quadrel::CFurniture*>(furniture.get()), "Furniture"}};
  // Related to the space as a system's factory does it.
  for (const Row& row : rows) {
    row.element->set_Space(s);
    row.element->unknown()->AddRef();
    ASSERT_EQ(s->relate(row.element), S_OK);
  }
  ComPtr<IZelSpatialElementElementRelationshipCollection> list;
  ASSERT_EQ(space->get_ElementRelationships(&list), S_OK);
  for (const Row& row : rows) {
    ComPtr<IZelSpatialElementElementRelationshipCollection> ofKind;
    ASSERT_EQ(list->GetElementsAs(Bstr(row.kind).get(), &ofKind), S_OK);
    Variant count;
    ASSERT_EQ(ofKind->get_Count(&count), S_OK);
    EXPECT_EQ(count.lVal, 1) << row.kind;
    EXPECT_EQ(References(row.element->unknown()), 2u) << row.kind;  // ours and the relationship's
  }
  // A light fixture alone defines the usage.
  Variant usage;
  ASSERT_EQ(space->IsDefined(Bstr("USAGE").get(), &usage), S_OK);
  EXPECT_EQ(usage.boolVal, VARIANT_TRUE);
  // The furniture knows its space; another space finds it not its own.
  ComPtr<IZelSpace> back;
  ASSERT_EQ(furniture->get_Space(&back), S_OK);
  EXPECT_EQ(back.get(), space.get());
  ComPtr<IZelPlacement> placement;
  ASSERT_EQ(furniture->NewPlacement(&placement), S_OK);
  ComPtr<IZelSpace> other = f.Add("B");
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  ComPtr<IUnknown> nearest;
  ASSERT_EQ(other->GetNearestElement(furniture.get(), Variant(LONG{0}), Variant(), &nearest), S_OK);
  EXPECT_EQ(nearest.get(), nullptr);
  EXPECT_EQ(log.lines(), Strings{"4 CSpace::GetNearestElement - furniture not element of space"});

  // The space lets go of each: its relationship gives the device back once
  // and the device forgets the space.
  for (const Row& row : rows) {
    ASSERT_TRUE(s->removeElement(row.element->get_GlobalId().get()));
    EXPECT_EQ(References(row.element->unknown()), 1u) << row.kind;
    EXPECT_EQ(row.element->get_Space(), nullptr);
  }
}

}  // namespace
