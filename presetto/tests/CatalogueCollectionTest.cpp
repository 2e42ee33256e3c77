// The generic catalogue collection and entry: the part file, lookups,
// changes, renaming, the with-default flag and the file operations.
#include <gtest/gtest.h>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "envelope/EnvelopeFamilies.h"

using namespace presetto;
using namespace ptest;

namespace {

// Manufacturer entries keep the Default flag and own a device collection:
// enough to show the entry convention, a field and a nested collection.
std::string Manufacturer(const std::string& nameAttr, bool isDefault,
                         const std::string& devices = "") {
  // nameAttr is the whole attribute with its leading blank, so an empty string gives an entry with
  // no NAME at all. Tabs and child order match the writer, because the same text is used as input
  // and as expected output.
  return "\t<MBUSMANUFACTURER" + nameAttr + ">\n\t\t<DEFAULT>" + (isDefault ? "1" : "0") +
         "</DEFAULT>\n\t\t<COMPANY></COMPANY>\n\t\t<MBUSDEVICES>\n" + devices + "\t\t</MBUSDEVICES>\n\t</MBUSMANUFACTURER>\n";
}
// Starts with a blank so that it can follow the tag name directly. The name must already be
// escaped.
std::string Named(const std::string& name) { return " NAME=\"" + name + "\""; }
std::string Manufacturers(const std::string& body) { return Part("MBUSMANUFACTURERS", body); }

using Manufacturers_t = Made<CMBusManufacturerCollection>;

// Gives access to the collection's base class, whose calls take std::string paths and expose
// entries, positions and the remembered file name.
CZelCollectionImpl& Impl(const Manufacturers_t& c) { return c.Base<CZelCollectionImpl>(); }

std::vector<std::string> Names(const CZelCollectionImpl& c) {
  std::vector<std::string> names;
  for (long i = 0; i < c.Count(); ++i) names.push_back(c.ItemAt(i)->name());
  return names;
}

// Expects S_OK and returns only the flag. A test in which the call itself fails, such as a vReset
// that is no boolean, has to call the method directly.
VARIANT Open(CZelCollectionImpl& c, const std::string& file, VARIANT reset = Missing()) {
  VARIANT flag = Empty();
  EXPECT_EQ(c.Open(file, reset, &flag), S_OK);
  return flag;
}

// Takes the root tag from the collection, so the helper works for each family and not just for the
// manufacturers.
VARIANT Save(CZelCollectionImpl& c, const std::string& file) {
  VARIANT flag = Empty();
  EXPECT_EQ(c.Save(file, c.tags().rootTag, &flag), S_OK);
  return flag;
}

// Renames through the entry class (the manufacturer's interface offers
// Name for reading only).
HRESULT Rename(const ComPtr<IZelMBusManufacturer>& entry, const Bstr& name) {
  return static_cast<CMBusManufacturer*>(entry.get())->put_Name(name);
}
// The overload lets the tests write Rename for both kinds of entry, although this interface can
// set the name itself.
HRESULT Rename(const ComPtr<IZelDocType>& entry, const Bstr& name) { return entry->put_Name(name); }

// The result of the lookup is left out on purpose: an unknown name leaves the pointer empty, and
// the tests compare it with nullptr.
ComPtr<IZelMBusManufacturer> Entry(const Manufacturers_t& c, const std::string& name) {
  ComPtr<IZelMBusManufacturer> entry;
  c->GetWithName(Bstr(name), &entry);
  return entry;
}

}  // namespace

TEST(PresettoPartFile, RoundTripIsByteExact) {
  const std::string dir = TestDir();
  const std::string device = "\t\t\t<MBUSDEVICE" + Named("D1") +
                             ">\n\t\t\t\t<DEFAULT>0</DEFAULT>\n\t\t\t\t<DESCRIPTION></DESCRIPTION>\n"
                             "\t\t\t\t<MEDIUM>0</MEDIUM>\n\t\t\t\t<VERSION></VERSION>\n"
                             "\t\t\t\t<BAUDRATES></BAUDRATES>\n"
                             "\t\t\t\t<MBUSTELEGRAMS>\n\t\t\t\t</MBUSTELEGRAMS>\n\t\t\t</MBUSDEVICE>\n";
  // Three cases in one file: a shipped entry with a nested device, a name with escaped characters,
  // and an entry without a NAME attribute.
  const std::string text = Manufacturers(Manufacturer(Named("Kamstrup"), true, device) +
                                         Manufacturer(Named("R&amp;D &lt;1&gt; say ''x''"), false) +
                                         Manufacturer("", false));
  WriteFile(dir + "/in.cfg", text);
  Manufacturers_t c;
  ASSERT_TRUE(IsTrue(Open(Impl(c), dir + "/in.cfg")));
  // The names are held unescaped, and a missing NAME becomes the empty name.
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"Kamstrup", "R&D <1> say ''x''", ""}));
  EXPECT_TRUE(Impl(c).Find("Kamstrup")->isDefault());
  ASSERT_TRUE(IsTrue(Save(Impl(c), dir + "/out.cfg")));
  // Equal to the last byte: special characters are escaped again, and the nameless entry is
  // written without a NAME attribute and not with an empty one.
  EXPECT_EQ(ReadFile(dir + "/out.cfg"), text);
}

