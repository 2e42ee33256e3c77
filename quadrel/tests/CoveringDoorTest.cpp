// The covering and the door as rows of the envelope template, and the
// element rules every one of the seven kinds follows, driven by member
// name through the dispatch table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CCoveringDoor.h"
#include "ConfigurationSupport.h"
#include "GeometrySupport.h"
#include "SpaceSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using quadrel::CCovering;
using quadrel::CDoor;

// Creates envelope elements straight from their classes, ties them to the configuration of a
// BuildingWithSink and checks what they answer, mark and write. Placed gives an element the
// building's configuration and the name of its configuration type; the getters then look that name
// up, and the tests vary whether it names the right kind, another kind or nothing. The sink
// collects marks and change events in order, and ErrorOf takes the text a failed getter leaves.
// The first test goes through IDispatch by member name, so that one body can serve element kinds
// with different interfaces, while the later tests use the typed interfaces of covering and door.
template <class T, class I>
ComPtr<I> Placed(BuildingWithSink &b, const char *configType = "") {
  auto e = qt::Make<T, I>();
  auto *impl = static_cast<T *>(e.get());
  impl->set_BuildingCfg(b.impl()->buildingCfg());
  impl->value_ConfigType() = std::string(configType);
  return e;
}

// The call under test is the argument and has finished before the body runs, so the description
// taken here is the one it left.
std::string ErrorOf(HRESULT h) {
  EXPECT_EQ(h, DISP_E_EXCEPTION);
  return qt::TakeErrorDescription();
}

DISPID IdOf(IDispatch *d, const char *member) {
  Bstr name(member);
  // GetIDsOfNames wants an array of writable pointers; name owns the text and lives until the call
  // is done.
  OLECHAR *names[] = {name.get()};
  DISPID id = 0;
  EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK) << member;
  return id;
}
// Takes the value by copy, because DISPPARAMS needs the address of a VARIANT that is not const.
HRESULT PutByName(IDispatch *d, const char *member, Variant value) {
  // IDispatch requires the new value of a property put to be a named argument with this id; hence
  // one argument, of which one is named.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS put{&value, &named, 1, 1};
  return d->Invoke(IdOf(d, member), GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put,
                   nullptr, nullptr, nullptr);
}
Variant GetByName(IDispatch *d, const char *member) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant back;
  EXPECT_EQ(d->Invoke(IdOf(d, member), GUID_NULL, 0, DISPATCH_PROPERTYGET,
                      &none, &back, nullptr, nullptr),
            S_OK)
      << member;
  return back;
}

// One row per kind: the element made in the building, its record, and
// whether it has a representation to fall back to (the thermal bridge has
// neither representation nor angles, and its only quantity is its length).
struct Kind {
  const char *name;
  // Returns the owning pointer and sets the reference argument to the implementation behind it,
  // which is valid only as long as that pointer is held.
  std::function<ComPtr<IDispatch>(BuildingWithSink &,
                                  quadrel::CBuildingElementImpl *&)>
      make;
  bool geometry;
};
template <class T, class I> Kind KindOf(const char *name, bool geometry) {
  return Kind{name,
              [](BuildingWithSink &b, quadrel::CBuildingElementImpl *&impl) {
                ComPtr<I> e = Placed<T, I>(b);
                // Cast down to T first and then implicitly up to the shared base, so that the
                // compiler can adjust the address for each kind.
                impl = static_cast<T *>(e.get());
                ComPtr<IDispatch> d;
                EXPECT_EQ(e.As(&d), S_OK);
                return d;
              },
              geometry};
}

