// The envelope elements over one template: their elements as written text,
// the read-through with each kind's texts, the Description and AdjacentTo
// fallbacks, the ConfigType rules with their marks and events, the exact
// numeric puts, the length fallback, copies and their references, openings
// set into walls and roofs, and creation and calls by ProgID and dispid.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CEnvelopeElement.h"
#include "ConfigurationSupport.h"
#include "GeometrySupport.h"
#include "TestClasses.h"
#include "com/coapi.h"
#include "testsupport/Regsvr.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using quadrel::CRoof;
using quadrel::CSlabFloor;
using quadrel::CThermalBridge;
using quadrel::CWall;
using quadrel::CWindow;

// An element of class T placed in the building of b (its building
// configuration set), as the building's factories leave it.
template <class T, class I>
ComPtr<I> Placed(BuildingWithSink& b, const char* configType = "") {
  // Gives a new element the two things its lookups need, the building configuration and a type.
  // The type is written straight into the stored value, past put_ConfigType, so this sets no mark,
  // fires no event and derives no ground flag. The element isn't entered in the building's list; a
  // test that needs it there adds it itself.
  auto e = qt::Make<T, I>();
  auto* impl = static_cast<T*>(e.get());
  impl->set_BuildingCfg(b.impl()->buildingCfg());
  impl->value_ConfigType() = std::string(configType);
  return e;
}

// Checks the result and fetches the text in one step, so a comparison with the expected text also
// covers the HRESULT.
std::string ErrorOf(HRESULT h) {
  EXPECT_EQ(h, DISP_E_EXCEPTION);
  return qt::TakeErrorDescription();
}

// ------------------------------------------------------------ XML
struct XmlCase {
  // One kind of element with the complete text it must write.
  const char* name;
  const char* tag;
  // Returns a plain pointer to the implementation. The ComPtr passed in holds the reference, so
  // the pointer is good for as long as the caller keeps that ComPtr.
  std::function<quadrel::CRootImpl*(BuildingWithSink&, ComPtr<IUnknown>&)> make;
  // The whole element from opening to closing tag, compared as one string, so order, tabs and line
  // ends count too.
  std::string fixture;
};

template <class T, class I>
quadrel::CRootImpl* MakeFilled(BuildingWithSink& b, ComPtr<IUnknown>& keep, std::function<void(T&)> fill) {
  // Sets the values all cases share: type X1, area 12.5, azimuth -45 and name E. These same values
  // stand in kValues and Tail, so a change here needs the same change there. fill then adds what
  // belongs to the kind.
  ComPtr<I> e = Placed<T, I>(b, "X1");
  auto* impl = static_cast<T*>(e.get());
  impl->value_AreaQuantity() = 12.5;
  impl->value_Azimuth() = -45;
  impl->set_Name("E");
  fill(*impl);
  // Moves the only reference into keep. Without this the element would end with e, and the
  // returned pointer would be left dangling.
  keep.Attach(static_cast<IUnknown*>(e.Detach()));
  return impl;
}

// Values of the building-element base in the order they are written. Just the area and the azimuth
// differ from their defaults, and the symbol type shows that an empty text is still written as an
// element.
const char* const kValues =
    "\t<AREAQUANTITY>12.5</AREAQUANTITY>\n\t<LENGTHQUANTITY>0</LENGTHQUANTITY>\n"
    "\t<HEIGHTQUANTITY>0</HEIGHTQUANTITY>\n\t<VOLUMEQUANTITY>0</VOLUMEQUANTITY>\n"
    "\t<WEIGHTQUANTITY>0</WEIGHTQUANTITY>\n\t<AZIMUTH>-45</AZIMUTH>\n\t<INCLINATION>0</INCLINATION>\n"
    "\t<BU>0</BU>\n\t<DIRECTION>0</DIRECTION>\n\t<SYMBOLTYPE></SYMBOLTYPE>\n\t<FX>0</FX>\n";

// The element base's values and the root values every kind writes after
// its own (ConfigType "X1", Name "E").
std::string Tail(const char* tag) {
  // Adds the root values and the closing tag, so a case spells out just its opening tag and the
  // values of its own kind.
  return std::string(kValues) +
         "\t<TYPE></TYPE>\n\t<COUNT>1</COUNT>\n\t<CONFIGTYPE>X1</CONFIGTYPE>\n\t<CATEGORIE></CATEGORIE>\n"
         "\t<GRAPHICREPRESENTATION></GRAPHICREPRESENTATION>\n\t<LABEL></LABEL>\n\t<REPORTTEXT></REPORTTEXT>\n"
         "\t<NAME>E</NAME>\n\t<EXTERNALID></EXTERNALID>\n\t<DESCRIPTION></DESCRIPTION>\n</" +
         tag + ">\n";
}

template <class T, class I>
XmlCase Case(const char* name, const char* tag, std::function<void(T&)> fill, std::string head) {
  return XmlCase{name, tag,
                 [fill](BuildingWithSink& b, ComPtr<IUnknown>& keep) { return MakeFilled<T, I>(b, keep, fill); },
                 head + Tail(tag)};
}

TEST(QuadrelEnvelopeElement, FiveKindsWriteTheirElementAndReadItBack) {
  // The TYPE attribute follows from the flags that fill sets: an adjacent wall writes ADJACENT, an
  // exterior window and an external bridge write EXTERNAL, and the slab floor, whose flag is left
  // false, writes INTERNAL. The roof has no such attribute.
  const std::vector<XmlCase> cases = {
      Case<CWall, IZelWall>("wall", "WALL", [](CWall& w) { w.m_IsAdjacentToOtherSpace = true; w.m_ThicknessRatio = 0.25; },
                            "<WALL ID=\"{E}\" TYPE=\"ADJACENT\">\n\t<ISEXTERNALWALL>0</ISEXTERNALWALL>\n"
                            "\t<ISADJACENTTOGROUND>0</ISADJACENTTOGROUND>\n\t<WALLSPECIALTYPE>0</WALLSPECIALTYPE>\n"
                            "\t<THICKNESSRATIO>0.25</THICKNESSRATIO>\n"
                            "\t<ISADJACENTTOOTHERSPACE>1</ISADJACENTTOOTHERSPACE>\n"),
      Case<CRoof, IZelRoof>("roof", "ROOF", [](CRoof& r) { r.m_TotalRoofSurfaceArea = 80.25; },
                            "<ROOF ID=\"{E}\">\n\t<TOTALROOFSURFACEAREA>80.25</TOTALROOFSURFACEAREA>\n"),
      Case<CSlabFloor, IZelSlabFloor>("slab floor", "SLABFLOOR", [](CSlabFloor&) {},
                                      "<SLABFLOOR ID=\"{E}\" TYPE=\"INTERNAL\">\n"
                                      "\t<ISEXTERNALSLABFLOOR>0</ISEXTERNALSLABFLOOR>\n"),
      Case<CWindow, IZelWindow>("window", "WINDOW", [](CWindow& w) { w.m_IsExterior = true; },
                                "<WINDOW ID=\"{E}\" TYPE=\"EXTERNAL\">\n\t<ISEXTERIOR>1</ISEXTERIOR>\n"),
      Case<CThermalBridge, IZelThermalBridge>("thermal bridge", "THERMALBRIDGE",
                                              [](CThermalBridge& t) { t.m_IsExternalBridge = true; },
                                              "<THERMALBRIDGE ID=\"{E}\" TYPE=\"EXTERNAL\">\n"
                                              "\t<ISEXTERNALBRIDGE>1</ISEXTERNALBRIDGE>\n"),
  };
  for (const XmlCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildingWithSink b;
    ComPtr<IUnknown> first, second;
    quadrel::CRootImpl* e = c.make(b, first);
    // Gives the element the id that stands in the fixtures.
    e->set_GlobalId("{E}");
    const std::string written = qt::Written(*e, c.tag);
    EXPECT_EQ(written, c.fixture);
    // This second element isn't given the id. Since the text it writes after reading equals the
    // fixture, the ID attribute must have been read.
    quadrel::CRootImpl* back = c.make(b, second);
    EXPECT_EQ(qt::ReadAndWrite(*back, c.tag, c.fixture), c.fixture);
    EXPECT_EQ(qt::Written(*back, c.tag), written);
  }
}