TEST(PresettoPartFile, FirstDefinitionWinsAndForeignElementsAreSkipped) {
  const std::string dir = TestDir();
  // The name of the root element does not matter to the reader. An entry inside the foreign
  // element OTHER is not collected, since only direct children of the root count.
  WriteFile(dir + "/in.cfg",
            kHeader + "<ANYROOT>\n" + Manufacturer(Named("A"), true) + Manufacturer(Named("A"), false) +
                "\t<OTHER><MBUSMANUFACTURER NAME=\"Hidden\"/></OTHER>\n" +
                "\t<MBUSMANUFACTURER NAME=\"B\"><COLOR>red</COLOR></MBUSMANUFACTURER>\n" +
                Manufacturer("", false) + Manufacturer("", true) + "</ANYROOT>\n");
  Manufacturers_t c;
  ASSERT_TRUE(IsTrue(Open(Impl(c), dir + "/in.cfg")));
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"A", "B", ""}));
  EXPECT_TRUE(Impl(c).Find("A")->isDefault());  // the first definition's content
  // Entries without a name follow the same rule: two of them count as the same name "", and the
  // first, with DEFAULT 0, stays.
  EXPECT_FALSE(Impl(c).Find("")->isDefault());
  ASSERT_TRUE(IsTrue(Save(Impl(c), dir + "/out.cfg")));
  // The output stands under the collection's own root tag, not ANYROOT. B gets the fields its
  // input lacked, and its unknown COLOR is gone.
  EXPECT_EQ(ReadFile(dir + "/out.cfg"), Manufacturers(Manufacturer(Named("A"), true) +
                                                      Manufacturer(Named("B"), false) +
                                                      Manufacturer("", false)));
}

TEST(PresettoPartFile, MalformedOrTruncatedFilesReadAsFailure) {
  const std::string dir = TestDir();
  const std::string good = Manufacturers(Manufacturer(Named("A"), true) + Manufacturer(Named("B"), false));
  // The last case gives its length of 6 explicitly, because a string made from the plain literal
  // would end at the leading zero byte and be empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"no xml", "just text"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"cut before the root ends", good.substr(0, good.size() - 5)},
      {"crossed tags", kHeader + "<MBUSMANUFACTURERS><MBUSMANUFACTURER NAME=\"A\"></MBUSMANUFACTURERS>"},
      {"bad attribute", kHeader + "<R><MBUSMANUFACTURER NAME=A></MBUSMANUFACTURER></R>"},
      {"not UTF-8", kHeader + "<R><MBUSMANUFACTURER NAME=\"\xff\xfe\"/></R>"},
      {"binary", std::string("\0\x01\x02<\x00>", 6)},
  };
  for (const auto& [what, text] : cases) {
    WriteFile(dir + "/bad.cfg", text);
    // A new collection for each case, so that nothing read from an earlier file can influence the
    // next one.
    Manufacturers_t c;
    EXPECT_TRUE(IsFalse(Open(Impl(c), dir + "/bad.cfg"))) << what;
  }
  Manufacturers_t c;
  EXPECT_TRUE(IsFalse(Open(Impl(c), dir + "/missing.cfg")));
  EXPECT_EQ(Impl(c).fileName(), dir + "/missing.cfg");  // remembered also when the read fails
}

