// The building's costs: totals compared exactly, cost items and parts
// compared within the model's tolerance, what the file keeps of a part
// (only set parts are written; a part of unknown TYPE is dropped), the
// item list's edges, deletion, the building copy and a writer that stops
// at a failing part.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "CCosts.h"
#include "GeometrySupport.h"
#include "SpaceSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// Drives the cost objects of a building through their COM interfaces and checks stored values,
// change marks and written XML. Each test builds a Costs fixture, whose constructor makes one item
// and then empties the mark list, so what a test finds in marks->seen comes from its own calls.
// Numbers and flags travel as Variants and are unpacked with R8 or IsTrue. Cost parts are fetched
// through the fixture's part(), which takes the getter as a member pointer and so serves the
// fixture's own item, an item of a reopened project and an item of a copied building alike. The
// last test bypasses the interfaces and lets an item write into a stream that gives up at a chosen
// character.
std::string Text(BSTR b) { return qt::TakeText(b); }
using qt::IsTrue;

using qt::Saved;

// A building with its costs and one cost item "I".
struct Costs : qt::SpaceFixture {
  ComPtr<IZelCosts> costs;
  ComPtr<IZelCostItem> item;
  // EXPECT is used here because the fatal ASSERT macros return from the function, which does not
  // compile in a constructor.
  Costs() {
    EXPECT_EQ(building->get_Costs(&costs), S_OK);
    EXPECT_EQ(costs->NewCostItem(Bstr("I").get(), &item), S_OK);
    // The tests compare the whole list of marks, so anything that creating the item recorded has
    // to go first.
    marks->seen.clear();
  }
  // Borrowed pointer: the reference stays with costs, so the result must not outlive the fixture.
  // The downcast relies on CCosts being the class behind the interface.
  quadrel::CCosts* impl() { return static_cast<quadrel::CCosts*>(costs.get()); }
  // Fetches a part with the given getter, from the fixture's item when of is null. A caller may
  // set two values of one part through two separate calls.
  ComPtr<IZelCostPart> part(HRESULT (IZelCostItem::*get)(IZelCostPart**), IZelCostItem* of = nullptr) {
    ComPtr<IZelCostPart> p;
    EXPECT_EQ(((of ? of : item.get())->*get)(&p), S_OK);
    return p;
  }
};

// Precondition: v holds a VT_R8, since dblVal is read without a look at vt.
double R8(const VARIANT& v) { return v.dblVal; }
// The first cost item of the building's costs (null when there is none).
ComPtr<IZelCostItem> FirstItem(IZelBuilding* b) {
  ComPtr<IZelCosts> costs;
  EXPECT_EQ(b->get_Costs(&costs), S_OK);
  ComPtr<IZelCostItemCollection> items;
  EXPECT_EQ(costs->get_CostItems(&items), S_OK);
  ComPtr<IZelCostItem> item;
  // A failed GetAt is recorded but does not end the function, so the empty pointer still reaches
  // the caller, which asserts on it before use.
  EXPECT_EQ(items->GetAt(Variant(0), &item), S_OK);
  return item;
}
template <class I>
std::string IdOf(I* p) {
  BSTR n = nullptr;
  EXPECT_EQ(p->get_GlobalId(&n), S_OK);
  return Text(n);
}

