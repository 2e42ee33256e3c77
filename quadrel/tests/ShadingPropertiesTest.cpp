// The shading properties of window and door configurations: defaults, the
// puts and their marks (only when owned), the element with TYPE twice and
// the three sets with their monthly values, reset, clone and copy.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "CMaterial.h"
#include "ConfigurationSupport.h"
#include "GeometrySupport.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using quadrel::CShadingProperties;

// An unchecked downcast, valid only for pointers whose object really is a CShadingProperties, as
// those from qt::Make and clone are here. The tests use it to reach members such as set_Parent,
// addDependent and reset.
CShadingProperties* Impl(IZelShadingProperties* p) { return static_cast<CShadingProperties*>(p); }

// The three sets of a shading object, in dispid order.
std::vector<ComPtr<IZelDataSourceSet>> Sets(IZelShadingProperties* s) {
  // Sized up front so that each getter has its own empty slot. The tests rely on the positions: 0
  // external, 1 inset, 2 internal. The checks are EXPECT because gtest's ASSERT macros cannot be
  // used in a function that returns a value; after a failed getter the caller may find a null
  // entry.
  std::vector<ComPtr<IZelDataSourceSet>> sets(3);
  EXPECT_EQ(s->get_ExternalShading(&sets[0]), S_OK);
  EXPECT_EQ(s->get_InsetShading(&sets[1]), S_OK);
  EXPECT_EQ(s->get_InternalShading(&sets[2]), S_OK);
  return sets;
}

TEST(QuadrelShadingProperties, NewObjectHasDefaultsAndThreeSets) {
  auto s = qt::Make<CShadingProperties, IZelShadingProperties>();
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return s->get_ExternalShadingCoefficient(v); }), 0.0);
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return s->get_SideShadingAngelRight(v); }), 0.0);
  Variant type;
  ASSERT_EQ(s->get_Type(&type), S_OK);
  // The variant's type is checked as well as its value, since a zero delivered as a double would
  // not be the integer that callers read from lVal.
  EXPECT_EQ(type.vt, VT_I4);
  EXPECT_EQ(type.lVal, 0);
  // Starts with "x" so that the empty result proves the getter wrote to it.
  Bstr text("x");
  ASSERT_EQ(s->get_CalculationShadingByBuildings(&text), S_OK);
  EXPECT_EQ(text.str(), "");
  std::vector<ComPtr<IZelDataSourceSet>> sets = Sets(s.get());
  for (const auto& set : sets) ASSERT_NE(set.get(), nullptr);
  EXPECT_NE(sets[0].get(), sets[1].get());
  EXPECT_EQ(s->get_ExternalShading(nullptr), E_POINTER);
}

