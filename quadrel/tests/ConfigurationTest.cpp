// The element configurations: the common change behaviour on a door and a
// covering configuration, the door's own members, the covering's layer
// set, the configuration collection, the building configuration and a
// project with configurations across a save and an open.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CConfiguration.h"
#include "ConfigurationSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::ValueOf;
using quadrel::CConfigurationCollection;

// A failing getter is recorded by EXPECT_EQ and the helper carries on, so it can stand inside an
// expression, where the fatal ASSERT form would need a void function.
std::string ConfigTypeOf(IZelElementCfg* cfg) {
  BSTR t = nullptr;
  EXPECT_EQ(cfg->get_ConfigType(&t), S_OK);
  return qt::TakeText(t);
}

// A door and a covering configuration of one building, each seen through
// IZelElementCfg.
struct TwoKinds : BuildingWithSink {
  ComPtr<IZelDoorCfg> door;
  ComPtr<IZelCoveringCfg> covering;
  // Googletest's ASSERT macros cannot be used in a constructor, so a failed creation is recorded
  // here and the body runs on. Both configurations get the type T1, so an event naming T1 does not
  // tell which of the two sent it.
  TwoKinds() {
    EXPECT_EQ(cfg()->NewDoorCfg(Bstr("T1").get(), &door), S_OK);
    EXPECT_EQ(cfg()->NewCoveringCfg(Bstr("T1").get(), &covering), S_OK);
    // Each creation reports a "new" event to the sink. Dropping them here lets a test compare the
    // list with exactly what its own calls cause.
    sink->seen.clear();
  }
  // The pointers are borrowed from the two ComPtr members and hold no reference of their own, so
  // they are good as long as this object lives.
  std::vector<IZelElementCfg*> both() { return {door.get(), covering.get()}; }
};

// One setter after the other runs on both kinds, and the sink's list is compared as a whole, so a
// surplus event fails as much as a missing one or a wrong order. A changed report text gives the
// event and then mark 1, a changed rating the event and then mark 2.
TEST(QuadrelConfiguration, SettersNotifyByTheirCode) {
  TwoKinds k;
  for (IZelElementCfg* c : k.both()) {
    SCOPED_TRACE(c == k.door.get() ? "door" : "covering");
    // Both kinds report into the same sink under the same type name, so what the door left behind
    // has to go before the covering's turn.
    k.sink->seen.clear();
    // The text of a new configuration is already empty, so this put succeeds without being a
    // change and nobody is told.
    ASSERT_EQ(c->put_ReportText(Bstr("").get()), S_OK);
    EXPECT_TRUE(k.sink->seen.empty());
    ASSERT_EQ(c->put_ReportText(Bstr("r").get()), S_OK);
    EXPECT_EQ(k.sink->seen, (std::vector<std::string>{"change T1", "mark 1"}));
    k.sink->seen.clear();
    ASSERT_EQ(c->put_ThermalRating(Variant(0.3)), S_OK);
    EXPECT_EQ(k.sink->seen, (std::vector<std::string>{"change T1", "mark 2"}));
    // A value that is not a number is no change.
    k.sink->seen.clear();
    ASSERT_EQ(c->put_DefaultArea(Variant(std::nan(""))), S_OK);
    EXPECT_TRUE(k.sink->seen.empty());
    // NaN compares unequal to everything, so a plain "differs from the stored value" test would
    // take it for a change. The area still reading 0.0 shows that it was dropped and not stored.
    EXPECT_EQ(ValueOf([&](VARIANT* p) { return c->get_DefaultArea(p); }), 0.0);
    // Coefficients mark 2 without event, also while observing.
    ASSERT_EQ(c->put_InternalEmissivity(Variant(0.9)), S_OK);
    // The list was last cleared before the NaN put, so this single mark belongs to the emissivity
    // alone.
    EXPECT_EQ(k.sink->seen, (std::vector<std::string>{"mark 2"}));
    // An unconvertible value is refused and the value kept.
    EXPECT_NE(c->put_DefaultArea(Variant("abc")), S_OK);
    ComPtr<IZelBuilding> b;
    ASSERT_EQ(c->get_Building(&b), S_OK);
    EXPECT_EQ(b.get(), k.building.get());
  }
  // The door's own Thickness ignores what it cannot convert.
  ASSERT_EQ(k.door->put_Thickness(Variant(0.07)), S_OK);
  // The two numeric members differ on text that is no number: Thickness answers S_OK and keeps
  // 0.07, while Height hands back a failure. A caller cannot tell from the result that Thickness
  // ignored the value.
  EXPECT_EQ(k.door->put_Thickness(Variant("abc")), S_OK);
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return k.door->get_Thickness(p); }), 0.07);
  EXPECT_NE(k.door->put_Height(Variant("abc")), S_OK);
}

// While observing is off, changes are stored silently, and switching it on again sends one event
// for all of them. The event carries the type held at that moment: T1 became T2 in between, so
// "change T2" comes out. The door adds one mark 2, the covering adds none.
TEST(QuadrelConfiguration, ObservingBatchesChanges) {
  TwoKinds k;
  for (IZelElementCfg* c : k.both()) {
    const bool door = c == k.door.get();
    SCOPED_TRACE(door ? "door" : "covering");
    k.sink->seen.clear();
    ASSERT_EQ(c->put_ObserveChange(Variant(false)), S_OK);
    // The values 1 to 9 all differ from the one before, and the first from the initial 0, so these
    // are nine real changes and none is skipped as equal.
    for (int i = 1; i <= 9; ++i) ASSERT_EQ(c->put_DefaultArea(Variant(double(i))), S_OK);
    ASSERT_EQ(c->put_ConfigType(Bstr("T2").get()), S_OK);
    EXPECT_TRUE(k.sink->seen.empty());
    ASSERT_EQ(c->put_ObserveChange(Variant(true)), S_OK);
    std::vector<std::string> once{"change T2"};
    if (door) once.push_back("mark 2");
    EXPECT_EQ(k.sink->seen, once);
    k.sink->seen.clear();
    // Switching on what is already on, or off and on with no change between, must stay silent: the
    // pending change was used up by the first switch.
    ASSERT_EQ(c->put_ObserveChange(Variant(true)), S_OK);
    ASSERT_EQ(c->put_ObserveChange(Variant(false)), S_OK);
    ASSERT_EQ(c->put_ObserveChange(Variant(true)), S_OK);
    EXPECT_TRUE(k.sink->seen.empty());
    ASSERT_EQ(c->put_ConfigType(Bstr("T1").get()), S_OK);
  }
}

TEST(QuadrelConfiguration, AdjacentToMarksAndTellsDependants) {
  TwoKinds k;
  // A dependant that counts the times it is told.
  struct Dependant : quadrel::CRootImpl {
    int told = 0;
    void notifyDependents() override { ++told; }
  };
  // addDependent belongs to the implementation class and not to the interface, hence the downcast.
  auto* cfg = static_cast<quadrel::CDoorCfg*>(k.door.get());
  // notifyDependents of the configuration tells its dependants through
  // their own notifyDependents.
  Dependant dependant;
  cfg->addDependent(&dependant);
  ASSERT_EQ(k.door->put_AdjacentTo(Bstr("").get()), S_OK);
  EXPECT_TRUE(k.sink->seen.empty());
  ASSERT_EQ(k.door->put_AdjacentTo(Bstr("Erdreich").get()), S_OK);
  EXPECT_EQ(k.sink->seen, (std::vector<std::string>{"mark 2"}));
  // The count covers both puts above. The empty text equals the stored one, so a total of 1 shows
  // that it told the dependant nothing, just as it left the sink empty.
  EXPECT_EQ(dependant.told, 1);
}

