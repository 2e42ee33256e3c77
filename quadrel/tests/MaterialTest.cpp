// Materials with their acoustic record, material layers and sublayers with
// their lists, the material layer set and the glazing properties.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "CMaterial.h"
#include "ConfigurationSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::ValueOf;
using quadrel::CMaterial;
using quadrel::CMaterialLayerSet;

using qt::Make;

// m and impl lead to the same object: m is the client's interface, impl gives the test the
// functions for reading and writing XML.
TEST(QuadrelMaterial, NewValuesConversionAndTheReadOnlySteamTag) {
  CMaterial* impl = nullptr;
  auto m = Make<CMaterial, IZelMaterial>(&impl);
  Variant v;
  ASSERT_EQ(m->get_ThermalConductivityCoefficient(&v), S_OK);
  // A value never set comes back as the number 0.0 in a VT_R8, not as an empty VARIANT.
  EXPECT_EQ(v.vt, VT_R8);
  EXPECT_EQ(v.dblVal, 0.0);
  ComPtr<IZelAcousticProperties> acoustic;
  ASSERT_EQ(m->get_AcousticProperties(&acoustic), S_OK);
  // The acoustic record exists from the start; a client does not have to create it.
  EXPECT_NE(acoustic.get(), nullptr);

  // A text that holds a number is converted, so "5" is stored and returned as the VT_I4 value 5.
  ASSERT_EQ(m->put_DisplayType(Variant("5")), S_OK);
  Variant type;
  ASSERT_EQ(m->get_DisplayType(&type), S_OK);
  EXPECT_EQ(type.vt, VT_I4);
  EXPECT_EQ(type.lVal, 5);
  // A text that cannot be converted is refused, and the 5 stored before must stay.
  EXPECT_NE(m->put_DisplayType(Variant("abc")), S_OK);
  ASSERT_EQ(m->get_DisplayType(&type), S_OK);
  EXPECT_EQ(type.lVal, 5);

  // STEAMCONDUCTIVITYCOEFFICIENT is read into the lower value and written
  // under its own name.
  const std::string text = qt::ReadAndWrite(*impl, "MATERIAL",
                                            "<MATERIAL ID=\"m1\"><STEAMCONDUCTIVITYCOEFFICIENT>12"
                                            "</STEAMCONDUCTIVITYCOEFFICIENT><ACOUSTICPROPERTIES ID=\"a1\">"
                                            "<AW>0.5</AW><NAME>x</NAME></ACOUSTICPROPERTIES></MATERIAL>");
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return m->get_LowerMoistureResistenceValue(p); }), 12.0);
  EXPECT_NE(text.find("<LOWERMOISTURERESISTENCEVALUE>12</LOWERMOISTURERESISTENCEVALUE>"), std::string::npos);
  // The bare word is searched for, so neither an opening nor a closing tag of the old name may be
  // left in the text.
  EXPECT_EQ(text.find("STEAM"), std::string::npos);
  EXPECT_NE(text.find("<ACOUSTICPROPERTIES ID=\"a1\">"), std::string::npos);
  EXPECT_EQ(text.find("<NAME>x</NAME>"), std::string::npos);  // the record keeps no name
}