TEST(QuadrelBuildingElements, SevenKindsFollowTheElementRules) {
  const Kind kinds[] = {
      KindOf<quadrel::CWall, IZelWall>("wall", true),
      KindOf<quadrel::CRoof, IZelRoof>("roof", true),
      KindOf<quadrel::CSlabFloor, IZelSlabFloor>("slab floor", true),
      KindOf<quadrel::CWindow, IZelWindow>("window", true),
      KindOf<quadrel::CThermalBridge, IZelThermalBridge>("thermal bridge",
                                                         false),
      KindOf<CCovering, IZelCovering>("covering", true),
      KindOf<CDoor, IZelDoor>("door", true),
  };
  for (const Kind &k : kinds) {
    SCOPED_TRACE(k.name);
    // A new building for each kind keeps the mark list empty at the start, as the exact comparison
    // below needs.
    BuildingWithSink b;
    quadrel::CBuildingElementImpl *impl = nullptr;
    ComPtr<IDispatch> e = k.make(b, impl);
    // The same double marks nothing; one differing in the last bit marks 2.
    const char *number = k.geometry ? "AreaQuantity" : "LengthQuantity";
    ASSERT_EQ(PutByName(e.get(), number, Variant(1.5)), S_OK);
    ASSERT_EQ(PutByName(e.get(), number, Variant(1.5)), S_OK);
    // nextafter gives the very next double, 1.5 + 2^-52, so the three puts must give two marks: no
    // tolerance applies here.
    ASSERT_EQ(PutByName(e.get(), number, Variant(std::nextafter(1.5, 2.0))),
              S_OK);
    EXPECT_EQ(b.sink->seen, (std::vector<std::string>{"mark 2", "mark 2"}));
    // Angles truncate toward zero.
    if (k.geometry)
      for (auto [put, stored] :
           {std::pair{45.9, 45L}, std::pair{-45.9, -45L}}) {
        // The negative row decides the rule: rounding down would give -46 and rounding to nearest
        // would give 46 and -46, while dropping the fraction gives 45 and -45.
        ASSERT_EQ(PutByName(e.get(), "Azimuth", Variant(put)), S_OK);
        Variant azimuth = GetByName(e.get(), "Azimuth");
        EXPECT_EQ(azimuth.vt, VT_I4);
        EXPECT_EQ(azimuth.lVal, stored);
      }
    // Length 0 or below falls back to the representation's extents.
    if (k.geometry) {
      Bstr box("BoundingBox");
      // Makes sure the implementation is also a product before a representation is requested from
      // it.
      auto *parts = dynamic_cast<quadrel::CProductImpl *>(impl);
      ASSERT_NE(parts, nullptr);
      Variant made;
      // Only the address of made is stored here, so it can still be filled in before Invoke.
      DISPPARAMS args{&made, nullptr, 1, 0};
      VariantInit(&made);
      made.vt = VT_BSTR;
      // Borrowed, not copied: the text still belongs to box, so the tag has to be reset before
      // made is destroyed.
      made.bstrVal = box.get();
      Variant item;
      ASSERT_EQ(e->Invoke(IdOf(e.get(), "NewGeometricRepresentation"),
                          GUID_NULL, 0, DISPATCH_METHOD, &args, &item, nullptr,
                          nullptr),
                S_OK);
      made.vt = VT_EMPTY; // the Bstr owns the text
      ComPtr<IZelBoundingBox> bounding;
      // Asks for the typed interface and gets a reference of its own, independent of the one in
      // item.
      ASSERT_EQ(item.punkVal->QueryInterface(
                    IZelBoundingBox::iid, reinterpret_cast<void **>(&bounding)),
                S_OK);
      bounding->put_XDim(Variant(3.0));
      bounding->put_YDim(Variant(5.0));
      bounding->put_ZDim(Variant(0.2));
      for (double stored : {0.0, -1.0}) {
        ASSERT_EQ(PutByName(e.get(), "LengthQuantity", Variant(stored)), S_OK);
        // With extents 3, 5 and 0.2 the length answers 5.0 for both 0 and -1. The height was not
        // set at all and answers 0.2.
        EXPECT_EQ(GetByName(e.get(), "LengthQuantity").dblVal, 5.0);
        EXPECT_NEAR(GetByName(e.get(), "HeightQuantity").dblVal, 0.2, 1e-6);
      }
    }
    // A space that is both Space and OtherSpace: only Space is cleared.
    ComPtr<IZelSpace> space = qt::NewSpace("R");
    impl->set_Space(qt::Impl(space.get()));
    impl->set_OtherSpace(qt::Impl(space.get()));
    impl->removeReference(qt::Impl(space.get()));
    EXPECT_EQ(impl->get_Space(), nullptr);
    EXPECT_EQ(impl->get_OtherSpace(), qt::Impl(space.get()));
  }
  // The generic element stores everything without a mark.
  BuildingWithSink b;
  auto generic = qt::Make<quadrel::CBuildingElement, IZelBuildingElement>();
  // The owner is set so that a mark, if the element made one, would reach the sink; otherwise the
  // empty list would prove nothing.
  static_cast<quadrel::CBuildingElement *>(generic.get())->set_Owner(b.impl());
  ASSERT_EQ(generic->put_AreaQuantity(Variant(2.0)), S_OK);
  ASSERT_EQ(generic->put_ConfigType(Bstr("AW1").get()), S_OK);
  ASSERT_EQ(generic->put_Azimuth(Variant(10.5)), S_OK);
  EXPECT_TRUE(b.sink->seen.empty());
}