// A door made by CreateInstance has no owner. The run goes through the three ways of reporting,
// which are an event with a mark, a mark alone and the observing switch, and each must cope with
// there being no building to tell.
TEST(QuadrelConfiguration, WithoutBuildingValuesAreStoredAndNobodyTold) {
  ComPtr<IZelDoorCfg> door;
  ASSERT_EQ(quadrel::CDoorCfg::CreateInstance(&door), S_OK);
  ASSERT_EQ(door->put_Width(Variant(1.5)), S_OK);
  ASSERT_EQ(door->put_InternalEmissivity(Variant(0.5)), S_OK);
  ASSERT_EQ(door->put_AdjacentTo(Bstr("x").get()), S_OK);
  ASSERT_EQ(door->put_ObserveChange(Variant(false)), S_OK);
  ASSERT_EQ(door->put_Width(Variant(2.0)), S_OK);
  ASSERT_EQ(door->put_ObserveChange(Variant(true)), S_OK);
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return door->get_Width(p); }), 2.0);
  ComPtr<IZelBuilding> b;
  ASSERT_EQ(door->get_Building(&b), S_OK);
  // Having no building is a normal answer: the call succeeds and gives null, so a caller must test
  // the pointer as well as the result.
  EXPECT_EQ(b.get(), nullptr);
}

// The target is set up to differ from the source in each thing that must not be copied: observing
// is off, there is no owner, and its layer set is empty while the source's holds one layer. An
// accidental copy of any of them would then show.
TEST(QuadrelConfiguration, CopyFromTakesValuesNotObservingOwnerOrLayers) {
  TwoKinds k;
  auto* source = static_cast<quadrel::CCoveringCfg*>(k.covering.get());
  const std::string diffusion = "20,00,-10,00,50,00,80,00,1440,12,00,12,00,70,00,70,00,2160";  // decimal commas
  source->value_DiffusionSettings() = diffusion;
  source->value_ConfigType() = "BE7";
  ComPtr<IZelMaterialLayer> layer;
  ComPtr<IZelMaterialLayerSet> set;
  ASSERT_EQ(k.covering->get_MaterialLayerSet(&set), S_OK);
  ASSERT_EQ(set->NewMaterialLayer(Bstr("L").get(), &layer), S_OK);
  ComPtr<IZelCoveringCfg> other;
  ASSERT_EQ(quadrel::CCoveringCfg::CreateInstance(&other), S_OK);
  auto* target = static_cast<quadrel::CCoveringCfg*>(other.get());
  ASSERT_EQ(other->put_ObserveChange(Variant(false)), S_OK);
  // The set's address is kept from before the copy, to show afterwards that the target still has
  // the same object and not a replacement.
  quadrel::CMaterialLayerSet* ownSet = target->layerSet();
  target->copyCfgValues(*source);
  EXPECT_EQ(target->value_DiffusionSettings().get(), diffusion);
  EXPECT_EQ(target->value_ConfigType().get(), "BE7");
  // The source was never switched off and so still observes. A copied flag would read true here.
  EXPECT_FALSE(target->get_ObserveChange());
  EXPECT_EQ(target->get_Owner(), nullptr);
  EXPECT_EQ(target->layerSet(), ownSet);
  EXPECT_EQ(ownSet->layers().size(), 0u);

  // The door's copy: values and ConfigType, three new children.
  ASSERT_EQ(k.door->put_Width(Variant(0.9)), S_OK);
  ComPtr<IZelDoorCfg> door2;
  ASSERT_EQ(quadrel::CDoorCfg::CreateInstance(&door2), S_OK);
  auto* d2 = static_cast<quadrel::CDoorCfg*>(door2.get());
  auto* d1 = static_cast<quadrel::CDoorCfg*>(k.door.get());
  ASSERT_TRUE(d2->copyFrom(*d1));
  EXPECT_EQ(ConfigTypeOf(door2.get()), "T1");
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return door2->get_Width(p); }), 0.9);
  // The children must be separate objects with their own GlobalIds. Sharing one would let a change
  // to the copy's glazing reach the original door.
  EXPECT_NE(d2->glazing(), d1->glazing());
  EXPECT_NE(d2->glazing()->get_GlobalId().get(), d1->glazing()->get_GlobalId().get());
}

// A configuration's values copied from one that has none of its own are the
// defaults, whatever the target held; the target's value handlers stay the
// ones handed out before (a reader may hold one).
TEST(QuadrelConfiguration, CopyFromOneWithoutValuesGivesTheDefaults) {
  TwoKinds k;
  auto* target = static_cast<quadrel::CCoveringCfg*>(k.covering.get());
  target->value_DiffusionSettings() = "20,00,-10,00,50,00,80,00,1440,12,00,12,00,70,00,70,00,2160";
  target->value_TemplateGroup() = "Wände";
  target->value_ThermalRating() = 0.24;
  target->value_IsPreFacade() = true;
  target->value_ConfigType() = "BE7";
  // The handler's address is remembered before the copy. Resetting the values has to happen in
  // place, because replacing the handler objects would leave a reader with a pointer to a dead
  // one.
  zel::CXmlHandler* const handler = target->readValue("DIFFUSIONSETTINGS");
  ASSERT_NE(handler, nullptr);
  ComPtr<IZelCoveringCfg> other;
  ASSERT_EQ(quadrel::CCoveringCfg::CreateInstance(&other), S_OK);
  auto* source = static_cast<quadrel::CCoveringCfg*>(other.get());
  // This is the precondition of the whole test: a new configuration has no values of its own until
  // something is written. If it had some, the copy below would take the ordinary path.
  ASSERT_FALSE(source->hasSparseValues());
  target->copyCfgValues(*source);
  EXPECT_EQ(target->value_DiffusionSettings().get(), "");
  EXPECT_EQ(target->value_TemplateGroup().get(), "");
  EXPECT_EQ(target->value_ThermalRating().get(), 0.0);
  EXPECT_FALSE(target->value_IsPreFacade().get());
  EXPECT_EQ(target->value_ConfigType().get(), "");
  EXPECT_EQ(target->readValue("DIFFUSIONSETTINGS"), handler);
  // Looking at the source's values made nothing for it.
  const quadrel::CCoveringCfg& seen = *source;
  EXPECT_EQ(seen.value_AdjacentTo().get(), "");
  EXPECT_FALSE(source->hasSparseValues());
}