TEST(PresettoCollection, OpenWithoutResetAddsOnlyNewNames) {
  const std::string dir = TestDir();
  WriteFile(dir + "/1.cfg", Manufacturers(Manufacturer(Named("A"), false) + Manufacturer(Named("B"), false)));
  WriteFile(dir + "/2.cfg", Manufacturers(Manufacturer(Named("B"), true) + Manufacturer(Named("C"), true)));
  Manufacturers_t c;
  ASSERT_TRUE(IsTrue(Open(Impl(c), dir + "/1.cfg")));
  ASSERT_TRUE(IsTrue(Open(Impl(c), dir + "/2.cfg", Flag(false))));
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"A", "B", "C"}));
  // B is in both files with different flags. It keeps the 0 from 1.cfg, so the later definition is
  // not merged in.
  EXPECT_FALSE(Impl(c).Find("B")->isDefault());

  // A vReset that is no boolean: its error, nothing read, the flag untouched.
  VARIANT flag = Empty();
  Variant notABool("maybe");
  // The conversion error comes back as the HRESULT, before the collection is emptied or the file
  // touched: the three entries are still there.
  EXPECT_TRUE(FAILED(Impl(c).Open(dir + "/1.cfg", notABool, &flag)));
  EXPECT_EQ(flag.vt, VT_EMPTY);
  EXPECT_EQ(Impl(c).Count(), 3);
  // Reset given as a number: true empties first.
  ASSERT_TRUE(IsTrue(Open(Impl(c), dir + "/1.cfg", Variant(LONG{1}))));
  // C came only from 2.cfg, so its absence shows that the collection was emptied before 1.cfg was
  // read.
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"A", "B"}));
}

TEST(PresettoCollection, QuoteRuleAndCaseSensitiveNames) {
  const std::string dir = TestDir();
  Manufacturers_t c;
  ComPtr<IZelMBusManufacturer> quoted, lower, upper;
  // The name is stored with each double quote replaced by two apostrophes.
  ASSERT_EQ(c->NewItem(Bstr("say \"hi\""), &quoted), S_OK);
  ASSERT_EQ(c->NewItem(Bstr("a"), &lower), S_OK);
  ASSERT_EQ(c->NewItem(Bstr("A"), &upper), S_OK);
  Bstr name;
  ASSERT_EQ(quoted->get_Name(&name), S_OK);
  EXPECT_EQ(name.str(), "say ''hi''");
  // Lookups convert the name they are given in the same way, so both spellings lead to the one
  // entry.
  EXPECT_EQ(Entry(c, "say \"hi\"").get(), quoted.get());
  EXPECT_EQ(Entry(c, "say ''hi''").get(), quoted.get());
  Variant position, has;
  ASSERT_EQ(c->FindWithName(Bstr("say \"hi\""), &position), S_OK);
  EXPECT_EQ(position.vt, VT_I4);
  EXPECT_EQ(position.lVal, 0);
  ASSERT_EQ(c->HasItem(Bstr("say \"hi\""), &has), S_OK);
  EXPECT_TRUE(IsTrue(has));
  // "a" and "A" are two names, so creating the second did not fail and gave another object.
  EXPECT_NE(lower.get(), upper.get());
  ASSERT_TRUE(IsTrue(Save(Impl(c), dir + "/q.cfg")));
  EXPECT_NE(ReadFile(dir + "/q.cfg").find("NAME=\"say ''hi''\""), std::string::npos);
}

TEST(PresettoCollection, LookupsByPositionAndName) {
  Manufacturers_t c;
  ComPtr<IZelMBusManufacturer> a, b, again;
  ASSERT_EQ(c->NewItem(Bstr("A"), &a), S_OK);
  ASSERT_EQ(c->NewItem(Bstr("B"), &b), S_OK);
  // A name already in use is refused and the out pointer stays null; the existing entry is not
  // handed out in its place.
  EXPECT_EQ(c->NewItem(Bstr("A"), &again), E_FAIL);
  EXPECT_EQ(again.get(), nullptr);
  Variant count;
  ASSERT_EQ(c->get_Count(&count), S_OK);
  EXPECT_EQ(count.vt, VT_I4);
  EXPECT_EQ(count.lVal, 2);

  ComPtr<IZelMBusManufacturer> at;
  EXPECT_EQ(c->GetAt(Variant(LONG{-1}), &at), E_FAIL);
  // Two entries, so valid positions are 0 and 1, and 2 is the first one outside.
  EXPECT_EQ(c->GetAt(Variant(LONG{2}), &at), E_FAIL);
  ASSERT_EQ(c->GetAt(Variant("1"), &at), S_OK);  // converted to a number
  EXPECT_EQ(at.get(), b.get());
  EXPECT_TRUE(FAILED(c->GetAt(Variant("first"), &at)));
  EXPECT_EQ(c->GetWithName(Bstr("C"), &at), E_FAIL);
  Variant position;
  ASSERT_EQ(c->FindWithName(Bstr("C"), &position), S_OK);
  // FindWithName answers an unknown name with S_OK and -1, where GetWithName fails with E_FAIL.
  EXPECT_EQ(position.lVal, -1);
  Variant has;
  ASSERT_EQ(c->HasItem(Bstr("C"), &has), S_OK);
  EXPECT_TRUE(IsFalse(has));
}

