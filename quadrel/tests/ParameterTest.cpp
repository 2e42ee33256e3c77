// Parameters and parameter lists: change events, the flag word, lookups,
// copies of one parameter and of whole lists, the XML form, and the value
// table helpers behind them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CParameter.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "Values.h"
#include "com/Variant.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using quadrel::CParameter;
using quadrel::CParameterCollection;
using qt::LogCapture;

// Records every event of a parameter list as "dispid parent-is-owner".
class ListSink : public _IZelParameterCollectionEventsSink {
 public:
  // The owner is kept as a bare pointer without a reference, so the object behind it must outlive
  // the sink.
  explicit ListSink(IUnknown* owner) : owner_(owner) {}
  HRESULT OnNewParameter(IUnknown* p, IZelParameter*) override { return note(1, p); }
  HRESULT OnDeleteParameter(IUnknown* p, IZelParameter*) override { return note(2, p); }
  HRESULT OnNameChange(IUnknown* p, IZelParameter*) override { return note(3, p); }
  HRESULT OnValueChange(IUnknown* p, IZelParameter*) override { return note(4, p); }
  HRESULT OnTextChange(IUnknown* p, IZelParameter*) override { return note(5, p); }
  HRESULT OnUnitChange(IUnknown* p, IZelParameter*) override { return note(6, p); }
  std::vector<int> events;
  // Starts true and is never set back, so one wrong parent stays visible even after a test clears
  // events.
  bool parentsRight = true;

 private:
  // Parents are compared as plain pointers, so the list must hand over the very IUnknown pointer
  // the sink was built with. It answers S_OK even for a wrong parent, and the test finds the
  // mismatch in parentsRight.
  HRESULT note(int id, IUnknown* parent) {
    events.push_back(id);
    if (parent != owner_) parentsRight = false;
    return S_OK;
  }
  IUnknown* owner_;
};

// A list owned by a root object, with a sink on it.
struct OwnedList {
  ComPtr<IZelRoot> owner = qt::NewRoot("Halter");
  // Plain class pointer for calls the interface lacks, such as set_Owner and removeParameter; the
  // reference is held by itf.
  com::ComObject<CParameterCollection>* list = nullptr;
  ComPtr<IZelParameterCollection> itf;
  ListSink* sink = nullptr;

  // List and sink get the same owner pointer, which is what makes the parent check in the sink
  // meaningful.
  OwnedList() {
    EXPECT_EQ(com::ComObject<CParameterCollection>::CreateInstance(&list), S_OK);
    itf = list;
    list->set_Owner(owner.get());
    sink = new ListSink(owner.get());
    // The fixture's own reference, given back by Release in the destructor, so tests can read the
    // sink whatever the list does with its own.
    sink->AddRef();
    EXPECT_EQ(sink->Advise(itf.get()), S_OK);
  }
  // The sink is unadvised before its reference is dropped, so no later event can reach it. The
  // members go only after this body: releaseAll still finds the list held by itf, and the owner,
  // declared first, is destroyed last.
  ~OwnedList() {
    sink->Unadvise();
    sink->Release();
    list->releaseAll();
  }
  // The returned pointer holds a reference of its own, so a parameter stays usable after its
  // removal from the list.
  ComPtr<IZelParameter> add(const char* name) {
    CParameter* p = list->newParameter(name, owner.get());
    return ComPtr<IZelParameter>(p);
  }
};

std::string Str(BSTR b) { return qt::TakeText(b); }