// The window's frame width, with and without muntins, in single precision
// rounded to three decimals; the muntin form never takes the root of a
// negative number.
TEST(QuadrelWindowCfg, FrameWidthWithAndWithoutMuntins) {
  BuildingWithSink b;
  ComPtr<IZelWindowCfg> window;
  ASSERT_EQ(b.cfg()->NewWindowCfg(Bstr("F1").get(), &window), S_OK);
  ComPtr<IZelGlazingProperties> glazing;
  ASSERT_EQ(window->get_GlazingProperties(&glazing), S_OK);
  // The plain frame width f solves (w - 2f)(h - 2f) = g * w * h, so f = (w + h - sqrt((w + h)^2 -
  // 4(1 - g)wh)) / 4. For 1.0 x 1.0 and g 0.75 that is (2 - sqrt(3)) / 4 = 0.06699, rounded to
  // 0.067. For 1.2 x 1.5 and g 0.7 it is (2.7 - sqrt(5.13)) / 4 = 0.1088, rounded to 0.109. A
  // fully glazed window and one of zero width both give 0.
  const struct {
    double width, height, glazed;
    bool muntins;
    double frame;
  } cases[] = {
      {1.0, 1.0, 0.75, false, 0.06700000166893005}, {1.0, 1.0, 0.75, true, double(0.060f)},
      {1.2, 1.5, 0.7, false, double(0.109f)},       {1.2, 1.5, 0.7, true, double(0.097f)},
      {1.0, 1.0, 1.0, false, 0.0},                  {1.0, 1.0, 1.0, true, 0.0},
      {0.0, 1.0, 0.5, false, 0.0},                  {1.0, 1.0, 0.0, true, double(0.439f)},
  };
  // One window serves all rows, so each row sets all four inputs and nothing carries over from the
  // row before.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " g " << c.glazed << " muntins " << c.muntins);
    ASSERT_EQ(window->put_Width(Variant(c.width)), S_OK);
    ASSERT_EQ(window->put_Height(Variant(c.height)), S_OK);
    ASSERT_EQ(window->put_HasMuntin(Variant(c.muntins)), S_OK);
    ASSERT_EQ(glazing->put_GlazingAreaFraction(Variant(c.glazed)), S_OK);
    // The comparison is exact, which works because the expected values are floats widened to
    // double. The double literal 0.109 is a different number from double(0.109f) and would fail
    // here.
    EXPECT_EQ(ValueOf([&](VARIANT* p) { return window->get_FrameWidth(p); }), c.frame);
  }
}

TEST(QuadrelDoorCfg, ValuesFrameWidthAndRoundTrip) {
  TwoKinds k;
  // The stored width is 0 at first, so this put is no change. The step to 1.0 after it is one.
  ASSERT_EQ(k.door->put_Width(Variant(0.0)), S_OK);
  EXPECT_TRUE(k.sink->seen.empty());
  ASSERT_EQ(k.door->put_Width(Variant(1.0)), S_OK);
  EXPECT_EQ(k.sink->seen, (std::vector<std::string>{"change T1", "mark 2"}));
  k.sink->seen.clear();
  ASSERT_EQ(k.door->put_Description(Bstr("Haustuer").get()), S_OK);
  EXPECT_EQ(k.sink->seen, (std::vector<std::string>{"change T1", "mark 1"}));
  ASSERT_EQ(k.door->put_ThermalRating(Variant(1.8)), S_OK);
  // The coefficient has no setter call here: it reads back what was stored as the thermal rating.
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return k.door->get_ThermalTransmittanceCoefficient(p); }), 1.8);
  ComPtr<IZelMaterialLayerSet> none;
  ASSERT_EQ(k.door->get_MaterialLayerSet(&none), S_OK);
  // A door has no layers. The getter still succeeds and gives null, so code that handles all kinds
  // must check the pointer before using it.
  EXPECT_EQ(none.get(), nullptr);

  ASSERT_EQ(k.door->put_Height(Variant(2.0)), S_OK);
  ComPtr<IZelGlazingProperties> glazing;
  ASSERT_EQ(k.door->get_GlazingProperties(&glazing), S_OK);
  // With width 1.0 and height 2.0 the sum of the sides is 3. Half glazed, the frame is (3 - sqrt(9
  // - 4)) / 4 = 0.191. Unglazed, it is (3 - sqrt(9 - 8)) / 4 = 0.5, half the shorter side, where
  // the frame closes up.
  const struct {
    double fraction, width;
  } cases[] = {{0.5, (3 - std::sqrt(5.0)) / 4}, {1.0, 0.0}, {0.0, 0.5}};
  for (const auto& c : cases) {
    ASSERT_EQ(glazing->put_GlazingAreaFraction(Variant(c.fraction)), S_OK);
    // The door's result is compared to 1e-12, so unlike the window's it must not be rounded to
    // three decimals: 0.191 instead of 0.19098 would fail.
    EXPECT_NEAR(ValueOf([&](VARIANT* p) { return k.door->get_FrameWidth(p); }), c.width, 1e-12) << c.fraction;
  }

  // 22 values, name, id and children through a write and a read.
  auto* impl = static_cast<quadrel::CDoorCfg*>(k.door.get());
  impl->set_Name("Tuer");
  double v = 1.0;
  // Each field gets a value that is not its default, so one lost in writing or reading shows up in
  // the text. The numbers also differ from each other, 1.5, 2.0, 2.5 and so on, so two swapped
  // fields are found too. Texts get the first four letters of their tag.
  for (const char* tag : quadrel::kOpeningCfgLayout) {
    zel::CXmlHandler* field = quadrel::ReadLayoutField(static_cast<quadrel::COpeningCfgImpl&>(*impl),
                                                        quadrel::kOpeningCfgLayout, tag);
    ASSERT_NE(field, nullptr) << tag;
    if (auto* d = dynamic_cast<zel::CXmlDouble*>(field)) *d = (v += 0.5);
    if (auto* s = dynamic_cast<zel::CXmlString*>(field)) *s = std::string(tag).substr(0, 4);
    if (auto* b = dynamic_cast<zel::CXmlBool*>(field)) *b = true;
  }
  // The size is pinned so that adding or removing a field in the layout has to be matched here on
  // purpose.
  ASSERT_EQ(quadrel::kOpeningCfgLayout.size(), 22u);
  const std::string written = qt::Written(*impl, "DOORCFG");
  ComPtr<IZelDoorCfg> back;
  ASSERT_EQ(quadrel::CDoorCfg::CreateInstance(&back), S_OK);
  auto* backImpl = static_cast<quadrel::CDoorCfg*>(back.get());
  // Comparing the second writing with the first covers all fields at once. It cannot see a field
  // that is missing from the written text itself, hence the separate checks of the name and a
  // child's id below.
  EXPECT_EQ(qt::ReadAndWrite(*backImpl, "DOORCFG", written), written);
  EXPECT_EQ(backImpl->acoustic()->get_GlobalId().get(), impl->acoustic()->get_GlobalId().get());
  EXPECT_EQ(backImpl->get_Name().get(), "Tuer");
}

// Thickness has two sources: the stored number while the layer set is empty, and the sum of the
// layers as soon as there are some. The stored 0.3 is put in first, is then hidden by the layers,
// and must come back unchanged when they are gone.
TEST(QuadrelCoveringCfg, ThicknessReadsThroughTheLayersAndIsLocked) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  TwoKinds k;
  IZelCoveringCfg* c = k.covering.get();
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return c->get_Thickness(p); }), 0.0);
  ASSERT_EQ(c->put_Thickness(Variant(0.3)), S_OK);
  ComPtr<IZelMaterialLayerSet> set;
  ASSERT_EQ(c->get_MaterialLayerSet(&set), S_OK);
  ComPtr<IZelMaterialLayer> a, b;
  ASSERT_EQ(set->NewMaterialLayer(Bstr("a").get(), &a), S_OK);
  ASSERT_EQ(set->NewMaterialLayer(Bstr("b").get(), &b), S_OK);
  ASSERT_EQ(a->put_Thickness(Variant(0.24)), S_OK);
  ASSERT_EQ(b->put_Thickness(Variant(0.1)), S_OK);
  // The sum is 0.24 + 0.1 = 0.34. It is compared with a tolerance because neither addend has an
  // exact binary form.
  EXPECT_NEAR(ValueOf([&](VARIANT* p) { return c->get_Thickness(p); }), 0.34, 1e-12);
  // Taking the lines also empties the capture, so the next call returns what was logged from here
  // on.
  log.lines();
  // The put is ignored while there are layers, yet it returns S_OK. The log line is the one sign
  // that the value was not taken.
  EXPECT_EQ(c->put_Thickness(Variant(0.5)), S_OK);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"4 CCoveringCfg::put_Thickness - MaterialLayerSet is not empty"}));
  Variant deleted;
  ASSERT_EQ(set->DeleteMaterialLayer(a.get(), &deleted), S_OK);
  ASSERT_EQ(set->DeleteMaterialLayer(b.get(), &deleted), S_OK);
  // Reading 0.3 shows two things: the refused 0.5 was not stored behind the layers, and the sum
  // 0.34 never overwrote the stored number.
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return c->get_Thickness(p); }), 0.3);
}