TEST(PresettoCollection, RemoveRenumbersAndDetachesTheEntry) {
  LogCapture log;
  Manufacturers_t c;
  ComPtr<IZelMBusManufacturer> a, b, d;
  ASSERT_EQ(c->NewItem(Bstr("A"), &a), S_OK);
  ASSERT_EQ(c->NewItem(Bstr("B"), &b), S_OK);
  ASSERT_EQ(c->NewItem(Bstr("D"), &d), S_OK);
  Variant removed;
  ASSERT_EQ(c->Remove(b.get(), &removed), S_OK);
  EXPECT_TRUE(IsTrue(removed));
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"A", "D"}));
  // D moves from position 2 to 1 once B is gone. Entries store their position, so a removal has to
  // renumber those behind it.
  EXPECT_EQ(Impl(c).Find("D")->position(), 1);
  // Removing the same entry again finds no such name: S_OK with a FALSE flag.
  ASSERT_EQ(c->Remove(b.get(), &removed), S_OK);
  EXPECT_TRUE(IsFalse(removed));

  // Without an entry: refused, nothing removed.
  Variant none;
  EXPECT_EQ(c->Remove(nullptr, &none), E_POINTER);
  // The flag is set to FALSE even though the call fails, so a caller that looks only at the flag
  // is not misled.
  EXPECT_TRUE(IsFalse(none));
  EXPECT_EQ(Impl(c).Count(), 2);

  // The removed entry still works but belongs to no collection.
  Bstr name;
  ASSERT_EQ(b->get_Name(&name), S_OK);
  EXPECT_EQ(name.str(), "B");
  // Renaming needs the collection to check for a name already taken. A detached entry has none to
  // ask, so the call is refused and logged.
  EXPECT_EQ(Rename(b, Bstr("Z")), E_FAIL);
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"ERROR:    CZelElementImpl::put_Name - collection not set"}));

  // Removal is by name: an entry of another collection removes ours.
  Manufacturers_t other;
  ComPtr<IZelMBusManufacturer> foreign;
  ASSERT_EQ(other->NewItem(Bstr("A"), &foreign), S_OK);
  ASSERT_EQ(c->Remove(foreign.get(), &removed), S_OK);
  EXPECT_TRUE(IsTrue(removed));
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"D"}));
  // The other collection keeps its entry: only the name was used, and the foreign object itself
  // was not touched.
  EXPECT_EQ(Names(other.Base<CZelCollectionImpl>()), (std::vector<std::string>{"A"}));
}

TEST(PresettoCollection, EntriesOutliveTheirCollection) {
  ComPtr<IZelMBusManufacturer> kept;
  {
    Manufacturers_t c;
    ASSERT_EQ(c->NewItem(Bstr("A"), &kept), S_OK);
    // RemoveAll drops the collection's references and detaches the entries, but kept still holds
    // its own reference, so the object lives on.
    ASSERT_EQ(c->RemoveAll(), S_OK);
    EXPECT_EQ(Impl(c).Count(), 0);
    ComPtr<IZelMBusManufacturer> second;
    ASSERT_EQ(c->NewItem(Bstr("A"), &second), S_OK);  // the name is free again
  }
  EXPECT_EQ(Rename(kept, Bstr("B")), E_FAIL);  // no collection to ask, and no crash
  Bstr name;
  ASSERT_EQ(kept->get_Name(&name), S_OK);
  // The refused rename left the name as it was.
  EXPECT_EQ(name.str(), "A");
}