TEST(QuadrelEnvelopeElement, TypeAttributeIsNotReadBack) {
  BuildingWithSink b;
  auto wall = Placed<CWall, IZelWall>(b);
  auto* impl = static_cast<CWall*>(wall.get());
  // The attribute and the child element contradict each other on purpose: EXTERNAL against 0. The
  // flag must follow the child element, and the next writing derives INTERNAL from that flag.
  qt::ReadAndWrite(*impl, "WALL", "<WALL ID=\"w\" TYPE=\"EXTERNAL\"><ISEXTERNALWALL>0</ISEXTERNALWALL></WALL>");
  Variant external;
  ASSERT_EQ(wall->get_IsExternalWall(&external), S_OK);
  EXPECT_EQ(external.boolVal, VARIANT_FALSE);
  EXPECT_NE(qt::Written(*impl, "WALL").find("TYPE=\"INTERNAL\""), std::string::npos);
}

// The door's record: ISEXTERIOR before every building-element value; a
// door element without it reads as an internal door.
TEST(QuadrelEnvelopeElement, DoorRecordWritesIsExteriorFirst) {
  // The record is an ordinary object on the stack, without COM around it.
  quadrel::CRecordElement<quadrel::CDoorImpl> door;
  door.m_IsExterior = true;
  door.set_GlobalId("d");
  const std::string written = qt::Written(door, "DOOR");
  // rfind with position 0 looks at the start of the text only, so this asks whether the text
  // begins with the given part.
  EXPECT_EQ(written.rfind("<DOOR ID=\"d\">\n\t<ISEXTERIOR>1</ISEXTERIOR>\n\t<AREAQUANTITY>", 0), 0u) << written;
  quadrel::CRecordElement<quadrel::CDoorImpl> back;
  // Set to true first, so that the false found afterwards must come from the 0 that was read.
  back.m_IsExterior = true;
  qt::ReadAndWrite(back, "DOOR", "<DOOR ID=\"d\"><ISEXTERIOR>0</ISEXTERIOR><AREAQUANTITY>2</AREAQUANTITY></DOOR>");
  EXPECT_FALSE(back.m_IsExterior.get());
  EXPECT_EQ(back.value_AreaQuantity().get(), 2.0);
  // Here no value is set beforehand, so the false is the one a new record starts with.
  quadrel::CRecordElement<quadrel::CDoorImpl> bare;
  qt::ReadAndWrite(bare, "DOOR", "<DOOR ID=\"e\"><AREAQUANTITY>2</AREAQUANTITY></DOOR>");
  EXPECT_FALSE(bare.m_IsExterior.get());
}

// ------------------------------------------------------------ read-through
// A getter called with an out value set beforehand; whether it stayed.
struct Getter {
  // One getter bound to its element, with the text expected for each of its two ways to fail.
  const char* member;
  // The result is returned, and untouched tells whether the caller's out value was left alone,
  // which the two kinds of out value have to check in different ways.
  std::function<HRESULT(bool& untouched)> call;
  // Expected when no configuration has the element's type.
  const char* notFound;
  // Expected when the type leads to a configuration of another kind.
  const char* wrongType;
};

// Builds a Getter for a property that answers a VARIANT.
template <class I>
Getter V(const char* member, I* e, HRESULT (I::*get)(VARIANT*), const char* notFound, const char* wrongType) {
  // The capture copies e as a plain pointer, so the element must be kept alive elsewhere while the
  // Getter is in use.
  return Getter{member,
              [=](bool& untouched) {
                // A recognisable start value: if both the type tag and the 77 are still there
                // after the call, the getter has not written, not even an empty VARIANT.
                Variant out(LONG{77});
                HRESULT h = (e->*get)(&out);
                untouched = out.vt == VT_I4 && out.lVal == 77;
                return h;
              },
              notFound, wrongType};
}
// The same for getters that answer an object.
template <class I, class P>
Getter P_(const char* member, I* e, HRESULT (I::*get)(P**), const char* notFound, const char* wrongType) {
  return Getter{member,
              [=](bool& untouched) {
                // An invented address that is only compared, never used. It isn't null, so a
                // getter that clears its out pointer on failure would be noticed. A plain pointer
                // is needed, since a ComPtr would try to release the address.
                P* sentinel = reinterpret_cast<P*>(std::uintptr_t{0x10});
                P* out = sentinel;
                HRESULT h = (e->*get)(&out);
                untouched = out == sentinel;
                return h;
              },
              notFound, wrongType};
}

// Configurations typed "T1": first one of another kind, then one of the
// element's kind (typed "T2" when made, then renamed).
template <class OtherItf, class OwnItf>
void TwoOfType(BuildingWithSink& b, HRESULT (IZelBuildingCfg::*newOther)(BSTR, OtherItf**),
               HRESULT (IZelBuildingCfg::*newOwn)(BSTR, OwnItf**)) {
  // The order matters. The configuration of the other kind is made first, so a lookup for "T1"
  // meets it before the fitting one. The getters must then report the wrong type and not search on
  // for the second.
  ComPtr<OtherItf> other;
  ComPtr<OwnItf> own;
  ASSERT_EQ((b.cfg()->*newOther)(Bstr("T1").get(), &other), S_OK);
  ASSERT_EQ((b.cfg()->*newOwn)(Bstr("T2").get(), &own), S_OK);
  ASSERT_EQ(own->put_ConfigType(Bstr("T1").get()), S_OK);
}

