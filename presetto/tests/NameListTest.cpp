// The name lists (quote rule, names put without rekeying, NAME always
// written) and the postal-code table.
#include <gtest/gtest.h>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "framework/ConfigManager.h"

using namespace presetto;
using namespace ptest;

namespace {

// A name list with short forms of its calls. Most helpers check for S_OK themselves and return the
// plain value; Get returns the HRESULT instead, so a test can expect a failure.
struct Names {
  Made<CNameCollection> made;
  // Initialized from the member above, so the two must stay in this order.
  ComPtr<IZelNameCollection> c = made.As<IZelNameCollection>();
  // Only a path: the file exists once a test saves or writes it.
  std::string file = TestDir() + "/ProjectRoles.cfg";
  ComPtr<IZelSimpleName> New(const char* name) {
    ComPtr<IZelSimpleName> e;
    EXPECT_EQ(c->NewItem(Bstr(name), &e), S_OK);
    // Null if the call failed: EXPECT notes the failure but does not stop the test.
    return e;
  }
  // The zero-based index of the entry, or -1 if none shows the name.
  long Find(const char* name) {
    Variant at;
    EXPECT_EQ(c->FindWithName(Bstr(name), &at), S_OK);
    return at.lVal;
  }
  bool Has(const char* name) {
    Variant has;
    EXPECT_EQ(c->HasItem(Bstr(name), &has), S_OK);
    return IsTrue(has);
  }
  HRESULT Get(const char* name) {
    ComPtr<IZelSimpleName> e;
    return c->GetWithName(Bstr(name), &e);
  }
  std::string Save() {
    Variant saved;
    EXPECT_EQ(c->Save(Bstr(file), &saved), S_OK);
    EXPECT_TRUE(IsTrue(saved));
    // Read back from disk, so the tests compare what was really written.
    return ReadFile(file);
  }
  bool Open(const VARIANT& reset) {
    Variant opened;
    EXPECT_EQ(c->Open(Bstr(file), reset, &opened), S_OK);
    return IsTrue(opened);
  }
  long Count() {
    Variant n;
    c->get_Count(&n);
    return n.lVal;
  }
};

std::string NameOf(IZelSimpleName* e) {
  BSTR name = nullptr;
  e->get_Name(&name);
  return Take(name);
}

}  // namespace

// NewItem turns each double quote into two single ones, and FindWithName does the same to its
// search text. HasItem and GetWithName take the text as given, so they find the entry only by its
// stored form.
TEST(PresettoNameLists, TheQuoteRuleOnlyWhereTheListAppliesIt) {
  LogCapture log;
  Names n;
  ComPtr<IZelSimpleName> e = n.New("Leiter \"A\"");
  EXPECT_EQ(NameOf(e.get()), "Leiter ''A''");
  EXPECT_EQ(n.Find("Leiter \"A\""), 0);
  EXPECT_FALSE(n.Has("Leiter \"A\""));
  EXPECT_EQ(n.Get("Leiter \"A\""), E_FAIL);
  EXPECT_TRUE(n.Has("Leiter ''A''"));
  EXPECT_EQ(n.Get("Leiter ''A''"), S_OK);
  ComPtr<IZelSimpleName> again;
  // Already in the stored form, so it meets the key made from the first name and is refused as a
  // duplicate.
  EXPECT_EQ(n.c->NewItem(Bstr("Leiter ''A''"), &again), E_FAIL);
  // Only the failed GetWithName logs; HasItem and the refused NewItem add no line.
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{"WARNING:  CNameCollection::GetWithName - Name not found: Leiter \"A\""});
}

TEST(PresettoNameLists, AnEmptyNameIsWrittenAndReadBack) {
  Names n;
  n.New("");
  // The NAME attribute is written even when empty, so that the entry can be read back under its
  // empty key.
  EXPECT_EQ(n.Save(), Part("NAMES", "\t<SIMPLENAME NAME=\"\">\n\t\t<DESCRIPTION></DESCRIPTION>\n\t</SIMPLENAME>\n"));
  ASSERT_TRUE(n.Open(Missing()));
  EXPECT_EQ(n.Count(), 1);
  EXPECT_TRUE(n.Has(""));
}