// Each row puts two numbers in turn and watches the mark list. Doubles near 100 lie about 1.4e-14
// apart, so 100 + 1e-13 is a different number: Investments marks it, while Invest and Absolute
// take it as equal. At 100.000001 the difference of 1e-6 is outside the tolerance and those two
// mark as well.
TEST(QuadrelCosts, TotalsCompareExactlyItemsAndPartsWithinTolerance) {
  struct Case {
    const char* what;
    double first, second;
    bool secondMarks;
    // Expected after the second put. Where that put counts as equal, the old value stays, so the
    // row expects 100.0 and not the number just put.
    double stored;
  } cases[] = {
      {"Investments", 100.0, 100.0, false, 100.0},
      {"Investments", 100.0, 100.0 + 1e-13, true, 100.0 + 1e-13},
      {"Invest", 100.0, 100.0 + 1e-13, false, 100.0},
      {"Invest", 100.0, 100.000001, true, 100.000001},
      {"Absolute", 100.0, 100.0 + 1e-13, false, 100.0},
      {"Absolute", 100.0, 100.000001, true, 100.000001},
  };
  for (const Case& c : cases) {
    // A fresh fixture for each row, so that no value or mark carries over from the row before.
    Costs f;
    const std::string what = c.what;
    // Any text other than the two named here goes to the Absolute of the renewing part.
    auto put = [&](double v) {
      if (what == "Investments") return f.costs->put_Investments(Variant(v));
      if (what == "Invest") return f.item->put_Invest(Variant(v));
      return f.part(&IZelCostItem::get_PartRenewing)->put_Absolute(Variant(v));
    };
    auto get = [&] {
      Variant v;
      if (what == "Investments") EXPECT_EQ(f.costs->get_Investments(&v), S_OK);
      else if (what == "Invest") EXPECT_EQ(f.item->get_Invest(&v), S_OK);
      else EXPECT_EQ(f.part(&IZelCostItem::get_PartRenewing)->get_Absolute(&v), S_OK);
      EXPECT_EQ(v.vt, VT_R8);
      return R8(v);
    };
    ASSERT_EQ(put(c.first), S_OK);
    // The first put must mark exactly once. The list is then cleared so that the second put is
    // judged alone.
    EXPECT_EQ(f.marks->seen, std::vector<std::string>{"mark 1"}) << what;
    f.marks->seen.clear();
    ASSERT_EQ(put(c.second), S_OK);
    EXPECT_EQ(f.marks->seen, c.secondMarks ? std::vector<std::string>{"mark 1"} : std::vector<std::string>{})
        << what << " " << c.second;
    // Compared exactly on purpose: a tolerant comparison could not tell a kept 100.0 from a stored
    // 100.0 + 1e-13.
    EXPECT_EQ(get(), c.stored) << what;
  }
  // Texts compare exactly; a value that is no number is refused unchanged.
  Costs f;
  ASSERT_EQ(f.item->put_Type(Bstr("A").get()), S_OK);
  ASSERT_EQ(f.item->put_Type(Bstr("A").get()), S_OK);
  ASSERT_EQ(f.item->put_Type(Bstr("a").get()), S_OK);
  // Three puts give two marks: "A" is new, its repeat is equal, and "a" differs in case.
  EXPECT_EQ(f.marks->seen, (std::vector<std::string>{"mark 1", "mark 1"}));
  EXPECT_NE(f.item->put_Invest(Variant("viel")), S_OK);
}