TEST(QuadrelEnvelopeElement, ReadThroughTextsPerKindAndGetter) {
  // Stays open for the whole test, because the last line checks that none of these failures
  // reaches the log.
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  // configurations fills the building, and calls makes the element and returns its getters. The
  // two extra parameters of calls hand out a reference that keeps the element alive and a function
  // that changes its type.
  struct Kind {
    const char* name;
    std::function<void(BuildingWithSink&)> configurations;
    std::function<std::vector<Getter>(BuildingWithSink&, std::vector<ComPtr<IUnknown>>&, std::function<void(const char*)>&)>
        calls;
  };
  using BC = IZelBuildingCfg;
  // The texts are written out in full and not put together from parts, because their wording isn't
  // uniform: some speak of the element, some of its kind and some of the configuration.
  const std::vector<Kind> kinds = {
      {"wall", [](BuildingWithSink& b) { TwoOfType(b, &BC::NewRoofCfg, &BC::NewWallCfg); },
       [](BuildingWithSink& b, std::vector<ComPtr<IUnknown>>& keep, std::function<void(const char*)>& setType) {
         auto w = Placed<CWall, IZelWall>(b);
         // The getters and setType hold plain pointers. This reference keeps the wall alive after
         // w ends with the lambda.
         keep.emplace_back(w.get());
         IZelWall* e = w.get();
         setType = [e](const char* type) { ASSERT_EQ(e->put_ConfigType(Bstr(type).get()), S_OK); };
         // IsPreFacade says "element" where the other wall values say "wall", and Configuration
         // speaks of "the configuration" in both texts.
         return std::vector<Getter>{
             V("IsPreFacade", e, &IZelWall::get_IsPreFacade, "CWall::get_IsPreFacade - The element configuration can't be found!",
               "CWall::get_IsPreFacade - The element has a wrong configuration type!"),
             V("ThermalRating", e, &IZelWall::get_ThermalRating, "CWall::get_ThermalRating - The wall configuration can't be found!",
               "CWall::get_ThermalRating - The wall has a wrong configuration type!"),
             V("ThermalRatingFacade", e, &IZelWall::get_ThermalRatingFacade,
               "CWall::get_ThermalRatingFacade - The wall configuration can't be found!",
               "CWall::get_ThermalRatingFacade - The wall has a wrong configuration type!"),
             V("AbsorptionCoefficient", e, &IZelWall::get_AbsorptionCoefficient,
               "CWall::get_AbsorptionCoefficient - The wall configuration can't be found!",
               "CWall::get_AbsorptionCoefficient - The wall has a wrong configuration type!"),
             V("Thickness", e, &IZelWall::get_Thickness, "CWall::get_Thickness - The wall configuration can't be found!",
               "CWall::get_Thickness - The wall has a wrong configuration type!"),
             P_("MaterialLayerSet", e, &IZelWall::get_MaterialLayerSet,
                "CWall::get_MaterialLayerSet - The wall configuration can't be found!",
                "CWall::get_MaterialLayerSet - The wall has a wrong configuration type!"),
             P_("Configuration", e, &IZelWall::get_Configuration, "CWall::get_Configuration - The configuration can't be found!",
                "CWall::get_Configuration - The configuration has a wrong configuration type!"),
         };
       }},
      {"roof", [](BuildingWithSink& b) { TwoOfType(b, &BC::NewWallCfg, &BC::NewRoofCfg); },
       [](BuildingWithSink& b, std::vector<ComPtr<IUnknown>>& keep, std::function<void(const char*)>& setType) {
         auto r = Placed<CRoof, IZelRoof>(b);
         keep.emplace_back(r.get());
         IZelRoof* e = r.get();
         setType = [e](const char* type) { ASSERT_EQ(e->put_ConfigType(Bstr(type).get()), S_OK); };
         // The roof has the wall's getters without IsPreFacade.
         return std::vector<Getter>{
             V("ThermalRating", e, &IZelRoof::get_ThermalRating, "CRoof::get_ThermalRating - The roof configuration can't be found!",
               "CRoof::get_ThermalRating - The roof has a wrong configuration type!"),
             V("ThermalRatingFacade", e, &IZelRoof::get_ThermalRatingFacade,
               "CRoof::get_ThermalRatingFacade - The roof configuration can't be found!",
               "CRoof::get_ThermalRatingFacade - The roof has a wrong configuration type!"),
             V("AbsorptionCoefficient", e, &IZelRoof::get_AbsorptionCoefficient,
               "CRoof::get_AbsorptionCoefficient - The roof configuration can't be found!",
               "CRoof::get_AbsorptionCoefficient - The roof has a wrong configuration type!"),
             V("Thickness", e, &IZelRoof::get_Thickness, "CRoof::get_Thickness - The roof configuration can't be found!",
               "CRoof::get_Thickness - The roof has a wrong configuration type!"),
             P_("MaterialLayerSet", e, &IZelRoof::get_MaterialLayerSet,
                "CRoof::get_MaterialLayerSet - The roof configuration can't be found!",
                "CRoof::get_MaterialLayerSet - The roof has a wrong configuration type!"),
             P_("Configuration", e, &IZelRoof::get_Configuration, "CRoof::get_Configuration - The configuration can't be found!",
                "CRoof::get_Configuration - The configuration has a wrong configuration type!"),
         };
       }},
      {"slab floor", [](BuildingWithSink& b) { TwoOfType(b, &BC::NewWallCfg, &BC::NewSlabFloorCfg); },
       [](BuildingWithSink& b, std::vector<ComPtr<IUnknown>>& keep, std::function<void(const char*)>& setType) {
         auto s = Placed<CSlabFloor, IZelSlabFloor>(b);
         keep.emplace_back(s.get());
         IZelSlabFloor* e = s.get();
         setType = [e](const char* type) { ASSERT_EQ(e->put_ConfigType(Bstr(type).get()), S_OK); };
         // The kind is written as two words, "slab floor", while the class name before the colons
         // is one.
         return std::vector<Getter>{
             V("ThermalRating", e, &IZelSlabFloor::get_ThermalRating,
               "CSlabFloor::get_ThermalRating - The slab floor configuration can't be found!",
               "CSlabFloor::get_ThermalRating - The slab floor has a wrong configuration type!"),
             V("ThermalRatingFacade", e, &IZelSlabFloor::get_ThermalRatingFacade,
               "CSlabFloor::get_ThermalRatingFacade - The slab floor configuration can't be found!",
               "CSlabFloor::get_ThermalRatingFacade - The slab floor has a wrong configuration type!"),
             V("AbsorptionCoefficient", e, &IZelSlabFloor::get_AbsorptionCoefficient,
               "CSlabFloor::get_AbsorptionCoefficient - The slab floor configuration can't be found!",
               "CSlabFloor::get_AbsorptionCoefficient - The slab floor has a wrong configuration type!"),
             V("Thickness", e, &IZelSlabFloor::get_Thickness,
               "CSlabFloor::get_Thickness - The slab floor configuration can't be found!",
               "CSlabFloor::get_Thickness - The slab floor has a wrong configuration type!"),
             P_("MaterialLayerSet", e, &IZelSlabFloor::get_MaterialLayerSet,
                "CSlabFloor::get_MaterialLayerSet - The slab floor configuration can't be found!",
                "CSlabFloor::get_MaterialLayerSet - The slab floor has a wrong configuration type!"),
             P_("Configuration", e, &IZelSlabFloor::get_Configuration,
                "CSlabFloor::get_Configuration - The configuration can't be found!",
                "CSlabFloor::get_Configuration - The configuration has a wrong configuration type!"),
         };
       }},
      {"window", [](BuildingWithSink& b) { TwoOfType(b, &BC::NewDoorCfg, &BC::NewWindowCfg); },
       [](BuildingWithSink& b, std::vector<ComPtr<IUnknown>>& keep, std::function<void(const char*)>& setType) {
         auto w = Placed<CWindow, IZelWindow>(b);
         keep.emplace_back(w.get());
         IZelWindow* e = w.get();
         setType = [e](const char* type) { ASSERT_EQ(e->put_ConfigType(Bstr(type).get()), S_OK); };
         // Two of these texts stand out: ShadingProperties writes "Window" with a capital in the
         // first text, and AcousticProperties names the configuration where its neighbours name
         // the window.
         return std::vector<Getter>{
             V("IsPreFacade", e, &IZelWindow::get_IsPreFacade,
               "CWindow::get_IsPreFacade - The element configuration can't be found!",
               "CWindow::get_IsPreFacade - The element has a wrong configuration type!"),
             V("ThermalTransmittanceCoefficient", e, &IZelWindow::get_ThermalTransmittanceCoefficient,
               "CWindow::get_ThermalTransmittanceCoefficient - The window configuration can't be found!",
               "CWindow::get_ThermalTransmittanceCoefficient - The window has a wrong configuration type!"),
             V("Infiltration", e, &IZelWindow::get_Infiltration,
               "CWindow::get_Infiltration - The window configuration can't be found!",
               "CWindow::get_Infiltration - The window has a wrong configuration type!"),
             V("InfiltrationFlow", e, &IZelWindow::get_InfiltrationFlow,
               "CWindow::get_InfiltrationFlow - The window configuration can't be found!",
               "CWindow::get_InfiltrationFlow - The window has a wrong configuration type!"),
             P_("ShadingProperties", e, &IZelWindow::get_ShadingProperties,
                "CWindow::get_ShadingProperties - The Window configuration can't be found!",
                "CWindow::get_ShadingProperties - The window has a wrong configuration type!"),
             P_("GlazingProperties", e, &IZelWindow::get_GlazingProperties,
                "CWindow::get_GlazingProperties - The window configuration can't be found!",
                "CWindow::get_GlazingProperties - The window has a wrong configuration type!"),
             P_("AcousticProperties", e, &IZelWindow::get_AcousticProperties,
                "CWindow::get_AcousticProperties - The configuration can't be found!",
                "CWindow::get_AcousticProperties - The configuration has a wrong configuration type!"),
             P_("Configuration", e, &IZelWindow::get_Configuration,
                "CWindow::get_Configuration - The configuration can't be found!",
                "CWindow::get_Configuration - The configuration has a wrong configuration type!"),
         };
       }},
      {"thermal bridge", [](BuildingWithSink& b) { TwoOfType(b, &BC::NewWallCfg, &BC::NewThermalBridgeCfg); },
       [](BuildingWithSink& b, std::vector<ComPtr<IUnknown>>& keep, std::function<void(const char*)>& setType) {
         auto t = Placed<CThermalBridge, IZelThermalBridge>(b);
         keep.emplace_back(t.get());
         IZelThermalBridge* e = t.get();
         setType = [e](const char* type) { ASSERT_EQ(e->put_ConfigType(Bstr(type).get()), S_OK); };
         // LossCoefficient mixes two wordings: the configuration in the first text, the element in
         // the second.
         return std::vector<Getter>{
             V("LossCoefficient", e, &IZelThermalBridge::get_LossCoefficient,
               "CThermalBridge::get_LossCoefficient - The configuration can't be found!",
               "CThermalBridge::get_LossCoefficient - The element has a wrong configuration type!"),
             P_("Configuration", e, &IZelThermalBridge::get_Configuration,
                "CThermalBridge::get_Configuration - The configuration can't be found!",
                "CThermalBridge::get_Configuration - The configuration has a wrong configuration type!"),
         };
       }},
  };
  // Each kind gets its own building, so "T1" refers to just the two configurations made for it.
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    BuildingWithSink b;
    kind.configurations(b);
    std::vector<ComPtr<IUnknown>> keep;
    std::function<void(const char*)> setType;
    const std::vector<Getter> calls = kind.calls(b, keep, setType);
    // "NONE" is the type of no configuration and gives the notFound texts; "T1" finds the other
    // kind first and gives the wrongType texts. The same element serves both, as only its type
    // changes.
    for (const char* type : {"NONE", "T1"}) {
      setType(type);
      for (const Getter& c : calls) {
        SCOPED_TRACE(std::string(c.member) + " " + type);
        bool untouched = false;
        // string_view makes this a comparison of characters; comparing the two const char pointers
        // would compare addresses.
        EXPECT_EQ(ErrorOf(c.call(untouched)), std::string_view(type) == "NONE" ? c.notFound : c.wrongType);
        EXPECT_TRUE(untouched);
      }
    }
  }
  // These failures are told through the error text alone; none of them writes a log line.
  EXPECT_TRUE(log.lines().empty());
}