TEST(QuadrelShadingProperties, PutsMarkTheOwningBuildingOnlyOnAChange) {
  BuildingWithSink b;
  auto s = qt::Make<CShadingProperties, IZelShadingProperties>();
  // Without owner nothing is marked.
  ASSERT_EQ(s->put_ExternalShadingCoefficient(Variant(0.5)), S_OK);
  // This text and the 0.5 before it are also the starting values for the "same number" and "same
  // text" steps below.
  ASSERT_EQ(s->put_ExternalShadingCoefficientText(Bstr("Markise").get()), S_OK);
  EXPECT_TRUE(b.sink->seen.empty());

  // From here on the building is the owner, and changes to the shading arrive in its sink.
  Impl(s.get())->set_Parent(b.impl());
  // One put with the exact marks it must cause. The steps run in order on the same object, so each
  // starts from what the earlier ones left.
  struct Step {
    const char* what;
    std::function<HRESULT()> put;
    std::vector<std::string> seen;
  };
  // The angle goes from 0 to 12.5 and gives "mark 2"; the solar protection goes from empty to
  // "aussen" and gives "mark 1". Type 2.0 is stored as the integer 2, so the following VT_I4 2 is
  // no change and stays silent. Name marks nothing even though its text is new.
  const std::vector<Step> steps = {
      {"same number", [&] { return s->put_ExternalShadingCoefficient(Variant(0.5)); }, {}},
      {"new number", [&] { return s->put_HorizontShadingAngel(Variant(12.5)); }, {"mark 2"}},
      {"same text", [&] { return s->put_ExternalShadingCoefficientText(Bstr("Markise").get()); }, {}},
      {"new text", [&] { return s->put_TypeSolarProtection(Bstr("aussen").get()); }, {"mark 1"}},
      {"Type as VT_R8 2.0", [&] { return s->put_Type(Variant(2.0)); }, {"mark 2"}},
      {"Type as VT_I4 2", [&] { return s->put_Type(Variant(LONG{2})); }, {}},
      {"Name", [&] { return s->put_Name(Bstr("S").get()); }, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Cleared before every step so that the comparison sees only the marks of this one put.
    b.sink->seen.clear();
    ASSERT_EQ(step.put(), S_OK);
    EXPECT_EQ(b.sink->seen, step.seen);
  }
  Variant type;
  ASSERT_EQ(s->get_Type(&type), S_OK);
  EXPECT_EQ(type.lVal, 2);
  // Text that is not a number is refused with an error instead of being stored as 0.
  EXPECT_EQ(s->put_Type(Variant("zwei")), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(s->put_TopShadingAngel(Variant("x")), DISP_E_TYPEMISMATCH);
}

TEST(QuadrelShadingProperties, ASetsChangeReachesTheShadingsDependants) {
  auto s = qt::Make<CShadingProperties, IZelShadingProperties>();
  struct Listener : quadrel::CRootImpl {
    int told = 0;
    void notifyDependents() override { ++told; }
  } listener;
  Impl(s.get())->addDependent(&listener);
  std::vector<ComPtr<IZelDataSourceSet>> sets = Sets(s.get());
  // Each set changes once, from an empty type to "MONTHLY", so the listener must be told three
  // times. A count below 3 would mean that some set does not pass its change on to the shading
  // object.
  for (const auto& set : sets) ASSERT_EQ(set->put_Type(Bstr("MONTHLY").get()), S_OK);
  EXPECT_EQ(listener.told, 3);
}

// The record read back from its own element: Type 3 (the second, empty
// TYPE keeps it), 1/3 and the monthly values exactly.
TEST(QuadrelShadingProperties, ElementWritesTypeTwiceAndTheSetsWithMonthlyValues) {
  auto s = qt::Make<CShadingProperties, IZelShadingProperties>();
  auto* impl = Impl(s.get());
  // A fixed id in place of a generated one, so that the expected text can be a constant.
  impl->set_GlobalId("{S}");
  ASSERT_EQ(s->put_Type(Variant(LONG{3})), S_OK);
  ASSERT_EQ(s->put_DistanceToTopShading(Variant(0.1)), S_OK);
  ASSERT_EQ(s->put_ControlShadingDevice(Bstr("a<b").get()), S_OK);
  std::vector<ComPtr<IZelDataSourceSet>> sets = Sets(s.get());
  // Each set gets a different attribute, so sets written in the wrong place would show. One third
  // has no finite decimal form, and the 16 digits expected below are enough to read the same
  // double back.
  ASSERT_EQ(sets[0]->put_SingleValue(Variant(1.0 / 3.0)), S_OK);
  ASSERT_EQ(sets[0]->put_MonthlyValues(Bstr("0.1;0.2;\"0.3\"").get()), S_OK);
  ASSERT_EQ(sets[1]->put_ChannelId(Bstr("K&1").get()), S_OK);
  ASSERT_EQ(sets[2]->put_Type(Bstr("SINGLE").get()), S_OK);

  const std::string written = qt::Written(*impl, "SHADINGPROPERTIES");
  // Compared as a whole, so the order of the elements, the empty ones and the escaping are all
  // fixed: "a<b" becomes "a&lt;b", and inside attributes "&" and the quotation mark are escaped
  // too.
  const std::string expected =
      "<SHADINGPROPERTIES ID=\"{S}\">\n"
      "\t<DISTANCETOLATERALSHADINGLEFT>0</DISTANCETOLATERALSHADINGLEFT>\n"
      "\t<DISTANCETOLATERALSHADINGRIGHT>0</DISTANCETOLATERALSHADINGRIGHT>\n"
      "\t<DISTANCETOTOPSHADING>0.1</DISTANCETOTOPSHADING>\n"
      "\t<EXTERNALSHADINGCOEFFICIENT>0</EXTERNALSHADINGCOEFFICIENT>\n"
      "\t<INSETSHADINGCOEFFICIENT>0</INSETSHADINGCOEFFICIENT>\n"
      "\t<INTERNALSHADINGCOEFFICIENT>0</INTERNALSHADINGCOEFFICIENT>\n"
      "\t<PROJECTIONOFLATERALSHADING>0</PROJECTIONOFLATERALSHADING>\n"
      "\t<PROJECTIONOFTOPSHADING>0</PROJECTIONOFTOPSHADING>\n"
      "\t<EXTERNALSHADINGCOEFFICIENTTEXT></EXTERNALSHADINGCOEFFICIENTTEXT>\n"
      "\t<INSETSHADINGCOEFFICIENTTEXT></INSETSHADINGCOEFFICIENTTEXT>\n"
      "\t<INTERNALSHADINGCOEFFICIENTTEXT></INTERNALSHADINGCOEFFICIENTTEXT>\n"
      "\t<HORIZONTSHADINGANGEL>0</HORIZONTSHADINGANGEL>\n"
      "\t<TOPSHADINGANGEL>0</TOPSHADINGANGEL>\n"
      "\t<SIDESHADINGANGEL>0</SIDESHADINGANGEL>\n"
      "\t<SIDESHADINGANGELRIGHT>0</SIDESHADINGANGELRIGHT>\n"
      "\t<TYPE>3</TYPE>\n"
      "\t<TYPESOLARPROTECTION></TYPESOLARPROTECTION>\n"
      "\t<CONTROLSHADINGDEVICE>a&lt;b</CONTROLSHADINGDEVICE>\n"
      "\t<CALCULATIONSHADINGBYBUILDINGS></CALCULATIONSHADINGBYBUILDINGS>\n"
      "\t<TYPE></TYPE>\n"
      "\t<COUNT>1</COUNT>\n"
      "\t<CONFIGTYPE></CONFIGTYPE>\n"
      "\t<CATEGORIE></CATEGORIE>\n"
      "\t<GRAPHICREPRESENTATION></GRAPHICREPRESENTATION>\n"
      "\t<LABEL></LABEL>\n"
      "\t<REPORTTEXT></REPORTTEXT>\n"
      "\t<NAME></NAME>\n"
      "\t<EXTERNALID></EXTERNALID>\n"
      "\t<DESCRIPTION></DESCRIPTION>\n"
      "\t<EXTERNALSHADING CHANNELID=\"\" SINGLEVALUE=\"0.3333333333333333\" "
      "MONTHLYVALUES=\"0.1;0.2;&quot;0.3&quot;\" TYPE=\"\"></EXTERNALSHADING>\n"
      "\t<INSETSHADING CHANNELID=\"K&amp;1\" SINGLEVALUE=\"0\" MONTHLYVALUES=\"\" TYPE=\"\"></INSETSHADING>\n"
      "\t<INTERNALSHADING CHANNELID=\"\" SINGLEVALUE=\"0\" MONTHLYVALUES=\"\" TYPE=\"SINGLE\"></INTERNALSHADING>\n"
      "</SHADINGPROPERTIES>\n";
  EXPECT_EQ(written, expected);

  auto back = qt::Make<CShadingProperties, IZelShadingProperties>();
  auto* backImpl = Impl(back.get());
  // Fetched before reading and held until the end. While these references live, the old sets'
  // addresses cannot be reused, so the inequality checked below really means new objects.
  std::vector<ComPtr<IZelDataSourceSet>> before = Sets(back.get());
  EXPECT_EQ(qt::ReadAndWrite(*backImpl, "SHADINGPROPERTIES", written), written);
  Variant type;
  ASSERT_EQ(back->get_Type(&type), S_OK);
  EXPECT_EQ(type.lVal, 3);
  std::vector<ComPtr<IZelDataSourceSet>> after = Sets(back.get());
  EXPECT_NE(after[0].get(), before[0].get());  // read sets replace the old ones
  const double third = qt::ValueOf([&](VARIANT* v) { return after[0]->get_SingleValue(v); });
  // Compares all 64 bits, so a value that is merely close, as rounding to fewer digits would give,
  // does not pass.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(third), std::bit_cast<std::uint64_t>(1.0 / 3.0));
  Bstr monthly;
  ASSERT_EQ(after[0]->get_MonthlyValues(&monthly), S_OK);
  EXPECT_EQ(monthly.str(), "0.1;0.2;\"0.3\"");

  // An older element without MONTHLYVALUES reads as before.
  auto old = qt::Make<CShadingProperties, IZelShadingProperties>();
  // Only the reading matters here, so the rewritten text is ignored. The attribute that is absent
  // must leave the monthly values empty without disturbing the channel or the single value beside
  // it.
  qt::ReadAndWrite(*Impl(old.get()), "SHADINGPROPERTIES",
                   "<SHADINGPROPERTIES ID=\"o\"><TYPE>4</TYPE><TYPE></TYPE>"
                   "<EXTERNALSHADING CHANNELID=\"c\" SINGLEVALUE=\"0.5\" TYPE=\"T\"></EXTERNALSHADING>"
                   "</SHADINGPROPERTIES>");
  std::vector<ComPtr<IZelDataSourceSet>> oldSets = Sets(old.get());
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return oldSets[0]->get_SingleValue(v); }), 0.5);
  Bstr channel, noMonthly;
  ASSERT_EQ(oldSets[0]->get_ChannelId(&channel), S_OK);
  ASSERT_EQ(oldSets[0]->get_MonthlyValues(&noMonthly), S_OK);
  EXPECT_EQ(channel.str(), "c");
  EXPECT_EQ(noMonthly.str(), "");
  ASSERT_EQ(old->get_Type(&type), S_OK);
  EXPECT_EQ(type.lVal, 4);
}

