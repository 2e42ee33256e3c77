// Geometric, light and domestic-water design criteria: which puts mark the
// building, the calculation through the parent, the domestic-water data
// test.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CCriteria.h"
#include "SiteSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::LogCapture;
using quadrel::CDomesticwaterDesignCriteria;
using quadrel::CGeometricCriteria;
using quadrel::CLightDesignCriteria;

// Drives the criteria objects through their COM interfaces and checks the outcome in three places:
// the values read back, the marks an owner receives, and the captured log lines. Owned joins a
// fresh object to a MarkRecorder, so a test sees which puts report a change, and detaches the
// recorder before it ends. Tests that need no marks make the object without an owner. For
// calculations, Parent takes the owner's place as the other side: the criteria object forwards the
// call to it and turns a missing or throwing parent into a zero result plus a log line.
template <class Com, class I>
struct Owned {
  // Declared before object, so it is built first and destroyed last; the object never sees a
  // recorder that has already ended.
  qt::MarkRecorder owner;
  ComPtr<I> object = qt::Make<Com, I>();
  Owned() { impl()->set_Owner(&owner); }
  // Runs before the members are destroyed. A criteria object that somebody else still holds is
  // thus not left with a pointer to the ended recorder.
  ~Owned() { impl()->set_Owner(nullptr); }
  Com* impl() { return static_cast<Com*>(object.get()); }
};

