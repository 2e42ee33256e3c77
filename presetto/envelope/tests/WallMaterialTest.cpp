// The wall material catalogue, the acoustic record and the layers.
#include <gtest/gtest.h>

#include <sstream>

#include "EnvelopeTestSupport.h"
#include "com/module.h"
#include "corelet/CXmlTreeBuilder.h"
#include "corelet/EntryIdentity.h"

using namespace envtest;
using presetto::CAcousticProps;
using presetto::CWallLayer;
using presetto::CWallLayerCollection;
using presetto::CWallMaterial;
using presetto::CWallMaterialCollection;
using presetto::CWallSublayer;
using presetto::CWallSublayerCollection;

namespace {

// Exercises the wall material catalogue, the acoustic record and the layer collections through
// their COM-style interfaces. The tests either write a small catalogue file, open it and save it
// again, or feed XML text straight into an object with CXmlTreeBuilder. Made holders own the
// objects: interfaces taken from them show what a caller sees, while the raw object is used for
// streaming, copying and finding entries. File calls answer twice, with an HRESULT for the call
// and a Variant flag for the success of the file work, so both have to be looked at.
std::string Material(const std::string& name, bool isDefault, int displayType) {
  return "\t<WALLMATERIAL NAME=\"" + name + "\">\n\t\t<DEFAULT>" + (isDefault ? "1" : "0") +
         "</DEFAULT>\n\t\t<LAMBDA>0.5</LAMBDA>\n\t\t<DISPLAYTYPE>" + std::to_string(displayType) +
         "</DISPLAYTYPE>\n\t</WALLMATERIAL>\n";
}

// DEFAULT 1 marks an entry as shipped. Save leaves such an entry out of the file but keeps it in
// memory, which is why SaveWithDefault can bring "Ziegel" back right after Save has overwritten
// the same file without it. The steps build on each other and cannot be reordered.
TEST(WallMaterialFile, SaveLeavesOutShippedEntriesUnlessAskedFor) {
  const std::string dir = TestDir();
  const std::string file = dir + "/WallMaterials.cfg";
  WriteFile(file, kHeader + "<WALLMATERIALS>\n" + Material("Ziegel", true, 3) +
                      Material("Eigener Putz", false, 1) + "</WALLMATERIALS>\n");
  Made<CWallMaterialCollection> m;
  auto itf = m.as<IZelWallMaterialCollection>();
  Variant flag;
  ASSERT_EQ(itf->Open(Bstr(file), Variant(), &flag), S_OK);
  ASSERT_TRUE(IsTrue(flag));

  ASSERT_EQ(itf->Save(Bstr(file), &flag), S_OK);
  ASSERT_TRUE(IsTrue(flag));
  std::string text = ReadFile(file);
  EXPECT_EQ(text.find("Ziegel"), std::string::npos);
  EXPECT_NE(text.find("Eigener Putz"), std::string::npos);

  ASSERT_EQ(itf->SaveWithDefault(Bstr(file), &flag), S_OK);
  ASSERT_TRUE(IsTrue(flag));
  text = ReadFile(file);
  // The shipped entry comes first again, as in the file that was opened; saving does not move it
  // behind the user's own entries.
  EXPECT_LT(text.find("NAME=\"Ziegel\""), text.find("NAME=\"Eigener Putz\""));

  ASSERT_EQ(itf->SaveWithDefault(Bstr(""), &flag), S_OK);  // the remembered file
  ASSERT_TRUE(IsTrue(flag));
  // The wish to include shipped entries must end with the SaveWithDefault call. If it stuck,
  // "Ziegel" would still be in the file after this plain save.
  ASSERT_EQ(itf->Save(Bstr(file), &flag), S_OK);
  EXPECT_EQ(ReadFile(file).find("Ziegel"), std::string::npos);
}

// Pins the exact text of one entry. Numbers never set come out as 0 and texts never set as empty
// elements, so readers find the same fields in every entry.
TEST(WallMaterialFile, EntryElementInFileOrder) {
  Made<CWallMaterialCollection> m;
  auto itf = m.as<IZelWallMaterialCollection>();
  ComPtr<IZelWallMaterial> material;
  ASSERT_EQ(itf->NewItem(Bstr(""), &material), S_OK);
  material->put_Lambda(Variant(0.035));
  material->put_Source(Bstr("DIN 4108-4"));
  ComPtr<IZelAcousticProps> acoustic;
  ASSERT_EQ(material->get_AcousticProps(&acoustic), S_OK);
  acoustic->put_AW(Variant(0.9));
  std::ostringstream out;
  // The last argument is the depth. Depth 1 gives the element one leading tab, its fields two and
  // the acoustic bands three.
  ASSERT_TRUE(m->ItemAt(0)->streamElement(out, "WALLMATERIAL", 1));
  EXPECT_EQ(out.str(),
            "\t<WALLMATERIAL ID=\"" + zel::EntryIdentityOf("") + "\">\n"
            "\t\t<TYPE></TYPE>\n\t\t<SUBTYPE></SUBTYPE>\n\t\t<NUMBER></NUMBER>\n"
            "\t\t<SOURCE>DIN 4108-4</SOURCE>\n\t\t<DESCRIPTION></DESCRIPTION>\n"
            "\t\t<DEFAULT>0</DEFAULT>\n\t\t<LAMBDA>0.035</LAMBDA>\n\t\t<MUE>0</MUE>\n"
            "\t\t<MUE2>0</MUE2>\n\t\t<RO>0</RO>\n\t\t<DISPLAYTYPE>0</DISPLAYTYPE>\n"
            "\t\t<SPECIFICHEATCAPACITY>0</SPECIFICHEATCAPACITY>\n\t\t<SD>0</SD>\n"
            "\t\t<ACOUSTICPROPERTIES>\n"
            "\t\t\t<A125HZ>0</A125HZ>\n\t\t\t<A250HZ>0</A250HZ>\n\t\t\t<A500HZ>0</A500HZ>\n"
            "\t\t\t<A1000HZ>0</A1000HZ>\n\t\t\t<A2000HZ>0</A2000HZ>\n\t\t\t<A4000HZ>0</A4000HZ>\n"
            "\t\t\t<AW>0.9</AW>\n"
            "\t\t</ACOUSTICPROPERTIES>\n"
            "\t</WALLMATERIAL>\n");
}

// Names are written escaped and read back as they were stored (a double
// quote is stored as two apostrophes).
TEST(WallMaterialFile, NamesAreEscaped) {
  const std::string dir = TestDir();
  Made<CWallMaterialCollection> m;
  auto itf = m.as<IZelWallMaterialCollection>();
  ComPtr<IZelWallMaterial> material;
  // Holds the characters that matter inside an attribute. The quotes become apostrophes before
  // writing, so they cannot end the NAME value early; &, < and > are written as entities.
  ASSERT_EQ(itf->NewItem(Bstr("Putz & Mörtel <\"innen\">"), &material), S_OK);
  Variant flag;
  ASSERT_EQ(itf->Save(Bstr(dir + "/m.cfg"), &flag), S_OK);
  ASSERT_TRUE(IsTrue(flag));
  EXPECT_NE(ReadFile(dir + "/m.cfg").find("NAME=\"Putz &amp; Mörtel &lt;''innen''&gt;\""),
            std::string::npos);
  Made<CWallMaterialCollection> back;
  auto backItf = back.as<IZelWallMaterialCollection>();
  ASSERT_EQ(backItf->Open(Bstr(dir + "/m.cfg"), Variant(), &flag), S_OK);
  ASSERT_TRUE(IsTrue(flag));
  ComPtr<IZelWallMaterial> read;
  // Looks the entry up with the original double quotes although it is stored with apostrophes, so
  // the lookup has to convert the name the same way as NewItem does.
  ASSERT_EQ(backItf->GetWithName(Bstr("Putz & Mörtel <\"innen\">"), &read), S_OK);
  BSTR name = nullptr;
  read->get_Name(&name);
  EXPECT_EQ(Str(name), "Putz & Mörtel <''innen''>");
}

TEST(WallMaterialCollection, CountDisplayType) {
  Made<CWallMaterialCollection> m;
  auto itf = m.as<IZelWallMaterialCollection>();
  Variant count;
  // An empty catalogue is a count of 0, not an error.
  ASSERT_EQ(itf->CountDisplayType(Variant(static_cast<LONG>(6)), &count), S_OK);
  EXPECT_EQ(I4(count), 0);
  for (const char* name : {"Luft 1", "Luft 2", "Ziegel"}) {
    ComPtr<IZelWallMaterial> material;
    ASSERT_EQ(itf->NewItem(Bstr(name), &material), S_OK);
    // The type is handed over as text and must be converted to a number when stored. The first
    // letter gives both "Luft" entries type 6 and "Ziegel" type 3, hence the count of 2 below.
    material->put_DisplayType(Variant(name[0] == 'L' ? "6" : "3"));
  }
  ASSERT_EQ(itf->CountDisplayType(Variant("6"), &count), S_OK);
  EXPECT_EQ(I4(count), 2);
  // A preset value shows whether the failing call writes to its result: text that is no number
  // must give an error and leave the 42 alone.
  Variant untouched(static_cast<LONG>(42));
  EXPECT_TRUE(FAILED(itf->CountDisplayType(Variant("sechs"), &untouched)));
  EXPECT_EQ(I4(untouched), 42);
}

TEST(WallMaterialCollection, SaveWithDefaultWithoutAnyFile) {
  LogCapture log;
  Made<CWallMaterialCollection> m;
  // Starts as TRUE so that the FALSE below can only come from the call. A missing file name is
  // reported by the flag and a warning, while the HRESULT stays S_OK.
  Variant flag = Flag(true);
  ASSERT_EQ(m.as<IZelWallMaterialCollection>()->SaveWithDefault(Bstr(""), &flag), S_OK);
  EXPECT_TRUE(IsFalse(flag));
  EXPECT_EQ(log.lines("WARNING"),
            std::vector<std::string>{"CZelCollectionImpl::Flush - no filename set"});
}

TEST(WallMaterial, ConversionsOfProperties) {
  Made<CWallMaterial> m;
  auto itf = m.as<IZelWallMaterial>();
  ASSERT_EQ(itf->put_Lambda(Variant("0.04")), S_OK);
  Variant value;
  ASSERT_EQ(itf->get_Lambda(&value), S_OK);
  EXPECT_EQ(R8(value), 0.04);
  // A value that cannot be converted is refused before anything is stored, so the 0.04 set earlier
  // survives.
  EXPECT_TRUE(FAILED(itf->put_Lambda(Variant("kein Wert"))));
  ASSERT_EQ(itf->get_Lambda(&value), S_OK);
  EXPECT_EQ(R8(value), 0.04);
  // Given as a double, read back as an integer: the property converts to its own type on the way
  // in.
  ASSERT_EQ(itf->put_DisplayType(Variant(6.0)), S_OK);
  ASSERT_EQ(itf->get_DisplayType(&value), S_OK);
  EXPECT_EQ(I4(value), 6);
}

// ------------------------------------------------------------ acoustic record
TEST(AcousticProps, EmbeddedRecordLivesAsLongAsItsHolder) {
  // Taken before the material exists, so the later counts measure this test's objects whatever
  // else is alive.
  const long locks = com::ModuleLockCount();
  // Held by pointer so that the holder can be destroyed in the middle of the test while a
  // reference to its record is still out.
  auto material = std::make_unique<Made<CWallMaterial>>();
  ComPtr<IZelAcousticProps> record;
  ASSERT_EQ(material->as<IZelWallMaterial>()->get_AcousticProps(&record), S_OK);
  ComPtr<IZelAcousticProps> again;
  ASSERT_EQ(material->as<IZelWallMaterial>()->get_AcousticProps(&again), S_OK);
  EXPECT_EQ(record.get(), again.get());
  // Leaves one record reference. Were this one kept, the material would outlive the release of
  // "record" and the last lock count would not return to its start.
  again = nullptr;
  ASSERT_EQ(record->put_A500Hz(Variant(0.3)), S_OK);

  // The holder's last own reference goes; the record's reference keeps it.
  material.reset();
  EXPECT_EQ(com::ModuleLockCount(), locks + 1);
  Variant value;
  // Reads through the record after its holder was let go. The record lies inside the material, so
  // this works only because a reference to the record keeps the whole material alive.
  ASSERT_EQ(record->get_A500Hz(&value), S_OK);
  EXPECT_EQ(R8(value), 0.3);
  record = nullptr;
  EXPECT_EQ(com::ModuleLockCount(), locks);
}

// The record can also exist without a material or layer around it, and it then converts and
// refuses values by the same rules.
TEST(AcousticProps, StandaloneRecordAndConversions) {
  Made<CAcousticProps> record;
  auto itf = record.as<IZelAcousticProps>();
  ASSERT_EQ(itf->put_AW(Variant("0.85")), S_OK);
  EXPECT_TRUE(FAILED(itf->put_AW(Variant("laut"))));
  Variant value;
  ASSERT_EQ(itf->get_AW(&value), S_OK);
  EXPECT_EQ(R8(value), 0.85);
}

TEST(AcousticProps, ReadingAndCopying) {
  Made<CAcousticProps> record;
  // A63HZ is no band of the record. Reading skips it and still succeeds, so a file with extra
  // elements stays readable.
  ASSERT_TRUE(zel::CXmlTreeBuilder(record.raw(), "1.0")
                  .ReadDataString("<ACOUSTICPROPERTIES><A125HZ>0.1</A125HZ><A63HZ>9</A63HZ>"
                                  "<A4000HZ>0.6</A4000HZ><AW>0.4</AW></ACOUSTICPROPERTIES>"));
  Made<CAcousticProps> copy;
  // Copies from the object it is called on into the argument, not the other way round.
  record->CopyValues(*copy.raw());
  auto itf = copy.as<IZelAcousticProps>();
  Variant value;
  itf->get_A125Hz(&value);
  EXPECT_EQ(R8(value), 0.1);
  itf->get_A250Hz(&value);
  EXPECT_EQ(R8(value), 0.0);  // missing band
  itf->get_A4000Hz(&value);
  EXPECT_EQ(R8(value), 0.6);
  itf->get_AW(&value);
  EXPECT_EQ(R8(value), 0.4);
}

// ------------------------------------------------------------ layers
TEST(WallLayer, CopyValuesTakesEverythingButTheName) {
  Made<CWallLayerCollection> layers;
  auto itf = layers.as<IZelWallLayerCollection>();
  ComPtr<IZelWallLayer> a, b;
  ASSERT_EQ(itf->NewItem(Bstr("a"), &a), S_OK);
  ASSERT_EQ(itf->NewItem(Bstr("b"), &b), S_OK);
  a->put_Material(Bstr("Ziegel"));
  a->put_Texture(Bstr("ziegel.bmp"));
  a->put_Thickness(Variant(24.0));
  a->put_Sd(Variant(1.5));
  ComPtr<IZelAcousticProps> acoustic;
  a->get_AcousticProps(&acoustic);
  acoustic->put_A2000Hz(Variant(0.05));
  // Copies a into b. The casts are needed because Find returns the common element type, which does
  // not offer the layer's CopyValues. The name has to stay, as it is the key by which the
  // collection finds the entry.
  static_cast<CWallLayer*>(layers->Find("a"))->CopyValues(*static_cast<CWallLayer*>(layers->Find("b")));
  BSTR text = nullptr;
  b->get_Name(&text);
  EXPECT_EQ(Str(text), "b");
  b->get_Texture(&text);
  EXPECT_EQ(Str(text), "ziegel.bmp");
  b->get_Material(&text);
  EXPECT_EQ(Str(text), "Ziegel");
  Variant value;
  b->get_Sd(&value);
  EXPECT_EQ(R8(value), 1.5);
  ComPtr<IZelAcousticProps> copied;
  // Fetches b's own record: the copy must carry the band values across into it.
  b->get_AcousticProps(&copied);
  copied->get_A2000Hz(&value);
  EXPECT_EQ(R8(value), 0.05);
}

TEST(WallSublayer, CopyValuesAndPartSum) {
  Made<CWallSublayerCollection> subs;
  // The sum over no sublayers is 0, not an error.
  EXPECT_EQ(subs->GetSublayerPartSum(), 0.0);
  ASSERT_TRUE(zel::CXmlTreeBuilder(subs.raw(), "1.0")
                  .ReadDataString("<WALLSUBLAYERS>"
                                  "<WALLSUBLAYER NAME=\"Ständer\"><SUBLAYERPART>0.12</SUBLAYERPART>"
                                  "<WALLLAYERS><WALLLAYER NAME=\"Holz\"><LAMBDA>0.13</LAMBDA>"
                                  "</WALLLAYER></WALLLAYERS></WALLSUBLAYER>"
                                  "<WALLSUBLAYER NAME=\"Ohne Anteil\"></WALLSUBLAYER>"
                                  "</WALLSUBLAYERS>"));
  ASSERT_EQ(subs->Count(), 2);
  // "Ohne Anteil" has no SUBLAYERPART and adds nothing: 0.12 + 0 = 0.12.
  EXPECT_EQ(subs->GetSublayerPartSum(), 0.12);
  auto* source = static_cast<CWallSublayer*>(subs->Find("Ständer"));
  // The target is made in the same collection, with no layers yet, which the first copy needs to
  // succeed.
  auto* target = static_cast<CWallSublayer*>(subs->CreateItem("Kopie", false));
  ASSERT_TRUE(source->CopyValues(*target));
  EXPECT_EQ(target->sublayerPart(), 0.12);
  ASSERT_EQ(target->wallLayers()->Count(), 1);
  // The nested layer list is copied with its values, not just the sublayer's own fields.
  EXPECT_EQ(static_cast<CWallLayer*>(target->wallLayers()->Find("Holz"))->lambda(), 0.13);
  // A target that already holds a layer of that name refuses the copy.
  EXPECT_FALSE(source->CopyValues(*target));
}

}  // namespace