// ------------------------------------------------------------ fallbacks
TEST(QuadrelEnvelopeElement, DescriptionFallsBackToAnyKindsConfiguration) {
  BuildingWithSink b;
  ComPtr<IZelRoofCfg> roofCfg;
  // The only configuration of type D1 is a roof's, while the elements under test are a wall and a
  // thermal bridge. The texts must therefore be found by type alone, in contrast to the getters
  // above, which insist on their own kind.
  ASSERT_EQ(b.cfg()->NewRoofCfg(Bstr("D1").get(), &roofCfg), S_OK);
  ASSERT_EQ(roofCfg->put_Description(Bstr("Dach").get()), S_OK);
  struct Kind {
    const char* name;
    ComPtr<IDispatch> element;
    // Description belongs to two different interfaces here, so the calls are wrapped to let one
    // loop drive both.
    std::function<HRESULT(BSTR*)> get;
    std::function<HRESULT(BSTR)> put;
  };
  auto wall = Placed<CWall, IZelWall>(b, "D1");
  auto bridge = Placed<CThermalBridge, IZelThermalBridge>(b, "D1");
  const std::vector<Kind> kinds = {
      {"wall", nullptr, [&](BSTR* p) { return wall->get_Description(p); },
       [&](BSTR t) { return wall->put_Description(t); }},
      {"thermal bridge", nullptr, [&](BSTR* p) { return bridge->get_Description(p); },
       [&](BSTR t) { return bridge->put_Description(t); }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    // First reading: the element has no text of its own yet, so the configuration's shows through.
    Bstr text;
    ASSERT_EQ(k.get(&text), S_OK);
    EXPECT_EQ(text.str(), "Dach");  // the roof configuration's, whatever the kind
    // From here to the end of the loop body the sink collects both puts, so the later size of 1
    // means that the second put added nothing.
    b.sink->seen.clear();
    ASSERT_EQ(k.put(Bstr("Eigen").get()), S_OK);
    EXPECT_EQ(b.sink->seen, std::vector<std::string>{"mark 2"});
    ASSERT_EQ(k.get(&text), S_OK);
    EXPECT_EQ(text.str(), "Eigen");
    ASSERT_EQ(k.put(Bstr("Dach").get()), S_OK);  // equal to the configuration's: own text emptied, no mark
    EXPECT_EQ(b.sink->seen.size(), 1u);
    ASSERT_EQ(k.get(&text), S_OK);
    EXPECT_EQ(text.str(), "Dach");
  }
  // No configuration of the type: S_OK and the out value as it was.
  ASSERT_EQ(wall->put_ConfigType(Bstr("NONE").get()), S_OK);
  // A plain BSTR is used because the address is invented; a Bstr would try to free it.
  BSTR untouched = reinterpret_cast<BSTR>(std::uintptr_t{0x10});
  EXPECT_EQ(wall->get_Description(&untouched), S_OK);
  EXPECT_EQ(untouched, reinterpret_cast<BSTR>(std::uintptr_t{0x10}));
  // AdjacentTo follows the same rule: with no configuration of the type it succeeds and leaves the
  // out value alone.
  EXPECT_EQ(wall->get_AdjacentTo(&untouched), S_OK);
  EXPECT_EQ(untouched, reinterpret_cast<BSTR>(std::uintptr_t{0x10}));
  EXPECT_EQ(wall->get_AdjacentTo(nullptr), E_POINTER);

  // The bridge still has type D1, so it sees the new text of the roof configuration, although the
  // wall was moved to "NONE" above.
  ASSERT_EQ(roofCfg->put_AdjacentTo(Bstr("Erdreich").get()), S_OK);
  Bstr adjacent;
  ASSERT_EQ(bridge->get_AdjacentTo(&adjacent), S_OK);
  EXPECT_EQ(adjacent.str(), "Erdreich");
}

// ------------------------------------------------------------ ConfigType
TEST(QuadrelEnvelopeElement, ConfigTypeFollowsTheGroundRuleMarksAndFires) {
  // The steps run on one wall, so what a step must report depends on the type left by the step
  // before.
  BuildingWithSink b;
  auto wall = Placed<CWall, IZelWall>(b);
  // The type to set, the ground flag expected afterwards, and the marks and events the change must
  // cause.
  struct Step {
    const char* type;
    bool ground;
    std::vector<std::string> seen;
  };
  const std::vector<std::string> changed = {"mark 2", "element change"};
  // The second XAE1 equals the stored type and must report nothing, yet the flag stays set. "ae1"
  // clears it, because lower case doesn't match; "AE" alone sets it again, and "AW1" clears it. So
  // the flag is worked out anew at each change, in both directions.
  const Step steps[] = {{"XAE1", true, changed}, {"XAE1", true, {}}, {"ae1", false, changed}, {"AE", true, changed},
                        {"AW1", false, changed}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.type);
    b.sink->seen.clear();
    ASSERT_EQ(wall->put_ConfigType(Bstr(s.type).get()), S_OK);
    EXPECT_EQ(b.sink->seen, s.seen);
    Variant ground;
    ASSERT_EQ(wall->get_IsAdjacentToGround(&ground), S_OK);
    // Compared with VARIANT_FALSE to get a C++ bool, since VARIANT_TRUE is -1.
    EXPECT_EQ(ground.boolVal != VARIANT_FALSE, s.ground);
  }
  // The roof has no ground rule; the thermal bridge fires nothing.
  auto roof = Placed<CRoof, IZelRoof>(b);
  b.sink->seen.clear();
  // The same type that set the wall's flag; for the roof only the mark and the event are expected.
  ASSERT_EQ(roof->put_ConfigType(Bstr("XAE1").get()), S_OK);
  EXPECT_EQ(b.sink->seen, changed);
  auto bridge = Placed<CThermalBridge, IZelThermalBridge>(b);
  b.sink->seen.clear();
  ASSERT_EQ(bridge->put_ConfigType(Bstr("WB1").get()), S_OK);
  EXPECT_EQ(b.sink->seen, std::vector<std::string>{"mark 2"});

  // Without a building configuration the text is stored, nothing told.
  auto loose = qt::Make<CWall, IZelWall>();
  ASSERT_EQ(loose->put_ConfigType(Bstr("AE1").get()), S_OK);
  Bstr type;
  ASSERT_EQ(loose->get_ConfigType(&type), S_OK);
  EXPECT_EQ(type.str(), "AE1");
  Variant value;
  // Reading through without a building configuration gives the same text as an unknown type.
  EXPECT_EQ(ErrorOf(loose->get_ThermalRating(&value)), "CWall::get_ThermalRating - The wall configuration can't be found!");
}