// ------------------------------------------------------------ covering
TEST(QuadrelBuildingElements, CoveringReadsItsConfigurationOnly) {
  BuildingWithSink b;
  ComPtr<IZelWallCfg> wallCfg;
  // A wall configuration carries the name the covering asks for, so the lookup succeeds but finds
  // the wrong kind.
  ASSERT_EQ(b.cfg()->NewWallCfg(Bstr("AW1").get(), &wallCfg), S_OK);
  ASSERT_EQ(wallCfg->put_AdjacentTo(Bstr("Aussenluft").get()), S_OK);
  auto covering = Placed<CCovering, IZelCovering>(b, "AW1");
  Variant rating;
  EXPECT_EQ(ErrorOf(covering->get_ThermalRating(&rating)),
            "CCovering::get_ThermalRating - The covering has a wrong "
            "configuration type!");
  Bstr adjacent;
  // The adjacency can be read from a configuration of another kind, whereas thermal rating and
  // layer set need a covering configuration.
  ASSERT_EQ(covering->get_AdjacentTo(&adjacent), S_OK);
  EXPECT_EQ(adjacent.str(), "Aussenluft");
  ComPtr<IZelMaterialLayerSet> none;
  EXPECT_EQ(ErrorOf(covering->get_MaterialLayerSet(&none)),
            "CCovering::get_MaterialLayerSet - The covering has a wrong "
            "configuration type!");

  // ConfigType: the same text does nothing; another marks 2 and fires once,
  // also when it names no configuration.
  b.sink->seen.clear();
  ASSERT_EQ(covering->put_ConfigType(Bstr("AW1").get()), S_OK);
  EXPECT_TRUE(b.sink->seen.empty());
  // An unknown name is accepted and stored. The gap shows up later, when a getter looks for the
  // configuration and reports that it can't be found.
  ASSERT_EQ(covering->put_ConfigType(Bstr("none").get()), S_OK);
  EXPECT_EQ(b.sink->seen,
            (std::vector<std::string>{"mark 2", "element change"}));
  EXPECT_EQ(ErrorOf(covering->get_ThermalRating(&rating)),
            "CCovering::get_ThermalRating - The covering configuration can't "
            "be found!");
  ComPtr<IZelCoveringCfg> noCfg;
  EXPECT_EQ(ErrorOf(covering->get_Configuration(&noCfg)),
            "CCovering::get_Configuration - The configuration can't be found!");
  b.sink->seen.clear();
  ASSERT_EQ(covering->put_Name(Bstr("Estrich").get()), S_OK);
  EXPECT_TRUE(b.sink->seen.empty());

  // The layer set is the configuration's own: a layer added through one
  // covering shows in the other.
  ComPtr<IZelCoveringCfg> cfg;
  ASSERT_EQ(b.cfg()->NewCoveringCfg(Bstr("B1").get(), &cfg), S_OK);
  ASSERT_EQ(cfg->put_ThermalRating(Variant(0.5)), S_OK);
  // Two coverings name the same configuration and therefore have to share its layer set.
  auto first = Placed<CCovering, IZelCovering>(b, "B1");
  auto second = Placed<CCovering, IZelCovering>(b, "B1");
  EXPECT_EQ(
      qt::ValueOf([&](VARIANT *v) { return first->get_ThermalRating(v); }),
      0.5);
  ComPtr<IZelMaterialLayerSet> a, c;
  ASSERT_EQ(first->get_MaterialLayerSet(&a), S_OK);
  ASSERT_EQ(second->get_MaterialLayerSet(&c), S_OK);
  ComPtr<IZelMaterialLayer> layer;
  // Added through the first covering's set and counted through the second's, so separate copies
  // would give 0 and not 1.
  ASSERT_EQ(a->NewMaterialLayer(Bstr("Putz").get(), &layer), S_OK);
  ComPtr<IZelMaterialLayerCollection> layers;
  ASSERT_EQ(c->get_MaterialLayers(&layers), S_OK);
  Variant count;
  ASSERT_EQ(layers->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  ComPtr<IZelCoveringCfg> back;
  ASSERT_EQ(first->get_Configuration(&back), S_OK);
  // The same pointer as cfg, so the covering hands out the configuration itself and not a copy.
  EXPECT_EQ(back.get(), cfg.get());
}

// ------------------------------------------------------------ door
TEST(QuadrelBuildingElements,
     DoorDescriptionFallsBackAndFollowsItsConfiguration) {
  BuildingWithSink b;
  ComPtr<IZelDoorCfg> cfg;
  ASSERT_EQ(b.cfg()->NewDoorCfg(Bstr("T1").get(), &cfg), S_OK);
  ComPtr<IZelElementCfg> element;
  // The description is set through the general element interface of the configuration, which As()
  // obtains from the door configuration.
  ASSERT_EQ(cfg.As(&element), S_OK);
  ASSERT_EQ(element->put_Description(Bstr("Haustuer").get()), S_OK);
  auto door = Placed<CDoor, IZelDoor>(b, "T1");
  Bstr text;
  ASSERT_EQ(door->get_Description(&text), S_OK);
  EXPECT_EQ(text.str(), "Haustuer");
  b.sink->seen.clear();
  // The text equals what the door already answers by way of its configuration, so nothing is
  // stored and the door keeps following the configuration.
  ASSERT_EQ(door->put_Description(Bstr("Haustuer").get()), S_OK);
  // Read from the stored field, because the getter would answer "Haustuer" whether the text was
  // stored or inherited.
  EXPECT_EQ(static_cast<CDoor *>(door.get())->value_Description().get(), "");
  EXPECT_TRUE(b.sink->seen.empty());
  ASSERT_EQ(door->put_Description(Bstr("Nebentuer").get()), S_OK);
  EXPECT_EQ(b.sink->seen, std::vector<std::string>{"mark 2"});
  // The door has a text of its own by now, so a later change in the configuration no longer shows
  // through.
  ASSERT_EQ(element->put_Description(Bstr("Anders").get()), S_OK);
  Bstr own;
  ASSERT_EQ(door->get_Description(&own), S_OK);
  EXPECT_EQ(own.str(), "Nebentuer");
}

TEST(QuadrelBuildingElements, DoorDirectionRoundsWhereAzimuthTruncates) {
  BuildingWithSink b;
  auto door = Placed<CDoor, IZelDoor>(b);
  struct Row {
    double put;
    LONG direction;
    LONG azimuth;
  };
  // Direction rounds halves to the even number: 2.5 becomes 2, which rules out rounding up, and
  // 3.5 becomes 4, which rules out cutting off. Azimuth gives 2 and 3.
  for (const Row r : {Row{2.5, 2, 2}, Row{3.5, 4, 3}}) {
    ASSERT_EQ(door->put_Direction(Variant(r.put)), S_OK);
    ASSERT_EQ(door->put_Azimuth(Variant(r.put)), S_OK);
    Variant direction, azimuth;
    ASSERT_EQ(door->get_Direction(&direction), S_OK);
    ASSERT_EQ(door->get_Azimuth(&azimuth), S_OK);
    EXPECT_EQ(direction.lVal, r.direction) << r.put;
    EXPECT_EQ(azimuth.lVal, r.azimuth) << r.put;
  }
  // A text that is no number fails in the conversion, and that code comes back unchanged in place
  // of an error description.
  EXPECT_EQ(door->put_Direction(Variant("x")), DISP_E_TYPEMISMATCH);
  // Not set into a wall or roof.
  ComPtr<IUnknown> related;
  // Asking for the missing wall or roof is a failure, while IsRelated answers the same question
  // without one, so it is the call to make first.
  EXPECT_EQ(door->get_RelatedElement(&related), E_FAIL);
  Variant isRelated;
  ASSERT_EQ(door->IsRelated(&isRelated), S_OK);
  EXPECT_EQ(isRelated.boolVal, VARIANT_FALSE);
}

TEST(QuadrelBuildingElements,
     DoorOfAWindowTypeFailsItsReadThroughButDescribes) {
  BuildingWithSink b;
  ComPtr<IZelWindowCfg> window;
  ASSERT_EQ(b.cfg()->NewWindowCfg(Bstr("F1").get(), &window), S_OK);
  ComPtr<IZelElementCfg> element;
  ASSERT_EQ(window.As(&element), S_OK);
  ASSERT_EQ(element->put_Description(Bstr("Fenster").get()), S_OK);
  ASSERT_EQ(element->put_AdjacentTo(Bstr("Aussen").get()), S_OK);
  // The door names a window configuration, so the lookup finds an entry whose kind lacks what a
  // door reads.
  auto door = Placed<CDoor, IZelDoor>(b, "F1");
  Variant v;
  // The getters word the same refusal differently, "The door", "The element" and "The Door", and
  // the texts are compared exactly.
  EXPECT_EQ(ErrorOf(door->get_ThermalTransmittanceCoefficient(&v)),
            "CDoor::get_ThermalTransmittanceCoefficient - The door has a wrong "
            "configuration type!");
  EXPECT_EQ(
      ErrorOf(door->get_IsPreFacade(&v)),
      "CDoor::get_IsPreFacade - The element has a wrong configuration type!");
  ComPtr<IZelShadingProperties> shading;
  EXPECT_EQ(ErrorOf(door->get_ShadingProperties(&shading)),
            "CDoor::get_ShadingProperties - The Door has a wrong configuration "
            "type!");
  Bstr description, adjacent;
  // Description and adjacency were set through the general element interface, so they can be read
  // whatever kind the configuration is.
  ASSERT_EQ(door->get_Description(&description), S_OK);
  ASSERT_EQ(door->get_AdjacentTo(&adjacent), S_OK);
  EXPECT_EQ(description.str(), "Fenster");
  EXPECT_EQ(adjacent.str(), "Aussen");
  // Nothing is called "T9" yet, so the error changes from a wrong type to a configuration that
  // can't be found.
  ASSERT_EQ(door->put_ConfigType(Bstr("T9").get()), S_OK);
  EXPECT_EQ(ErrorOf(door->get_Infiltration(&v)),
            "CDoor::get_Infiltration - The door configuration can't be found!");
  ComPtr<IZelAcousticProperties> acoustic;
  EXPECT_EQ(
      ErrorOf(door->get_AcousticProperties(&acoustic)),
      "CDoor::get_AcousticProperties - The Door configuration can't be found!");
  // Its own door configuration gives its objects.
  ComPtr<IZelDoorCfg> cfg;
  // Creating the configuration afterwards is enough for the next read to succeed without touching
  // the door, so the name is looked up at the time of reading.
  ASSERT_EQ(b.cfg()->NewDoorCfg(Bstr("T9").get(), &cfg), S_OK);
  ComPtr<IZelGlazingProperties> glazing;
  EXPECT_EQ(door->get_GlazingProperties(&glazing), S_OK);
  EXPECT_NE(glazing.get(), nullptr);
}

TEST(QuadrelBuildingElements,
     InteriorDoorIsWrittenInternalAndCopiedWithTwoReferences) {
  BuildingWithSink b;
  for (bool exterior : {false, true}) {
    auto door = Placed<CDoor, IZelDoor>(b);
    auto *impl = static_cast<CDoor *>(door.get());
    impl->m_IsExterior = exterior;
    // A fixed id makes the start of the written text predictable.
    impl->set_GlobalId("d");
    const std::string written = qt::Written(*impl, "DOOR");
    // The flag has to show in two places, the TYPE attribute and the ISEXTERIOR element, and they
    // must agree.
    EXPECT_EQ(written.rfind(
                  exterior
                      ? "<DOOR ID=\"d\" "
                        "TYPE=\"EXTERNAL\">\n\t<ISEXTERIOR>1</ISEXTERIOR>\n"
                      : "<DOOR ID=\"d\" "
                        "TYPE=\"INTERNAL\">\n\t<ISEXTERIOR>0</ISEXTERIOR>\n",
                  0),
              0u);
    // clone returns a raw pointer that brings its references along, so the test has to release
    // them itself.
    CDoor *copy = CDoor::clone(*impl);
    ASSERT_NE(copy, nullptr);
    Variant back;
    ASSERT_EQ(copy->get_IsExterior(&back), S_OK);
    // VARIANT_TRUE is -1, so the result is compared with the constants and not with a C++ bool.
    EXPECT_EQ(back.boolVal, exterior ? VARIANT_TRUE : VARIANT_FALSE);
    IUnknown *u = copy->unknown();
    if (!exterior) {
      // The copy of an interior door starts with two references: the first Release leaves 1 and
      // the one below leaves 0. An exterior copy is gone after a single Release.
      EXPECT_EQ(u->Release(), 1u);
    }
    EXPECT_EQ(u->Release(), 0u);
  }
}

} // namespace