TEST(QuadrelCriteria, ComparingPutsMarkTwoPlainPutsNothing) {
  Owned<CLightDesignCriteria, IZelLightDesignCriteria> light;
  ASSERT_EQ(light.object->put_EN(Variant(500.0)), S_OK);
  ASSERT_EQ(light.object->put_EN(Variant(500.0)), S_OK);
  ASSERT_EQ(light.object->put_SpaceIndexK(Variant(1.5)), S_OK);
  ASSERT_EQ(light.object->put_Mode(Bstr("A").get()), S_OK);
  // The braces hold one mark with the value 2, not two marks. It comes from the first put_EN; the
  // equal second one adds nothing, and neither do SpaceIndexK and Mode.
  EXPECT_EQ(light.owner.marks, std::vector<int>{2});
  // Here the profile is a number: the text "3" is converted to 3, and the change marks. A text
  // that cannot be converted is refused and leaves the 3 in place.
  ASSERT_EQ(light.object->put_NormProfile(Variant("3")), S_OK);
  EXPECT_EQ(light.impl()->m_NormProfile.get(), 3);
  EXPECT_EQ(light.owner.marks, (std::vector<int>{2, 2}));
  EXPECT_EQ(light.object->put_NormProfile(Variant("drei")), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(light.impl()->m_NormProfile.get(), 3);

  Owned<CDomesticwaterDesignCriteria, IZelDomesticwaterDesignCriteria> water;
  Variant taps;
  ASSERT_EQ(water.object->get_PeakTappings(&taps), S_OK);
  EXPECT_EQ(taps.lVal, 1);
  // A fresh object already holds 0.0, so this put changes nothing and does not mark.
  ASSERT_EQ(water.object->put_WarmWaterTemperature(Variant(0.0)), S_OK);
  EXPECT_TRUE(water.owner.marks.empty());
  ASSERT_EQ(water.object->put_WarmWaterTemperature(Variant(60.0)), S_OK);
  ASSERT_EQ(water.object->put_NormProfile(Bstr("P").get()), S_OK);
  ASSERT_EQ(water.object->put_NormBasedOn(Bstr("N").get()), S_OK);
  // Only the temperature change to 60.0 marks. In this class NormProfile is a plain text and
  // leaves no mark, unlike the numeric one of the light criteria.
  EXPECT_EQ(water.owner.marks, std::vector<int>{2});

  // Without an owner every put is taken and nothing is marked.
  auto lone = qt::Make<CDomesticwaterDesignCriteria, IZelDomesticwaterDesignCriteria>();
  ASSERT_EQ(lone->put_DemandOnUse(Variant(3.0)), S_OK);
}

TEST(QuadrelCriteria, DomesticWaterIsDefinedByRequirementsProfileOrExternalDemand) {
  struct Case {
    const char* profile;
    double externalDemand, demandOnUse, coldTemperature;
    bool defined;
  };
  // An external demand or a cold-water temperature other than zero is enough, while DemandOnUse 7
  // alone is not. A profile counts unless it is empty or exactly "NODEMAND"; the compare is
  // case-sensitive, so "nodemand" counts as a real profile.
  const Case cases[] = {
      {"", 0, 0, 0, false},         {"NODEMAND", 0, 0, 0, false}, {"NODEMAND", 5, 0, 0, true},
      {"nodemand", 0, 0, 0, true},  {"", 0, 7, 0, false},         {"", 0, 0, 10, true},
      {"WOHNEN", 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    auto water = qt::Make<CDomesticwaterDesignCriteria, IZelDomesticwaterDesignCriteria>();
    ASSERT_EQ(water->put_NormProfile(Bstr(c.profile).get()), S_OK);
    ASSERT_EQ(water->put_ExternalDemand(Variant(c.externalDemand)), S_OK);
    ASSERT_EQ(water->put_DemandOnUse(Variant(c.demandOnUse)), S_OK);
    ASSERT_EQ(water->put_ColdWaterTemperature(Variant(c.coldTemperature)), S_OK);
    EXPECT_EQ(static_cast<CDomesticwaterDesignCriteria*>(water.get())->isDefined(), c.defined)
        << c.profile << " " << c.externalDemand << " " << c.demandOnUse;
  }
}

TEST(QuadrelCriteria, UserDefinedFalseZeroesBothLengths) {
  auto geo = qt::Make<CGeometricCriteria, IZelGeometricCriteria>();
  ASSERT_EQ(geo->put_EquivalentLength(Variant(12.0)), S_OK);
  ASSERT_EQ(geo->put_EquivalentWide(Variant(8.0)), S_OK);
  // Setting true leaves the lengths alone, so 12.0 is still read below; only false clears them.
  ASSERT_EQ(geo->put_IsUserdefined(Variant(true)), S_OK);
  Variant length;
  ASSERT_EQ(geo->get_EquivalentLength(&length), S_OK);
  EXPECT_EQ(length.dblVal, 12.0);
  ASSERT_EQ(geo->put_IsUserdefined(Variant(false)), S_OK);
  ASSERT_EQ(geo->get_EquivalentLength(&length), S_OK);
  Variant wide;
  ASSERT_EQ(geo->get_EquivalentWide(&wide), S_OK);
  EXPECT_EQ(length.dblVal, 0.0);
  EXPECT_EQ(wide.dblVal, 0.0);
}

// A thermal model or zone stand-in that answers with fixed numbers or
// throws.
class Parent : public quadrel::CRootImpl, public quadrel::CGeometricCriteriaCalc {
 public:
  // Makes the area calculation throw; the length calculation ignores it.
  bool fail = false;
  std::string method;
  double CalcEquivalentArea(const std::string& m) override {
    // Stored before the possible throw, so the method text is known even for a failing call.
    method = m;
    if (fail) throw std::runtime_error("area");
    return 42.5;
  }
  double CalcEquivalentLength(const std::string& m) override {
    method = m;
    return 6.5;
  }
};

TEST(QuadrelCriteria, CalculationGoesThroughTheParent) {
  auto geo = qt::Make<CGeometricCriteria, IZelGeometricCriteria>();
  auto* impl = static_cast<CGeometricCriteria*>(geo.get());
  {
    LogCapture log;
    Variant area;
    ASSERT_EQ(geo->CalcEquivalentArea(Bstr("").get(), &area), S_OK);
    EXPECT_EQ(area.vt, VT_R8);
    // Without a parent the call still succeeds and delivers a real 0.0, not an empty variant; only
    // the log tells the two situations apart.
    EXPECT_EQ(area.dblVal, 0.0);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"4 CGeometricCriteria::CalcEquivalentArea - calculation parent class not set"});
  }
  Variant value;
  {
    // Lives only in this block, so its end is what has to clear the pointer that impl keeps.
    Parent parent;
    impl->setCalcParent(&parent);
    ASSERT_EQ(geo->CalcEquivalentArea(Bstr("DIN").get(), &value), S_OK);
    EXPECT_EQ(value.dblVal, 42.5);
    EXPECT_EQ(parent.method, "DIN");
    ASSERT_EQ(geo->CalcEquivalentLength(Bstr("").get(), &value), S_OK);
    EXPECT_EQ(value.dblVal, 6.5);
    parent.fail = true;
    LogCapture log;
    // The parent's exception must not cross the COM boundary. The caller gets S_OK, and the 6.5
    // left in value by the previous call is overwritten with 0.0.
    ASSERT_EQ(geo->CalcEquivalentArea(Bstr("").get(), &value), S_OK);
    EXPECT_EQ(value.dblVal, 0.0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CGeometricCriteria::CalcEquivalentArea - unexpected error"});
  }
  // The parent has ended: it is never called again.
  EXPECT_EQ(impl->calcParent(), nullptr);
  LogCapture log;
  ASSERT_EQ(geo->CalcEquivalentLength(Bstr("").get(), &value), S_OK);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"4 CGeometricCriteria::CalcEquivalentLength - calculation parent class not set"});
}

TEST(QuadrelCriteria, ReadersTakeOnlyTheirOwnSpellings) {
  auto light = qt::Make<CLightDesignCriteria, IZelLightDesignCriteria>();
  auto* l = static_cast<CLightDesignCriteria*>(light.get());
  // Elements the class does not know, such as NAME here, are passed over without failing the read.
  ASSERT_TRUE(qt::ReadInto(l, "<ARTIFICIALLIGHTINGMODE>X</ARTIFICIALLIGHTINGMODE>"
                              "<ARTIFICIALLIGHTNINGMODE>Y</ARTIFICIALLIGHTNINGMODE><NAME>N</NAME>"));
  EXPECT_EQ(l->m_ArtificialLightingMode.get(), "Y");
  EXPECT_EQ(l->get_Name().get(), "");
  auto water = qt::Make<CDomesticwaterDesignCriteria, IZelDomesticwaterDesignCriteria>();
  auto* w = static_cast<CDomesticwaterDesignCriteria*>(water.get());
  ASSERT_TRUE(qt::ReadInto(w, "<DEMANDONUSE>2</DEMANDONUSE>"));
  EXPECT_EQ(w->m_PeakTappings.get(), 1);  // absent: the default stays
}

}  // namespace