TEST(QuadrelParameter, ChangesFireTheirEventOnceWithTheOwnerAsParent) {
  OwnedList l;
  ComPtr<IZelParameter> p = l.add("A");
  l.sink->events.clear();
  using Put = HRESULT (IZelParameter::*)(BSTR);
  const struct {
    Put put;
    int event;
  } cases[] = {{&IZelParameter::put_Name, 3},
               {&IZelParameter::put_Value, 4},
               {&IZelParameter::put_Text, 5},
               {&IZelParameter::put_Unit, 6}};
  // Each setter runs twice with the same text and must leave one entry: put_Name gives {3}, while
  // {3, 3} would mean the equal write fired too.
  for (const auto& c : cases) {
    l.sink->events.clear();
    ASSERT_EQ((p.get()->*c.put)(Bstr("neu").get()), S_OK);
    ASSERT_EQ((p.get()->*c.put)(Bstr("neu").get()), S_OK);  // equal: nothing
    EXPECT_EQ(l.sink->events, std::vector<int>{c.event});
  }
  EXPECT_TRUE(l.sink->parentsRight);
  // Type changes fire nothing.
  l.sink->events.clear();
  ASSERT_EQ(p->put_Type(Bstr("REAL").get()), S_OK);
  EXPECT_TRUE(l.sink->events.empty());

  // An owner-less list fires no change events.
  l.list->set_Owner(nullptr);
  // "x" differs from the stored "neu", so the silence comes from the missing owner and not from an
  // equal value.
  ASSERT_EQ(p->put_Value(Bstr("x").get()), S_OK);
  EXPECT_TRUE(l.sink->events.empty());
  // The owner is put back before the removal; otherwise the silence of the detached parameter
  // could be due to the missing owner.
  l.list->set_Owner(l.owner.get());

  // A removed parameter is detached: its changes fire nothing.
  VARIANT flag;
  // The parameter is found by its GlobalId, not by its name. The sink is still empty here, so
  // exactly {2} must follow, and the later put_Name must not add a 3.
  ASSERT_TRUE(l.list->removeParameter(static_cast<CParameter*>(p.get())->get_GlobalId().get(), l.owner.get()));
  EXPECT_EQ(l.sink->events, std::vector<int>{2});
  EXPECT_EQ(static_cast<CParameter*>(p.get())->get_ParameterCollection(), nullptr);
  ASSERT_EQ(p->put_Name(Bstr("weg").get()), S_OK);
  EXPECT_EQ(l.sink->events, std::vector<int>{2});
  (void)flag;
}

TEST(QuadrelParameter, DetachedParameterChangesQuietly) {
  ComPtr<IZelParameter> p;
  ASSERT_EQ(CParameter::CreateInstance(&p), S_OK);
  ASSERT_EQ(p->put_Name(Bstr("n").get()), S_OK);
  BSTR name = nullptr;
  ASSERT_EQ(p->get_Name(&name), S_OK);
  EXPECT_EQ(Str(name), "n");
}

TEST(QuadrelParameter, FlagTakesNumbersAndRefusesText) {
  ComPtr<IZelParameter> p;
  ASSERT_EQ(CParameter::CreateInstance(&p), S_OK);
  // Text that reads as a number is converted: "12" comes back as VT_I4 12, not as a string.
  ASSERT_EQ(p->put_Flag(Variant("12")), S_OK);
  Variant flag;
  ASSERT_EQ(p->get_Flag(&flag), S_OK);
  EXPECT_EQ(flag.vt, VT_I4);
  EXPECT_EQ(flag.lVal, 12);
  LogCapture log;
  EXPECT_EQ(p->put_Flag(Variant("x")), E_FAIL);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CParameter::put_Flag - type not expected"});
  // The refused write leaves the earlier 12 in place.
  ASSERT_EQ(p->get_Flag(&flag), S_OK);
  EXPECT_EQ(flag.lVal, 12);
}

TEST(QuadrelParameterCollection, LookupsAtTheirEdges) {
  OwnedList l;
  ComPtr<IZelParameter> a = l.add("A");
  ASSERT_EQ(a->put_Value(Bstr("1").get()), S_OK);
  l.add("B");
  BSTR value = nullptr;
  ASSERT_EQ(l.itf->GetValueByName(Bstr("A").get(), &value), S_OK);
  EXPECT_EQ(Str(value), "1");
  ASSERT_EQ(l.itf->GetValueByName(Bstr("fehlt").get(), &value), S_OK);
  ASSERT_NE(value, nullptr);  // empty, not null
  EXPECT_EQ(Str(value), "");

  // The search begins after start, and -1 stands for not found. With A at 0 and B at 1, start -1
  // finds A at 0 and start 0 finds B at 1, but start 1 has nothing left to search. A start below
  // -1 finds nothing, although A is there.
  const struct {
    LONG start;
    const char* name;
    LONG found;
  } cases[] = {{-5, "A", -1}, {-1, "A", 0}, {0, "B", 1}, {1, "B", -1}};
  for (const auto& c : cases) {
    Variant r;
    ASSERT_EQ(l.itf->FindNext(Variant(c.start), Bstr(c.name).get(), &r), S_OK);
    EXPECT_EQ(r.lVal, c.found) << c.start << " " << c.name;
  }
  // A clone has another GlobalId: not found.
  ComPtr<IZelParameter> copy(CParameter::clone(*static_cast<CParameter*>(a.get())));
  static_cast<IZelParameter*>(copy.get())->Release();  // clone's own reference
  Variant exists;
  ASSERT_EQ(l.itf->Exists(copy.get(), &exists), S_OK);
  EXPECT_EQ(exists.boolVal, VARIANT_FALSE);
}

