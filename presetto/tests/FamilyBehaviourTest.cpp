// What single families add to the table: typed characteristic values in
// any process locale, the document-type rename, furniture with its
// acoustic record, reference locations with their shipped entries and the
// embedded geographic location, geographic locations read in any order and
// whole-number wizard values.
#include <gtest/gtest.h>

#include <functional>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "corelet/CXmlTreeBuilder.h"
#include "framework/ConfigManager.h"
#include "testsupport/Locale.h"

using namespace presetto;
using namespace ptest;

namespace {

std::string Write(CZelCollectionImpl& c) { return WritePart(c); }

// ASSERT_TRUE leaves only this helper. A failed read is recorded, but the calling test carries on
// with whatever was read.
void Read(CZelCollectionImpl& c, const std::string& body) { ASSERT_TRUE(ReadPart(c, body)); }

// ------------------------------------------------------------ characteristics
struct CharacteristicCase {
  const char* what;
  const char* type;
  const char* text;      // stored first as text (nullptr: none)
  Variant put;           // then put through Value (VT_EMPTY: none)
  HRESULT putResult;
  const char* stored;    // the value text afterwards
  Variant got;           // what Value hands out
};

// Run under two process locales with the same expected texts and values, so a conversion that
// follows the locale shows up as a difference between the runs.
void RunCharacteristicCases() {
  // A double is kept as text with six decimals, so 1e-7 is stored as "0.000000" and comes back as
  // 0.0. Reading takes the leading number and stops at the first character that does not fit:
  // "12abc" gives 12, "3,5" gives 3, an empty text 0. The type name is matched in any case, and a
  // name that is none of the known ones behaves as a string.
  const CharacteristicCase cases[] = {
      {"double in lower case", "double", nullptr, Variant(0.1), S_OK, "0.100000", Variant(0.1)},
      {"six decimals", "DOUBLE", nullptr, Variant(1e-7), S_OK, "0.000000", Variant(0.0)},
      {"digits then letters", "DOUBLE", "12abc", Variant(), S_OK, "12abc", Variant(12.0)},
      {"a decimal comma ends the number", "DOUBLE", "3,5", Variant(), S_OK, "3,5", Variant(3.0)},
      {"no number", "DOUBLE", "", Variant(), S_OK, "", Variant(0.0)},
      {"integer put of 2.6 rounds", "INTEGER", nullptr, Variant(2.6), S_OK, "3", Variant(static_cast<LONG>(3))},
      {"integer digits then letters", "INTEGER", "12abc", Variant(), S_OK, "12abc", Variant(static_cast<LONG>(12))},
      {"a failed conversion keeps the text", "INTEGER", "7", Variant("abc"), DISP_E_TYPEMISMATCH, "7",
       Variant(static_cast<LONG>(7))},
      {"bool of another text is false", "BOOL", "yes", Variant(), S_OK, "yes", Variant(false)},
      {"bool TRUE in any case", "Bool", "true", Variant(), S_OK, "true", Variant(true)},
      {"bool put", "BOOL", nullptr, Variant(true), S_OK, "TRUE", Variant(true)},
      {"empty type keeps text", "", nullptr, Variant(static_cast<LONG>(5)), S_OK, "5", Variant("5")},
      {"42 as string then integer", "INTEGER", "42", Variant(), S_OK, "42", Variant(static_cast<LONG>(42))},
      {"other type names are strings", "TEXT", nullptr, Variant(2.5), S_OK, "2.5", Variant("2.5")},
  };
  for (const CharacteristicCase& c : cases) {
    SCOPED_TRACE(c.what);
    Made<CCharacteristic> made;
    ComPtr<IZelCharacteristic> ch = made.As<IZelCharacteristic>();
    // The text goes in under STRING so that it is stored as it stands. Under INTEGER a put of
    // "abc" is refused, so odd texts could not be set up that way.
    if (c.text != nullptr) {
      ch->put_Type(Bstr("STRING"));
      ASSERT_EQ(ch->put_Value(Variant(c.text)), S_OK);
    }
    // Changing the type leaves the stored text alone; only its reading changes, so "42" put as a
    // string is handed out as the number 42.
    ASSERT_EQ(ch->put_Type(Bstr(c.type)), S_OK);
    if (c.put.vt != VT_EMPTY) {
      EXPECT_EQ(ch->put_Value(c.put), c.putResult);
    }
    Variant got;
    ASSERT_EQ(ch->get_Value(&got), S_OK);
    // An ASSERT, because the comparison below picks the union member by this tag; with differing
    // tags it would read a member that was not set.
    ASSERT_EQ(got.vt, c.got.vt);
    // Doubles are compared without tolerance: "0.100000" has to read back as the very double 0.1.
    const bool same = got.vt == VT_R8     ? got.dblVal == c.got.dblVal
                      : got.vt == VT_I4   ? got.lVal == c.got.lVal
                      : got.vt == VT_BOOL ? got.boolVal == c.got.boolVal
                                          : com::BstrToUtf8(got.bstrVal) == com::BstrToUtf8(c.got.bstrVal);
    EXPECT_TRUE(same);
    // Back to STRING to see the raw text, which the typed value hides: for "12abc" the INTEGER
    // type shows 12 while the text is still whole.
    ch->put_Type(Bstr("STRING"));
    Variant text;
    ch->get_Value(&text);
    EXPECT_EQ(com::BstrToUtf8(text.bstrVal), c.stored);
  }
}

}  // namespace

