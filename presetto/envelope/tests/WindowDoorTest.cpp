// The window- and door-type catalogues with their nested usages, the
// window states, soil materials and sun protections.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>

#include "EnvelopeTestSupport.h"
#include "com/module.h"
#include "testsupport/Locale.h"

using namespace envtest;
using presetto::CDoorTypeCollection;
using presetto::CSoilMaterialCollection;
using presetto::CSunprotectionCollection;
using presetto::CWindowStateCollection;
using presetto::CWindowTypeCollection;
using presetto::CWindowUsageCollection;

namespace {

// ------------------------------------------------------------ the two families
struct Window {
  using Catalogue = CWindowTypeCollection;
  using ICatalogue = IZelWindowTypeCollection;
  using IType = IZelWindowType;
  using IUsages = IZelWindowUsageCollection;
  using IUsage = IZelWindowUsage;
  // These names are spliced into test files and searched for in output, so they must match the
  // element names the catalogue reads and writes, letter for letter.
  static constexpr const char* kRoot = "WINDOWTYPES";
  static constexpr const char* kItem = "WINDOWTYPE";
  static constexpr const char* kUsages = "WINDOWUSAGES";
  static constexpr const char* kUsage = "WINDOWUSAGE";
  // The item element of the other family, used to build a file entry that this catalogue has to
  // skip.
  static constexpr const char* kForeign = "DOORTYPE";
  static constexpr const char* kClass = "CWindowTypeCollection";
  // Expected value on a fresh window type. It is kept per family because a fresh door type starts
  // at 0.0, so the shared test cannot hard-code it.
  static constexpr double kGlazingFraction = 0.9;
  // The getter has a different name in each family. This wrapper gives both one name, so Fixture
  // can call F::Usages without knowing which family it serves.
  static HRESULT Usages(ICatalogue* c, IUsages** p) { return c->get_WindowUsages(p); }
};
// Must offer the same member names as Window. The templates below use them through F, so a member
// added to one struct and used there is needed in the other too.
struct Door {
  using Catalogue = CDoorTypeCollection;
  using ICatalogue = IZelDoorTypeCollection;
  using IType = IZelDoorType;
  using IUsages = IZelDoorUsageCollection;
  using IUsage = IZelDoorUsage;
  static constexpr const char* kRoot = "DOORTYPES";
  static constexpr const char* kItem = "DOORTYPE";
  static constexpr const char* kUsages = "DOORUSAGES";
  static constexpr const char* kUsage = "DOORUSAGE";
  static constexpr const char* kForeign = "WINDOWTYPE";
  static constexpr const char* kClass = "CDoorTypeCollection";
  static constexpr double kGlazingFraction = 0.0;
  static HRESULT Usages(ICatalogue* c, IUsages** p) { return c->get_DoorUsages(p); }
};

// Holds one fresh catalogue and reaches it in two ways: through itf, the COM interface, and
// through made, the implementing class, which the tests use for OpenEx, SaveEx and fileName. The
// helpers turn COM out parameters into plain return values so that the cases stay short.
template <class F>
struct Fixture {
  // Declared before itf on purpose: members are initialised in declaration order, and itf is
  // obtained from made.
  Made<typename F::Catalogue> made;
  ComPtr<typename F::ICatalogue> itf = made.template as<typename F::ICatalogue>();
  // Constructing a Fixture clears the folder shared by the whole test, so a test that needs two of
  // them must construct both before it writes its first file.
  const std::string dir = TestDir();  // the running test's folder, emptied