// A parameter whose Unit cannot be read.
class CUnreadableUnit : public CParameter {
 public:
  // Takes effect only because CopyFrom reads the source through this virtual getter rather than
  // from the field.
  HRESULT get_Unit(BSTR*) override { return E_FAIL; }
};

TEST(QuadrelParameter, CopyFromStopsAtAFieldThatCannotBeRead) {
  com::ComObject<CUnreadableUnit>* bad = nullptr;
  ASSERT_EQ(com::ComObject<CUnreadableUnit>::CreateInstance(&bad), S_OK);
  ComPtr<IZelParameter> source(static_cast<IZelParameter*>(bad));
  ASSERT_EQ(source->put_Name(Bstr("N").get()), S_OK);
  ASSERT_EQ(source->put_Value(Bstr("V").get()), S_OK);
  ComPtr<IZelParameter> target;
  ASSERT_EQ(CParameter::CreateInstance(&target), S_OK);
  LogCapture log;
  Variant ok;
  // The call itself succeeds; the failure is told only by the FALSE in ok and by the log line.
  ASSERT_EQ(target->CopyFrom(source.get(), &ok), S_OK);
  EXPECT_EQ(ok.boolVal, VARIANT_FALSE);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CParameter::CopyFrom - error copy Unit"});
  BSTR text = nullptr;
  // Fields copied before the failure are not rolled back: Value is read before Unit, so the target
  // already holds "V".
  ASSERT_EQ(target->get_Value(&text), S_OK);
  EXPECT_EQ(Str(text), "V");
}

TEST(QuadrelParameterCollection, CopyFromAppendsReplacesAndReportsAFailedItem) {
  OwnedList from;
  ComPtr<IZelParameter> a = from.add("A");
  ASSERT_EQ(a->put_Flag(Variant(LONG(2))), S_OK);
  from.add("B");
  OwnedList to;
  to.add("alt");
  to.sink->events.clear();

  Variant ok;
  // Mode 0 appends: "alt" stays at index 0 and the copies of A and B follow at 1 and 2, each with
  // a new GlobalId.
  ASSERT_EQ(to.itf->CopyFrom(from.itf.get(), Variant(LONG(0)), &ok), S_OK);
  EXPECT_EQ(ok.boolVal, VARIANT_TRUE);
  EXPECT_EQ(to.list->size(), 3u);
  EXPECT_TRUE(to.sink->events.empty());  // copies fire nothing
  EXPECT_NE(to.list->at(1)->get_GlobalId().get(), from.list->at(0)->get_GlobalId().get());
  EXPECT_EQ(to.list->at(1)->m_Flag.get(), 2);

  // Mode 1 empties the target first, so the three items give way to two and A stands at index 0.
  ASSERT_EQ(to.itf->CopyFrom(from.itf.get(), Variant(LONG(1)), &ok), S_OK);
  ASSERT_EQ(to.list->size(), 2u);
  EXPECT_EQ(to.list->at(0)->get_Name().get(), "A");

  {
    LogCapture log;
    // A mode that is no number is refused before the list is touched, so both items remain.
    ASSERT_EQ(to.itf->CopyFrom(from.itf.get(), Variant("x"), &ok), S_OK);
    EXPECT_EQ(ok.boolVal, VARIANT_FALSE);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CParameterCollection::CopyFrom - param has wrong type"});
    EXPECT_EQ(to.list->size(), 2u);
  }

  // A source item that cannot be copied: FALSE, the others still copied.
  com::ComObject<CUnreadableUnit>* bad = nullptr;
  ASSERT_EQ(com::ComObject<CUnreadableUnit>::CreateInstance(&bad), S_OK);
  // This item bypasses newParameter, so its reference and its link to the list are set by hand.
  bad->AddRef();
  from.list->push_back(bad);  // the list's holder keeps its reference (releaseAll)
  bad->set_ParameterCollection(from.list);
  from.add("C");
  {
    LogCapture log;
    ASSERT_EQ(to.itf->CopyFrom(from.itf.get(), Variant(LONG(1)), &ok), S_OK);
    EXPECT_EQ(ok.boolVal, VARIANT_FALSE);
  }
  // The source holds A, B, the unreadable item and C. The failed item still takes a place, which
  // puts C at index 3.
  ASSERT_EQ(to.list->size(), 4u);
  EXPECT_EQ(to.list->at(3)->get_Name().get(), "C");
}