TEST(PresettoCollection, RenameKeepsTheNameMapRight) {
  const std::string dir = TestDir();
  // The entry in the middle has no NAME attribute, so the name map holds "A", "" and "C".
  WriteFile(dir + "/in.cfg", Manufacturers(Manufacturer(Named("A"), false) + Manufacturer("", false) +
                                           Manufacturer(Named("C"), false)));
  Manufacturers_t c;
  ASSERT_TRUE(IsTrue(Open(Impl(c), dir + "/in.cfg")));
  ComPtr<IZelMBusManufacturer> a = Entry(c, "A"), nameless = Entry(c, "");
  ASSERT_TRUE(a && nameless);

  EXPECT_EQ(Rename(a, Bstr("C")), E_FAIL);  // taken: both keep their names
  EXPECT_EQ(Entry(c, "A").get(), a.get());
  EXPECT_NE(Entry(c, "C").get(), nullptr);
  // Renaming to the present name succeeds without being taken for a clash with itself.
  EXPECT_EQ(Rename(a, Bstr("A")), S_OK);
  ASSERT_EQ(Rename(a, Bstr("A2")), S_OK);
  // The old key has to leave the map together with the rename, otherwise a lookup of "A" would
  // still find the entry.
  EXPECT_EQ(Entry(c, "A").get(), nullptr);
  EXPECT_EQ(Entry(c, "A2").get(), a.get());
  // Only the name changes; the entry keeps its place in the order.
  EXPECT_EQ(Impl(c).Find("A2")->position(), 0);

  // The entry read without a name takes one through the map as well.
  ASSERT_EQ(Rename(nameless, Bstr("B")), S_OK);
  EXPECT_EQ(Entry(c, "B").get(), nameless.get());
  // The empty name is a key like any other and is given up by the rename, so the NewItem below can
  // use it again.
  EXPECT_EQ(Entry(c, "").get(), nullptr);
  ComPtr<IZelMBusManufacturer> fresh;
  EXPECT_EQ(c->NewItem(Bstr(""), &fresh), S_OK);
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"A2", "B", "C", ""}));

  // A name that differs only by a double quote already stored as two
  // apostrophes is the same name.
  ComPtr<IZelMBusManufacturer> q;
  ASSERT_EQ(c->NewItem(Bstr("x\"y"), &q), S_OK);
  // The name is stored as x''y already. The comparison is made after the quote conversion, so this
  // counts as no change and succeeds.
  EXPECT_EQ(Rename(q, Bstr("x''y")), S_OK);
  EXPECT_EQ(Entry(c, "x''y").get(), q.get());
}

TEST(PresettoEntry, NameOfAnEntryWithoutCollection) {
  LogCapture log;
  ComPtr<IZelDocType> entry;
  ASSERT_EQ(CDocType::CreateInstance(&entry), S_OK);
  // A new entry has no name yet and may take its first one without a collection. From then on only
  // the same name is accepted.
  ASSERT_EQ(Rename(entry, Bstr("first \"one\"")), S_OK);
  Bstr name;
  ASSERT_EQ(entry->get_Name(&name), S_OK);
  EXPECT_EQ(name.str(), "first ''one''");
  EXPECT_EQ(Rename(entry, Bstr("first \"one\"")), S_OK);  // the same name
  EXPECT_EQ(Rename(entry, Bstr("second")), E_FAIL);
  Bstr after;
  ASSERT_EQ(entry->get_Name(&after), S_OK);
  EXPECT_EQ(after.str(), "first ''one''");  // the refused name is not taken
  // Exactly one line: the first naming and the repeated name are silent, and only the refused
  // change to "second" is logged.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"ERROR:    CZelElementImpl::put_Name - collection not set"}));
}