TEST(QuadrelCosts, OnlySetPartsAreWrittenAndTheFileRoundTrips) {
  Costs f;
  // The three getters have one signature, so the braced list has a single pointer type and one
  // loop body can call them all.
  for (auto has : {&IZelCostItem::get_HasRenewing, &IZelCostItem::get_HasMaintenance, &IZelCostItem::get_HasOperating}) {
    Variant v;
    ASSERT_EQ((f.item.get()->*has)(&v), S_OK);
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_FALSE(IsTrue(v));
  }
  EXPECT_EQ(qt::Written(*f.impl(), "COSTS").find("COSTPART"), std::string::npos);

  ASSERT_EQ(f.item->put_Invest(Variant(1000.0)), S_OK);
  ASSERT_EQ(f.item->put_CalculationType(Bstr("annuity").get()), S_OK);
  ASSERT_EQ(f.part(&IZelCostItem::get_PartRenewing)->put_Absolute(Variant(5.0)), S_OK);
  // The renewing part is fetched a second time. Both values must land in the same part, which the
  // 1.5 read back after reopening confirms.
  ASSERT_EQ(f.part(&IZelCostItem::get_PartRenewing)->put_GrowFactor(Variant(1.5)), S_OK);
  ASSERT_EQ(f.part(&IZelCostItem::get_PartOperating)->put_Percentage(Variant(3.0)), S_OK);
  // A part with only a growth factor is not set.
  ASSERT_EQ(f.part(&IZelCostItem::get_PartMaintenance)->put_GrowFactor(Variant(2.0)), S_OK);
  Variant has;
  ASSERT_EQ(f.item->get_HasRenewing(&has), S_OK);
  EXPECT_TRUE(IsTrue(has));
  ASSERT_EQ(f.item->get_HasMaintenance(&has), S_OK);
  EXPECT_FALSE(IsTrue(has));

  const std::string xml = qt::Written(*f.impl(), "COSTS");
  // The tabs and the line break are part of the search: the operating part stands two levels deep
  // and opens directly with its PERCENTAGE.
  const auto operating = xml.find("\t\t<COSTPART TYPE=\"OPERATING\">\n\t\t\t<PERCENTAGE>");
  const auto renewing = xml.find("\t\t<COSTPART TYPE=\"RENEWING\">\n");
  EXPECT_NE(operating, std::string::npos) << xml;
  // The renewing part was filled first, yet the operating part is written first, so the order in
  // the file does not follow the order of the puts.
  EXPECT_LT(operating, renewing);
  // This also proves that DESCRIPTION is present: a failed find gives npos, the largest size,
  // which cannot be less than operating.
  EXPECT_LT(xml.find("<DESCRIPTION>"), operating);
  EXPECT_EQ(xml.find("MAINTENANCE\""), std::string::npos);

  const std::string saved = Saved(f.project.get());
  ComPtr<IZelProject> again = qt::NewProject();
  Variant opened;
  ASSERT_EQ(again->OpenFromString(Bstr(saved).get(), &opened), S_OK);
  ASSERT_TRUE(IsTrue(opened));
  // Saving what was just read must reproduce the text character for character, which covers fields
  // the test does not read one by one.
  EXPECT_EQ(Saved(again.get()), saved);
  ComPtr<IZelBuildingCollection> buildings;
  ASSERT_EQ(again->get_Buildings(&buildings), S_OK);
  ComPtr<IZelBuilding> b;
  ASSERT_EQ(buildings->GetAt(Variant(0), &b), S_OK);
  ComPtr<IZelCostItem> item = FirstItem(b.get());
  ASSERT_NE(item.get(), nullptr);
  Variant v;
  ASSERT_EQ(f.part(&IZelCostItem::get_PartRenewing, item.get())->get_GrowFactor(&v), S_OK);
  EXPECT_EQ(R8(v), 1.5);
  // The growth factor 2.0 set above was not written, because its part did not count as set, so the
  // reopened item answers 0.0.
  ASSERT_EQ(f.part(&IZelCostItem::get_PartMaintenance, item.get())->get_GrowFactor(&v), S_OK);
  EXPECT_EQ(R8(v), 0.0);
  // The parts read are owned by the building: a change marks it.
  qt::MarkSink* marks = new qt::MarkSink;
  // The test holds its own reference, because it still reads seen and calls Unadvise on the sink
  // later.
  marks->AddRef();
  ASSERT_EQ(marks->Advise(b.get()), S_OK);
  ASSERT_EQ(f.part(&IZelCostItem::get_PartOperating, item.get())->put_Absolute(Variant(7.0)), S_OK);
  EXPECT_EQ(marks->seen, std::vector<std::string>{"mark 1"});
  // The connection is ended while the test's reference still holds the sink; Release then gives
  // that reference up.
  marks->Unadvise();
  marks->Release();
}