// ------------------------------------------------------------ numbers
TEST(QuadrelEnvelopeElement, NumbersCompareExactlyAndAnglesTruncate) {
  // Checks when a number counts as changed: a put marks the building only if the stored value
  // really becomes another one.
  BuildingWithSink b;
  auto window = Placed<CWindow, IZelWindow>(b);
  using Put = HRESULT (IZelWindow::*)(VARIANT);
  using Get = HRESULT (IZelWindow::*)(VARIANT*);
  // The puts and gets are listed as member pointers, so the seven quantities share one sequence of
  // checks.
  const std::pair<Put, Get> numbers[] = {
      {&IZelWindow::put_AreaQuantity, &IZelWindow::get_AreaQuantity},
      {&IZelWindow::put_VolumeQuantity, &IZelWindow::get_VolumeQuantity},
      {&IZelWindow::put_WeightQuantity, &IZelWindow::get_WeightQuantity},
      {&IZelWindow::put_LengthQuantity, &IZelWindow::get_LengthQuantity},
      {&IZelWindow::put_HeightQuantity, &IZelWindow::get_HeightQuantity},
      {&IZelWindow::put_bu, &IZelWindow::get_bu},
      {&IZelWindow::put_Fx, &IZelWindow::get_Fx},
  };
  for (auto [put, get] : numbers) {
    const auto getter = get;  // clang 14 captures no structured binding
    b.sink->seen.clear();
    // Four puts, two marks. 1.5 is new and marks; 1.5 again doesn't; the next double above 1.5
    // does, so no tolerance is applied; NaN is accepted with S_OK but neither marks nor replaces
    // the stored value.
    ASSERT_EQ((window.get()->*put)(Variant(1.5)), S_OK);
    ASSERT_EQ((window.get()->*put)(Variant(1.5)), S_OK);
    ASSERT_EQ((window.get()->*put)(Variant(std::nextafter(1.5, 2.0))), S_OK);
    ASSERT_EQ((window.get()->*put)(Variant(std::nan(""))), S_OK);
    EXPECT_EQ(b.sink->seen, (std::vector<std::string>{"mark 2", "mark 2"}));
    // Shows that the NaN put left the value before it in place.
    EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return (window.get()->*getter)(v); }), std::nextafter(1.5, 2.0));
    // A text that is no number is refused by its type, unlike NaN, which passes with S_OK.
    EXPECT_EQ((window.get()->*put)(Variant("x")), DISP_E_TYPEMISMATCH);
  }
  // The angle given and the whole number expected back.
  struct Angle {
    double put;
    LONG stored;
  };
  // The fraction is cut off towards zero: 90.7 gives 90 and -45.9 gives -45. Rounding would give
  // 91 and -46.
  for (const Angle a : {Angle{90.7, 90}, Angle{-45.9, -45}, Angle{45.9, 45}}) {
    ASSERT_EQ(window->put_Azimuth(Variant(a.put)), S_OK);
    ASSERT_EQ(window->put_Inclination(Variant(a.put)), S_OK);
    Variant azimuth, inclination;
    ASSERT_EQ(window->get_Azimuth(&azimuth), S_OK);
    ASSERT_EQ(window->get_Inclination(&inclination), S_OK);
    // The angle comes back as a long and not as the double that was put.
    EXPECT_EQ(azimuth.vt, VT_I4);
    EXPECT_EQ(azimuth.lVal, a.stored) << a.put;
    EXPECT_EQ(inclination.lVal, a.stored) << a.put;
  }
  // The last angle above left 45 stored, which the next put relies on. Of the seven puts below
  // just two mark: the first Direction and the first SymbolType. Their repetitions change nothing,
  // and Name and ExternalId are stored without a mark.
  b.sink->seen.clear();
  ASSERT_EQ(window->put_Azimuth(Variant(45.2)), S_OK);  // truncates to the stored 45: nothing
  ASSERT_EQ(window->put_Direction(Variant(LONG{3})), S_OK);
  ASSERT_EQ(window->put_Direction(Variant(LONG{3})), S_OK);
  ASSERT_EQ(window->put_SymbolType(Bstr("Dreh").get()), S_OK);
  ASSERT_EQ(window->put_SymbolType(Bstr("Dreh").get()), S_OK);
  ASSERT_EQ(window->put_Name(Bstr("F").get()), S_OK);
  ASSERT_EQ(window->put_ExternalId(Bstr("x-1").get()), S_OK);
  EXPECT_EQ(b.sink->seen, (std::vector<std::string>{"mark 2", "mark 2"}));
}

TEST(QuadrelEnvelopeElement, LengthAndHeightFallBackToTheRepresentation) {
  BuildingWithSink b;
  auto wall = Placed<CWall, IZelWall>(b);
  // Nothing stored and no representation: the answer is 0 and no error.
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return wall->get_LengthQuantity(v); }), 0.0);
  ComPtr<IUnknown> item;
  ASSERT_EQ(wall->NewGeometricRepresentation(Bstr("BoundingBox").get(), &item), S_OK);
  ComPtr<IZelBoundingBox> box;
  ASSERT_EQ(item.As(&box), S_OK);
  // X is 3.0 and Y is 5.0, and the length must be 5.0; the height comes from Z. The order of the
  // values makes sure that a length taken simply from X would fail.
  box->put_XDim(Variant(3.0));
  box->put_YDim(Variant(5.0));
  box->put_ZDim(Variant(0.2));
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return wall->get_LengthQuantity(v); }), 5.0);
  // Compared with a small tolerance, unlike the length, whose values here are whole numbers.
  EXPECT_NEAR(qt::ValueOf([&](VARIANT* v) { return wall->get_HeightQuantity(v); }), 0.2, 1e-6);
  // The put itself succeeds. The rule sits in the getter, which uses the stored value only when it
  // is above 0.
  ASSERT_EQ(wall->put_LengthQuantity(Variant(-1.0)), S_OK);  // not above 0: still the box's
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return wall->get_LengthQuantity(v); }), 5.0);
  // A stored length above 0 takes precedence over the box's 5.0.
  ASSERT_EQ(wall->put_LengthQuantity(Variant(2.0)), S_OK);
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return wall->get_LengthQuantity(v); }), 2.0);
  // A new placement lets the old one go first.
  ComPtr<IZelPlacement> p1, p2;
  ASSERT_EQ(wall->NewPlacement(&p1), S_OK);
  ASSERT_EQ(wall->NewPlacement(&p2), S_OK);
  EXPECT_NE(p1.get(), p2.get());
  // Release answers the count that is left, so adding one reference and releasing it reads the
  // count without changing it.
  p1->AddRef();
  EXPECT_EQ(p1->Release(), 1u);  // only ours is left
  EXPECT_EQ(wall->NewPlacement(nullptr), E_POINTER);
  // The thermal bridge's length is its stored value only.
  auto bridge = Placed<CThermalBridge, IZelThermalBridge>(b);
  // Nothing is stored and no box is asked, so the length is 0.
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return bridge->get_LengthQuantity(v); }), 0.0);
}