TEST(PresettoEntry, DefaultTakesAnyBooleanValue) {
  ComPtr<IZelSystemConfig> entry;
  ASSERT_EQ(CSystemConfig::CreateInstance(&entry), S_OK);
  struct Case {
    Variant value;
    HRESULT result;
    bool flag;
  };
  // The cases run in order on one entry. "no bool" fails the conversion and leaves the flag as the
  // case before it set it, which is why true is expected there. Numbers other than 0, such as 5
  // and 2.5, count as true.
  const Case cases[] = {{Variant(LONG{5}), S_OK, true},   {Variant(LONG{0}), S_OK, false},
                        {Variant(true), S_OK, true},       {Variant("no bool"), DISP_E_TYPEMISMATCH, true},
                        {Variant(false), S_OK, false},     {Variant(2.5), S_OK, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(entry->put_Default(c.value), c.result);
    Variant flag;
    ASSERT_EQ(entry->get_Default(&flag), S_OK);
    EXPECT_TRUE(c.flag ? IsTrue(flag) : IsFalse(flag));
  }
}

TEST(PresettoCollection, WithDefaultFlagDecidesWhatIsWritten) {
  const std::string dir = TestDir();
  // One shipped and one own entry, so the names found in a file tell directly whether the shipped
  // ones were written.
  auto fill = [](CZelCollectionImpl& c) {
    c.CreateItem("shipped", false)->setDefault(true);
    c.CreateItem("own", false);
  };
  // Returns the names in this fixed order, whatever their order in the file.
  auto written = [&](CZelCollectionImpl& c, const std::string& file) {
    std::string text = ReadFile(file);
    std::vector<std::string> names;
    for (const char* n : {"shipped", "own"})
      if (text.find(std::string("NAME=\"") + n + "\"") != std::string::npos) names.push_back(n);
    (void)c;
    return names;
  };
  using V = std::vector<std::string>;

  // Starts without defaults; SaveEx with vDefault missing writes all once.
  Made<CWallMaterialCollection> materials;
  CZelCollectionImpl& m = materials.Base<CZelCollectionImpl>();
  fill(m);
  ASSERT_TRUE(IsTrue(Save(m, dir + "/m.cfg")));
  EXPECT_EQ(written(m, dir + "/m.cfg"), V{"own"});
  VARIANT flag = Empty();
  ASSERT_EQ(m.SaveEx(dir + "/m.cfg", "WALLMATERIALS", Missing(), &flag), S_OK);
  EXPECT_EQ(written(m, dir + "/m.cfg"), (V{"shipped", "own"}));
  // The missing vDefault wrote everything in that one call but did not change the stored switch,
  // so the Flush below leaves "shipped" out again.
  EXPECT_FALSE(m.withDefault());
  ASSERT_EQ(m.Flush("WALLMATERIALS", &flag), S_OK);
  EXPECT_EQ(written(m, dir + "/m.cfg"), V{"own"});

  // Starts with defaults until the first SaveEx.
  Made<CSystemConfigCollection> systems;
  CZelCollectionImpl& s = systems.Base<CZelCollectionImpl>();
  fill(s);
  ASSERT_TRUE(IsTrue(Save(s, dir + "/s.cfg")));
  EXPECT_EQ(written(s, dir + "/s.cfg"), (V{"shipped", "own"}));
  // Here SaveEx gets a real boolean, which is stored: the plain Save that follows leaves the
  // shipped entry out as well, although the collection started by writing it.
  ASSERT_EQ(s.SaveEx(dir + "/s.cfg", "SYSTEMCONFIGS", Flag(false), &flag), S_OK);
  EXPECT_EQ(written(s, dir + "/s.cfg"), V{"own"});
  ASSERT_TRUE(IsTrue(Save(s, dir + "/s.cfg")));
  EXPECT_EQ(written(s, dir + "/s.cfg"), V{"own"});

  // The boiler collections always write every entry on a plain Save; the
  // cost parameters leave the shipped ones out also after a SaveEx.
  Made<CBoilerConfigCollection> boilers;
  Made<CCostParameterCollection> costs;
  CZelCollectionImpl& b = boilers.Base<CZelCollectionImpl>();
  CZelCollectionImpl& k = costs.Base<CZelCollectionImpl>();
  EXPECT_TRUE(b.withDefault());
  EXPECT_FALSE(k.withDefault());
  // Both calls pass FALSE and neither moves the switch: it stays true for the boilers and false
  // for the cost parameters.
  ASSERT_EQ(b.SavePartEx(dir + "/b.cfg", Flag(false), &flag), S_OK);
  ASSERT_EQ(k.SavePartEx(dir + "/k.cfg", Flag(false), &flag), S_OK);
  EXPECT_TRUE(b.withDefault());
  EXPECT_FALSE(k.withDefault());
}

TEST(PresettoCollection, OpenExDropsTheShippedEntriesJustRead) {
  const std::string dir = TestDir();
  WriteFile(dir + "/shipped.cfg",
            Manufacturers(Manufacturer(Named("S1"), true) + Manufacturer(Named("N1"), false) +
                          Manufacturer(Named("S2"), true)));
  Manufacturers_t c;
  // Flagged as shipped but present before the read, to show that OpenEx looks only at what it has
  // just read.
  Impl(c).CreateItem("held", false)->setDefault(true);
  VARIANT flag = Empty();
  ASSERT_EQ(Impl(c).OpenEx(dir + "/shipped.cfg", Flag(false), Flag(false), &flag), S_OK);
  EXPECT_TRUE(IsTrue(flag));
  // S1 and S2 were read with DEFAULT 1 and are dropped again; "held" has the same flag and stays.
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"held", "N1"}));

  // vReset missing empties first; a vDefault that is missing or no
  // boolean keeps every entry.
  ASSERT_EQ(Impl(c).OpenEx(dir + "/shipped.cfg", Missing(), Flag(false), &flag), S_OK);
  // This time the reset removes "held" before reading, and N1 is the only entry read that is not
  // shipped.
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"N1"}));
  // A vDefault that is no boolean counts as not given, and the call succeeds. For vReset in Open
  // the same kind of value is an error.
  ASSERT_EQ(Impl(c).OpenEx(dir + "/shipped.cfg", Missing(), Variant("x"), &flag), S_OK);
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"S1", "N1", "S2"}));
}