TEST(PresettoCharacteristic, TypedValuesInTheCLocale) { RunCharacteristicCases(); }

TEST(PresettoCharacteristic, TypedValuesUnderAGermanProcessLocale) {
  testsupport::LocaleSwitch locale;
  // German uses the comma as decimal sign. Conversions that followed the locale would store 0.1 as
  // "0,100000" and read "3,5" as 3.5 instead of 3. The switch has to come before the cases run.
  locale.Enter("de_DE.UTF-8");
  RunCharacteristicCases();
}

TEST(PresettoCharacteristic, ListWritesAndReadsItsOwnElement) {
  Made<CCharacteristicCollection> made;
  ComPtr<IZelCharacteristicCollection> list = made.As<IZelCharacteristicCollection>();
  ComPtr<IZelCharacteristic> a;
  ASSERT_EQ(list->NewItem(Bstr("Leistung"), &a), S_OK);
  a->put_Unit(Bstr("kW"));
  a->put_Type(Bstr("DOUBLE"));
  a->put_Value(Variant(12.5));
  Variant has;
  EXPECT_EQ(list->HasItem(Bstr("Leistung"), &has), S_OK);
  EXPECT_TRUE(IsTrue(has));
  // Names are compared with their case, so "leistung" is not "Leistung". Not finding it is no
  // error: S_OK with a false result.
  EXPECT_EQ(list->HasItem(Bstr("leistung"), &has), S_OK);
  EXPECT_TRUE(IsFalse(has));
  const std::string file = TestDir() + "/c.cfg";
  Variant saved;
  // The qualified call picks the base class method, which is told the outer element name. The same
  // name has to appear in the expected text, where 12.5 stands with its six decimals.
  ASSERT_EQ(made->CZelCollectionImpl::SaveEx(file, "CHARACTERISTICS", Flag(true), &saved), S_OK);
  EXPECT_EQ(ReadFile(file), Part("CHARACTERISTICS",
                                 "\t<CHARACTERISTIC NAME=\"Leistung\">\n\t\t<UNIT>kW</UNIT>\n\t\t<TYPE>DOUBLE</TYPE>\n"
                                 "\t\t<VALUE>12.500000</VALUE>\n\t</CHARACTERISTIC>\n"));
  // Restore and Flush now have the file.
  Variant flushed;
  EXPECT_EQ(list->Flush(&flushed), S_OK);
  EXPECT_TRUE(IsTrue(flushed));
}