// When the text has two layer sets, the one read last replaces the other. The clone then has to
// renew the ids at all three levels, the configuration, its set and the layer, while it keeps the
// type and the number of layers.
TEST(QuadrelCoveringCfg, SecondLayerSetWinsAndACloneHasNewObjects) {
  TwoKinds k;
  auto* impl = static_cast<quadrel::CCoveringCfg*>(k.covering.get());
  qt::ReadAndWrite(*impl, "COVERINGCFG",
                   "<COVERINGCFG ID=\"c\"><CONFIGTYPE>BE1</CONFIGTYPE><MATERIALLAYERSET ID=\"first\"/>"
                   "<MATERIALLAYERSET ID=\"second\"><MATERIALLAYER ID=\"l\"><THICKNESS>0.2</THICKNESS>"
                   "</MATERIALLAYER></MATERIALLAYERSET></COVERINGCFG>");
  EXPECT_EQ(impl->layerSet()->get_GlobalId().get(), "second");
  impl->setBuilding(k.impl());
  quadrel::CCoveringCfg* copy = quadrel::CCoveringCfg::clone(*impl, k.impl());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->get_GlobalId().get(), "c");
  EXPECT_EQ(copy->value_ConfigType().get(), "BE1");
  EXPECT_NE(copy->layerSet(), impl->layerSet());
  EXPECT_NE(copy->layerSet()->get_GlobalId().get(), "second");
  ASSERT_EQ(copy->layerSet()->layers().size(), 1u);
  EXPECT_NE(copy->layerSet()->layers()[0]->get_GlobalId().get(), "l");
  // A layer's owner is the building passed to clone, not the layer set or the configuration that
  // contains it.
  EXPECT_EQ(copy->layerSet()->layers()[0]->get_Owner(), k.impl());
  // The clone was handed out as a raw pointer in no list and no ComPtr, so its reference has to be
  // given back by hand.
  static_cast<IZelCoveringCfg*>(copy)->Release();
}

// ------------------------------------------------------------ collection
struct Listed {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  // Borrowed from the building, without a reference of its own. It must not be used after this
  // object is gone.
  quadrel::CBuildingCfg* cfg = nullptr;
  // The kind has to be a name that KindNamed knows, because its result is dereferenced at once for
  // each type.
  explicit Listed(std::initializer_list<const char*> types, const char* kind = "CoveringCfg") {
    EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &building), S_OK);
    cfg = static_cast<quadrel::CBuilding*>(building.get())->buildingCfg();
    for (const char* t : types) EXPECT_NE(cfg->createCfg(*quadrel::KindNamed(kind), t), nullptr);
  }
  CConfigurationCollection& list() { return cfg->configurations(); }
};

TEST(QuadrelConfigurationCollection, NextFreeTypeAndTheExistenceTest) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  // What stands before the last digit is kept, and the count starts at 1. AW2 keeps AW, and with 1
  // to 3 taken the answer is AW4. With AW1 free the gap is filled first. AW12 keeps AW1, so it
  // gives AW11 and not AW1. Each temporary lives to the end of its statement, so the reference
  // from list() is still good during the call.
  EXPECT_EQ(Listed({"AW1", "AW2", "AW3"}).list().getNextFreeConfigType("AW2"), "AW4");
  EXPECT_EQ(Listed({"AW2", "AW3"}).list().getNextFreeConfigType("AW2"), "AW1");
  EXPECT_EQ(Listed({"AW12"}).list().getNextFreeConfigType("AW12"), "AW11");
  Listed none({});
  log.lines();
  // None of these has a digit to count on. The answer is an empty text and not a made-up type,
  // with one log line for each of the three calls.
  for (const char* bad : {"A", "AW", "WALL"}) EXPECT_EQ(none.list().getNextFreeConfigType(bad), "") << bad;
  EXPECT_EQ(log.lines(), std::vector<std::string>(
                             3, "3 CConfigurationCollection::GetNextFreeConfigType - unknown config type"));

  // The asked text can match a type or a kind. AW is found inside XAW7, but AW1 is not found in
  // AW10. A kind matches by its whole name, so doorcfg finds a door whatever its type is, while
  // Door does not, and it finds nothing when the list holds coverings.
  const struct {
    std::vector<const char*> types;
    const char* kind;
    const char* asked;
    bool exists;
  } cases[] = {
      {{"XAW7"}, "CoveringCfg", "AW", true},       {{"AW10"}, "CoveringCfg", "AW1", false},
      {{"T9"}, "DoorCfg", "doorcfg", true},        {{"T9"}, "DoorCfg", "Door", false},
      {{"T9"}, "CoveringCfg", "doorcfg", false},   {{"AW1"}, "CoveringCfg", "AW1", true},
  };
  for (const auto& c : cases) {
    Listed l({}, c.kind);
    // The constructor takes an initializer_list, which cannot be made from the row's vector, so
    // the types are added one at a time here.
    for (const char* t : c.types) l.cfg->createCfg(*quadrel::KindNamed(c.kind), t);
    Variant v;
    ASSERT_EQ(l.list().ExistConfigType(Bstr(c.asked).get(), &v), S_OK);
    // VARIANT_TRUE is -1 and not 1, so the flag is compared with VARIANT_FALSE to get a plain
    // bool.
    EXPECT_EQ(v.boolVal != VARIANT_FALSE, c.exists) << c.asked;
  }
}

TEST(QuadrelConfigurationCollection, KindsIndexesAndErrors) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Listed l({"A1", "A2", "A3"});
  l.cfg->createCfg(*quadrel::KindNamed("DoorCfg"), "T1");
  ComPtr<IZelConfigurationCollection> doors;
  log.lines();
  // The kind's name must be written exactly here: doorcfg is refused, although ExistConfigType
  // accepts it. The error description ends with an exclamation mark that the log line lacks.
  EXPECT_EQ(l.list().GetConfigurationAs(Bstr("doorcfg").get(), &doors), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CConfigurationCollection::GetElementAs - Invalid value for type!");
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"3 CConfigurationCollection::GetElementAs - Invalid value for type"}));
  ASSERT_EQ(l.list().GetConfigurationAs(Bstr("DoorCfg").get(), &doors), S_OK);
  Variant count;
  ASSERT_EQ(doors->get_Count(&count), S_OK);
  // The count is that of the filtered list, one door out of four configurations.
  EXPECT_EQ(count.lVal, 1);

  ComPtr<IUnknown> item;
  // The index may come as text and counts from 0, so "2" is the third entry, A3.
  ASSERT_EQ(l.list().GetAt(Variant("2"), &item), S_OK);
  ComPtr<IZelCoveringCfg> third;
  ASSERT_EQ(item->QueryInterface(IZelCoveringCfg::iid, reinterpret_cast<void**>(&third)), S_OK);
  EXPECT_EQ(ConfigTypeOf(third.get()), "A3");
  // The collection holds A1, A2, A3 and T1, so 4 is the first index past the end.
  EXPECT_EQ(l.list().GetAt(Variant(LONG{4}), &item), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CConfigurationCollection::GetAt - The collection is out of bound!");

  // The filtered list holds its entries: it reaches the door after the
  // building configuration let it go.
  ComPtr<IZelDoorCfg> door;
  ASSERT_EQ(doors->GetAt(Variant(LONG{0}), &item), S_OK);
  ASSERT_EQ(item->QueryInterface(IZelDoorCfg::iid, reinterpret_cast<void**>(&door)), S_OK);
  Variant deleted;
  ASSERT_EQ(l.cfg->DeleteDoorCfg(door.get(), &deleted), S_OK);
  // The test drops both of its own references after the delete. What the next GetAt returns can
  // then be alive only through the filtered list.
  door.reset();
  item.reset();
  ASSERT_EQ(doors->GetAt(Variant(LONG{0}), &item), S_OK);
  ASSERT_EQ(item->QueryInterface(IZelDoorCfg::iid, reinterpret_cast<void**>(&door)), S_OK);
  EXPECT_EQ(ConfigTypeOf(door.get()), "T1");
}

