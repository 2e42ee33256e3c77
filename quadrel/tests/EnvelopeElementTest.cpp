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
  auto e = qt::Make<T, I>();
  auto* impl = static_cast<T*>(e.get());
  impl->set_BuildingCfg(b.impl()->buildingCfg());
  impl->value_ConfigType() = std::string(configType);
  return e;
}

std::string ErrorOf(HRESULT h) {
  EXPECT_EQ(h, DISP_E_EXCEPTION);
  return qt::TakeErrorDescription();
}

// ------------------------------------------------------------ XML
struct XmlCase {
  const char* name;
  const char* tag;
  std::function<quadrel::CRootImpl*(BuildingWithSink&, ComPtr<IUnknown>&)> make;
  std::string fixture;
};

template <class T, class I>
quadrel::CRootImpl* MakeFilled(BuildingWithSink& b, ComPtr<IUnknown>& keep, std::function<void(T&)> fill) {
  ComPtr<I> e = Placed<T, I>(b, "X1");
  auto* impl = static_cast<T*>(e.get());
  impl->value_AreaQuantity() = 12.5;
  impl->value_Azimuth() = -45;
  impl->set_Name("E");
  fill(*impl);
  keep.Attach(static_cast<IUnknown*>(e.Detach()));
  return impl;
}

const char* const kValues =
    "\t<AREAQUANTITY>12.5</AREAQUANTITY>\n\t<LENGTHQUANTITY>0</LENGTHQUANTITY>\n"
    "\t<HEIGHTQUANTITY>0</HEIGHTQUANTITY>\n\t<VOLUMEQUANTITY>0</VOLUMEQUANTITY>\n"
    "\t<WEIGHTQUANTITY>0</WEIGHTQUANTITY>\n\t<AZIMUTH>-45</AZIMUTH>\n\t<INCLINATION>0</INCLINATION>\n"
    "\t<BU>0</BU>\n\t<DIRECTION>0</DIRECTION>\n\t<SYMBOLTYPE></SYMBOLTYPE>\n\t<FX>0</FX>\n";

// The element base's values and the root values every kind writes after
// its own (ConfigType "X1", Name "E").
std::string Tail(const char* tag) {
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
    e->set_GlobalId("{E}");
    const std::string written = qt::Written(*e, c.tag);
    EXPECT_EQ(written, c.fixture);
    quadrel::CRootImpl* back = c.make(b, second);
    EXPECT_EQ(qt::ReadAndWrite(*back, c.tag, c.fixture), c.fixture);
    EXPECT_EQ(qt::Written(*back, c.tag), written);
  }
}

TEST(QuadrelEnvelopeElement, TypeAttributeIsNotReadBack) {
  BuildingWithSink b;
  auto wall = Placed<CWall, IZelWall>(b);
  auto* impl = static_cast<CWall*>(wall.get());
  qt::ReadAndWrite(*impl, "WALL", "<WALL ID=\"w\" TYPE=\"EXTERNAL\"><ISEXTERNALWALL>0</ISEXTERNALWALL></WALL>");
  Variant external;
  ASSERT_EQ(wall->get_IsExternalWall(&external), S_OK);
  EXPECT_EQ(external.boolVal, VARIANT_FALSE);
  EXPECT_NE(qt::Written(*impl, "WALL").find("TYPE=\"INTERNAL\""), std::string::npos);
}

// ------------------------------------------------------------ read-through
// A getter called with an out value set beforehand; whether it stayed.
struct Call {
  const char* member;
  std::function<HRESULT(bool& untouched)> call;
  const char* notFound;
  const char* wrongType;
};

template <class I>
Call V(const char* member, I* e, HRESULT (I::*get)(VARIANT*), const char* notFound, const char* wrongType) {
  return Call{member,
              [=](bool& untouched) {
                Variant out(LONG{77});
                HRESULT h = (e->*get)(&out);
                untouched = out.vt == VT_I4 && out.lVal == 77;
                return h;
              },
              notFound, wrongType};
}
template <class I, class P>
Call P_(const char* member, I* e, HRESULT (I::*get)(P**), const char* notFound, const char* wrongType) {
  return Call{member,
              [=](bool& untouched) {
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
  ComPtr<OtherItf> other;
  ComPtr<OwnItf> own;
  ASSERT_EQ((b.cfg()->*newOther)(Bstr("T1").get(), &other), S_OK);
  ASSERT_EQ((b.cfg()->*newOwn)(Bstr("T2").get(), &own), S_OK);
  ASSERT_EQ(own->put_ConfigType(Bstr("T1").get()), S_OK);
}

TEST(QuadrelEnvelopeElement, ReadThroughTextsPerKindAndGetter) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  struct Kind {
    const char* name;
    std::function<void(BuildingWithSink&)> configurations;
    std::function<std::vector<Call>(BuildingWithSink&, std::vector<ComPtr<IUnknown>>&, std::function<void(const char*)>&)>
        calls;
  };
  using BC = IZelBuildingCfg;
  const std::vector<Kind> kinds = {
      {"wall", [](BuildingWithSink& b) { TwoOfType(b, &BC::NewRoofCfg, &BC::NewWallCfg); },
       [](BuildingWithSink& b, std::vector<ComPtr<IUnknown>>& keep, std::function<void(const char*)>& setType) {
         auto w = Placed<CWall, IZelWall>(b);
         keep.emplace_back(w.get());
         IZelWall* e = w.get();
         setType = [e](const char* type) { ASSERT_EQ(e->put_ConfigType(Bstr(type).get()), S_OK); };
         return std::vector<Call>{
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
         return std::vector<Call>{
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
         return std::vector<Call>{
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
         return std::vector<Call>{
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
         return std::vector<Call>{
             V("LossCoefficient", e, &IZelThermalBridge::get_LossCoefficient,
               "CThermalBridge::get_LossCoefficient - The configuration can't be found!",
               "CThermalBridge::get_LossCoefficient - The element has a wrong configuration type!"),
             P_("Configuration", e, &IZelThermalBridge::get_Configuration,
                "CThermalBridge::get_Configuration - The configuration can't be found!",
                "CThermalBridge::get_Configuration - The configuration has a wrong configuration type!"),
         };
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    BuildingWithSink b;
    kind.configurations(b);
    std::vector<ComPtr<IUnknown>> keep;
    std::function<void(const char*)> setType;
    const std::vector<Call> calls = kind.calls(b, keep, setType);
    for (const char* type : {"NONE", "T1"}) {
      setType(type);
      for (const Call& c : calls) {
        SCOPED_TRACE(std::string(c.member) + " " + type);
        bool untouched = false;
        EXPECT_EQ(ErrorOf(c.call(untouched)), std::string_view(type) == "NONE" ? c.notFound : c.wrongType);
        EXPECT_TRUE(untouched);
      }
    }
  }
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