// ------------------------------------------------------------ configuration values through the element
TEST(QuadrelEnvelopeElement, ReadThroughGivesTheConfigurationsValues) {
  BuildingWithSink b;
  ComPtr<IZelWallCfg> cfg;
  ASSERT_EQ(b.cfg()->NewWallCfg(Bstr("AW1").get(), &cfg), S_OK);
  // The value is set on the configuration after the type was given, and the wall made later must
  // find it through its type.
  ASSERT_EQ(cfg->put_ThermalRating(Variant(0.28)), S_OK);
  ComPtr<IZelMaterialLayerSet> set;
  ASSERT_EQ(cfg->get_MaterialLayerSet(&set), S_OK);
  ComPtr<IZelMaterialLayer> a, c;
  ASSERT_EQ(set->NewMaterialLayer(Bstr("a").get(), &a), S_OK);
  ASSERT_EQ(set->NewMaterialLayer(Bstr("c").get(), &c), S_OK);
  // Two layers with different thicknesses, so that the sum can't be mistaken for either of them.
  ASSERT_EQ(a->put_Thickness(Variant(0.1)), S_OK);
  ASSERT_EQ(c->put_Thickness(Variant(0.24)), S_OK);
  auto wall = Placed<CWall, IZelWall>(b, "AW1");
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return wall->get_ThermalRating(v); }), 0.28);
  // The expected value is written as the sum and not as 0.34, because the comparison is exact and
  // adding doubles may round differently from the literal.
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return wall->get_Thickness(v); }), 0.1 + 0.24);
  ComPtr<IZelMaterialLayerSet> through;
  ASSERT_EQ(wall->get_MaterialLayerSet(&through), S_OK);
  // The same object, not an equal copy: what a client changes in the layers through one wall holds
  // for the configuration itself. The configuration below is compared by pointer for the same
  // reason.
  EXPECT_EQ(through.get(), set.get());
  ComPtr<IZelWallCfg> same;
  ASSERT_EQ(wall->get_Configuration(&same), S_OK);
  EXPECT_EQ(same.get(), cfg.get());
  Variant prefacade;
  ASSERT_EQ(wall->get_IsPreFacade(&prefacade), S_OK);
  EXPECT_EQ(prefacade.vt, VT_BOOL);
  // A missing out pointer is answered by its own result, even though the configuration would be
  // found.
  EXPECT_EQ(wall->get_ThermalRating(nullptr), E_POINTER);

  ComPtr<IZelThermalBridgeCfg> bridgeCfg;
  ASSERT_EQ(b.cfg()->NewThermalBridgeCfg(Bstr("WB1").get(), &bridgeCfg), S_OK);
  ASSERT_EQ(bridgeCfg->put_LossCoefficient(Variant(0.12)), S_OK);
  // The bridge reads its own kind of configuration from the same building.
  auto bridge = Placed<CThermalBridge, IZelThermalBridge>(b, "WB1");
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return bridge->get_LossCoefficient(v); }), 0.12);
}

TEST(QuadrelEnvelopeElement, WindowsOfOneTypeShareTheConfigurationsPropertyObjects) {
  BuildingWithSink b;
  ComPtr<IZelWindowCfg> cfg;
  ASSERT_EQ(b.cfg()->NewWindowCfg(Bstr("F1").get(), &cfg), S_OK);
  // Two windows with the same type and no values of their own; whatever objects they answer must
  // come from the configuration.
  auto first = Placed<CWindow, IZelWindow>(b, "F1");
  auto second = Placed<CWindow, IZelWindow>(b, "F1");
  ComPtr<IZelShadingProperties> s1, s2;
  ComPtr<IZelGlazingProperties> g1, g2;
  ComPtr<IZelAcousticProperties> a1, a2;
  ASSERT_EQ(first->get_ShadingProperties(&s1), S_OK);
  ASSERT_EQ(second->get_ShadingProperties(&s2), S_OK);
  ASSERT_EQ(first->get_GlazingProperties(&g1), S_OK);
  ASSERT_EQ(second->get_GlazingProperties(&g2), S_OK);
  ASSERT_EQ(first->get_AcousticProperties(&a1), S_OK);
  ASSERT_EQ(second->get_AcousticProperties(&a2), S_OK);
  // Without this check the comparison of the pair would also pass for two null pointers.
  EXPECT_NE(s1.get(), nullptr);
  EXPECT_EQ(s1.get(), s2.get());
  EXPECT_EQ(g1.get(), g2.get());
  EXPECT_EQ(a1.get(), a2.get());
  // A configuration read without SHADINGPROPERTIES keeps its constructor's.
  auto* impl = static_cast<quadrel::CWindowCfg*>(cfg.get());
  // The object itself is remembered, so reading may neither replace it nor drop it when its
  // element is absent from the text.
  quadrel::CShadingProperties* before = impl->shading();
  qt::ReadAndWrite(*impl, "WINDOWCFG", "<WINDOWCFG ID=\"c\"><CONFIGTYPE>F1</CONFIGTYPE></WINDOWCFG>");
  EXPECT_EQ(impl->shading(), before);
}