// ------------------------------------------------------------ building configuration
TEST(QuadrelBuildingCfg, NewDeleteAndCopy) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  BuildingWithSink w;
  ComPtr<IZelDoorCfg> d1, d2;
  ASSERT_EQ(w.cfg()->NewDoorCfg(Bstr("T1").get(), &d1), S_OK);
  // Two configurations may share a type. The second T1 is created like the first, and later steps
  // have to tell them apart by object.
  ASSERT_EQ(w.cfg()->NewDoorCfg(Bstr("T1").get(), &d2), S_OK);
  auto* i1 = static_cast<quadrel::CDoorCfg*>(d1.get());
  auto* i2 = static_cast<quadrel::CDoorCfg*>(d2.get());
  EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"new " + i1->get_GlobalId().get(),
                                                    "new " + i2->get_GlobalId().get()}));
  // The children belong to the building directly, as the door itself does, and not to the door.
  EXPECT_EQ(i2->glazing()->get_Owner(), w.impl());
  EXPECT_EQ(i2->shading()->get_Owner(), w.impl());
  EXPECT_EQ(i2->get_Owner(), w.impl());

  w.sink->seen.clear();
  Variant deleted;
  ASSERT_EQ(w.cfg()->DeleteDoorCfg(d2.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The door's id can still be read after the delete because d2 holds a reference to it.
  EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"delete " + i2->get_GlobalId().get()}));
  auto& list = static_cast<quadrel::CBuilding*>(w.building.get())->buildingCfg()->configurations();
  ASSERT_EQ(list.size(), 1u);
  // The remaining entry is the first door, so the delete went by object: going by type would have
  // hit either T1. Both sides are brought to CRootImpl, since the list keeps its entries under
  // another base class.
  EXPECT_EQ(quadrel::RootOf(list[0]), static_cast<quadrel::CRootImpl*>(i1));
  log.lines();
  // The object is still alive but no longer in the list, so the second delete is refused with an
  // error and a log line.
  EXPECT_EQ(w.cfg()->DeleteDoorCfg(d2.get(), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CBuildingCfg::DeleteDoorCfg - A given config type doesn't exist"}));
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuildingCfg::DeleteDoorCfg - A given config type doesn't exist!");

  // Copies.
  ComPtr<IZelCoveringCfg> copy;
  // A copy without a source and a copy of another building's configuration fail with different
  // texts, and both are compared to the letter, including how they end.
  EXPECT_EQ(w.cfg()->CopyCoveringCfg(Bstr("BE2").get(), nullptr, &copy), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuildingCfg::CopyCoveringCfg - no element given!");
  BuildingWithSink other;
  ComPtr<IZelCoveringCfg> foreign;
  ASSERT_EQ(other.cfg()->NewCoveringCfg(Bstr("BE1").get(), &foreign), S_OK);
  EXPECT_EQ(w.cfg()->CopyCoveringCfg(Bstr("BE2").get(), foreign.get(), &copy), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuildingCfg::CopyCoveringCfg - the given config is not part of current building.");
  ComPtr<IZelCoveringCfg> own;
  ASSERT_EQ(w.cfg()->NewCoveringCfg(Bstr("BE1").get(), &own), S_OK);
  // The copy may have the same type as its source, so the type is not checked for being taken. Its
  // layer set has to be a new object all the same.
  ASSERT_EQ(w.cfg()->CopyCoveringCfg(Bstr("BE1").get(), own.get(), &copy), S_OK);
  EXPECT_EQ(ConfigTypeOf(copy.get()), "BE1");
  EXPECT_NE(static_cast<quadrel::CCoveringCfg*>(copy.get())->layerSet(),
            static_cast<quadrel::CCoveringCfg*>(own.get())->layerSet());
}

TEST(QuadrelBuildingCfg, TexturesFirstCloneAndReadThrough) {
  BuildingWithSink w;
  ComPtr<IZelCoveringCfg> covering;
  ComPtr<IZelDoorCfg> door;
  ASSERT_EQ(w.cfg()->NewCoveringCfg(Bstr("X1").get(), &covering), S_OK);
  ASSERT_EQ(w.cfg()->NewDoorCfg(Bstr("X1").get(), &door), S_OK);
  ComPtr<IZelParameter> texture;
  ASSERT_EQ(w.cfg()->NewTexture(Bstr("holz.bmp").get(), &texture), S_OK);
  auto* impl = w.impl()->buildingCfg();
  const std::string text = qt::Written(*impl, "BUILDINGCFG");
  // The texture was created last but is written first, so textures have a fixed place ahead of the
  // configurations. These keep their order of creation: covering, then door.
  EXPECT_LT(text.find("<TEXTURE"), text.find("<COVERINGCFG"));
  EXPECT_LT(text.find("<COVERINGCFG"), text.find("<DOORCFG"));

  quadrel::CBuildingCfg* copy = quadrel::CBuildingCfg::clone(*impl, w.impl());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->configurations().size(), 2u);
  EXPECT_EQ(quadrel::KindOf(copy->configurations()[0])->name, std::string("CoveringCfg"));
  EXPECT_EQ(quadrel::KindOf(copy->configurations()[1])->name, std::string("DoorCfg"));
  EXPECT_NE(quadrel::RootOf(copy->configurations()[1])->get_GlobalId().get(),
            static_cast<quadrel::CDoorCfg*>(door.get())->get_GlobalId().get());
  EXPECT_EQ(copy->configurations()[1]->value_ConfigType().get(), "X1");
  EXPECT_EQ(copy->textures().size(), 1u);
  static_cast<IZelBuildingCfg*>(copy)->Release();

  // The first configuration of that type, whatever its kind.
  EXPECT_EQ(quadrel::RootOf(quadrel::FirstConfigurationOfType(impl, "X1")),
            static_cast<quadrel::CRootImpl*>(static_cast<quadrel::CCoveringCfg*>(covering.get())));
  // An unknown type gives null and not an error.
  EXPECT_EQ(quadrel::FirstConfigurationOfType(impl, "X2"), nullptr);
}

// GetConfigTypeAt: the type of the item at an index coerced to VT_I4, in
// the list's order across kinds; an index outside the list is reported
// without a log line, an index that is no number returns the coercion's
// failure.
TEST(QuadrelConfigurationCollection, ConfigTypeAtAnIndex) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  BuildingWithSink w;
  ComPtr<IZelWallCfg> wall;
  ComPtr<IZelDoorCfg> door;
  ComPtr<IZelCoveringCfg> covering;
  ASSERT_EQ(w.cfg()->NewWallCfg(Bstr("AW1").get(), &wall), S_OK);
  ASSERT_EQ(w.cfg()->NewDoorCfg(Bstr("T1").get(), &door), S_OK);
  ASSERT_EQ(w.cfg()->NewCoveringCfg(Bstr("BE1").get(), &covering), S_OK);
  ComPtr<IZelConfigurationCollection> list;
  ASSERT_EQ(w.cfg()->get_Configurables(&list), S_OK);
  const char* const outOfBound = "CConfigurationCollection::GetConfigTypeAt - The collection is out of bound!";
  // An index of 1.6 is rounded to 2 and gives BE1, where cutting it off would give T1. On a
  // failure the last column is the expected error description: it is empty for "zwei", as the
  // failed coercion sets none.
  const struct {
    const char* what;
    Variant index;
    HRESULT result;
    const char* type;  // or the error text
  } cases[] = {
      {"first", Variant(LONG{0}), S_OK, "AW1"},
      {"last", Variant(LONG{2}), S_OK, "BE1"},
      {"text", Variant("1"), S_OK, "T1"},
      {"double rounded", Variant(1.6), S_OK, "BE1"},
      {"negative", Variant(LONG{-1}), DISP_E_EXCEPTION, outOfBound},
      {"past the end", Variant(LONG{3}), DISP_E_EXCEPTION, outOfBound},
      {"no number", Variant("zwei"), DISP_E_TYPEMISMATCH, ""},
  };
  log.lines();
  for (const auto& c : cases) {
    // The pointer is set to null for each row, so a failing call that wrote something to it is
    // caught below.
    BSTR type = nullptr;
    EXPECT_EQ(list->GetConfigTypeAt(c.index, &type), c.result) << c.what;
    if (c.result == S_OK) {
      EXPECT_EQ(qt::TakeText(type), c.type) << c.what;
    } else {
      EXPECT_EQ(type, nullptr) << c.what;
      EXPECT_EQ(qt::TakeErrorDescription(), c.type) << c.what;
    }
  }
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
  // The list follows changes: a new type, a deleted item.
  ASSERT_EQ(door->put_ConfigType(Bstr("T2").get()), S_OK);
  BSTR type = nullptr;
  ASSERT_EQ(list->GetConfigTypeAt(Variant(LONG{1}), &type), S_OK);
  EXPECT_EQ(qt::TakeText(type), "T2");
  Variant deleted;
  ASSERT_EQ(w.cfg()->DeleteDoorCfg(door.get(), &deleted), S_OK);
  // This list was fetched before the changes and follows them: with the door gone, the covering
  // moves from index 2 to 1. A list from GetConfigurationAs behaves differently and keeps its
  // deleted entries.
  ASSERT_EQ(list->GetConfigTypeAt(Variant(LONG{1}), &type), S_OK);
  EXPECT_EQ(qt::TakeText(type), "BE1");
  EXPECT_EQ(list->GetConfigTypeAt(Variant(LONG{2}), &type), DISP_E_EXCEPTION);
}

// The texture list's events: "new" or "delete", each with whether Parent
// was the building configuration and which parameter came.
class TextureSink : public _IZelParameterCollectionEventsSink {
 public:
  // The parent is stored without a reference and is compared, not called.
  explicit TextureSink(IUnknown* parent) : parent_(parent) {}
  HRESULT OnNewParameter(IUnknown* p, IZelParameter* param) override { return note("new", p, param); }
  HRESULT OnDeleteParameter(IUnknown* p, IZelParameter* param) override { return note("delete", p, param); }
  std::vector<std::string> seen;
  // Filled in step with seen, so entry i of both belongs to the same event. The pointers carry no
  // reference and serve for comparing.
  std::vector<IZelParameter*> params;

 private:
  HRESULT note(const char* what, IUnknown* parent, IZelParameter* param) {
    // A wrong parent changes the recorded text, so a test that expects plain "delete" fails
    // without a check of its own.
    seen.push_back(std::string(what) + (parent == parent_ ? "" : " (other parent)"));
    params.push_back(param);
    return S_OK;
  }
  IUnknown* parent_;
};

// Gives the names in list order and keeps duplicates, which lets a test see which of two textures
// with the same name is gone.
std::vector<std::string> TextureNames(IZelBuildingCfg* cfg) {
  ComPtr<IZelParameterCollection> textures;
  EXPECT_EQ(cfg->get_Textures(&textures), S_OK);
  Variant count;
  EXPECT_EQ(textures->get_Count(&count), S_OK);
  std::vector<std::string> names;
  for (LONG i = 0; i < count.lVal; ++i) {
    ComPtr<IZelParameter> p;
    EXPECT_EQ(textures->GetAt(Variant(i), &p), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(p->get_Name(&name), S_OK);
    names.push_back(qt::TakeText(name));
  }
  return names;
}

// DeleteTexture finds the texture by the parameter's GlobalId (not its
// name), takes it out, tells the texture list's sinks and gives back the
// building configuration's reference; null and every parameter that is
// no texture of this building configuration are reported and change
// nothing.
TEST(QuadrelBuildingCfg, DeleteTexture) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  BuildingWithSink w;
  ComPtr<IZelParameter> wood, stone, wood2;
  ASSERT_EQ(w.cfg()->NewTexture(Bstr("holz.bmp").get(), &wood), S_OK);
  ASSERT_EQ(w.cfg()->NewTexture(Bstr("stein.bmp").get(), &stone), S_OK);
  ASSERT_EQ(w.cfg()->NewTexture(Bstr("holz.bmp").get(), &wood2), S_OK);
  ComPtr<IZelParameterCollection> textures;
  ASSERT_EQ(w.cfg()->get_Textures(&textures), S_OK);
  // The sink is attached after the three textures were made, so their "new" events are not in its
  // list.
  ComPtr<TextureSink> sink(new TextureSink(w.cfg()));
  ASSERT_EQ(sink->Advise(textures.get()), S_OK);

  // Not textures of this building configuration.
  BuildingWithSink other;
  ComPtr<IZelParameter> foreign, attribute, stray;
  ASSERT_EQ(other.cfg()->NewTexture(Bstr("holz.bmp").get(), &foreign), S_OK);
  ASSERT_EQ(w.building->NewAdditionalAttribute(Bstr("holz.bmp").get(), &attribute), S_OK);
  ASSERT_EQ(quadrel::CParameter::CreateInstance(&stray), S_OK);
  // Two of the refused parameters are also called holz.bmp, as a real texture of this
  // configuration is. A search by name would find that one and delete it.
  const struct {
    const char* what;
    IZelParameter* parameter;
    const char* reason;
  } refused[] = {
      {"null", nullptr, "invalid pointer"},
      {"another building's texture", foreign.get(), "unknown pointer"},
      {"an additional attribute", attribute.get(), "unknown pointer"},
      {"a parameter of nothing", stray.get(), "unknown pointer"},
  };
  log.lines();
  for (const auto& c : refused) {
    // A new Variant for each row makes VT_EMPTY mean that the refused call left the result alone
    // and did not set it to false.
    Variant deleted;
    EXPECT_EQ(w.cfg()->DeleteTexture(c.parameter, &deleted), DISP_E_EXCEPTION) << c.what;
    EXPECT_EQ(deleted.vt, VT_EMPTY) << c.what;
    const std::string text = std::string("CBuildingCfg::DeleteTexture - ") + c.reason;
    EXPECT_EQ(qt::TakeErrorDescription(), text) << c.what;
    // The log line has the exclamation mark and the error description has none, the other way
    // round from the collection's messages.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"3 " + text + "!"}) << c.what;
  }
  EXPECT_EQ(sink->seen, std::vector<std::string>{});
  EXPECT_EQ(TextureNames(w.cfg()), (std::vector<std::string>{"holz.bmp", "stein.bmp", "holz.bmp"}));

  // The second "holz.bmp" goes, the first stays.
  wood2->AddRef();
  // Release returns the count that is left, so an AddRef followed by a Release reads the reference
  // count without changing it. The same pair after the delete must give one less.
  const ULONG before = wood2->Release();
  Variant deleted;
  ASSERT_EQ(w.cfg()->DeleteTexture(wood2.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.vt, VT_BOOL);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(sink->seen, std::vector<std::string>{"delete"});
  EXPECT_EQ(sink->params, std::vector<IZelParameter*>{wood2.get()});
  wood2->AddRef();
  EXPECT_EQ(wood2->Release(), before - 1);  // the building configuration's reference is given back
  EXPECT_EQ(TextureNames(w.cfg()), (std::vector<std::string>{"holz.bmp", "stein.bmp"}));
  const std::string written = qt::Written(*w.impl()->buildingCfg(), "BUILDINGCFG");
  // The id is searched for and not the name, because holz.bmp is still in the text for the first
  // texture.
  EXPECT_EQ(written.find(static_cast<quadrel::CParameter*>(wood2.get())->get_GlobalId().get()), std::string::npos);

  // A second delete of the same texture finds nothing.
  ASSERT_EQ(w.cfg()->DeleteTexture(wood2.get(), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuildingCfg::DeleteTexture - unknown pointer");
  EXPECT_EQ(TextureNames(w.cfg()), (std::vector<std::string>{"holz.bmp", "stein.bmp"}));
  sink->Unadvise();
}

// The main road: a project with a covering configuration stored like the
// main program does, saved, opened again and saved byte-identical.
TEST(QuadrelBuildingCfg, ProjectSaveAndOpen) {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ASSERT_EQ(project->NewBuilding(Bstr("Haus").get(), &building), S_OK);
  ComPtr<IZelBuildingCfg> cfg;
  ASSERT_EQ(building->get_BuildingCfg(&cfg), S_OK);
  ComPtr<IZelCoveringCfg> covering;
  ASSERT_EQ(cfg->NewCoveringCfg(Bstr("BE1").get(), &covering), S_OK);
  ASSERT_EQ(covering->put_Description(Bstr("Estrich").get()), S_OK);
  ComPtr<IZelMaterialLayerSet> set;
  ASSERT_EQ(covering->get_MaterialLayerSet(&set), S_OK);
  qt::StoreComponent(set.get());
  ComPtr<IZelDoorCfg> door;
  ASSERT_EQ(cfg->NewDoorCfg(Bstr("T1").get(), &door), S_OK);
  // 1.01 has no exact binary form, so the byte-for-byte comparison below also covers how numbers
  // are turned into text and back.
  ASSERT_EQ(door->put_Width(Variant(1.01)), S_OK);

  BSTR saved = nullptr;
  ASSERT_EQ(project->SaveToString(&saved), S_OK);
  const std::string first = qt::TakeText(saved);
  ComPtr<IZelProject> opened = qt::NewProject();
  Variant ok;
  ASSERT_EQ(opened->OpenFromString(Bstr(first).get(), &ok), S_OK);
  ASSERT_EQ(opened->SaveToString(&saved), S_OK);
  // Equal texts also mean that opening kept the ids: had it given out new ones, the second text
  // would differ.
  EXPECT_EQ(qt::TakeText(saved), first);

  ComPtr<IZelBuildingCollection> buildings;
  ASSERT_EQ(opened->get_Buildings(&buildings), S_OK);
  ComPtr<IZelBuilding> b;
  ASSERT_EQ(buildings->GetAt(Variant(LONG{0}), &b), S_OK);
  ComPtr<IZelBuildingCfg> cfg2;
  ASSERT_EQ(b->get_BuildingCfg(&cfg2), S_OK);
  ComPtr<IZelConfigurationCollection> list;
  ASSERT_EQ(cfg2->get_Configurables(&list), S_OK);
  ComPtr<IUnknown> item;
  ASSERT_EQ(list->GetWithConfigType(Bstr("BE1").get(), &item), S_OK);
  ComPtr<IZelCoveringCfg> c2;
  ASSERT_EQ(item->QueryInterface(IZelCoveringCfg::iid, reinterpret_cast<void**>(&c2)), S_OK);
  // 0.34 is the sum of the stored component's layers, so the layers themselves came through the
  // save and the open.
  EXPECT_NEAR(ValueOf([&](VARIANT* p) { return c2->get_Thickness(p); }), 0.34, 1e-12);
  ComPtr<IZelBuilding> owner;
  ASSERT_EQ(c2->get_Building(&owner), S_OK);
  // The owner must be the building of the opened project, so the link to it was set up again while
  // opening.
  EXPECT_EQ(owner.get(), b.get());
}

}  // namespace

// ------------------------------------------------------------ the other five kinds
namespace {

// One row for each kind lets the same tests run over all five. The three functions hide the kind's
// own interface behind IZelElementCfg. The row's lockClass is the class name as put_Thickness logs
// it, and null also makes the tests skip their checks on layers.
struct KindRow {
  const char* name;
  const char* tag;
  const char* lockClass;  // null: no layer set
  bool notifies;          // false: the thermal bridge's marks without event
  std::function<HRESULT(IZelBuildingCfg*, BSTR, IZelElementCfg**)> make;
  std::function<HRESULT(IZelBuildingCfg*, IZelElementCfg*, VARIANT*)> remove;
  std::function<HRESULT(IZelBuildingCfg*, BSTR, IZelElementCfg*, IZelElementCfg**)> copy;
};

// Itf is named by the caller, and the three method pointer types are deduced. The lambdas copy the
// pointers, so a row does not depend on the arguments it was made from.
template <class Itf, class New, class Delete, class Copy>
KindRow Row(const char* name, const char* tag, const char* lockClass, bool notifies, New n, Delete d, Copy c) {
  return KindRow{
      name, tag, lockClass, notifies,
      [n](IZelBuildingCfg* b, BSTR type, IZelElementCfg** out) {
        // The method wants the address of a pointer to its own interface, and an IZelElementCfg**
        // does not convert to that. The local takes the result and is then assigned as the base,
        // also on failure, when it is null unless the method wrote to it.
        Itf* p = nullptr;
        HRESULT h = (b->*n)(type, &p);
        *out = p;
        return h;
      },
      [d](IZelBuildingCfg* b, IZelElementCfg* cfg, VARIANT* deleted) {
        // The downcast is not checked, so the configuration passed in must come from the same
        // row's make or copy.
        return (b->*d)(static_cast<Itf*>(cfg), deleted);
      },
      [c](IZelBuildingCfg* b, BSTR type, IZelElementCfg* source, IZelElementCfg** out) {
        Itf* p = nullptr;
        HRESULT h = (b->*c)(type, static_cast<Itf*>(source), &p);
        *out = p;
        return h;
      }};
}

// The pointers name the methods of the building configuration's interface. Door and covering are
// missing here because they have tests of their own above.
std::vector<KindRow> FiveKinds() {
  using B = IZelBuildingCfg;
  return {
      Row<IZelWallCfg>("WallCfg", "WALLCFG", "CWallCfgCfg", true, &B::NewWallCfg, &B::DeleteWallCfg, &B::CopyWallCfg),
      Row<IZelSlabFloorCfg>("SlabFloorCfg", "SLABFLOORCFG", "CSlabFloorCfg", true, &B::NewSlabFloorCfg,
                            &B::DeleteSlabFloorCfg, &B::CopySlabFloorCfg),
      Row<IZelRoofCfg>("RoofCfg", "ROOFCFG", "CRoofCfg", true, &B::NewRoofCfg, &B::DeleteRoofCfg, &B::CopyRoofCfg),
      Row<IZelWindowCfg>("WindowCfg", "WINDOWCFG", nullptr, true, &B::NewWindowCfg, &B::DeleteWindowCfg,
                         &B::CopyWindowCfg),
      Row<IZelThermalBridgeCfg>("ThermalBridgeCfg", "THERMALBRIDGECFG", nullptr, false, &B::NewThermalBridgeCfg,
                                &B::DeleteThermalBridgeCfg, &B::CopyThermalBridgeCfg),
  };
}

// The element tags of a written element at depth 1, in order.
std::vector<std::string> ChildTags(const std::string& text) {
  std::vector<std::string> tags;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Depth 1 is one tab followed by "<". Deeper lines begin with two tabs and fail the first
    // test, and closing tags are dropped by the second.
    if (line.rfind("\t<", 0) != 0 || line.rfind("\t</", 0) == 0) continue;
    // The name starts after the tab and the "<" and ends at a space or ">". In "\t<NAME>x" the ">"
    // is at 6, so 6 - 2 = 4 letters are taken: NAME.
    tags.push_back(line.substr(2, line.find_first_of(" >", 2) - 2));
  }
  return tags;
}

}  // namespace

TEST(QuadrelConfigurationKinds, NewDeleteCopyAndTheirElements) {
  for (const KindRow& k : FiveKinds()) {
    SCOPED_TRACE(k.name);
    BuildingWithSink w;
    ComPtr<IZelElementCfg> cfg, copy;
    ASSERT_EQ(k.make(w.cfg(), Bstr("K1").get(), &cfg), S_OK);
    // This is the live list, so its size follows the steps below: 1, 2 after K2, 3 after the copy
    // and 2 after the delete.
    auto* list = &w.impl()->buildingCfg()->configurations();
    ASSERT_EQ(list->size(), 1u);
    quadrel::CRootImpl* root = quadrel::RootOf((*list)[0]);
    EXPECT_EQ(quadrel::KindOf((*list)[0])->name, std::string(k.name));
    EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"new " + root->get_GlobalId().get()}));

    // Written with exactly the layout's tags, then the root values and the
    // children; read back and written again byte for byte.
    const std::string text = qt::Written(*root, k.tag);
    std::vector<std::string> expected;
    // The expected order is built from the kind's layout, so a new field in the layout needs no
    // change here, but one that is not written fails.
    for (const char* t : *quadrel::KindNamed(k.name)->layout) expected.push_back(t);
    for (const char* t : {"NAME", "EXTERNALID", "DESCRIPTION"}) expected.push_back(t);
    if (k.lockClass) expected.push_back("MATERIALLAYERSET");
    if (std::string(k.name) == "WindowCfg")
      for (const char* t : {"GLAZINGPROPERTIES", "SHADINGPROPERTIES", "ACOUSTICPROPERTIES"}) expected.push_back(t);
    EXPECT_EQ(ChildTags(text), expected);
    ComPtr<IZelElementCfg> back;
    ASSERT_EQ(k.make(w.cfg(), Bstr("K2").get(), &back), S_OK);
    // The second configuration was created as K2 and is then overwritten by reading the first
    // one's text. Equal output means that nothing of its own type or id was left.
    EXPECT_EQ(qt::ReadAndWrite(*quadrel::RootOf((*list)[1]), k.tag, text), text);

    ASSERT_EQ(k.copy(w.cfg(), Bstr("K3").get(), cfg.get(), &copy), S_OK);
    EXPECT_EQ(ConfigTypeOf(copy.get()), "K3");
    ASSERT_EQ(list->size(), 3u);
    // New configurations are added at the end, so the copy is entry 2. It takes the type it was
    // asked for and an id of its own.
    EXPECT_NE(quadrel::RootOf((*list)[2])->get_GlobalId().get(), root->get_GlobalId().get());
    if (k.lockClass) {
      ComPtr<IZelMaterialLayerSet> a, b;
      ASSERT_EQ(cfg->get_MaterialLayerSet(&a), S_OK);
      ASSERT_EQ(copy->get_MaterialLayerSet(&b), S_OK);
      EXPECT_NE(a.get(), b.get());
    }
    Variant deleted;
    ASSERT_EQ(k.remove(w.cfg(), copy.get(), &deleted), S_OK);
    EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
    EXPECT_EQ(list->size(), 2u);
  }
}