  // Appends a type and sets its Default flag explicitly in both directions. When NewItem fails the
  // returned pointer may be null, and callers use it without checking.
  ComPtr<typename F::IType> New(const std::string& name, bool isDefault = false) {
    ComPtr<typename F::IType> type;
    // EXPECT rather than ASSERT, because ASSERT macros need a function that returns void.
    EXPECT_EQ(itf->NewItem(Bstr(name), &type), S_OK) << name;
    if (type) type->put_Default(Flag(isDefault));
    return type;
  }
  ComPtr<typename F::IUsages> Usages() {
    ComPtr<typename F::IUsages> usages;
    EXPECT_EQ(F::Usages(itf.get(), &usages), S_OK);
    return usages;
  }
  std::string Name(long i) {
    ComPtr<typename F::IType> type;
    if (itf->GetAt(Variant(static_cast<LONG>(i)), &type) != S_OK) return "<none>";
    BSTR name = nullptr;
    type->get_Name(&name);
    return Str(name);
  }
  // Counts types only; the nested usages have a collection and a count of their own.
  long Count() {
    Variant count;
    itf->get_Count(&count);
    return I4(count);
  }
  // A part file with the given usages and types (element text).
  std::string File(const std::string& name, const std::string& body) {
    // The body is inserted as it stands, so it has to be well-formed XML already. An empty body
    // gives a file with just the root element.
    const std::string file = dir + "/" + name;
    WriteFile(file, kHeader + "<" + F::kRoot + ">\n" + body + "</" + F::kRoot + ">\n");
    return file;
  }
  // The name goes into the attribute unescaped, so it must not contain a double quote, & or <.
  static std::string Type(const std::string& name, const std::string& children = "") {
    return std::string("<") + F::kItem + " NAME=\"" + name + "\">" + children + "</" + F::kItem + ">\n";
  }
  // Wraps one usage in a usages block of its own. Two calls therefore put two blocks into the
  // file, and the reader has to collect the usages from both.
  static std::string Usage(const std::string& name, const std::string& text) {
    return std::string("<") + F::kUsages + "><" + F::kUsage + " NAME=\"" + name + "\"><TEXT>" + text +
           "</TEXT></" + F::kUsage + "></" + F::kUsages + ">\n";
  }
};

// Reads the text by late binding, since IZelWindowUsage and IZelDoorUsage are separate interfaces
// and IDispatch lets one function serve both.
std::string UsageText(IDispatch* usage) {
  // Text is dispid 2 on both usage interfaces.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant result;
  EXPECT_EQ(usage->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
  // A result of another type becomes an empty string, which then fails the caller's comparison
  // with the expected text.
  return result.vt == VT_BSTR ? com::BstrToUtf8(result.bstrVal) : std::string();
}

// ------------------------------------------------------------ the edge cases, one table
template <class F>
struct Case {
  // Passed to SCOPED_TRACE, so a failure inside the lambda names its case.
  const char* what;
  // A failing ASSERT returns from this function only, so the remaining cases of the table still
  // run.
  std::function<void(Fixture<F>&)> run;
};

// Builds the table for one family. The lambdas capture nothing and get their state from the
// fixture passed in, so no case depends on what an earlier one left behind.
template <class F>
std::vector<Case<F>> Cases() {
  using T = Fixture<F>;
  return {
      {"initial values",
       [](T& t) {
         auto type = t.New("neu");
         Variant v;
         type->get_GlazingFraction(&v);
         EXPECT_EQ(R8(v), F::kGlazingFraction);
         using Getter = HRESULT (F::IType::*)(VARIANT*);
         // These eleven getters share one signature and start at 0.0. GlazingFraction is checked
         // separately above because its start value differs between the families.
         for (Getter get : {&F::IType::get_k_Value, &F::IType::get_e_Value, &F::IType::get_Exponent,
                            &F::IType::get_GlazingTranslucence, &F::IType::get_ConvectiveFraction,
                            &F::IType::get_InternalConvectiveSurfaceCoefficient,
                            &F::IType::get_InternalTotalSurfaceCoefficient,
                            &F::IType::get_ExternalTotalSurfaceCoefficient, &F::IType::get_InternalEmissivity,
                            &F::IType::get_ExternalEmissivity, &F::IType::get_BeamRadiationTransmittanceD65}) {
           Variant value;
           ASSERT_EQ(((*type).*get)(&value), S_OK);
           EXPECT_EQ(R8(value), 0.0);
         }
         BSTR text = nullptr;
         type->get_Description(&text);
         EXPECT_EQ(Str(text), "");
         type->get_Categorie(&text);
         EXPECT_EQ(Str(text), "");
         type->get_Default(&v);
         EXPECT_TRUE(IsFalse(v));
       }},
      {"NewItem of a present name fails and changes nothing",
       [](T& t) {
         t.New("a");
         ComPtr<typename F::IType> again;
         // A refused name must also leave the out parameter null, so the caller cannot mistake the
         // existing entry for a new one.
         EXPECT_EQ(t.itf->NewItem(Bstr("a"), &again), E_FAIL);
         EXPECT_EQ(again.get(), nullptr);
         EXPECT_EQ(t.Count(), 1);
       }},
      {"a double quote is stored as two apostrophes and found with the quote",
       [](T& t) {
         // Occupies index 0, so the quoted name lands at index 1 and the FindWithName check below
         // cannot pass on a mere zero.
         t.New("x");
         auto type = t.New("Fenster \"alt\"");
         BSTR name = nullptr;
         type->get_Name(&name);
         // Each double quote turns into two single apostrophes, so the 13 characters given become
         // 15 stored.
         EXPECT_EQ(Str(name), "Fenster ''alt''");
         ComPtr<typename F::IType> found;
         // The search key is the original spelling with quotes, although the stored name no longer
         // contains any. Lookup has to apply the same replacement as NewItem, or it would miss.
         EXPECT_EQ(t.itf->GetWithName(Bstr("Fenster \"alt\""), &found), S_OK);
         EXPECT_EQ(found.get(), type.get());
         Variant at;
         EXPECT_EQ(t.itf->FindWithName(Bstr("Fenster \"alt\""), &at), S_OK);
         EXPECT_EQ(I4(at), 1);
         Variant removed;
         EXPECT_EQ(t.itf->Remove(type.get(), &removed), S_OK);
         EXPECT_TRUE(IsTrue(removed));
         EXPECT_EQ(t.Count(), 1);
         // Removing an entry that is no longer present is not an error: the call returns S_OK and
         // reports FALSE. The local reference keeps the object alive for this second call.
         EXPECT_EQ(t.itf->Remove(type.get(), &removed), S_OK);
         EXPECT_TRUE(IsFalse(removed));
       }},
      {"two elements of one name keep the first",
       [](T& t) {
         // Both elements are valid on their own. The second "A" with 2.2 is dropped silently,
         // leaving one type with 1.1, and Open still reports TRUE.
         const std::string file =
             t.File("two.cfg", T::Type("A", "<K_VALUE>1.1</K_VALUE>") + T::Type("A", "<K_VALUE>2.2</K_VALUE>"));
         Variant opened;
         ASSERT_EQ(t.itf->Open(Bstr(file), Variant(), &opened), S_OK);
         EXPECT_TRUE(IsTrue(opened));
         ASSERT_EQ(t.Count(), 1);
         ComPtr<typename F::IType> a;
         t.itf->GetAt(Variant(static_cast<LONG>(0)), &a);
         Variant k;
         a->get_k_Value(&k);
         EXPECT_EQ(R8(k), 1.1);
       }},
      {"Open with reset empties the types and keeps the usages",
       [](T& t) {
         Variant opened;
         // The empty Variant leaves the reset argument out, and a missing reset counts as TRUE:
         // the second Open below replaces T1 by T2.
         ASSERT_EQ(t.itf->Open(Bstr(t.File("1.cfg", T::Usage("U1", "erste") + T::Type("T1"))), Variant(), &opened),
                   S_OK);
         // Here the usages follow the type and sit in two blocks, and both are still read. U1 is
         // already present and keeps "erste"; U2 is new, which makes two usages.
         ASSERT_EQ(t.itf->Open(Bstr(t.File("2.cfg", T::Type("T2") + T::Usage("U1", "zweite") +
                                                        T::Usage("U2", "neu"))),
                               Variant(), &opened),
                   S_OK);
         EXPECT_TRUE(IsTrue(opened));
         EXPECT_EQ(t.Count(), 1);
         EXPECT_EQ(t.Name(0), "T2");
         auto usages = t.Usages();
         Variant count;
         usages->get_Count(&count);
         ASSERT_EQ(I4(count), 2);
         ComPtr<typename F::IUsage> u1;
         ASSERT_EQ(usages->GetWithName(Bstr("U1"), &u1), S_OK);
         EXPECT_EQ(UsageText(u1.get()), "erste");
         // RemoveAll and Restore touch the types only.
         ASSERT_EQ(t.itf->RemoveAll(), S_OK);
         // Restore reads the last opened file, 2.cfg, again. T2 returns, while U1 and U2 are
         // already there and are not added twice, so the counts are 1 and 2.
         ASSERT_EQ(t.itf->Restore(&opened), S_OK);
         EXPECT_TRUE(IsTrue(opened));
         EXPECT_EQ(t.Count(), 1);
         // The collection pointer was fetched before RemoveAll and is still the catalogue's live
         // one.
         usages->get_Count(&count);
         EXPECT_EQ(I4(count), 2);
       }},
      {"OpenEx(FALSE, FALSE) drops only the Default types it read and reports the read",
       [](T& t) {
         // A Default type that was there before the read. It has to survive, which shows that the
         // filter looks at the entries just read and not at the whole catalogue.
         t.New("alt, ausgeliefert", true);
         t.New("alt, eigen");
         const std::string file = t.File("shipped.cfg", T::Type("neu, ausgeliefert", "<DEFAULT>1</DEFAULT>") +
                                                            T::Type("neu, eigen", "<DEFAULT>0</DEFAULT>") +
                                                            T::Type("neu, auch ausgeliefert", "<DEFAULT>1</DEFAULT>"));
         Variant opened;
         // The first flag is reset, the second says whether Default types are kept. Two types were
         // present, three are read and two of those are Default, so 2 + 3 - 2 = 3 remain, the
         // older ones first.
         ASSERT_EQ(t.made->OpenEx(file, Flag(false), Flag(false), &opened), S_OK);
         EXPECT_TRUE(IsTrue(opened));
         ASSERT_EQ(t.Count(), 3);
         EXPECT_EQ(t.Name(0), "alt, ausgeliefert");
         EXPECT_EQ(t.Name(1), "alt, eigen");
         EXPECT_EQ(t.Name(2), "neu, eigen");
         // A file that cannot be read: FALSE with S_OK, nothing dropped.
         opened = Flag(true);
         // The flag was set to TRUE beforehand, so the FALSE checked next must have been written
         // by this call.
         EXPECT_EQ(t.made->OpenEx(t.dir + "/fehlt.cfg", Flag(false), Flag(false), &opened), S_OK);
         EXPECT_TRUE(IsFalse(opened));
         EXPECT_EQ(t.Count(), 3);
       }},
      {"Remove at 0 of 3 renumbers",
       [](T& t) {
         auto first = t.New("a");
         t.New("b");
         t.New("c");
         Variant removed;
         ASSERT_EQ(t.itf->Remove(first.get(), &removed), S_OK);
         EXPECT_EQ(t.Name(0), "b");
         EXPECT_EQ(t.Name(1), "c");
         ComPtr<typename F::IType> none;
         // After the removal two entries remain at 0 and 1, so index 2, valid a moment ago, is now
         // out of range.
         EXPECT_EQ(t.itf->GetAt(Variant(static_cast<LONG>(2)), &none), E_FAIL);
       }},
      {"GetAt converts a text index",
       [](T& t) {
         t.New("a");
         t.New("b");
         ComPtr<typename F::IType> second, none;
         ASSERT_EQ(t.itf->GetAt(Variant("1"), &second), S_OK);
         BSTR name = nullptr;
         second->get_Name(&name);
         EXPECT_EQ(Str(name), "b");
         // Text that is no number gives a type mismatch, distinct from the E_FAIL of a numeric
         // index out of range.
         EXPECT_EQ(t.itf->GetAt(Variant("x"), &none), DISP_E_TYPEMISMATCH);
       }},
      {"Restore and Flush without a file log at level 4",
       [](T& t) {
         // Has to exist before the calls below, as it collects the lines logged while it is alive.
         LogCapture log;
         Variant flag = Flag(true);
         EXPECT_EQ(t.itf->Restore(&flag), S_OK);
         EXPECT_TRUE(IsFalse(flag));
         flag = Flag(true);
         EXPECT_EQ(t.itf->Flush(&flag), S_OK);
         EXPECT_TRUE(IsFalse(flag));
         // Import reads without remembering the file.
         ASSERT_EQ(t.itf->Import(Bstr(t.File("i.cfg", T::Type("I"))), &flag), S_OK);
         EXPECT_TRUE(IsTrue(flag));
         EXPECT_EQ(t.Count(), 1);
         // Still no file name after the successful Import, so this Flush fails like the first and
         // adds the third warning.
         EXPECT_EQ(t.itf->Flush(&flag), S_OK);
         EXPECT_TRUE(IsFalse(flag));
         const std::string cls = F::kClass;
         // Compares the complete list, so an extra warning, for example one from Import, would
         // fail the case as well.
         EXPECT_EQ(log.lines("WARNING"),
                   (std::vector<std::string>{cls + "::Restore - no filename set", cls + "::Flush - no filename set",
                                             cls + "::Flush - no filename set"}));
       }},
      {"Open and Save remember the file also when they fail",
       [](T& t) {
         Variant flag;
         ASSERT_EQ(t.itf->Open(Bstr(t.dir + "/fehlt.cfg"), Variant(), &flag), S_OK);
         EXPECT_TRUE(IsFalse(flag));
         EXPECT_EQ(t.made->fileName(), t.dir + "/fehlt.cfg");
         // The folder "kein" was never created, so the write cannot succeed. The new path
         // nevertheless replaces the one remembered from Open.
         ASSERT_EQ(t.itf->Save(Bstr(t.dir + "/kein/Ordner.cfg"), &flag), S_OK);
         EXPECT_TRUE(IsFalse(flag));
         EXPECT_EQ(t.made->fileName(), t.dir + "/kein/Ordner.cfg");
       }},
      {"the other family's element and unknown children are skipped",
       [](T& t) {
         const std::string foreign =
             std::string("<") + F::kForeign + " NAME=\"fremd\"><K_VALUE>9</K_VALUE></" + F::kForeign + ">\n";
         // Element names are case-sensitive: the lower-case k_value is an unknown child, and the
         // value 1.5 comes from K_VALUE. The foreign element brings its own K_VALUE of 9, which
         // must not leak into the type.
         const std::string file =
             t.File("mixed.cfg", foreign + T::Type("eigen", "<k_value>7</k_value><K_VALUE>1.5</K_VALUE>"));
         Variant opened;
         ASSERT_EQ(t.itf->Open(Bstr(file), Variant(), &opened), S_OK);
         EXPECT_TRUE(IsTrue(opened));
         ASSERT_EQ(t.Count(), 1);
         EXPECT_EQ(t.Name(0), "eigen");
         ComPtr<typename F::IType> type;
         t.itf->GetAt(Variant(static_cast<LONG>(0)), &type);
         Variant k;
         type->get_k_Value(&k);
         EXPECT_EQ(R8(k), 1.5);
       }},
      {"names with & and < in a type and a usage read back",
       [](T& t) {
         Fixture<F> back;  // (made first: a fixture starts the test folder afresh)
         // XML does not allow a bare & or < in an attribute value, so Save has to escape them and
         // Open has to undo it. The umlaut and the ß also check the character encoding on both
         // ways.
         const std::string name = "Tür & Tor <groß>";
         t.New(name);
         ComPtr<typename F::IUsage> usage;
         ASSERT_EQ(t.Usages()->NewItem(Bstr(name), &usage), S_OK);
         Variant saved;
         ASSERT_EQ(t.itf->Save(Bstr(t.dir + "/n.cfg"), &saved), S_OK);
         ASSERT_TRUE(IsTrue(saved));
         Variant opened;
         ASSERT_EQ(back.itf->Open(Bstr(t.dir + "/n.cfg"), Variant(), &opened), S_OK);
         ASSERT_TRUE(IsTrue(opened));
         EXPECT_EQ(back.Name(0), name);
         ComPtr<typename F::IUsage> read;
         EXPECT_EQ(back.Usages()->GetWithName(Bstr(name), &read), S_OK);
       }},
  };
}

// Empty because googletest only needs a class template to attach the typed tests to. The tests
// construct Fixture themselves, which lets EdgeCases make a new one per table row.
template <class F>
class TypeCatalogueCases : public ::testing::Test {};
using Families = ::testing::Types<Window, Door>;
// Runs each TYPED_TEST of this suite once with Window and once with Door.
TYPED_TEST_SUITE(TypeCatalogueCases, Families);

TYPED_TEST(TypeCatalogueCases, EdgeCases) {
  for (const Case<TypeParam>& c : Cases<TypeParam>()) {
    SCOPED_TRACE(c.what);
    // A new catalogue and an emptied folder for every row, so leftover types, remembered file
    // names and files cannot affect the next case.
    Fixture<TypeParam> fixture;
    c.run(fixture);
  }
}

// The embedded record is one object, counted on its type, and written
// inside the type's element.
TYPED_TEST(TypeCatalogueCases, AcousticPropsBelongToTheirType) {
  Fixture<TypeParam> t;
  // Taken after the fixture exists, so the catalogue itself is part of the baseline and only the
  // type made below changes the count.
  const long locks = com::ModuleLockCount();
  auto type = t.New("laut");
  ComPtr<IZelAcousticProps> record, again;
  ASSERT_EQ(type->get_AcousticProps(&record), S_OK);
  ASSERT_EQ(type->get_AcousticProps(&again), S_OK);
  EXPECT_EQ(record.get(), again.get());
  // Drops the extra reference; otherwise the final release further down would not be the last one.
  again = nullptr;
  ASSERT_EQ(record->put_A500Hz(Variant(0.35)), S_OK);
  Variant saved;
  ASSERT_EQ(t.itf->Save(Bstr(t.dir + "/a.cfg"), &saved), S_OK);
  const std::string text = ReadFile(t.dir + "/a.cfg");
  // Three tabs stand for the depth root, type, record. The two comparisons below then check that
  // the value lies between the record's opening tag and the type's closing tag.
  const std::size_t at = text.find("\t\t\t<A500HZ>0.35</A500HZ>\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(text.find("<ACOUSTICPROPERTIES>"), at);
  EXPECT_GT(text.find(std::string("</") + TypeParam::kItem + ">"), at);

  // Removed from the catalogue, the type lives on through the record.
  Variant removed;
  ASSERT_EQ(t.itf->Remove(type.get(), &removed), S_OK);
  // With the catalogue's reference and this one gone, only the record pointer is left. The count
  // is locks + 1 and not + 2 because the record has no lock of its own and keeps its type alive
  // instead.
  type = nullptr;
  EXPECT_EQ(com::ModuleLockCount(), locks + 1);
  Variant value;
  ASSERT_EQ(record->get_A500Hz(&value), S_OK);
  EXPECT_EQ(R8(value), 0.35);
  // The last reference goes, and the type goes with it, so the count returns to the baseline.
  record = nullptr;
  EXPECT_EQ(com::ModuleLockCount(), locks);
}

// A write that fails part way (a file-size limit, as on a full disk)
// reports FALSE and leaves the old file byte for byte.
TYPED_TEST(TypeCatalogueCases, AFailingWriteKeepsTheOldFile) {
  Fixture<TypeParam> t;
  const std::string file = t.dir + "/Types.cfg";
  WriteFile(file, "old <file>\n");
  auto type = t.New("gross");
  // 409600 characters against a limit of 4096 bytes, so the write has to break off part way. The
  // type must not be Default, since a plain Save on a fresh catalogue leaves such types out and
  // the text would never be written.
  ASSERT_EQ(type->put_ReportText(Bstr(std::string(400 * 1024, 'x'))), S_OK);
  Variant saved;
  // A start value that Save is not expected to return, so S_OK below proves that the lambda ran.
  HRESULT h = E_UNEXPECTED;
  // The limit is wrapped around the Save alone, so the checks that follow run outside it.
  ASSERT_TRUE(testsupport::WithFileSizeLimit(4096, [&] { h = t.itf->Save(Bstr(file), &saved); }));
  EXPECT_EQ(h, S_OK);
  EXPECT_TRUE(IsFalse(saved));
  EXPECT_EQ(ReadFile(file), "old <file>\n");
  // One directory entry means that no partial or temporary file stays behind next to the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.dir), {}), 1);
}

// ------------------------------------------------------------ byte-exact files
std::string WindowTypeXml(const std::string& name, bool isDefault, const std::string& k) {
  // Expected text of a window type on which nothing but name, Default and k value was set. The
  // rest shows the initial values, so a changed start value or element order has to be changed
  // here too. Name and k are inserted unescaped.
  return "\t<WINDOWTYPE NAME=\"" + name +
         "\">\n"
         "\t\t<CATEGORIE></CATEGORIE>\n\t\t<DESCRIPTION></DESCRIPTION>\n\t\t<DEFAULT>" +
         (isDefault ? "1" : "0") + "</DEFAULT>\n\t\t<K_VALUE>" + k +
         "</K_VALUE>\n\t\t<E_VALUE>0</E_VALUE>\n\t\t<IMAGE></IMAGE>\n"
         "\t\t<EXPONENT>0</EXPONENT>\n\t\t<GLAZINGTRANSLUCENCE>0</GLAZINGTRANSLUCENCE>\n"
         "\t\t<GLAZINGFRACTION>0.9</GLAZINGFRACTION>\n\t\t<CONVECTIVEFRACTION>0</CONVECTIVEFRACTION>\n"
         "\t\t<INTERNALCONVECTIVESURFACECOEFFICIENT>0</INTERNALCONVECTIVESURFACECOEFFICIENT>\n"
         "\t\t<INTERNALTOTALSURFACECOEFFICIENT>0</INTERNALTOTALSURFACECOEFFICIENT>\n"
         "\t\t<EXTERNALTOTALSURFACECOEFFICIENT>0</EXTERNALTOTALSURFACECOEFFICIENT>\n"
         "\t\t<INTERNALEMISSIVITY>0</INTERNALEMISSIVITY>\n\t\t<EXTERNALEMISSIVITY>0</EXTERNALEMISSIVITY>\n"
         "\t\t<BEAMRADIATIONTRANSMITTANCED65>0</BEAMRADIATIONTRANSMITTANCED65>\n"
         "\t\t<REPORTTEXT></REPORTTEXT>\n"
         "\t\t<ACOUSTICPROPERTIES>\n"
         "\t\t\t<A125HZ>0</A125HZ>\n\t\t\t<A250HZ>0</A250HZ>\n\t\t\t<A500HZ>0</A500HZ>\n"
         "\t\t\t<A1000HZ>0</A1000HZ>\n\t\t\t<A2000HZ>0</A2000HZ>\n\t\t\t<A4000HZ>0</A4000HZ>\n"
         "\t\t\t<AW>0</AW>\n"
         "\t\t</ACOUSTICPROPERTIES>\n"
         "\t</WINDOWTYPE>\n";
}

TEST(WindowTypeFile, DefaultTypesFollowTheWithDefaultFlag) {
  // Constructed before t writes anything: both share one folder, and a fixture made at the end
  // would delete the file it is meant to read.
  Fixture<Window> back;  // reads the file back at the end
  Fixture<Window> t;
  const std::string file = t.dir + "/WindowTypes.cfg";
  ComPtr<IZelWindowUsage> usage;
  ASSERT_EQ(t.Usages()->NewItem(Bstr("Fenster"), &usage), S_OK);
  usage->put_Text(Bstr("GEG Anlage 7 Nr. 2a"));
  usage->put_Prefix(Bstr("FE"));
  usage->put_Kmax(Variant(1.3));
  // Gets no values, so its block shows how unset usage fields are written: empty text and prefix,
  // and 0 for KMAX.
  ASSERT_EQ(t.Usages()->NewItem(Bstr("Dachfenster"), &usage), S_OK);
  t.New("Eigen 1")->put_k_Value(Variant(1.1));
  // The only Default type, placed between the two others so that leaving it out must also preserve
  // their order. Its k value is given as text and has to come out as the number 0.8.
  t.New("Ausgeliefert", true)->put_k_Value(Variant("0.8"));
  t.New("Eigen 2")->put_k_Value(Variant(2.5));

  // Part of both expected files, because the with-default flag filters types and not usages.
  const std::string usages =
      "\t<WINDOWUSAGES>\n"
      "\t\t<WINDOWUSAGE NAME=\"Fenster\">\n\t\t\t<TEXT>GEG Anlage 7 Nr. 2a</TEXT>\n"
      "\t\t\t<PREFIX>FE</PREFIX>\n\t\t\t<KMAX>1.3</KMAX>\n\t\t</WINDOWUSAGE>\n"
      "\t\t<WINDOWUSAGE NAME=\"Dachfenster\">\n\t\t\t<TEXT></TEXT>\n"
      "\t\t\t<PREFIX></PREFIX>\n\t\t\t<KMAX>0</KMAX>\n\t\t</WINDOWUSAGE>\n"
      "\t</WINDOWUSAGES>\n";
  // The file without Default types: Eigen 1 and Eigen 2. The one below has all three types in the
  // order they were added.
  const std::string own = kHeader + "<WINDOWTYPES>\n" + usages + WindowTypeXml("Eigen 1", false, "1.1") +
                          WindowTypeXml("Eigen 2", false, "2.5") + "</WINDOWTYPES>\n";
  const std::string all = kHeader + "<WINDOWTYPES>\n" + usages + WindowTypeXml("Eigen 1", false, "1.1") +
                          WindowTypeXml("Ausgeliefert", true, "0.8") + WindowTypeXml("Eigen 2", false, "2.5") +
                          "</WINDOWTYPES>\n";
  Variant saved;
  ASSERT_EQ(t.itf->Save(Bstr(file), &saved), S_OK);  // fresh: with-default flag FALSE
  ASSERT_TRUE(IsTrue(saved));
  EXPECT_EQ(ReadFile(file), own);
  ASSERT_EQ(t.made->SaveEx(file, "WINDOWTYPES", Flag(true), &saved), S_OK);
  EXPECT_EQ(ReadFile(file), all);
  ASSERT_EQ(t.made->SaveEx(file, "WINDOWTYPES", Variant(), &saved), S_OK);  // missing: all
  EXPECT_EQ(ReadFile(file), all);
  // An explicit FALSE filters, while the missing flag just above counted as TRUE.
  ASSERT_EQ(t.made->SaveEx(file, "WINDOWTYPES", Flag(false), &saved), S_OK);
  EXPECT_EQ(ReadFile(file), own);
  // Puts the full file on disk first, so the Flush that follows has to change it visibly to get
  // back to the shorter one.
  ASSERT_EQ(t.made->SaveEx(file, "WINDOWTYPES", Flag(true), &saved), S_OK);
  ASSERT_EQ(t.itf->Flush(&saved), S_OK);  // after a SaveEx the flag is FALSE again
  ASSERT_TRUE(IsTrue(saved));
  EXPECT_EQ(ReadFile(file), own);

  // What was written reads back to the same file.
  ASSERT_EQ(back.made->OpenEx(file, Variant(), Variant(), &saved), S_OK);
  ASSERT_TRUE(IsTrue(saved));
  // Saves under a second name so the result can be compared with the same expected text, which
  // shows that reading and writing again loses and reorders nothing.
  ASSERT_EQ(back.itf->Save(Bstr(back.dir + "/again.cfg"), &saved), S_OK);
  EXPECT_EQ(ReadFile(back.dir + "/again.cfg"), own);
}

// The usage block is written even without a usage, whereas an absent type leaves no trace in the
// file.
TEST(WindowTypeFile, AnEmptyCatalogueWritesAnEmptyUsageBlock) {
  Fixture<Window> t;
  Variant saved;
  ASSERT_EQ(t.itf->Save(Bstr(t.dir + "/e.cfg"), &saved), S_OK);
  ASSERT_TRUE(IsTrue(saved));
  EXPECT_EQ(ReadFile(t.dir + "/e.cfg"),
            kHeader + "<WINDOWTYPES>\n\t<WINDOWUSAGES>\n\t</WINDOWUSAGES>\n</WINDOWTYPES>\n");
}

TEST(DoorTypeFile, ElementOrderOfADoorType) {
  Fixture<Door> t;
  // With an empty name the NAME attribute is left out altogether; the expected text has a bare
  // DOORTYPE tag.
  auto door = t.New("");
  door->put_GlazingFraction(Variant(0.25));
  door->put_Ro(Variant("600"));
  Variant saved;
  ASSERT_EQ(t.itf->Save(Bstr(t.dir + "/d.cfg"), &saved), S_OK);
  // The order is not that of a window type: GLAZINGFRACTION comes before EXPONENT, and RO follows
  // GLAZINGTRANSLUCENCE. That is why the window helper cannot be reused for doors.
  EXPECT_EQ(ReadFile(t.dir + "/d.cfg"),
            kHeader +
                "<DOORTYPES>\n\t<DOORUSAGES>\n\t</DOORUSAGES>\n"
                "\t<DOORTYPE>\n"
                "\t\t<CATEGORIE></CATEGORIE>\n\t\t<DESCRIPTION></DESCRIPTION>\n\t\t<DEFAULT>0</DEFAULT>\n"
                "\t\t<K_VALUE>0</K_VALUE>\n\t\t<E_VALUE>0</E_VALUE>\n\t\t<IMAGE></IMAGE>\n"
                "\t\t<GLAZINGFRACTION>0.25</GLAZINGFRACTION>\n\t\t<EXPONENT>0</EXPONENT>\n"
                "\t\t<GLAZINGTRANSLUCENCE>0</GLAZINGTRANSLUCENCE>\n\t\t<RO>600</RO>\n"
                "\t\t<CONVECTIVEFRACTION>0</CONVECTIVEFRACTION>\n"
                "\t\t<INTERNALCONVECTIVESURFACECOEFFICIENT>0</INTERNALCONVECTIVESURFACECOEFFICIENT>\n"
                "\t\t<INTERNALTOTALSURFACECOEFFICIENT>0</INTERNALTOTALSURFACECOEFFICIENT>\n"
                "\t\t<EXTERNALTOTALSURFACECOEFFICIENT>0</EXTERNALTOTALSURFACECOEFFICIENT>\n"
                "\t\t<INTERNALEMISSIVITY>0</INTERNALEMISSIVITY>\n\t\t<EXTERNALEMISSIVITY>0</EXTERNALEMISSIVITY>\n"
                "\t\t<BEAMRADIATIONTRANSMITTANCED65>0</BEAMRADIATIONTRANSMITTANCED65>\n"
                "\t\t<REPORTTEXT></REPORTTEXT>\n"
                "\t\t<ACOUSTICPROPERTIES>\n"
                "\t\t\t<A125HZ>0</A125HZ>\n\t\t\t<A250HZ>0</A250HZ>\n\t\t\t<A500HZ>0</A500HZ>\n"
                "\t\t\t<A1000HZ>0</A1000HZ>\n\t\t\t<A2000HZ>0</A2000HZ>\n\t\t\t<A4000HZ>0</A4000HZ>\n"
                "\t\t\t<AW>0</AW>\n"
                "\t\t</ACOUSTICPROPERTIES>\n"
                "\t</DOORTYPE>\n"
                "</DOORTYPES>\n");
  Variant ro;
  // Door types alone are asked for this value, so its initial 0.0 is checked here and not in the
  // shared table.
  ASSERT_EQ(t.New("neu")->get_Ro(&ro), S_OK);
  EXPECT_EQ(R8(ro), 0.0);
}

// The window usage catalogue has no file of its own: Restore and Flush
// always take the generic branch; Import adds usages from any file.
TEST(WindowUsageCollection, NoFileOfItsOwnButImport) {
  LogCapture log;
  Fixture<Window> t;
  auto usages = t.Usages();
  Variant flag = Flag(true);
  EXPECT_EQ(usages->Restore(&flag), S_OK);
  EXPECT_TRUE(IsFalse(flag));
  EXPECT_EQ(usages->Flush(&flag), S_OK);
  EXPECT_TRUE(IsFalse(flag));
  // Used for the path only; the next statement overwrites the content.
  const std::string file = t.File("usages.cfg", "");
  // The root name is arbitrary and the usages sit directly below it, without a WINDOWUSAGES block.
  // Import has to pick them out by their item element.
  WriteFile(file, kHeader +
                      "<IRGENDWAS>\n<WINDOWUSAGE NAME=\"A\"><KMAX>1.3</KMAX></WINDOWUSAGE>\n"
                      "<WINDOWUSAGE NAME=\"B\"><DEFAULT>1</DEFAULT></WINDOWUSAGE>\n</IRGENDWAS>\n");
  ASSERT_EQ(usages->Import(Bstr(file), &flag), S_OK);
  EXPECT_TRUE(IsTrue(flag));
  Variant count;
  usages->get_Count(&count);
  EXPECT_EQ(I4(count), 2);
  EXPECT_EQ(usages->Flush(&flag), S_OK);  // Import remembers nothing
  EXPECT_TRUE(IsFalse(flag));
  // The messages name CZelCollectionImpl, while the type catalogues log under their own class
  // name.
  EXPECT_EQ(log.lines("WARNING"), (std::vector<std::string>{"CZelCollectionImpl::Restore - no filename set",
                                                            "CZelCollectionImpl::Flush - no filename set",
                                                            "CZelCollectionImpl::Flush - no filename set"}));
  // A DEFAULT child of a usage is skipped: every usage is written.
  Variant saved;
  // The flag that would hold back a Default type is FALSE here, yet usage B, read with DEFAULT 1,
  // must still appear.
  ASSERT_EQ(t.made->SaveEx(t.dir + "/w.cfg", "WINDOWTYPES", Flag(false), &saved), S_OK);
  EXPECT_NE(ReadFile(t.dir + "/w.cfg").find("<WINDOWUSAGE NAME=\"B\">"), std::string::npos);
}

// ------------------------------------------------------------ soil, sun, states
TEST(PlainEnvelopeCatalogues, DefaultIsNotKeptAndEveryEntryIsWritten) {
  // Hides the three different collection types behind two functions, so that one loop can test
  // them all.
  struct Row {
    const char* root;
    const char* item;
    std::function<HRESULT(const std::string&, VARIANT*)> open;
    std::function<HRESULT(const std::string&, VARIANT*)> saveWithoutDefaults;
  };
  Made<CSoilMaterialCollection> soil;
  Made<CSunprotectionCollection> sun;
  Made<CWindowStateCollection> states;
  // The lambdas hold the collection by reference, so soil, sun and states have to outlive the
  // rows. The root pointer is copied, because it is a parameter that ends with this call.
  const auto rowOf = [](auto& made, const char* root, const char* item) {
    return Row{root, item,
               [&made](const std::string& file, VARIANT* flag) {
                 return made->OpenEx(file, Variant(), Flag(false), flag);
               },
               [&made, root](const std::string& file, VARIANT* flag) {
                 return made->SaveEx(file, root, Flag(false), flag);
               }};
  };
  const Row rows[] = {rowOf(soil, "SOILMATERIALS", "SOILMATERIAL"),
                      rowOf(sun, "SUNPROTECTIONS", "SUNPROTECTION"),
                      rowOf(states, "WINDOWSTATES", "WINDOWSTATE")};
  const std::string dir = TestDir();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.root);
    // The root name in the file name keeps the input and output of the three rows apart in the
    // shared folder.
    const std::string in = dir + "/" + row.root + ".in";
    // The entry claims to be Default. If the collection kept that flag, the filtering read or the
    // filtering save below would lose the entry.
    WriteFile(in, kHeader + "<" + row.root + "><" + row.item + " NAME=\"X\"><DEFAULT>1</DEFAULT></" + row.item +
                      "></" + row.root + ">\n");
    Variant flag;
    ASSERT_EQ(row.open(in, &flag), S_OK);  // vDefault FALSE drops no entry: none is Default
    ASSERT_TRUE(IsTrue(flag));
    ASSERT_EQ(row.saveWithoutDefaults(dir + "/" + row.root + ".out", &flag), S_OK);
    ASSERT_TRUE(IsTrue(flag));
    const std::string text = ReadFile(dir + "/" + row.root + ".out");
    EXPECT_NE(text.find(std::string("<") + row.item + " NAME=\"X\">"), std::string::npos);
    // Searches the whole output, so the element must be gone and not merely reset to 0.
    EXPECT_EQ(text.find("DEFAULT"), std::string::npos);
  }
}

TEST(PlainEnvelopeCatalogues, TypeIsTextAndValuesConvert) {
  const std::string dir = TestDir();
  // A type made of digits only, to show that it stays text when read and when written again and is
  // not taken for a number.
  WriteFile(dir + "/s.cfg", kHeader + "<SUNPROTECTIONS><SUNPROTECTION NAME=\"R\"><TYPE>12</TYPE>"
                                      "<B_VALUE>0.3</B_VALUE></SUNPROTECTION></SUNPROTECTIONS>\n");
  Made<CSunprotectionCollection> sun;
  auto itf = sun.as<IZelSunprotectionCollection>();
  Variant flag;
  ASSERT_EQ(itf->Open(Bstr(dir + "/s.cfg"), Variant(), &flag), S_OK);
  ComPtr<IZelSunprotection> r;
  ASSERT_EQ(itf->GetWithName(Bstr("R"), &r), S_OK);
  BSTR type = nullptr;
  ASSERT_EQ(r->get_Type(&type), S_OK);
  EXPECT_EQ(Str(type), "12");
  ASSERT_EQ(itf->Save(Bstr(dir + "/t.cfg"), &flag), S_OK);
  EXPECT_NE(ReadFile(dir + "/t.cfg").find("<TYPE>12</TYPE>"), std::string::npos);

  Made<CWindowStateCollection> states;
  ComPtr<IZelWindowState> state;
  ASSERT_EQ(states.as<IZelWindowStateCollection>()->NewItem(Bstr("3-fach"), &state), S_OK);
  Made<CSoilMaterialCollection> soils;
  ComPtr<IZelSoilMaterial> soil;
  ASSERT_EQ(soils.as<IZelSoilMaterialCollection>()->NewItem(Bstr("Ton"), &soil), S_OK);
  Variant value;
  soil->get_Lambda(&value);
  // This start value is also what the Lambda row below expects, since its put is refused and must
  // change nothing.
  EXPECT_EQ(R8(value), 0.0);

  // One attempt: put the text, compare the result code, then read the property back and compare
  // type and value.
  struct Row {
    const char* what;
    std::function<HRESULT(const Variant&)> put;
    std::function<Variant()> get;
    const char* text;
    HRESULT result;
    Variant expected;
  };
  // The returned function holds a plain pointer without a reference of its own, so the ComPtrs r,
  // state and soil must stay alive until the loop has ended.
  const auto get = [](auto* object, auto getter) {
    return [object, getter] {
      Variant v;
      (object->*getter)(&v);
      return v;
    };
  };
  // The order matters. The "abc" row expects the 0.25 stored by the row before it, and the "x" row
  // expects the 3 from "Glasses 3", which shows that a refused text leaves the old value.
  const Row rows[] = {
      {"b_Value 0.25", [&](const Variant& v) { return r->put_b_Value(v); }, get(r.get(), &IZelSunprotection::get_b_Value),
       "0.25", S_OK, Variant(0.25)},
      {"b_Value abc", [&](const Variant& v) { return r->put_b_Value(v); }, get(r.get(), &IZelSunprotection::get_b_Value),
       "abc", DISP_E_TYPEMISMATCH, Variant(0.25)},
      {"Glasses 3", [&](const Variant& v) { return state->put_Glasses(v); },
       get(state.get(), &IZelWindowState::get_Glasses), "3", S_OK, Variant(static_cast<LONG>(3))},
      {"Glasses x", [&](const Variant& v) { return state->put_Glasses(v); },
       get(state.get(), &IZelWindowState::get_Glasses), "x", DISP_E_TYPEMISMATCH, Variant(static_cast<LONG>(3))},
      {"Lambda 1,5 is no number", [&](const Variant& v) { return soil->put_Lambda(v); },
       get(soil.get(), &IZelSoilMaterial::get_Lambda), "1,5", DISP_E_TYPEMISMATCH, Variant(0.0)},
  };
  // Conversions follow the C locale also where the process writes a comma.
  testsupport::LocaleSwitch german;
  // In this locale the comma is the decimal sign. A locale-dependent conversion would accept "1,5"
  // and stumble over "0.25", so these two rows would fail.
  german.Enter("de_DE.UTF-8");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.put(Variant(row.text)), row.result);
    const Variant got = row.get();
    // The type is compared first: b_Value and Lambda have to come back as VT_R8 and Glasses as
    // VT_I4. The branches below then read just the union member that belongs to that type.
    EXPECT_EQ(got.vt, row.expected.vt);
    if (got.vt == VT_R8) {
      EXPECT_EQ(got.dblVal, row.expected.dblVal);
    }
    if (got.vt == VT_I4) {
      EXPECT_EQ(got.lVal, row.expected.lVal);
    }
  }
}

}  // namespace