TEST(QuadrelShadingProperties, ResetKeepsNameAndCloneHasIndependentSets) {
  // The building becomes the owner of the clone only. The original stays without an owner, which
  // the last check of this test depends on.
  BuildingWithSink b;
  auto s = qt::Make<CShadingProperties, IZelShadingProperties>();
  auto* impl = Impl(s.get());
  ASSERT_EQ(s->put_Name(Bstr("Beschattung").get()), S_OK);
  ASSERT_EQ(s->put_InsetShadingCoefficient(Variant(0.7)), S_OK);
  ASSERT_EQ(s->put_InsetShadingCoefficientText(Bstr("Laibung").get()), S_OK);
  ASSERT_EQ(s->put_Type(Variant(LONG{1})), S_OK);
  std::vector<ComPtr<IZelDataSourceSet>> sets = Sets(s.get());
  ASSERT_EQ(sets[1]->put_ChannelId(Bstr("K1").get()), S_OK);
  ASSERT_EQ(sets[1]->put_SingleValue(Variant(0.25)), S_OK);

  ComPtr<IZelShadingProperties> copy;
  // Attach takes over the reference that clone returns without adding another, so the smart
  // pointer releases it exactly once.
  copy.Attach(static_cast<IZelShadingProperties*>(CShadingProperties::clone(*impl, b.impl())));
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return copy->get_InsetShadingCoefficient(v); }), 0.7);
  std::vector<ComPtr<IZelDataSourceSet>> copied = Sets(copy.get());
  EXPECT_NE(copied[1].get(), sets[1].get());
  Bstr channel;
  ASSERT_EQ(copied[1]->get_ChannelId(&channel), S_OK);
  EXPECT_EQ(channel.str(), "K1");
  // The copied set must lead up to the building given to clone, not to the original's
  // surroundings; the mark expected below depends on this link.
  EXPECT_EQ(static_cast<quadrel::CDataSourceSet*>(copied[1].get())->root(), b.impl());
  // Drops anything the cloning itself may have reported, leaving only the mark of the put that
  // follows.
  b.sink->seen.clear();
  ASSERT_EQ(copied[1]->put_ChannelId(Bstr("K2").get()), S_OK);  // the copy's set marks the owner
  EXPECT_EQ(b.sink->seen, std::vector<std::string>{"mark 2"});
  // The original still has "K1" after the copy was set to "K2", so the two do not share a set.
  ASSERT_EQ(sets[1]->get_ChannelId(&channel), S_OK);
  EXPECT_EQ(channel.str(), "K1");

  b.sink->seen.clear();
  impl->reset();
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return s->get_InsetShadingCoefficient(v); }), 0.0);
  Bstr text;
  ASSERT_EQ(s->get_InsetShadingCoefficientText(&text), S_OK);
  EXPECT_EQ(text.str(), "");
  Variant type;
  ASSERT_EQ(s->get_Type(&type), S_OK);
  EXPECT_EQ(type.lVal, 0);
  ASSERT_EQ(s->get_Name(&text), S_OK);
  EXPECT_EQ(text.str(), "Beschattung");
  // This pointer was fetched before the reset. Reading empty values through it shows that reset
  // clears the sets in place; if it replaced them, the old one would still say "K1" and 0.25.
  ASSERT_EQ(sets[1]->get_ChannelId(&channel), S_OK);
  EXPECT_EQ(channel.str(), "");
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return sets[1]->get_SingleValue(v); }), 0.0);
  // The original has no owner, so its reset must not reach the building through the clone either.
  EXPECT_TRUE(b.sink->seen.empty());
}

}  // namespace