TEST(QuadrelConfigurationKinds, NotificationAndTheThicknessLock) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  for (const KindRow& k : FiveKinds()) {
    SCOPED_TRACE(k.name);
    BuildingWithSink w;
    ComPtr<IZelElementCfg> cfg;
    ASSERT_EQ(k.make(w.cfg(), Bstr("K1").get(), &cfg), S_OK);
    w.sink->seen.clear();
    ASSERT_EQ(cfg->put_Description(Bstr("d").get()), S_OK);
    ASSERT_EQ(cfg->put_ThermalRating(Variant(0.5)), S_OK);
    ASSERT_EQ(cfg->put_InternalEmissivity(Variant(0.9)), S_OK);
    if (k.notifies) {
      // In order: the description gives the event and mark 1, the rating the event and mark 2, and
      // the emissivity mark 2 alone.
      EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"change K1", "mark 1", "change K1", "mark 2", "mark 2"}));
    } else {
      // Texts mark 2 without event; the other kinds' numbers are ignored.
      EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"mark 2"}));
      EXPECT_EQ(ValueOf([&](VARIANT* p) { return cfg->get_ThermalRating(p); }), 0.0);
      ComPtr<IZelThermalBridgeCfg> bridge;
      ASSERT_EQ(cfg->QueryInterface(IZelThermalBridgeCfg::iid, reinterpret_cast<void**>(&bridge)), S_OK);
      w.sink->seen.clear();
      ASSERT_EQ(bridge->put_LossCoefficient(Variant(0.12)), S_OK);
      EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"mark 2"}));
    }
    // The window and the thermal bridge have no layer set, so the thickness lock does not concern
    // them.
    if (!k.lockClass) continue;
    ComPtr<IZelMaterialLayerSet> set;
    ASSERT_EQ(cfg->get_MaterialLayerSet(&set), S_OK);
    ComPtr<IZelMaterialLayer> a, b;
    ASSERT_EQ(set->NewMaterialLayer(Bstr("a").get(), &a), S_OK);
    ASSERT_EQ(set->NewMaterialLayer(Bstr("b").get(), &b), S_OK);
    ASSERT_EQ(a->put_Thickness(Variant(0.1)), S_OK);
    ASSERT_EQ(b->put_Thickness(Variant(0.24)), S_OK);
    EXPECT_NEAR(ValueOf([&](VARIANT* p) { return cfg->get_Thickness(p); }), 0.34, 1e-12);
    log.lines();
    EXPECT_EQ(cfg->put_Thickness(Variant(0.5)), S_OK);
    // As with the covering, the put answers S_OK and the log tells that it was ignored. The class
    // name at the start of the line comes from the row.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"4 " + std::string(k.lockClass) + "::put_Thickness - MaterialLayerSet is not empty"}));
  }
}