TEST(QuadrelMaterial, RoundTripCloneAndARecordThatOutlivesItsMaterial) {
  CMaterial* impl = nullptr;
  auto m = Make<CMaterial, IZelMaterial>(&impl);
  ASSERT_EQ(m->put_Name(Bstr("Beton").get()), S_OK);
  ASSERT_EQ(m->put_Type(Bstr("Massiv").get()), S_OK);
  ASSERT_EQ(m->put_Texture(Bstr("beton.bmp").get()), S_OK);
  ASSERT_EQ(m->put_MassDensity(Variant(2400.0)), S_OK);
  ASSERT_EQ(m->put_Sd(Variant(0.25)), S_OK);
  ComPtr<IZelAcousticProperties> acoustic;
  ASSERT_EQ(m->get_AcousticProperties(&acoustic), S_OK);
  // Set on the record and not on the material, so the round trip also has to carry the nested
  // element.
  ASSERT_EQ(acoustic->put_A500Hz(Variant(0.02)), S_OK);

  std::ostringstream written;
  ASSERT_TRUE(impl->streamElement(written, "MATERIAL", 0));
  CMaterial* back = nullptr;
  auto copy = Make<CMaterial, IZelMaterial>(&back);
  // Writing, reading into a fresh object and writing again must give the same text. A value lost
  // or altered on the way would show as a difference.
  const std::string again = qt::ReadAndWrite(*back, "MATERIAL", written.str());
  EXPECT_EQ(again, written.str());
  // Reading takes over the ids from the text, for the material and its record. Cloning, below,
  // gives new ones.
  EXPECT_EQ(back->get_GlobalId().get(), impl->get_GlobalId().get());
  EXPECT_EQ(back->acoustic()->get_GlobalId().get(), impl->acoustic()->get_GlobalId().get());
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return copy->get_MassDensity(p); }), 2400.0);

  // A clone: new ids, same values, the record owned by the given owner.
  CMaterial* cloned = CMaterial::clone(*impl, impl);
  ASSERT_NE(cloned, nullptr);
  EXPECT_NE(cloned->get_GlobalId().get(), impl->get_GlobalId().get());
  // The owner handed to clone goes to the acoustic record only; the cloned material itself has
  // none until it is put somewhere.
  EXPECT_EQ(cloned->get_Owner(), nullptr);
  EXPECT_EQ(cloned->acoustic()->get_Owner(), impl);
  EXPECT_EQ(cloned->acoustic()->value_A500Hz().get(), 0.02);
  EXPECT_EQ(cloned->m_Texture.get(), "beton.bmp");
  // clone returns a bare pointer that no ComPtr manages, so its reference is given back by hand.
  static_cast<IZelMaterial*>(cloned)->Release();

  // The record a client holds lives on after its material ends.
  m.reset();
  Variant a;
  // The material's last reference in this test is gone, so impl must not be used from here on. The
  // check goes through acoustic, which holds a reference of its own.
  EXPECT_EQ(acoustic->get_A500Hz(&a), S_OK);
  EXPECT_EQ(a.dblVal, 0.02);
}