TEST(QuadrelParameterCollection, TenFieldsRoundTripSilently) {
  OwnedList l;
  ComPtr<IZelParameter> p = l.add("Name");
  auto* impl = static_cast<CParameter*>(p.get());
  // The markup characters show that text is escaped on writing and restored on reading.
  impl->set_Description("Beschreibung <&>");
  impl->set_ExternalId("ext");
  impl->set_Object("ZelBuilding");
  ASSERT_EQ(p->put_Type(Bstr("REAL").get()), S_OK);
  ASSERT_EQ(p->put_Value(Bstr("1.5").get()), S_OK);
  ASSERT_EQ(p->put_Text(Bstr("Text").get()), S_OK);
  ASSERT_EQ(p->put_Unit(Bstr("m").get()), S_OK);
  ASSERT_EQ(p->put_Flag(Variant(LONG(2))), S_OK);
  std::ostringstream out;
  // The last argument is the indent depth: one tab for the element, two for its fields. The fields
  // come in a fixed order, not in the order they were set above.
  ASSERT_TRUE(l.list->streamParameters(out, "ADDITIONALATTRIBUTE", 1));
  EXPECT_EQ(out.str(),
            "\t<ADDITIONALATTRIBUTE ID=\"" + impl->get_GlobalId().get() +
                "\">\n\t\t<OBJECT>ZelBuilding</OBJECT>\n\t\t<TYPE>REAL</TYPE>\n\t\t<VALUE>1.5</VALUE>\n"
                "\t\t<FLAG>2</FLAG>\n\t\t<TEXT>Text</TEXT>\n\t\t<UNIT>m</UNIT>\n\t\t<NAME>Name</NAME>\n"
                "\t\t<EXTERNALID>ext</EXTERNALID>\n\t\t<DESCRIPTION>Beschreibung &lt;&amp;&gt;</DESCRIPTION>\n"
                "\t</ADDITIONALATTRIBUTE>\n");

  // Read back into another list through the holder's reader.
  OwnedList back;
  back.sink->events.clear();
  struct Root : zel::CXmlHandler {
    CParameterCollection* list;
    zel::CXmlHandler* startElement(const zel::StartElementEvent& e) override {
      return getString(e) == "ADDITIONALATTRIBUTE" ? list->readAdditionalAttribute(e) : zel::gSwallowTagSet;
    }
    bool streamElement(std::ostream&, const std::string&, int) override { return true; }
  } root;
  // Must be set before reading starts, since the handler passes each attribute element straight to
  // this list.
  root.list = back.list;
  zel::CXmlTreeBuilder reader(&root, "1.0");
  // The added R element gives the fragment the single root that XML requires.
  ASSERT_TRUE(reader.ReadDataString("<R>" + out.str() + "</R>"));
  EXPECT_TRUE(back.sink->events.empty());
  ASSERT_EQ(back.list->size(), 1u);
  std::ostringstream again;
  ASSERT_TRUE(back.list->streamParameters(again, "ADDITIONALATTRIBUTE", 1));
  // The text includes the ID, so equality also proves that reading keeps the GlobalId, whereas
  // CopyFrom assigns a new one.
  EXPECT_EQ(again.str(), out.str());
}

TEST(QuadrelValues, DoublesAreEqualWithinTheModelsTolerance) {
  // The tolerance grows with the values: a gap of 1e5 is equal at 1e20, while 1e-13 is already too
  // much at 1.0. Near zero it shrinks away, so 0.0 and 1e-300 differ. The -2.0 case accepts a
  // relative gap of 1e-14.
  const struct {
    double a, b;
    bool equal;
  } cases[] = {{1.0, 1.0, true},          {1.0, 1.0 + 1e-15, true}, {1.0, 1.0 + 1e-13, false},
               {0.0, 1e-300, false},      {0.0, 0.0, true},         {-2.0, -2.0 - 2e-14, true},
               {1e20, 1e20 + 1e5, true}};
  for (const auto& c : cases) EXPECT_EQ(quadrel::ValuesEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

}  // namespace