// ------------------------------------------------------------ copies
// The references a copy carries: counted by releasing it under ASan.
TEST(QuadrelEnvelopeElement, CopiesCarryTheirKindsReferences) {
  // A copy starts with as many references as it will have holders, so the number depends on the
  // kind and its flags. Whoever takes a copy must release exactly that many.
  BuildingWithSink b;
  struct Copy {
    const char* name;
    // Returns a plain pointer on purpose: a ComPtr would take part in the count that the test
    // wants to read.
    std::function<IUnknown*()> make;  // the copy with the references it carries
    ULONG references;
  };
  // The source wall ends with this lambda while its copy lives on, so the copy can't depend on it.
  // The cast through IZelWall chooses the interface whose IUnknown is returned.
  auto wall = [&](bool external, bool adjacent) {
    auto w = Placed<CWall, IZelWall>(b, "AW1");
    auto* impl = static_cast<CWall*>(w.get());
    impl->m_IsExternalWall = external;
    impl->m_IsAdjacentToOtherSpace = adjacent;
    impl->value_AreaQuantity() = 7.5;
    impl->set_ExternalId("x");
    return static_cast<IUnknown*>(static_cast<IZelWall*>(CWall::clone(*impl)));
  };
  // A wall carries two references only when it adjoins another space; an internal wall has one.
  // For the slab floor, the window and the thermal bridge the internal form has two, and a newly
  // made one is internal because its flag starts as false. The roof has one.
  const std::vector<Copy> copies = {
      {"adjacent wall", [&] { return wall(false, true); }, 2},
      {"external wall", [&] { return wall(true, false); }, 1},
      {"internal wall", [&] { return wall(false, false); }, 1},
      {"roof", [&] { auto r = Placed<CRoof, IZelRoof>(b); return static_cast<IUnknown*>(static_cast<IZelRoof*>(CRoof::clone(*static_cast<CRoof*>(r.get())))); }, 1},
      {"internal slab floor", [&] { auto s = Placed<CSlabFloor, IZelSlabFloor>(b); return static_cast<IUnknown*>(static_cast<IZelSlabFloor*>(CSlabFloor::clone(*static_cast<CSlabFloor*>(s.get())))); }, 2},
      {"internal window", [&] { auto w = Placed<CWindow, IZelWindow>(b); return static_cast<IUnknown*>(static_cast<IZelWindow*>(CWindow::clone(*static_cast<CWindow*>(w.get())))); }, 2},
      {"internal thermal bridge", [&] { auto t = Placed<CThermalBridge, IZelThermalBridge>(b); return static_cast<IUnknown*>(static_cast<IZelThermalBridge*>(CThermalBridge::clone(*static_cast<CThermalBridge*>(t.get())))); }, 2},
  };
  for (const Copy& c : copies) {
    SCOPED_TRACE(c.name);
    // No ComPtr here, since the loop below gives back every reference itself.
    IUnknown* copy = c.make();
    ASSERT_NE(copy, nullptr);
    // Each Release answers the count left; the last one ends the object.
    for (ULONG left = c.references; left > 0; --left) EXPECT_EQ(copy->Release(), left - 1);
  }
  // A copy has the values and ExternalId but its own GlobalId.
  auto source = Placed<CWall, IZelWall>(b, "AW1");
  auto* impl = static_cast<CWall*>(source.get());
  impl->value_AreaQuantity() = 7.5;
  impl->set_ExternalId("x");
  ComPtr<IZelWall> copy;
  // Attach takes over one reference without adding any. That fits because this wall isn't
  // adjacent, so its copy carries exactly one.
  copy.Attach(static_cast<IZelWall*>(CWall::clone(*impl)));
  auto* copyImpl = static_cast<CWall*>(copy.get());
  EXPECT_EQ(copyImpl->value_AreaQuantity().get(), 7.5);
  // The qualified name selects the implementation's getter, which returns the value, and not the
  // COM method of the same name with an out parameter.
  EXPECT_EQ(copyImpl->quadrel::CRootImpl::get_ExternalId().get(), "x");
  EXPECT_NE(copyImpl->quadrel::CRootImpl::get_GlobalId().get(), impl->quadrel::CRootImpl::get_GlobalId().get());
  // A copy belongs to no building until it is placed in one, so it can't mark that building or
  // read through its configurations before that.
  EXPECT_EQ(copyImpl->get_BuildingCfg(), nullptr);
}

// ------------------------------------------------------------ openings
// A door for the opening tests: an element of the kind "Door" (its COM
// class comes with the building's elements).
class TestDoor : public quadrel::CEnvelopeElement<TestDoor, quadrel::CDoorImpl, ZelDoor, IZelElement,
                                                  quadrel::CDoorCfg, IZelDoorCfg> {
 public:
  static constexpr const char* kClassName = "CDoor";
  static constexpr const char* kElementKind = "Door";
  static constexpr bool kGroundRule = false, kConfigTypeEvent = true, kGeometry = false, kHoldsOpenings = false;
  // A fixed text, whatever the door's m_IsExterior holds; the opening test doesn't write the door.
  static std::string typeAttribute(const quadrel::CDoorImpl&) { return "EXTERNAL"; }
  // One reference for a copy, without looking at the flags as the window does.
  static int copyReferences(const quadrel::CDoorImpl&) { return 1; }
};

// Goes through the life of a host relationship: adding, adding again, refusing, looking back from
// the window, removing by id, and the end of the host.
TEST(QuadrelEnvelopeElement, WallsAndRoofsHoldWindowsAndDoorsOnce) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  BuildingWithSink b;
  auto wall = Placed<CWall, IZelWall>(b);
  auto* host = static_cast<CWall*>(wall.get());
  auto window = Placed<CWindow, IZelWindow>(b);
  // The door is made without a building configuration, and the wall must take it all the same.
  auto door = qt::Make<TestDoor, IZelElement>();
  auto slab = Placed<CSlabFloor, IZelSlabFloor>(b);
  auto* windowImpl = static_cast<CWindow*>(window.get());

  EXPECT_TRUE(host->addElement(windowImpl));
  EXPECT_TRUE(host->addElement(static_cast<TestDoor*>(door.get())));
  EXPECT_TRUE(host->addElement(windowImpl));  // already related: no second relationship
  EXPECT_EQ(host->openingCount(), 2u);
  // Refused by kind: the slab floor is an envelope element too, but no opening. The result is
  // false, with a log line and no relationship.
  EXPECT_FALSE(host->addElement(static_cast<CSlabFloor*>(slab.get())));
  EXPECT_EQ(host->openingCount(), 2u);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CWall::addElement - unknown Bbuilding element"});

  // The window knows its host.
  Variant related;
  ASSERT_EQ(window->IsRelated(&related), S_OK);
  EXPECT_EQ(related.boolVal, VARIANT_TRUE);
  ComPtr<IUnknown> hostBack;
  ASSERT_EQ(window->get_RelatedElement(&hostBack), S_OK);
  // Compared through the object's IUnknown, as COM identity requires: pointers to different
  // interfaces of one object may differ.
  EXPECT_EQ(hostBack.get(), com::detail::DefaultUnknown(host));

  auto roof = Placed<CRoof, IZelRoof>(b);
  EXPECT_FALSE(static_cast<CRoof*>(roof.get())->addElement(static_cast<CSlabFloor*>(slab.get())));
  // The roof applies the same rule and puts its own class name into the line.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CRoof::addElement - unknown Bbuilding element"});

  // Each relationship holds one reference: the window keeps one of ours and
  // one of the wall's; the wall's release gives the wall's back once.
  IZelWindow* raw = window.get();
  raw->AddRef();
  EXPECT_EQ(raw->Release(), 2u);
  // Removal goes by GlobalId; an id that isn't related answers false and changes nothing else that
  // is checked here.
  EXPECT_TRUE(host->removeElement(static_cast<TestDoor*>(door.get())->quadrel::CRootImpl::get_GlobalId().get()));
  EXPECT_FALSE(host->removeElement("none"));
  // hostBack still holds a reference to the wall. It has to go first, or the reset below would not
  // end the host.
  hostBack.reset();
  // The wall can end although the window still points back to it, so the way back holds no counted
  // reference. Ending the host must therefore clear that pointer, and host itself must not be used
  // from here on.
  wall.reset();  // the host ends
  raw->AddRef();
  EXPECT_EQ(raw->Release(), 1u);
  Variant noHost;
  ASSERT_EQ(window->IsRelated(&noHost), S_OK);
  EXPECT_EQ(noHost.boolVal, VARIANT_FALSE);
  ComPtr<IUnknown> none;
  // IsRelated answers the missing host with FALSE, while asking for the element itself is a
  // failure.
  EXPECT_EQ(window->get_RelatedElement(&none), E_FAIL);
}