TEST(QuadrelCosts, ReadingDropsUnknownPartTypesAndNamesOfTheCosts) {
  Costs f;
  ASSERT_EQ(f.part(&IZelCostItem::get_PartRenewing)->put_Absolute(Variant(5.0)), S_OK);
  // Held across the read, so that the pointer comparison below can tell a kept part from a rebuilt
  // one.
  ComPtr<IZelCostPart> before = f.part(&IZelCostItem::get_PartRenewing);
  const std::string written = qt::Written(*f.impl(), "COSTS");
  // The costs read a second item whose lower-case part is kept nowhere.
  ASSERT_TRUE(qt::ReadInto(f.impl(),
                           "<NAME>Kosten</NAME><INVESTMENTS>12</INVESTMENTS>"
                           "<COSTITEM ID=\"{c2}\"><NAME>J</NAME>"
                           "<COSTPART TYPE=\"RENEWING\"><ABSOLUTE>4</ABSOLUTE></COSTPART>"
                           "<COSTPART TYPE=\"renewing\"><ABSOLUTE>9</ABSOLUTE></COSTPART></COSTITEM>"));
  ComPtr<IZelCostItemCollection> items;
  ASSERT_EQ(f.costs->get_CostItems(&items), S_OK);
  ComPtr<IZelCostItem> read;
  ASSERT_EQ(items->GetWithGlobalId(Bstr("{c2}").get(), &read), S_OK);
  ASSERT_NE(read.get(), nullptr);
  Variant v;
  // The lower-case part comes later in the text with 9. Matching without regard to case would
  // overwrite the 4 expected here.
  ASSERT_EQ(f.part(&IZelCostItem::get_PartRenewing, read.get())->get_Absolute(&v), S_OK);
  EXPECT_EQ(R8(v), 4.0);
  ASSERT_EQ(f.costs->get_Investments(&v), S_OK);
  EXPECT_EQ(R8(v), 12.0);
  const std::string after = qt::Written(*f.impl(), "COSTS");
  EXPECT_EQ(after.find("Kosten"), std::string::npos);
  EXPECT_EQ(after.find("renewing"), std::string::npos);
  // The first item kept its part.
  EXPECT_EQ(f.part(&IZelCostItem::get_PartRenewing).get(), before.get());
  // The text must differ, because the read brought in a second item and the investments of 12.
  EXPECT_NE(written, after);
}