// ------------------------------------------------------------ document types
TEST(PresettoDocType, RenameTable) {
  struct Case {
    const char* what;
    long at;            // entry renamed
    const char* name;   // new name
    HRESULT result;
    const char* names;  // names in position order afterwards
  };
  // The position is expected to stay in every case and only the name to change. "plan" beside
  // "Plan" is allowed because case counts, while "Detail" is refused because another entry has it.
  const Case cases[] = {
      {"a new name", 1, "Schnitt", S_OK, "Plan|Schnitt|Detail"},
      {"its own name", 1, "Ansicht", S_OK, "Plan|Ansicht|Detail"},
      {"the name of another", 1, "Detail", E_FAIL, "Plan|Ansicht|Detail"},
      {"another case is another name", 1, "plan", S_OK, "Plan|plan|Detail"},
      {"a double quote", 2, "D \"1\"", S_OK, "Plan|Ansicht|D ''1''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh collection for each case, so that a rename does not carry over into the next one.
    Made<CDocTypeCollection> made;
    ComPtr<IZelDocTypeCollection> types = made.As<IZelDocTypeCollection>();
    for (const char* n : {"Plan", "Ansicht", "Detail"}) {
      ComPtr<IZelDocType> t;
      ASSERT_EQ(types->NewItem(Bstr(n), &t), S_OK);
    }
    ComPtr<IZelDocType> entry;
    ASSERT_EQ(types->GetAt(Variant(static_cast<LONG>(c.at)), &entry), S_OK);
    BSTR old = nullptr;
    entry->get_Name(&old);
    // Taken before the rename, as the entry no longer knows it afterwards.
    const std::string oldName = Take(old);
    EXPECT_EQ(entry->put_Name(Bstr(c.name)), c.result);
    std::string names;
    for (long i = 0; i < 3; ++i) {
      ComPtr<IZelDocType> t;
      types->GetAt(Variant(static_cast<LONG>(i)), &t);
      BSTR n = nullptr;
      t->get_Name(&n);
      names += (i ? "|" : "") + Take(n);
    }
    EXPECT_EQ(names, c.names);
    ComPtr<IZelDocType> found;
    // Succeeds in each case, also after the refused rename, because "Detail" is still there as
    // another entry. The name with double quotes is found as well, though it is stored with two
    // single quotes, so the lookup follows the same quote rule as the put.
    EXPECT_EQ(types->GetWithName(Bstr(c.name), &found), S_OK);
    Variant at;
    types->FindWithName(Bstr(c.name), &at);
    // After a refusal the name leads to the other entry, so identity and position are compared
    // only for a rename that went through.
    if (c.result == S_OK) {
      EXPECT_EQ(found.get(), entry.get());
      EXPECT_EQ(at.lVal, c.at);
      ComPtr<IZelDocType> gone;
      // The old name must be gone from the lookup, or two names would lead to one entry. The
      // exception is the rename to its own name, where old and new are the same.
      EXPECT_EQ(types->GetWithName(Bstr(oldName), &gone), oldName == c.name ? S_OK : E_FAIL);
    }
  }
  // Saved at its old place with its new name.
  Made<CDocTypeCollection> made;
  CZelCollectionImpl& c = made.Base<CZelCollectionImpl>();
  for (const char* n : {"Plan", "Ansicht"}) c.CreateItem(n, false);
  // Renames at the C++ level, below the COM put_Name used above; the text written next shows the
  // new name at position 0.
  ASSERT_EQ(c.ItemAt(0)->Rename("Grundriss"), S_OK);
  EXPECT_EQ(Write(c), Part("DOCTYPES", "\t<DOCTYPE NAME=\"Grundriss\">\n\t\t<FILEEXTENSION></FILEEXTENSION>\n\t</DOCTYPE>\n"
                                       "\t<DOCTYPE NAME=\"Ansicht\">\n\t\t<FILEEXTENSION></FILEEXTENSION>\n\t</DOCTYPE>\n"));
  // An entry of no collection takes its first name; a second one is refused.
  LogCapture log;
  Made<CDocType> lone;
  ComPtr<IZelDocType> t = lone.As<IZelDocType>();
  EXPECT_EQ(t->put_Name(Bstr("Erster")), S_OK);
  EXPECT_EQ(t->put_Name(Bstr("Zweiter")), E_FAIL);
  BSTR n = nullptr;
  t->get_Name(&n);
  EXPECT_EQ(Take(n), "Erster");
  const auto lines = log.Lines();
  // One line for two puts: the first name was accepted silently, only the refused second one is
  // logged.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("CZelElementImpl::put_Name - collection not set"), std::string::npos);
}

// ------------------------------------------------------------ furniture
TEST(PresettoFurniture, RemoveSaveWithDefaultAndTheAcousticRecord) {
  Made<CFurnitureCfgCollection> made;
  ComPtr<IZelFurnitureCfgCollection> c = made.As<IZelFurnitureCfgCollection>();
  CZelCollectionImpl& impl = made.Base<CZelCollectionImpl>();
  EXPECT_FALSE(impl.withDefault());
  // A missing ACOUSTICPROPERTIES reads as seven zeros and is written back.
  Read(impl, "<FURNITURECFG NAME=\"Tisch\"><CATEGORIE>Möbel</CATEGORIE></FURNITURECFG>\n"
             "<FURNITURECFG NAME=\"Schrank\"></FURNITURECFG>\n<FURNITURECFG NAME=\"Bett\"></FURNITURECFG>\n");
  ComPtr<IZelFurnitureCfg> table;
  ASSERT_EQ(c->GetWithName(Bstr("Tisch"), &table), S_OK);
  ComPtr<IZelAcousticProps> acoustic;
  ASSERT_EQ(table->get_AcousticProps(&acoustic), S_OK);
  // The record handed out belongs to the entry and is no copy: the 0.35 set here has to appear in
  // the saved text of "Tisch".
  ASSERT_EQ(acoustic->put_A500Hz(Variant(0.35)), S_OK);
  const std::string dir = TestDir();
  Variant saved;
  ASSERT_EQ(c->Save(Bstr(dir + "/plain.cfg"), &saved), S_OK);
  ASSERT_EQ(c->SaveWithDefault(Bstr(dir + "/all.cfg"), &saved), S_OK);
  EXPECT_TRUE(IsTrue(saved));
  const std::string text = ReadFile(dir + "/plain.cfg");
  // The written entries carry no DEFAULT, so the switch has nothing to leave out and both saves
  // give the same text.
  EXPECT_EQ(ReadFile(dir + "/all.cfg"), text);
  // A pattern for the acoustic block in which % marks the one value that differs between the
  // entries.
  const std::string zeros =
      "\t\t<ACOUSTICPROPERTIES>\n\t\t\t<A125HZ>0</A125HZ>\n\t\t\t<A250HZ>0</A250HZ>\n\t\t\t<A500HZ>%</A500HZ>\n"
      "\t\t\t<A1000HZ>0</A1000HZ>\n\t\t\t<A2000HZ>0</A2000HZ>\n\t\t\t<A4000HZ>0</A4000HZ>\n\t\t\t<AW>0</AW>\n"
      "\t\t</ACOUSTICPROPERTIES>\n";
  // Works on a copy, so the pattern can be filled again for each entry. The marker has to be in
  // the pattern: without it find gives npos and replace throws.
  const auto acousticBlock = [&](const char* a500) {
    std::string block = zeros;
    block.replace(block.find('%'), 1, a500);
    return block;
  };
  const std::string fields =
      "\t\t<DESCRIPTION></DESCRIPTION>\n\t\t<GRAPHICREPRESENTATION></GRAPHICREPRESENTATION>\n"
      "\t\t<VOLUMEQUANTITY>0</VOLUMEQUANTITY>\n\t\t<SURFACEQUANTITY>0</SURFACEQUANTITY>\n"
      "\t\t<FLOORCOVERAGE>0</FLOORCOVERAGE>\n\t\t<WALLCOVERAGE>0</WALLCOVERAGE>\n";
  // Puts an entry together in the order in which it is written: category, the unchanged fields,
  // then the acoustic block.
  const auto entry = [&](const char* name, const char* categorie, const char* a500) {
    return std::string("\t<FURNITURECFG NAME=\"") + name + "\">\n\t\t<CATEGORIE>" + categorie + "</CATEGORIE>\n" +
           fields + acousticBlock(a500) + "\t</FURNITURECFG>\n";
  };
  // Only "Tisch" has a category and the 0.35. The other two were read without any content and
  // still get every field, with empty texts and zeros.
  EXPECT_EQ(text, Part("FURNITURECFGS", entry("Tisch", "Möbel", "0.35") + entry("Schrank", "", "0") +
                                            entry("Bett", "", "0")));
  // Remove renumbers; a second Remove of the same object finds nothing.
  ComPtr<IZelFurnitureCfg> cupboard;
  ASSERT_EQ(c->GetWithName(Bstr("Schrank"), &cupboard), S_OK);
  Variant removed;
  ASSERT_EQ(c->Remove(cupboard.get(), &removed), S_OK);
  EXPECT_TRUE(IsTrue(removed));
  // The pointer keeps the object alive after its removal, so it can be offered again. That is no
  // error either: S_OK with a false result.
  ASSERT_EQ(c->Remove(cupboard.get(), &removed), S_OK);
  EXPECT_TRUE(IsFalse(removed));
  Variant at;
  c->FindWithName(Bstr("Bett"), &at);
  // "Bett" was third, at position 2, and moves to 1 once "Schrank" is gone.
  EXPECT_EQ(at.lVal, 1);
}

// ------------------------------------------------------------ geographic and reference locations
TEST(PresettoGeoLocation, ReadInAnyOrderWrittenInItsOwn) {
  Made<CGeoLocationCollection> made;
  CZelCollectionImpl& c = made.Base<CZelCollectionImpl>();
  // "Wien" comes with its altitude first, to show that reading does not depend on the order. The
  // latitude 95 lies beyond the pole and is still kept as read; the values "Nord" lacks become 0.
  Read(c, "<GEOLOCATION NAME=\"Wien\"><ALTITUDE>171</ALTITUDE><LATITUDE>48.2</LATITUDE>"
          "<LONGITUDE>-16.37</LONGITUDE></GEOLOCATION>\n<GEOLOCATION NAME=\"Nord\"><LATITUDE>95</LATITUDE>"
          "</GEOLOCATION>\n");
  EXPECT_EQ(Write(c), Part("GEOLOCATIONS",
                           "\t<GEOLOCATION NAME=\"Wien\">\n\t\t<LONGITUDE>-16.37</LONGITUDE>\n\t\t<LATITUDE>48.2</LATITUDE>\n"
                           "\t\t<ALTITUDE>171</ALTITUDE>\n\t</GEOLOCATION>\n"
                           "\t<GEOLOCATION NAME=\"Nord\">\n\t\t<LONGITUDE>0</LONGITUDE>\n\t\t<LATITUDE>95</LATITUDE>\n"
                           "\t\t<ALTITUDE>0</ALTITUDE>\n\t</GEOLOCATION>\n"));
}

namespace {
// One entry on one line with nothing but the shipped flag; the tests that need more fields write
// their own text.
std::string Location(const char* name, bool shipped) {
  return std::string("<REFERENCELOCATION NAME=\"") + name + "\"><DEFAULT>" + (shipped ? "1" : "0") +
         "</DEFAULT></REFERENCELOCATION>\n";
}
std::string NameOf(IZelReferenceLocation* l) {
  BSTR n = nullptr;
  l->get_Name(&n);
  return Take(n);
}
}  // namespace

TEST(PresettoReferenceLocation, ShippedEntriesCountedHandedOutAndReset) {
  Made<CReferenceLocationCollection> made;
  ComPtr<IZelReferenceLocationCollection> c = made.As<IZelReferenceLocationCollection>();
  // The shipped ones, B and D, stand at positions 1 and 3 among entries that are not. Counting
  // shipped entries alone gives them the indexes 0 and 1, so a mix-up of the two countings shows.
  Read(made.Base<CZelCollectionImpl>(), Location("A", false) + Location("B", true) + Location("C", false) +
                                            Location("D", true) + Location("E", false));
  Variant count;
  ASSERT_EQ(c->get_CountDefault(&count), S_OK);
  EXPECT_EQ(count.lVal, 2);
  ComPtr<IZelReferenceLocation> first, second, none;
  ASSERT_EQ(c->GetDefaultAt(Variant(static_cast<LONG>(0)), &first), S_OK);
  // An index given as text is converted first, so "1" means the second shipped entry, D.
  ASSERT_EQ(c->GetDefaultAt(Variant("1"), &second), S_OK);
  EXPECT_EQ(NameOf(first.get()), "B");
  EXPECT_EQ(NameOf(second.get()), "D");
  // With two shipped entries the index 2 is just past the end. A number out of range gives E_FAIL,
  // a text that is no number gives the conversion error instead.
  EXPECT_EQ(c->GetDefaultAt(Variant(static_cast<LONG>(2)), &none), E_FAIL);
  EXPECT_EQ(c->GetDefaultAt(Variant(static_cast<LONG>(-1)), &none), E_FAIL);
  EXPECT_EQ(c->GetDefaultAt(Variant("x"), &none), DISP_E_TYPEMISMATCH);

  const std::string file = TestDir() + "/ReferenceLocations.cfg";
  Variant saved;
  ASSERT_EQ(c->SaveEx(Bstr(file), Flag(false), &saved), S_OK);
  EXPECT_EQ(ReadFile(file).find("NAME=\"B\""), std::string::npos);
  // Takes the flag off the entries and removes none: the count drops to 0, yet all five names are
  // in the file afterwards.
  ASSERT_EQ(c->ResetDefault(), S_OK);
  ASSERT_EQ(c->get_CountDefault(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  EXPECT_EQ(c->GetDefaultAt(Variant(static_cast<LONG>(0)), &none), E_FAIL);
  // The same call that left B out before. It writes B and D now because they no longer count as
  // shipped.
  ASSERT_EQ(c->SaveEx(Bstr(file), Flag(false), &saved), S_OK);
  EXPECT_TRUE(IsTrue(saved));
  const std::string text = ReadFile(file);
  for (const char* n : {"A", "B", "C", "D", "E"})
    EXPECT_NE(text.find(std::string("NAME=\"") + n + "\""), std::string::npos) << n;
}

TEST(PresettoReferenceLocation, TheEmbeddedGeographicLocation) {
  Made<CReferenceLocationCollection> made;
  ComPtr<IZelReferenceLocationCollection> c = made.As<IZelReferenceLocationCollection>();
  // A NAME on the embedded element is not read; missing values are zero.
  Read(made.Base<CZelCollectionImpl>(),
       "<REFERENCELOCATION NAME=\"Potsdam\"><GEOLOCATION NAME=\"X\"><LATITUDE>52.4</LATITUDE></GEOLOCATION>"
       "<TRY>4</TRY></REFERENCELOCATION>\n<REFERENCELOCATION NAME=\"Leer\"></REFERENCELOCATION>\n");
  ComPtr<IZelReferenceLocation> potsdam;
  ASSERT_EQ(c->GetWithName(Bstr("Potsdam"), &potsdam), S_OK);
  ComPtr<IZelGeoLocation> geo;
  ASSERT_EQ(potsdam->get_GeoLocation(&geo), S_OK);
  BSTR n = nullptr;
  geo->get_Name(&n);
  EXPECT_EQ(Take(n), "");
  // Set through the pointer the reference location handed out; the 13.06 in the file expected
  // below proves that this is its own object and not a copy.
  ASSERT_EQ(geo->put_Longitude(Variant(13.06)), S_OK);
  const std::string geoBlock = "\t\t<GEOLOCATION>\n\t\t\t<LONGITUDE>13.06</LONGITUDE>\n\t\t\t<LATITUDE>52.4</LATITUDE>\n"
                               "\t\t\t<ALTITUDE>0</ALTITUDE>\n\t\t</GEOLOCATION>\n";
  const std::string fields = "\t\t<TA>0</TA>\n\t\t<TAM>0</TAM>\n\t\t<TAMIN>0</TAMIN>\n\t\t<Z>0</Z>\n\t\t<GT>0</GT>\n";
  const std::string dir = TestDir();
  // The root saves the part through SaveEx, writing every entry.
  ComPtr<IZelConfigManager> root;
  ASSERT_EQ(CConfigManager::CreateInstance(&root), S_OK);
  ComPtr<IZelReferenceLocationCollection> part;
  ASSERT_EQ(root->get_ReferenceLocations(&part), S_OK);
  Variant opened, saved;
  // c is not part of the root, so its content travels through in.cfg into the root's list. The
  // true flag writes shipped entries as well.
  ASSERT_EQ(c->SaveEx(Bstr(dir + "/in.cfg"), Flag(true), &saved), S_OK);
  ASSERT_EQ(part->Open(Bstr(dir + "/in.cfg"), Flag(true), &opened), S_OK);
  ASSERT_EQ(root->Save(Bstr(dir), Bstr("ReferenceLocations"), &saved), S_OK);
  EXPECT_TRUE(IsTrue(saved));
  // The embedded block is written without a NAME, even though the text read had one. "Leer" had no
  // block at all and gets one with three zeros.
  EXPECT_EQ(ReadFile(dir + "/ReferenceLocations.cfg"),
            Part("REFERENCELOCATIONS",
                 "\t<REFERENCELOCATION NAME=\"Potsdam\">\n\t\t<DEFAULT>0</DEFAULT>\n\t\t<COUNTRY></COUNTRY>\n"
                 "\t\t<PLZ>0</PLZ>\n" + fields + "\t\t<TRY>4</TRY>\n\t\t<WINDSPEEDTYPE></WINDSPEEDTYPE>\n" + geoBlock +
                 "\t</REFERENCELOCATION>\n"
                 "\t<REFERENCELOCATION NAME=\"Leer\">\n\t\t<DEFAULT>0</DEFAULT>\n\t\t<COUNTRY></COUNTRY>\n"
                 "\t\t<PLZ>0</PLZ>\n" + fields + "\t\t<TRY>0</TRY>\n\t\t<WINDSPEEDTYPE></WINDSPEEDTYPE>\n"
                 "\t\t<GEOLOCATION>\n\t\t\t<LONGITUDE>0</LONGITUDE>\n\t\t\t<LATITUDE>0</LATITUDE>\n"
                 "\t\t\t<ALTITUDE>0</ALTITUDE>\n\t\t</GEOLOCATION>\n\t</REFERENCELOCATION>\n"));
  // The geographic location a client keeps outlives its reference location.
  Variant removed;
  // The order leaves geo as the only reference the test still holds: the entry is removed from the
  // list, the pointer to it let go, then the rest emptied. The value must still be readable and
  // the object writable after that.
  ASSERT_EQ(c->Remove(potsdam.get(), &removed), S_OK);
  potsdam = nullptr;
  ASSERT_EQ(c->RemoveAll(), S_OK);
  Variant longitude;
  ASSERT_EQ(geo->get_Longitude(&longitude), S_OK);
  EXPECT_EQ(longitude.dblVal, 13.06);
  ASSERT_EQ(geo->put_Altitude(Variant("34")), S_OK);
}

TEST(PresettoWizards, WholeNumbersAndNoSingleRemove) {
  Made<CWorkspaceWizardCollection> made;
  ComPtr<IZelWorkspaceWizardCollection> c = made.As<IZelWorkspaceWizardCollection>();
  ComPtr<IZelWorkspaceWizard> w;
  ASSERT_EQ(c->NewItem(Bstr("Arbeitsplatz"), &w), S_OK);
  // The text "12" is converted on the put and handed out as a whole number, with the type VT_I4,
  // not as text. A text that is no number is refused, as the next put shows.
  ASSERT_EQ(w->put_Icon(Variant("12")), S_OK);
  EXPECT_EQ(w->put_SupportedVersion(Variant("x")), DISP_E_TYPEMISMATCH);
  Variant icon;
  w->get_Icon(&icon);
  EXPECT_EQ(icon.vt, VT_I4);
  EXPECT_EQ(icon.lVal, 12);
  ASSERT_EQ(c->RemoveAll(), S_OK);
  Variant count;
  c->get_Count(&count);
  EXPECT_EQ(count.lVal, 0);
}
