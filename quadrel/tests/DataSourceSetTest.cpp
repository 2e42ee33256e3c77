// Values with source: the one-line codec (numbers bit-exact, escaped texts,
// missing attributes), the puts (exact compare, mark 2, dependants told in
// order by the texts only), reset and clone.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CDataSourceSet.h"
#include "ConfigurationSupport.h"
#include "GeometrySupport.h"
#include "testsupport/Locale.h"

namespace {

using quadrel::CDataSourceSet;
using quadrel::CDataSourceSetImpl;

// An event with the given attributes (name, value, name, value, ...).
struct Event {
  // Owns the characters that pointers refers to, names and values alternating.
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
  // Points into pointers of this same object, so an Event has to be used where it was built: a
  // copy would still refer to the arrays of the original.
  zel::StartElementEvent event;
  Event(std::string name, std::vector<std::string> attributes) : texts(std::move(attributes)) {
    // Taken from the member after the move, because moving a short string can change the address
    // of its characters.
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    // The null ends the list. With no attributes it is the only entry, which gives a valid empty
    // list.
    pointers.push_back(nullptr);
    event.name = std::move(name);
    // Fetched after the last push_back, since growth of the vector would move the array.
    event.attributes = pointers.data();
  }
};

// The attributes of the first element of a written line.
std::vector<std::string> AttributesOf(const std::string& line) {
  std::vector<std::string> out;
  struct Collector : zel::CXmlHandler {
    // A local class cannot use the local variables of its function, so the result vector is handed
    // in through this pointer before reading starts.
    std::vector<std::string>* out;
    zel::CXmlHandler* startElement(const zel::StartElementEvent& e) override {
      // Steps over name and value pairs up to the null name; an event without any array is
      // accepted too.
      for (const char* const* a = e.attributes; a && *a; a += 2) {
        out->push_back(a[0]);
        out->push_back(a[1]);
      }
      return zel::gSwallowTagSet;
    }
    bool streamElement(std::ostream&, const std::string&, int) override { return true; }
  } collector;
  collector.out = &out;
  EXPECT_TRUE(qt::ReadInto(&collector, line));
  return out;
}

class Listener : public quadrel::CRootImpl {
 public:
  // The log is borrowed and must outlive the listener. Several listeners share one log, which
  // makes the order of their calls visible.
  Listener(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void notifyDependents() override {
    // Logged before the throw, so a throwing listener still shows that it was called.
    log_->push_back(name_);
    if (name_ == "throws") throw std::runtime_error("listener");
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

com::ComPtr<IZelDataSourceSet> NewSet() { return qt::Make<CDataSourceSet, IZelDataSourceSet>(); }
// Valid only for sets that really are CDataSourceSet objects, as those from NewSet are.
CDataSourceSet* Impl(IZelDataSourceSet* p) { return static_cast<CDataSourceSet*>(p); }

TEST(QuadrelValueWithSource, WritesOneLineAndReadsItBackExactly) {
  struct Case {
    double number;
    const char* text;
    bool monthly;
    const char* line;
  };
  // The numbers are written with just enough digits to give the same double again: 0.1 stays
  // "0.1", while 1/3 needs sixteen digits. The third case is written with monthly false, so
  // MONTHLYVALUES is left out although the set holds "1;2;3".
  const Case cases[] = {
      {0.1, "Kanal<1>&\"x\"", true,
       "\t<EXTERNALSHADING CHANNELID=\"Kanal&lt;1&gt;&amp;&quot;x&quot;\" SINGLEVALUE=\"0.1\" "
       "MONTHLYVALUES=\"1;2;3\" TYPE=\"Typ\"></EXTERNALSHADING>\n"},
      {1.0 / 3.0, "", true,
       "\t<EXTERNALSHADING CHANNELID=\"\" SINGLEVALUE=\"0.3333333333333333\" MONTHLYVALUES=\"1;2;3\" "
       "TYPE=\"Typ\"></EXTERNALSHADING>\n"},
      {1e-300, "k", false,
       "\t<EXTERNALSHADING CHANNELID=\"k\" SINGLEVALUE=\"1e-300\" TYPE=\"Typ\"></EXTERNALSHADING>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CDataSourceSetImpl set;
    set.setSingleValue(c.number);
    set.setChannelId(c.text);
    set.setMonthlyValues("1;2;3");
    set.setType("Typ");
    std::ostringstream out;
    ASSERT_TRUE(quadrel::WriteValueWithSource(out, "EXTERNALSHADING", 1, set, c.monthly));
    EXPECT_EQ(out.str(), c.line);

    // Goes through the XML reader, so the escapes are resolved again and "Kanal&lt;1&gt;" arrives
    // as "Kanal<1>".
    const std::vector<std::string> attributes = AttributesOf(out.str());
    Event event("EXTERNALSHADING", attributes);
    CDataSourceSetImpl back;
    quadrel::ReadValueWithSource(event.event, back, c.monthly);
    // Compares the bits, because == would accept results that differ in representation, such as
    // 0.0 and -0.0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back.singleValue()), std::bit_cast<std::uint64_t>(c.number));
    EXPECT_EQ(back.channelId(), c.text);
    EXPECT_EQ(back.monthlyValues(), c.monthly ? "1;2;3" : "");
    EXPECT_EQ(back.type(), "Typ");
  }
}

TEST(QuadrelValueWithSource, MissingAttributesReadEmptyAndNumbersLikeTheCLibrary) {
  // An older line without MONTHLYVALUES (and without anything else).
  CDataSourceSetImpl set;
  // Filled beforehand so that the checks prove a missing attribute empties the field instead of
  // leaving the old text.
  set.setMonthlyValues("old");
  set.setType("old");
  Event bare("INSETSHADING", {});
  quadrel::ReadValueWithSource(bare.event, set, true);
  EXPECT_EQ(set.monthlyValues(), "");
  EXPECT_EQ(set.type(), "");
  EXPECT_EQ(set.channelId(), "");
  EXPECT_EQ(set.singleValue(), 0.0);

  struct Case {
    const char* text;
    double value;
  };
  // Leading blanks are skipped and the longest numeric beginning counts: "12x" gives 12, and "1,5"
  // gives 1 because the comma ends the number. Text without a number gives 0. Overflow gives
  // HUGE_VAL; for "-1e-999" a negative zero would pass as well, since it equals 0.0.
  const Case numbers[] = {{"", 0.0},   {"12x", 12.0},  {"x", 0.0},      {" -2.5e1", -25.0},
                          {"+.5", 0.5}, {"1,5", 1.0},   {"1e999", HUGE_VAL}, {"-1e-999", 0.0}};
  for (const Case& c : numbers) EXPECT_EQ(quadrel::TextToDouble(c.text), c.value) << c.text;
  // NaN is unequal even to itself, so it cannot stand in the table above.
  EXPECT_TRUE(std::isnan(quadrel::TextToDouble("nan")));
}

class QuadrelValueWithSourceGerman : public testsupport::GermanLocaleTest {};
// With a German locale, locale-bound formatting would write "2,5", and locale-bound parsing would
// stop at the point and return 2.
TEST_F(QuadrelValueWithSourceGerman, NumbersIgnoreTheProcessLocale) {
  CDataSourceSetImpl set;
  set.setSingleValue(2.5);
  std::ostringstream out;
  ASSERT_TRUE(quadrel::WriteValueWithSource(out, "T", 0, set, false));
  EXPECT_NE(out.str().find("SINGLEVALUE=\"2.5\""), std::string::npos) << out.str();
  EXPECT_EQ(quadrel::TextToDouble("2.5"), 2.5);
}

TEST(QuadrelDataSourceSet, TextsCompareMarkTwoAndTellDependantsInOrder) {
  BuildingWithSink b;
  auto set = NewSet();
  std::vector<std::string> told;
  // Declared after the set, so both listeners end before it; the set must cope with dependants
  // that go first.
  Listener first(&told, "throws"), second(&told, "second");
  // Marks reach the sink only through the root.
  Impl(set.get())->setRoot(b.impl());
  Impl(set.get())->addDependent(&first);
  Impl(set.get())->addDependent(&second);

  using Put = HRESULT (IZelDataSourceSet::*)(BSTR);
  using Get = HRESULT (IZelDataSourceSet::*)(BSTR*);
  // The three texts obey the same contract, so one loop runs them through member pointers. Each
  // starts empty in the new set, which makes "K1" a real change in every round.
  const std::pair<Put, Get> texts[] = {{&IZelDataSourceSet::put_ChannelId, &IZelDataSourceSet::get_ChannelId},
                                       {&IZelDataSourceSet::put_Type, &IZelDataSourceSet::get_Type},
                                       {&IZelDataSourceSet::put_MonthlyValues, &IZelDataSourceSet::get_MonthlyValues}};
  for (auto [put, get] : texts) {
    // Both logs accumulate, so they are emptied to let each round expect exact contents.
    told.clear();
    b.sink->seen.clear();
    ASSERT_EQ((set.get()->*put)(com::Bstr("K1").get()), S_OK);
    // An exception of the first dependant does not stop the second.
    EXPECT_EQ(told, (std::vector<std::string>{"throws", "second"}));
    EXPECT_EQ(b.sink->seen, std::vector<std::string>{"mark 2"});
    // The same text again is no change: the counts stay at two calls and one mark.
    ASSERT_EQ((set.get()->*put)(com::Bstr("K1").get()), S_OK);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(b.sink->seen.size(), 1u);
    com::Bstr back;
    ASSERT_EQ((set.get()->*get)(&back), S_OK);
    EXPECT_EQ(back.str(), "K1");
  }

  // A dependant that has ended is not called any more.
  told.clear();
  {
    Listener gone(&told, "gone");
    Impl(set.get())->addDependent(&gone);
  }
  // Needs a new text, since Type already holds "K1" from the loop and an equal put would tell
  // nobody.
  ASSERT_EQ(set->put_Type(com::Bstr("K2").get()), S_OK);
  EXPECT_EQ(told, (std::vector<std::string>{"throws", "second"}));
}

TEST(QuadrelDataSourceSet, SingleValueConvertsComparesExactlyAndTellsNobody) {
  BuildingWithSink b;
  auto set = NewSet();
  std::vector<std::string> told;
  Listener listener(&told, "l");
  Impl(set.get())->setRoot(b.impl());
  Impl(set.get())->addDependent(&listener);

  // The text is converted to a number before the compare, which is why the numeric 2.5 further
  // down counts as equal.
  ASSERT_EQ(set->put_SingleValue(com::Variant("2.5")), S_OK);
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return set->get_SingleValue(v); }), 2.5);
  EXPECT_EQ(b.sink->seen, std::vector<std::string>{"mark 2"});
  EXPECT_TRUE(told.empty());

  ASSERT_EQ(set->put_SingleValue(com::Variant(2.5)), S_OK);  // the same: nothing
  EXPECT_EQ(b.sink->seen.size(), 1u);
  ASSERT_EQ(set->put_SingleValue(com::Variant(std::nextafter(2.5, 3.0))), S_OK);  // the last bit counts
  EXPECT_EQ(b.sink->seen.size(), 2u);

  // A failed conversion leaves both the stored number and the marks untouched.
  EXPECT_EQ(set->put_SingleValue(com::Variant("x")), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(qt::ValueOf([&](VARIANT* v) { return set->get_SingleValue(v); }), std::nextafter(2.5, 3.0));
  EXPECT_EQ(b.sink->seen.size(), 2u);
  EXPECT_EQ(set->get_SingleValue(nullptr), E_POINTER);
  EXPECT_EQ(set->get_Type(nullptr), E_POINTER);
}

TEST(QuadrelDataSourceSet, WithoutBuildingChangesAndTellsWithoutMarking) {
  BuildingWithSink b;  // present, but not the set's
  auto set = NewSet();
  std::vector<std::string> told;
  Listener listener(&told, "l");
  Impl(set.get())->addDependent(&listener);
  ASSERT_EQ(set->put_ChannelId(com::Bstr("C").get()), S_OK);
  ASSERT_EQ(set->put_SingleValue(com::Variant(1.0)), S_OK);
  // One entry for two changes: the channel text tells the listener, the number does not.
  EXPECT_EQ(told, std::vector<std::string>{"l"});
  EXPECT_TRUE(b.sink->seen.empty());
}

TEST(QuadrelDataSourceSet, ResetEmptiesSilentlyAndCloneCopiesWithoutDependants) {
  BuildingWithSink b;
  auto set = NewSet();
  std::vector<std::string> told;
  Listener listener(&told, "l");
  CDataSourceSet* impl = Impl(set.get());
  impl->setChannelId("C");
  impl->setSingleValue(0.1);
  impl->setMonthlyValues("M");
  impl->setType("T");
  impl->addDependent(&listener);

  CDataSourceSet* copy = CDataSourceSet::clone(*impl, b.impl());
  ASSERT_NE(copy, nullptr);
  com::ComPtr<IZelDataSourceSet> held;
  // Attach takes over the reference that clone returned, without adding another; held then
  // releases the copy at the end of the test.
  held.Attach(static_cast<IZelDataSourceSet*>(copy));
  EXPECT_EQ(copy->channelId(), "C");
  EXPECT_EQ(copy->singleValue(), 0.1);
  EXPECT_EQ(copy->monthlyValues(), "M");
  EXPECT_EQ(copy->type(), "T");
  EXPECT_EQ(copy->root(), b.impl());
  EXPECT_TRUE(copy->dependents().empty());
  // The copy has its own texts and no dependants but does have a root, so this put marks once,
  // tells no one and leaves the original's "T" alone.
  ASSERT_EQ(held->put_Type(com::Bstr("other").get()), S_OK);
  EXPECT_EQ(impl->type(), "T");
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(b.sink->seen, std::vector<std::string>{"mark 2"});

  // Given a root first, so that a mark made by reset would reach the sink. The count staying at 1,
  // from the copy's put, shows there is none.
  impl->setRoot(b.impl());
  impl->reset();
  EXPECT_EQ(impl->channelId(), "");
  EXPECT_EQ(impl->singleValue(), 0.0);
  EXPECT_EQ(impl->monthlyValues(), "");
  EXPECT_EQ(impl->type(), "");
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(b.sink->seen.size(), 1u);
}

}  // namespace