TEST(PresettoCollection, OpenExReportsTheReadAlone) {
  const std::string dir = TestDir();
  const std::string text = Manufacturers(Manufacturer(Named("S1"), true) + Manufacturer(Named("N1"), false));
  // find gives the start of N1, and 4 more characters take in the name, the closing quote and the
  // bracket. The text therefore ends right after the start tag of the second entry.
  WriteFile(dir + "/cut.cfg", text.substr(0, text.find("N1") + 4));  // S1 whole, then cut
  Manufacturers_t c;
  VARIANT flag = Empty();
  ASSERT_EQ(Impl(c).OpenEx(dir + "/cut.cfg", Missing(), Flag(false), &flag), S_OK);
  EXPECT_TRUE(IsFalse(flag));  // a removal does not turn a failed read into success
  // S1 was read before the cut and is dropped all the same: the shipped entries go even when the
  // read fails.
  EXPECT_EQ(Impl(c).Find("S1"), nullptr);
}

TEST(PresettoCollection, RestoreFlushAndImport) {
  const std::string dir = TestDir();
  LogCapture log;
  Manufacturers_t c;
  Variant restored, flushed;
  ASSERT_EQ(c->Restore(&restored), S_OK);
  ASSERT_EQ(c->Flush(&flushed), S_OK);
  EXPECT_TRUE(IsFalse(restored));
  EXPECT_TRUE(IsFalse(flushed));
  // The lines stand in the order of the calls, one warning for each, and both name the operation
  // that lacked a file.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"WARNING:  CZelCollectionImpl::Restore - no filename set",
                                                   "WARNING:  CZelCollectionImpl::Flush - no filename set"}));

  WriteFile(dir + "/main.cfg", Manufacturers(Manufacturer(Named("A"), false)));
  WriteFile(dir + "/more.cfg", Manufacturers(Manufacturer(Named("A"), true) + Manufacturer(Named("B"), false)));
  ASSERT_TRUE(IsTrue(Open(Impl(c), dir + "/main.cfg")));
  VARIANT imported = Empty();
  // Adds only new names, like Open without a reset, but does not make more.cfg the remembered
  // file.
  ASSERT_EQ(Impl(c).Import(dir + "/more.cfg", &imported), S_OK);
  EXPECT_TRUE(IsTrue(imported));
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(Impl(c).Find("A")->isDefault());  // existing names win
  EXPECT_EQ(Impl(c).fileName(), dir + "/main.cfg");

  ASSERT_EQ(c->Flush(&flushed), S_OK);
  EXPECT_TRUE(IsTrue(flushed));
  // The Flush goes to main.cfg and takes the imported B with it, while A keeps the flag it had
  // there.
  EXPECT_EQ(ReadFile(dir + "/main.cfg"),
            Manufacturers(Manufacturer(Named("A"), false) + Manufacturer(Named("B"), false)));
  // C exists in memory only, so its absence after Restore shows that the collection was emptied
  // and read anew.
  Impl(c).CreateItem("C", false);
  ASSERT_EQ(c->Restore(&restored), S_OK);  // the remembered file, not the imported one
  EXPECT_TRUE(IsTrue(restored));
  EXPECT_EQ(Names(Impl(c)), (std::vector<std::string>{"A", "B"}));
}

namespace {
// A value whose writer fails, and a family holding one.
struct FailingValue : zel::CXmlHandler {
  // Returning false is how a handler tells the writer that it could not write its element.
  bool streamElement(std::ostream&, const std::string&, int) override { return false; }
};
class CFailingEntry : public CatalogueEntry<CFailingEntry, BasementType, IZelBasementType> {
 public:
  // The field is written as part of each entry, so a collection with at least one entry cannot be
  // saved.
  CFailingEntry() { AddField("BROKEN", value_); }

 private:
  FailingValue value_;
};
class CFailingCollection : public CatalogueCollection<CFailingCollection, BasementTypeCollection,
                                                      IZelBasementTypeCollection, CFailingEntry> {
 public:
  static constexpr CollectionTags kTags{"FAILS", "FAIL", true};
};
}  // namespace

TEST(PresettoCollection, FailedWritesReportFalseAndKeepTheOldFile) {
  const std::string dir = TestDir();
  Manufacturers_t c;
  Impl(c).CreateItem("A", false);
  EXPECT_TRUE(IsFalse(Save(Impl(c), dir + "/no/such/folder/x.cfg")));
  // An empty name does not help here, because this collection has no file remembered from an
  // earlier open.
  EXPECT_TRUE(IsFalse(Save(Impl(c), "")));

  WriteFile(dir + "/old.cfg", "old content\n");
  Made<CFailingCollection> failing;
  CZelCollectionImpl& f = failing.Base<CZelCollectionImpl>();
  // Without an entry the failing field would not be reached and the save could succeed.
  f.CreateItem("X", false);
  EXPECT_TRUE(IsFalse(Save(f, dir + "/old.cfg")));
  // The failure comes in the middle of writing, yet the old content is intact, so a broken save
  // does not replace the target.
  EXPECT_EQ(ReadFile(dir + "/old.cfg"), "old content\n");
}