// The two collections answer bad input differently. An index out of range gives S_OK and null for
// layers but an exception for sublayers, while IndexOf(nullptr) gives E_POINTER for layers but
// S_OK and -1 for sublayers.
TEST(QuadrelMaterialLayers, ListsDeleteAndTheEdgesOfTheTwoCollections) {
  qt::LogCapture log;
  // The log comparison further down depends on the capture, so the test stops here if it did not
  // open.
  ASSERT_TRUE(log.isOpen());
  auto set = Make<CMaterialLayerSet, IZelMaterialLayerSet>();
  ComPtr<IZelMaterialLayer> a, b, c;
  ASSERT_EQ(set->NewMaterialLayer(Bstr("A").get(), &a), S_OK);
  ASSERT_EQ(set->NewMaterialLayer(Bstr("B").get(), &b), S_OK);
  ASSERT_EQ(set->NewMaterialLayer(Bstr("C").get(), &c), S_OK);
  Variant deleted;
  // The middle layer is deleted, so the check of the names also shows that the others close up in
  // their old order, A then C.
  ASSERT_EQ(set->DeleteMaterialLayer(b.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(set->DeleteMaterialLayer(nullptr, &deleted), E_POINTER);
  ComPtr<IZelMaterialLayerCollection> layers;
  ASSERT_EQ(set->get_MaterialLayers(&layers), S_OK);
  std::vector<std::string> names;
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IZelMaterialLayer> layer;
    ASSERT_EQ(layers->GetAt(Variant(i), &layer), S_OK);
    BSTR name = nullptr;
    layer->get_Name(&name);
    names.push_back(qt::TakeText(name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
  ComPtr<IZelMaterialLayer> none;
  // Two layers are left, so index 5 lies beyond the end, and the layers' list treats that as
  // nothing found.
  EXPECT_EQ(layers->GetAt(Variant(LONG{5}), &none), S_OK);
  EXPECT_EQ(none.get(), nullptr);
  Variant index;
  EXPECT_EQ(layers->IndexOf(nullptr, &index), E_POINTER);

  ComPtr<IZelMaterialSublayer> s1, s2;
  ASSERT_EQ(set->NewMaterialSublayer(Bstr("S1").get(), &s1), S_OK);
  ASSERT_EQ(set->NewMaterialSublayer(Bstr("S2").get(), &s2), S_OK);
  ComPtr<IZelMaterialSublayerCollection> sublayers;
  ASSERT_EQ(set->get_MaterialSublayers(&sublayers), S_OK);
  ComPtr<IZelMaterialSublayer> beyond;
  // Drops the lines logged so far, so that the next comparison sees the message of GetAt alone.
  log.lines();
  EXPECT_EQ(sublayers->GetAt(Variant(LONG{5}), &beyond), DISP_E_EXCEPTION);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CMaterialSublayerCollection::GetAt - index out of bound!"}));
  ASSERT_EQ(sublayers->IndexOf(nullptr, &index), S_OK);
  EXPECT_EQ(index.lVal, -1);
  // The share is stored as given; a negative one is neither refused nor clamped here.
  ASSERT_EQ(s1->put_SublayerPart(Variant(-3.0)), S_OK);
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return s1->get_SublayerPart(p); }), -3.0);

  // A sublayer deleted twice.
  ASSERT_EQ(set->DeleteMaterialSublayer(s1.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The test still holds s1, so the pointer stays valid. An object no longer in the list gives
  // S_OK with false, not an error code.
  ASSERT_EQ(set->DeleteMaterialSublayer(s1.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
}

// The main share the pages give (physics::MainShare): shares of 100 % or
// more leave none.
TEST(QuadrelMaterialLayers, LayerPartIsWhatTheSharesLeave) {
  struct Case {
    std::vector<double> shares;
    double part;
  };
  // No shares leave the whole, 1.0. Shares of 0.25 and 0.1 leave 1 - 0.35 = 0.65. Shares of 0.8
  // and 0.4 add up to 1.2 and would leave -0.2, which becomes 0.0. Shares of 0.7, 0.2 and 0.1 make
  // exactly the whole.
  const Case cases[] = {{{}, 1.0}, {{0.25, 0.1}, 0.65}, {{0.8, 0.4}, 0.0}, {{0.7, 0.2, 0.1}, 0.0}};
  for (const Case& c : cases) {
    // Each case needs a set of its own, since the sublayers of the case before would otherwise
    // count too.
    auto set = Make<CMaterialLayerSet, IZelMaterialLayerSet>();
    for (double share : c.shares) {
      ComPtr<IZelMaterialSublayer> s;
      ASSERT_EQ(set->NewMaterialSublayer(Bstr("S").get(), &s), S_OK);
      ASSERT_EQ(s->put_SublayerPart(Variant(share)), S_OK);
    }
    // Fractions such as 0.1 have no exact binary form, so the sum is compared with a small
    // tolerance.
    EXPECT_NEAR(ValueOf([&](VARIANT* p) { return set->get_LayerPart(p); }), c.part, 1e-12);
  }
}

// Layers use the same tag inside a sublayer and directly in the set. u1 and u2 must go to the
// sublayer's list, and after its closing tag l1 must go to the set's list again.
TEST(QuadrelMaterialLayers, SublayersBeforeLayersFillEachList) {
  CMaterialLayerSet* impl = nullptr;
  auto set = Make<CMaterialLayerSet, IZelMaterialLayerSet>(&impl);
  qt::ReadAndWrite(*impl, "MATERIALLAYERSET",
                   "<MATERIALLAYERSET ID=\"s\"><MATERIALSUBLAYER ID=\"u\"><MATERIALLAYER ID=\"u1\"/>"
                   "<MATERIALLAYER ID=\"u2\"/></MATERIALSUBLAYER><MATERIALLAYER ID=\"l1\"/></MATERIALLAYERSET>");
  ASSERT_EQ(impl->layers().size(), 1u);
  EXPECT_EQ(impl->layers()[0]->get_GlobalId().get(), "l1");
  ASSERT_EQ(impl->sublayers().size(), 1u);
  auto* sub = static_cast<quadrel::CMaterialSublayer*>(impl->sublayers()[0]);
  ASSERT_EQ(sub->layers().size(), 2u);
  EXPECT_EQ(sub->layers()[1]->get_GlobalId().get(), "u2");
}

// The main program's store pattern gives the checked-in set byte for byte.
TEST(QuadrelMaterialLayers, StorePatternGivesTheCheckedInSet) {
  CMaterialLayerSet* impl = nullptr;
  auto set = Make<CMaterialLayerSet, IZelMaterialLayerSet>(&impl);
  ComPtr<IZelMaterialLayer> old;
  ComPtr<IZelMaterialSublayer> oldSub;
  // The set already holds entries when the store pattern starts, so how the pattern deals with
  // them is part of the comparison.
  ASSERT_EQ(set->NewMaterialLayer(Bstr("alt").get(), &old), S_OK);
  ASSERT_EQ(set->NewMaterialSublayer(Bstr("alt").get(), &oldSub), S_OK);
  qt::StoreComponent(set.get());
  // Fixed ids for the comparison.
  int n = 0;
  // Numbers the objects in the order of the calls: the set gets {ID-1}, its first layer {ID-2},
  // that layer's material {ID-3} and its acoustic record {ID-4}. The checked-in file depends on
  // this order; changing the walk shifts the ids that follow.
  auto id = [&](quadrel::CRootImpl* o) { o->set_GlobalId("{ID-" + std::to_string(++n) + "}"); };
  id(impl);
  for (auto* layer : impl->layers()) {
    id(layer);
    auto* l = static_cast<quadrel::CMaterialLayer*>(layer);
    id(l->material());
    id(l->material()->acoustic());
  }
  // The sublayers come after all of the set's own layers, and the count runs on.
  for (auto* sub : impl->sublayers()) {
    id(sub);
    for (auto* layer : static_cast<quadrel::CMaterialSublayer*>(sub)->layers()) {
      id(layer);
      auto* l = static_cast<quadrel::CMaterialLayer*>(layer);
      id(l->material());
      id(l->material()->acoustic());
    }
  }
  std::ostringstream out;
  ASSERT_TRUE(impl->streamElement(out, "MATERIALLAYERSET", 0));
  // The texts are compared whole, so indentation, line ends and the order of the elements count as
  // well.
  EXPECT_EQ(out.str(), qt::ReadFile(testsupport::SourceDir() + "/quadrel/tests/data/materiallayerset.xml"));
}

// A set read from a file gives the file back byte for byte, and neither it
// nor its layers and their materials keep a block for the configuration
// values that only configurations use (a catalogue holds tens of thousands
// of layers and materials).
TEST(QuadrelMaterialLayers, ReadSetWritesTheFileBackAndKeepsNoConfigurationValues) {
  const std::string file = qt::ReadFile(testsupport::SourceDir() + "/quadrel/tests/data/materiallayerset.xml");
  // With an empty text the comparison below would prove nothing.
  ASSERT_FALSE(file.empty());
  CMaterialLayerSet* impl = nullptr;
  auto set = Make<CMaterialLayerSet, IZelMaterialLayerSet>(&impl);
  // The call fills impl and returns what impl writes afterwards, so the checks below work on the
  // set as it was read.
  EXPECT_EQ(qt::ReadAndWrite(*impl, "MATERIALLAYERSET", file), file);
  std::vector<quadrel::CElementImpl*> read{impl};
  // The parameter is generic so that one helper serves the lists of the set and of its sublayers.
  // Each layer brings its material along.
  auto addLayers = [&](const auto& layers) {
    for (auto* layer : layers) {
      auto* l = static_cast<quadrel::CMaterialLayer*>(layer);
      read.push_back(l);
      read.push_back(l->material());
    }
  };
  addLayers(impl->layers());
  for (auto* sub : impl->sublayers()) {
    read.push_back(static_cast<quadrel::CMaterialSublayer*>(sub));
    addLayers(static_cast<quadrel::CMaterialSublayer*>(sub)->layers());
  }
  // The set with two layers and their materials already makes 1 + 2 + 2 = 5 objects. The bound
  // keeps the loop below from passing on a nearly empty list.
  ASSERT_GE(read.size(), 5u);
  for (quadrel::CElementImpl* object : read) EXPECT_FALSE(object->hasSparseValues()) << object->get_GlobalId().get();
}

// The door's glazing reports to the building's sink, which is how the test sees whether a put
// counted as a change.
TEST(QuadrelGlazing, MarksOnlyChangesAndKeepsItsType) {
  BuildingWithSink w;
  ComPtr<IZelDoorCfg> door;
  ASSERT_EQ(w.cfg()->NewDoorCfg(Bstr("T1").get(), &door), S_OK);
  ComPtr<IZelGlazingProperties> glazing;
  ASSERT_EQ(door->get_GlazingProperties(&glazing), S_OK);
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return glazing->get_GlazingTranslucence(p); }), 1.0);
  // Creating the door may have left entries, so the list starts afresh before the puts.
  w.sink->seen.clear();
  // This put and the next write values the new glazing already has, so neither marks anything. The
  // 0.4 further down is a real change and gives one mark.
  ASSERT_EQ(glazing->put_GlazingAreaFraction(Variant(0.0)), S_OK);
  ASSERT_EQ(glazing->put_DirtOnGlazingFactor(Variant(0.7)), S_OK);
  EXPECT_TRUE(w.sink->seen.empty());
  ASSERT_EQ(glazing->put_GlazingAreaFraction(Variant(0.4)), S_OK);
  EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"mark 2"}));

  // A GLAZINGTRANSLUCENCE child is none of the glazing's tags; the type
  // survives writing and reading (two TYPE children).
  auto* impl = static_cast<quadrel::CGlazingProperties*>(glazing.get());
  ASSERT_EQ(glazing->put_Type(Bstr("Zweischeiben").get()), S_OK);
  std::ostringstream out;
  ASSERT_TRUE(impl->streamElement(out, "GLAZINGPROPERTIES", 0));
  std::string text = out.str();
  // The foreign child is placed just before the closing tag, so it is the last thing the reader
  // meets inside the element.
  text.insert(text.find("</GLAZINGPROPERTIES>"), "<GLAZINGTRANSLUCENCE>0.2</GLAZINGTRANSLUCENCE>");
  ComPtr<IZelGlazingProperties> back;
  ASSERT_EQ(quadrel::CGlazingProperties::CreateInstance(&back), S_OK);
  qt::ReadAndWrite(*static_cast<quadrel::CGlazingProperties*>(back.get()), "GLAZINGPROPERTIES", text);
  BSTR type = nullptr;
  ASSERT_EQ(back->get_Type(&type), S_OK);
  EXPECT_EQ(qt::TakeText(type), "Zweischeiben");
  // 1.0 is what a new glazing holds; 0.2 here would mean that the foreign tag had been read.
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return back->get_GlazingTranslucence(p); }), 1.0);
  // The 0.4 did arrive, so the 1.0 above does not come from a reading that took in nothing.
  EXPECT_EQ(ValueOf([&](VARIANT* p) { return back->get_GlazingAreaFraction(p); }), 0.4);
}

}  // namespace