TEST(QuadrelCosts, DeleteAndTheListsEdges) {
  qt::LogCapture log;
  Costs f;
  Variant deleted;
  // A null item and a foreign item are refused with different codes, and the empty mark list below
  // shows that neither call changed anything.
  EXPECT_EQ(f.costs->DeleteCostItem(nullptr, &deleted), E_POINTER);
  // An item of another building's costs is not in this list.
  Costs other;
  EXPECT_EQ(f.costs->DeleteCostItem(other.item.get(), &deleted), E_INVALIDARG);
  EXPECT_TRUE(f.marks->seen.empty());
  ComPtr<IZelCostItemCollection> items;
  ASSERT_EQ(f.costs->get_CostItems(&items), S_OK);
  ComPtr<IZelCostItem> none;
  // The list holds one item, so position 1 is the first one past the end.
  EXPECT_EQ(items->GetAt(Variant(LONG(1)), &none), DISP_E_EXCEPTION);
  // A name without a match is no failure: the call succeeds with a null item and leaves only a log
  // line.
  EXPECT_EQ(items->GetFirst(Bstr("nichts").get(), &none), S_OK);
  EXPECT_EQ(none.get(), nullptr);
  Variant found;
  ASSERT_EQ(items->FindFirst(Bstr("I").get(), &found), S_OK);
  // FindFirst answers a position and not the item; the single item stands at 0.
  EXPECT_EQ(found.lVal, 0);
  ASSERT_EQ(f.costs->DeleteCostItem(f.item.get(), &deleted), S_OK);
  EXPECT_TRUE(IsTrue(deleted));
  EXPECT_EQ(f.marks->seen, std::vector<std::string>{"mark 1"});
  Variant count;
  // The collection was fetched before the deletion and still has to show it, so it is a live view
  // and not a snapshot.
  ASSERT_EQ(items->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  const auto lines = log.lines();
  for (const char* wanted : {"3 CCostItemCollection::GetAt - index out of bound!",
                             "4 CCostItemCollection::GetFirst - no item found!"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << wanted;
  ComPtr<IZelBuilding> owner;
  ASSERT_EQ(f.costs->get_Building(&owner), S_OK);
  EXPECT_EQ(owner.get(), f.building.get());
}

TEST(QuadrelCosts, TheBuildingCopyCopiesItemsAndParts) {
  Costs f;
  ASSERT_EQ(f.item->put_Invest(Variant(250.0)), S_OK);
  ASSERT_EQ(f.part(&IZelCostItem::get_PartMaintenance)->put_Percentage(Variant(2.0)), S_OK);
  ComPtr<IZelBuilding> copy;
  ASSERT_EQ(f.building->Copy(&copy), S_OK);
  ComPtr<IZelCostItem> item = FirstItem(copy.get());
  ASSERT_NE(item.get(), nullptr);
  // The copied item gets an id of its own, while its name and values are taken over.
  EXPECT_NE(IdOf(item.get()), IdOf(f.item.get()));
  BSTR name = nullptr;
  ASSERT_EQ(item->get_Name(&name), S_OK);
  EXPECT_EQ(Text(name), "I");
  Variant v;
  ASSERT_EQ(item->get_Invest(&v), S_OK);
  EXPECT_EQ(R8(v), 250.0);
  ComPtr<IZelCostPart> copied = f.part(&IZelCostItem::get_PartMaintenance, item.get());
  EXPECT_NE(copied.get(), f.part(&IZelCostItem::get_PartMaintenance).get());
  ASSERT_EQ(copied->get_Percentage(&v), S_OK);
  EXPECT_EQ(R8(v), 2.0);
  // The copies mark the copy, not the original.
  f.marks->seen.clear();
  ASSERT_EQ(copied->put_Percentage(Variant(3.0)), S_OK);
  ASSERT_EQ(item->put_Invest(Variant(1.0)), S_OK);
  EXPECT_TRUE(f.marks->seen.empty());
}

// A stream buffer that takes limit characters and then fails.
class LimitedBuffer : public std::streambuf {
 public:
  explicit LimitedBuffer(std::size_t limit) : limit_(limit) {}
  // What got through before the failure, open to the test so that it can look for text written too
  // late.
  std::string taken;

 protected:
  // No put area is set up, so each character of the stream arrives here one by one and the limit
  // holds to the exact character.
  int_type overflow(int_type c) override {
    // An eof argument carries no character to store; the answer must be something other than eof,
    // or the stream would take it as a failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    // With a limit of 3 the fourth character is refused. Returning eof makes the ostream set its
    // bad bit.
    if (taken.size() >= limit_) return traits_type::eof();
    taken.push_back(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::size_t limit_;
};

TEST(QuadrelCosts, IdsAreEscapedAndAFailingPartEndsTheWriter) {
  Costs f;
  auto* item = static_cast<quadrel::CCostItem*>(f.item.get());
  // The id holds a quote, both angle brackets and an ampersand, the characters that would break an
  // attribute if written as they are.
  item->set_GlobalId("a\"<b>&");
  ASSERT_EQ(f.part(&IZelCostItem::get_PartRenewing)->put_Absolute(Variant(5.0)), S_OK);
  const std::string full = qt::Written(*item, "COSTITEM");
  // rfind with position 0 can match at the very start only, so this is a test for a prefix.
  EXPECT_EQ(full.rfind("<COSTITEM ID=\"a&quot;&lt;b&gt;&amp;\">\n", 0), 0u) << full;
  // A stream that fails inside the part: false, and nothing after it.
  const std::size_t inPart = full.find("<ABSOLUTE>");
  ASSERT_NE(inPart, std::string::npos);
  // The limit is the offset of <ABSOLUTE>, so the buffer takes the opening of the part and refuses
  // the '<' of its first value.
  LimitedBuffer buffer(inPart);
  std::ostream out(&buffer);
  EXPECT_FALSE(item->streamElement(out, "COSTITEM", 0));
  EXPECT_EQ(buffer.taken.find("</COSTITEM>"), std::string::npos);
  // Exactly as many characters as the full text has: a single one more would make the writer fail.
  LimitedBuffer enough(full.size());
  std::ostream fine(&enough);
  EXPECT_TRUE(item->streamElement(fine, "COSTITEM", 0));
  EXPECT_EQ(enough.taken, full);
}

}  // namespace