TEST(PresettoCollection, SaveWithDefaultWithAnEmptyName) {
  const std::string dir = TestDir();
  Made<CWallMaterialCollection> materials;
  CZelCollectionImpl& m = materials.Base<CZelCollectionImpl>();
  m.CreateItem("shipped", false)->setDefault(true);
  // This Save leaves "shipped" out and also sets the remembered file, which the empty name below
  // refers to.
  ASSERT_TRUE(IsTrue(Save(m, dir + "/m.cfg")));
  EXPECT_EQ(ReadFile(dir + "/m.cfg").find("shipped"), std::string::npos);
  Variant saved;
  ASSERT_EQ(materials->SaveWithDefault(Bstr(""), &saved), S_OK);  // flushes to m.cfg
  EXPECT_TRUE(IsTrue(saved));
  EXPECT_NE(ReadFile(dir + "/m.cfg").find("shipped"), std::string::npos);
  // Writing the shipped entries was for that one call; the switch is still off.
  EXPECT_FALSE(m.withDefault());

  Made<CFurnitureCfgCollection> furniture;
  ASSERT_TRUE(IsTrue(Save(furniture.Base<CZelCollectionImpl>(), dir + "/f.cfg")));
  Variant furnitureSaved;
  // The furniture collection does not take the empty name as a request to flush: it has f.cfg
  // remembered from the Save above and still reports FALSE.
  ASSERT_EQ(furniture->SaveWithDefault(Bstr(""), &furnitureSaved), S_OK);
  EXPECT_TRUE(IsFalse(furnitureSaved));
}

// One bad byte in entry 33 of 64: the read fails with a line naming file,
// line and column; a Flush over the file first keeps it as "<name>.bak",
// and the next failed round as ".bak.1", so the entries after the fault
// are never lost.
TEST(PresettoPartFile, FlushAfterAFailedReadKeepsTheDamagedFileAsBackup) {
  const std::string dir = TestDir();
  const std::string file = dir + "/MBusManufacturers.cfg";
  std::string body;
  // Puts a control character that XML 1.0 does not allow into the name of entry 33, so entries 1
  // to 32 are complete before the fault.
  for (int i = 1; i <= 64; ++i)
    body += Manufacturer(Named("M" + std::to_string(i) + (i == 33 ? "\x01" : "")), false);
  const std::string damaged = Manufacturers(body);
  const std::size_t bad = damaged.find('\x01');
  // The line starts one past the last newline before the bad byte.
  const std::size_t lineStart = damaged.rfind('\n', bad) + 1;
  // Lines count from 1: the number of newlines before the byte, plus one. The column below is also
  // counted from 1, so a byte at the very start of its line has column 1.
  const std::string line = std::to_string(std::count(damaged.begin(), damaged.begin() + bad, '\n') + 1);
  const std::string column = std::to_string(bad - lineStart + 1);

  LogCapture log;
  // Two rounds on the same file: the first finds no backup and makes .bak, the second finds .bak
  // taken and has to use .bak.1.
  for (const std::string suffix : {".bak", ".bak.1"}) {
    // Has to be written again in each round, because the Flush of the round before replaced it
    // with a readable file.
    WriteFile(file, damaged);
    Manufacturers_t c;
    EXPECT_TRUE(IsFalse(Open(Impl(c), file)));
    EXPECT_EQ(Impl(c).Count(), 32);  // what came before the fault
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"ERROR:    CZelCollectionImpl::Open - cannot read " + file +
                                                    ": line " + line + ", column " + column +
                                                    ": not well-formed (invalid token)"});
    VARIANT flag = Empty();
    // Would write only the 32 entries held over a file with 64; the damaged file is set aside
    // first, so the others stay in the backup.
    ASSERT_EQ(Impl(c).Flush(Impl(c).tags().rootTag, &flag), S_OK);
    EXPECT_TRUE(IsTrue(flag));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"ERROR:    CZelCollectionImpl::Save - " + file +
                                                    " could not be read; it was kept as " + file + suffix});
    EXPECT_EQ(ReadFile(file + suffix), damaged) << suffix;
    // The file itself is whole again; saving once more makes no backup.
    ASSERT_EQ(Impl(c).Flush(Impl(c).tags().rootTag, &flag), S_OK);
    // No line means no further backup: once the file has been written from the collection, it no
    // longer counts as unread.
    EXPECT_TRUE(log.Lines().empty());
  }
  // The second round left the first backup as it was.
  EXPECT_EQ(ReadFile(file + ".bak"), damaged);
  EXPECT_FALSE(testsupport::ReadFile(file + ".bak.2").size());
}