// ------------------------------------------------------------ by ProgID
TEST(QuadrelEnvelopeElement, EveryClassByProgIdAndMembersByDispid) {
  // Registers the library first, because the ProgIDs below are looked up in the registration this
  // leaves behind. If it fails, the rest has no meaning, hence ASSERT.
  ASSERT_EQ(testsupport::RunRegsvr({HM_QUADREL_PATH}, HM_TEST_BINARY_DIR), 0);
  struct ByName {
    const char* progId;
    // The dispid of Name; 0 means that Name isn't tried for this class, which then is only created
    // and released.
    DISPID nameId;
  };
  // The prefix is written in three ways, QUADREL, Quadrel and quadrel, and each entry keeps its
  // own spelling.
  const ByName classes[] = {{"QUADREL.Wall.1", 2},       {"QUADREL.Roof.1", 2},     {"QUADREL.SlabFloor.1", 2},
                            {"QUADREL.Window.1", 2},     {"Quadrel.ThermalBridge.1", 2},
                            {"QUADREL.BuildingElement.1", 2}, {"QUADREL.WindowCfg.1", 0},
                            {"quadrel.ShadingProperties.1", 2}, {"QUADREL.DataSourceSet.1", 0}};
  for (const ByName& c : classes) {
    SCOPED_TRACE(c.progId);
    CLSID clsid{};
    ASSERT_EQ(com::ClsidFromProgId(c.progId, clsid), S_OK);
    IDispatch* d = nullptr;
    // The 1 is CLSCTX_INPROC_SERVER: the object is created in this process. IDispatch is asked for
    // directly, since the calls below go by dispid.
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, 1, IDispatch::iid, reinterpret_cast<void**>(&d)), S_OK);
    ASSERT_NE(d, nullptr);
    if (c.nameId != 0) {
      // Name by its dispid: put, then get.
      Variant name("Nord");
      // Automation requires the new value of a property put to be passed as a named argument with
      // this special id, so both counts in DISPPARAMS are 1.
      DISPID named = DISPID_PROPERTYPUT;
      DISPPARAMS put{&name, &named, 1, 1};
      EXPECT_EQ(d->Invoke(c.nameId, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
      DISPPARAMS none{nullptr, nullptr, 0, 0};
      Variant back;
      EXPECT_EQ(d->Invoke(c.nameId, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &back, nullptr, nullptr), S_OK);
      EXPECT_EQ(back.str(), "Nord");
    }
    // d is a plain pointer, so the reference from CoCreateInstance is given back by hand.
    d->Release();
  }
}

TEST(QuadrelEnvelopeElement, DispidsOfTheKindsMembers) {
  // A member name with the number it must have. The object pointer is borrowed from the ComPtrs
  // below, which outlive the table.
  struct Member {
    IDispatch* object;
    const char* name;
    DISPID id;
  };
  auto wall = qt::Make<CWall, IZelWall>();
  auto roof = qt::Make<CRoof, IZelRoof>();
  auto slab = qt::Make<CSlabFloor, IZelSlabFloor>();
  auto window = qt::Make<CWindow, IZelWindow>();
  auto bridge = qt::Make<CThermalBridge, IZelThermalBridge>();
  auto generic = qt::Make<quadrel::CBuildingElement, IZelBuildingElement>();
  // Clients that bind early or store dispids call by these numbers, so they have to stay as they
  // are. They belong to the interface and not to the name: AdjacentTo is 32 on the wall, 27 on the
  // roof, 26 on the slab floor and 9 on the thermal bridge.
  const Member members[] = {
      {wall.get(), "IsExternalWall", 10},   {wall.get(), "ConfigType", 12},       {wall.get(), "ElementRelationships", 20},
      {wall.get(), "SpecialType", 25},      {wall.get(), "ThicknessRatio", 29},   {wall.get(), "AdjacentTo", 32},
      {roof.get(), "TotalRoofSurfaceArea", 10}, {roof.get(), "MaterialLayerSet", 17}, {roof.get(), "ElementRelationships", 18},
      {roof.get(), "AdjacentTo", 27},
      {slab.get(), "IsExternalSlabFloor", 11}, {slab.get(), "Thickness", 18},     {slab.get(), "AdjacentTo", 26},
      {window.get(), "IsExterior", 9},      {window.get(), "IsRelated", 21},      {window.get(), "Direction", 25},
      {window.get(), "ExternalId", 33},     {bridge.get(), "IsExternalBridge", 4}, {bridge.get(), "LossCoefficient", 6},
      {bridge.get(), "AdjacentTo", 9},      {generic.get(), "ConfigType", 9},     {generic.get(), "HeightQuantity", 10},
  };
  for (const Member& m : members) {
    Bstr name(m.name);
    OLECHAR* names[] = {name.get()};
    // None of the expected ids is 0, so a lookup that writes nothing also fails the comparison
    // below.
    DISPID id = 0;
    const HRESULT h = m.object->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
    EXPECT_EQ(h, S_OK) << m.name;
    EXPECT_EQ(id, m.id) << m.name;
  }
  // The generic element stores without marks: Azimuth truncates.
  auto* g = generic.get();
  ASSERT_EQ(g->put_Azimuth(Variant(-45.9)), S_OK);
  Variant azimuth;
  ASSERT_EQ(g->get_Azimuth(&azimuth), S_OK);
  // Cut off towards zero as for the window, so -45 and not -46.
  EXPECT_EQ(azimuth.lVal, -45);
}

// ------------------------------------------------------------ the building configuration's hooks
// Elements in the building's list block the deletion of their own kind's
// configuration only, and their stored areas add up in CountCfgArea.
TEST(QuadrelEnvelopeElement, BuildingElementsBlockTheirConfigurationAndCountTheirArea) {
  // Works on the building's list directly, without its factories, so what the building
  // configuration asks of the listed elements is tested alone.
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  BuildingWithSink b;
  ComPtr<IZelWallCfg> wallCfg;
  ComPtr<IZelRoofCfg> roofCfg;
  ASSERT_EQ(b.cfg()->NewWallCfg(Bstr("AW1").get(), &wallCfg), S_OK);
  ASSERT_EQ(b.cfg()->NewRoofCfg(Bstr("AW2").get(), &roofCfg), S_OK);
  auto first = Placed<CWall, IZelWall>(b, "AW1");
  auto second = Placed<CWall, IZelWall>(b, "AW1");
  auto window = Placed<CWindow, IZelWindow>(b, "AW2");  // a window typed like the roof configuration
  ASSERT_EQ(first->put_AreaQuantity(Variant(12.5)), S_OK);
  ASSERT_EQ(second->put_AreaQuantity(Variant(2.25)), S_OK);
  ASSERT_EQ(window->put_AreaQuantity(Variant(1.5)), S_OK);
  // The list takes implementation pointers, so the elements are entered by hand here; Placed
  // doesn't do it.
  auto& elements = b.impl()->buildingElements();
  elements.push_back(static_cast<CWall*>(first.get()));
  elements.push_back(static_cast<CWall*>(second.get()));
  elements.push_back(static_cast<CWindow*>(window.get()));

  struct Area {
    const char* type;
    double area;
  };
  // AW1 takes both walls: 12.5 + 2.25 = 14.75. "AW" also takes the window typed AW2: 14.75 + 1.5 =
  // 16.25. So a shorter text can cover several types, and the kind plays no part, yet the single
  // letter "A" gives 0.
  for (const Area a : {Area{"AW1", 14.75}, Area{"AW", 16.25}, Area{"A", 0.0}, Area{"AW2", 1.5}}) {
    Variant area;
    ASSERT_EQ(b.cfg()->CountCfgArea(Bstr(a.type).get(), &area), S_OK);
    EXPECT_EQ(area.dblVal, a.area) << a.type;
  }

  // Drops earlier lines, so that the comparison below sees the refused delete alone.
  log.lines();
  Variant deleted;
  // Two walls use the type, but the refusal is expected as one line and not one for each wall.
  ASSERT_EQ(b.cfg()->DeleteWallCfg(wallCfg.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "4 CBuildingCfg::DeleteWallCfg - A given config type is used by a wall and therefore "
                             "can't be deleted."});
  ASSERT_EQ(b.cfg()->DeleteRoofCfg(roofCfg.get(), &deleted), S_OK);  // only a window has its type
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The ComPtrs above were declared after b and therefore end before it. Emptying the list while
  // the elements are still alive keeps the building from holding pointers to ended ones.
  elements.clear();
}

}  // namespace