// The list holds a key for each entry apart from the name it shows. After the put, GetWithName and
// HasItem still go by the key "Alt", while FindWithName compares the shown name "Neu".
TEST(PresettoNameLists, ANamePutKeepsTheKeyUntilTheListIsReadAgain) {
  Names n;
  ComPtr<IZelSimpleName> a = n.New("Alt");
  n.New("Andere");
  ASSERT_EQ(a->put_Name(Bstr("Neu")), S_OK);
  EXPECT_EQ(NameOf(a.get()), "Neu");
  EXPECT_EQ(n.Get("Alt"), S_OK);  // the old key
  EXPECT_TRUE(n.Has("Alt"));
  EXPECT_FALSE(n.Has("Neu"));
  EXPECT_EQ(n.Find("Neu"), 0);
  EXPECT_EQ(n.Find("Alt"), -1);
  ComPtr<IZelSimpleName> first;
  ASSERT_EQ(n.c->GetAt(Variant(static_cast<LONG>(0)), &first), S_OK);
  EXPECT_EQ(NameOf(first.get()), "Neu");
  // A name another entry shows is refused: the next read would drop one.
  EXPECT_EQ(a->put_Name(Bstr("Andere")), E_FAIL);
  EXPECT_EQ(NameOf(a.get()), "Neu");
  const std::string text = n.Save();
  // The file takes the shown name, not the key, so the read that follows builds its keys from
  // "Neu" and the two agree again.
  EXPECT_EQ(text.find("Alt"), std::string::npos);
  ASSERT_TRUE(n.Open(Missing()));
  EXPECT_TRUE(n.Has("Neu"));
  EXPECT_FALSE(n.Has("Alt"));
  EXPECT_EQ(n.Count(), 2);
  // After RemoveAll an entry belongs to no list; its put just stores.
  ASSERT_EQ(n.c->RemoveAll(), S_OK);
  EXPECT_EQ(a->put_Name(Bstr("Andere")), S_OK);
}

TEST(PresettoNameLists, OpenReplacesImportAddsFirstDefinitionWins) {
  Names n;
  WriteFile(n.file, Part("NAMES", "<SIMPLENAME NAME=\"a\"><DESCRIPTION>eins</DESCRIPTION></SIMPLENAME>\n"
                                  "<SIMPLENAME NAME=\"a\"><DESCRIPTION>zwei</DESCRIPTION></SIMPLENAME>\n"
                                  "<OTHER NAME=\"x\"/>\n"));
  n.New("vorher");
  ASSERT_TRUE(n.Open(Missing()));
  // "vorher" is gone, the second "a" is skipped and OTHER is no entry of this list, which leaves
  // one.
  EXPECT_EQ(n.Count(), 1);
  ComPtr<IZelSimpleName> a;
  ASSERT_EQ(n.c->GetWithName(Bstr("a"), &a), S_OK);
  BSTR text = nullptr;
  a->get_Description(&text);
  EXPECT_EQ(Take(text), "eins");
  n.New("b");
  const std::string other = TestDir() + "/other.cfg";
  WriteFile(other, Part("NAMES", "<SIMPLENAME NAME=\"c\"></SIMPLENAME>\n<SIMPLENAME NAME=\"a\"></SIMPLENAME>\n"));
  Variant imported;
  ASSERT_EQ(n.c->Import(Bstr(other), &imported), S_OK);
  EXPECT_TRUE(IsTrue(imported));
  // The list held a and b. Import adds c and skips the a it already has, so its description is not
  // touched either.
  EXPECT_EQ(n.Count(), 3);
  // Import remembers nothing: Flush goes to the opened file.
  Variant flushed;
  ASSERT_EQ(n.c->Flush(&flushed), S_OK);
  // The imported entry is in the opened file, although it was read from the other one.
  EXPECT_NE(ReadFile(n.file).find("NAME=\"c\""), std::string::npos);
}

TEST(PresettoNameLists, RestoreAndFlushWithoutAFile) {
  LogCapture log;
  Names n;
  Variant done;
  // With no file name known, both calls still return S_OK; the failure shows only in the out value
  // and the log.
  ASSERT_EQ(n.c->Restore(&done), S_OK);
  EXPECT_TRUE(IsFalse(done));
  ASSERT_EQ(n.c->Flush(&done), S_OK);
  EXPECT_TRUE(IsFalse(done));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"WARNING:  CNameCollection::Restore - no filename set",
                                                   "WARNING:  CNameCollection::Flush - no filename set"}));
}

// ------------------------------------------------------------ postal codes
namespace {

std::string TryOf(IZelPlz2TryCollection* t, const char* plz) {
  BSTR text = nullptr;
  // A code without a match also gives S_OK, with an empty text, so the callers test the text
  // alone.
  EXPECT_EQ(t->GetWithPlz(Bstr(plz), &text), S_OK);
  return Take(text);
}

}  // namespace

// The first three characters form the key: "12345" and "123" both look up "123". Of two entries
// with the same key the first one stays, so TRY99 is never seen.
TEST(PresettoPlz2Try, LookupByTheFirstThreeCharacters) {
  const std::string file = TestDir() + "/plz.xml";
  WriteFile(file, Part("TABLE", "<PLZ2TRY NAME=\"123\"><TRY>TRY04</TRY></PLZ2TRY>\n"
                                "<PLZ2TRY NAME=\"123\"><TRY>TRY99</TRY></PLZ2TRY>\n"
                                "<PLZ2TRY NAME=\"12\"><TRY>kurz</TRY></PLZ2TRY>\n"
                                "<OTHER NAME=\"456\"><TRY>x</TRY></OTHER>\n"));
  Made<CPlz2TryCollection> made;
  ComPtr<IZelPlz2TryCollection> t = made.As<IZelPlz2TryCollection>();
  Variant opened;
  ASSERT_EQ(t->Open(Bstr(file), Missing(), &opened), S_OK);
  EXPECT_TRUE(IsTrue(opened));
  EXPECT_EQ(TryOf(t.get(), "12345"), "TRY04");
  EXPECT_EQ(TryOf(t.get(), "123"), "TRY04");
  EXPECT_EQ(TryOf(t.get(), "12"), "");  // no lookup of "12"
  // Its key "456" is in the file only under OTHER, which the table does not read.
  EXPECT_EQ(TryOf(t.get(), "45678"), "");
  EXPECT_EQ(TryOf(t.get(), ""), "");
  // Save, then Open into a new table: the same keys and texts, root NAMES.
  const std::string saved = TestDir() + "/saved.xml";
  Variant ok;
  ASSERT_EQ(t->Save(Bstr(saved), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  // The entries come out sorted by key, "12" before "123", although the file read had them the
  // other way round. The entry "12" is kept and saved even though no lookup reaches it.
  EXPECT_EQ(ReadFile(saved), Part("NAMES", "\t<PLZ2TRY NAME=\"12\">\n\t\t<TRY>kurz</TRY>\n\t</PLZ2TRY>\n"
                                           "\t<PLZ2TRY NAME=\"123\">\n\t\t<TRY>TRY04</TRY>\n\t</PLZ2TRY>\n"));
  Made<CPlz2TryCollection> back;
  ComPtr<IZelPlz2TryCollection> b = back.As<IZelPlz2TryCollection>();
  ASSERT_EQ(b->Open(Bstr(saved), Missing(), &opened), S_OK);
  // A different code from the same area, so the reloaded table also goes by the first three
  // characters.
  EXPECT_EQ(TryOf(b.get(), "12399"), "TRY04");
  // Open without reset adds; a vReset that is no boolean changes nothing.
  EXPECT_NE(b->Open(Bstr(file), Variant("kein"), &opened), S_OK);
  EXPECT_EQ(TryOf(b.get(), "123"), "TRY04");
}

TEST(PresettoPlz2Try, EveryReadOfTheRootGivesANewTable) {
  const std::string file = TestDir() + "/plz.xml";
  WriteFile(file, Part("NAMES", "<PLZ2TRY NAME=\"801\"><TRY>München</TRY></PLZ2TRY>\n"));
  Made<CConfigManager> root;
  ComPtr<IZelPlz2TryCollection> one, two;
  ASSERT_EQ(root->get_Plz2Trys(&one), S_OK);
  ASSERT_EQ(root->get_Plz2Trys(&two), S_OK);
  // Both are still held here, so different addresses do mean two objects.
  EXPECT_NE(one.get(), two.get());
  Variant opened;
  ASSERT_EQ(one->Open(Bstr(file), Missing(), &opened), S_OK);
  EXPECT_EQ(TryOf(one.get(), "80100"), "München");
  // Opening a file in one table leaves the other empty, so a caller must keep the table it opened
  // and not ask the root again.
  EXPECT_EQ(TryOf(two.get(), "80100"), "");
}
