// Tariffs: the hour mask, the marks of the puts, the tariff list's edges
// and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CTariff.h"
#include "SiteSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::LogCapture;
using quadrel::CTariff;

// The destructor body runs before the members are destroyed, so the owner link is cut while both
// owner and tariff are still alive. A tariff that some other reference keeps alive therefore
// doesn't point at a destroyed recorder.
struct OwnedTariff {
  qt::MarkRecorder owner;
  ComPtr<IZelTariff> tariff = qt::Make<CTariff, IZelTariff>();
  OwnedTariff() { impl()->set_Owner(&owner); }
  ~OwnedTariff() { impl()->set_Owner(nullptr); }
  CTariff* impl() { return static_cast<CTariff*>(tariff.get()); }
  std::string mask() { return impl()->m_DurationLimits.get(); }
  bool validAt(LONG hour) {
    Variant v;
    // EXPECT is used because ASSERT macros need a function that returns void.
    EXPECT_EQ(tariff->IsValidAt(Variant(hour), &v), S_OK);
    EXPECT_EQ(v.vt, VT_BOOL);
    return v.boolVal == VARIANT_TRUE;
  }
};

// Hour n is the character at index n - 1: hour 5 on an empty mask gives 24 characters with the 1
// at index 4. Shorter masks are padded with zeros to 24, a longer one keeps its 30 characters and
// only index 23 changes for hour 24, and a foreign character such as "x" stays where it is.
TEST(QuadrelTariff, SetValidAtFillsTheMaskAndMarksNothing) {
  struct Case {
    const char* before;
    Variant hour;
    bool valid;
    const char* after;
  };
  const Case cases[] = {
      {"", Variant(LONG{5}), true, "000010000000000000000000"},
      {"", Variant("7"), true, "000000100000000000000000"},
      {"1", Variant(LONG{1}), false, "000000000000000000000000"},
      {"111111111111111111111111111111", Variant(LONG{24}), false, "111111111111111111111110111111"},
      {"x", Variant(LONG{24}), true, "x00000000000000000000001"},
  };
  for (const Case& c : cases) {
    OwnedTariff t;
    // The field is set directly, so no put has run on this tariff and an entry in marks could only
    // come from SetValidAt.
    t.impl()->m_DurationLimits = std::string(c.before);
    ASSERT_EQ(t.tariff->SetValidAt(c.hour, Variant(c.valid)), S_OK) << c.before;
    EXPECT_EQ(t.mask(), c.after);
    EXPECT_TRUE(t.owner.marks.empty());
  }
  OwnedTariff t;
  ASSERT_EQ(t.tariff->SetValidAt(Variant(LONG{5}), Variant(true)), S_OK);
  EXPECT_TRUE(t.validAt(5));
  EXPECT_FALSE(t.validAt(4));
}

TEST(QuadrelTariff, IsValidAtReadsOnlyOnesInsideTheMask) {
  OwnedTariff t;
  for (LONG hour = 1; hour <= 24; ++hour) EXPECT_FALSE(t.validAt(hour)) << hour;
  // Three characters cover hours 1 to 3, so hour 4 lies beyond the end and reads as not valid
  // instead of failing.
  ASSERT_EQ(t.tariff->put_DurationLimits(Bstr("1x1").get()), S_OK);
  EXPECT_TRUE(t.validAt(1));
  EXPECT_FALSE(t.validAt(2));  // "x" is not valid
  EXPECT_TRUE(t.validAt(3));
  EXPECT_FALSE(t.validAt(4));  // shorter than the hour
}

TEST(QuadrelTariff, HoursOutsideTheDayAreRefused) {
  struct Case {
    Variant hour;
    const char* reason;
  };
  const Case cases[] = {{Variant(LONG{0}), "vTimeOfDay out of range [1..24]"},
                        {Variant(LONG{25}), "vTimeOfDay out of range [1..24]"},
                        {Variant(LONG{-1}), "vTimeOfDay out of range [1..24]"},
                        {Variant("Mittag"), "invalid vTimeOfDay"}};
  for (const Case& c : cases) {
    // Each case gets a fresh tariff, whose empty mask at the end shows that a refused hour doesn't
    // even trigger the padding to 24 zeros.
    OwnedTariff t;
    {
      LogCapture log;
      EXPECT_EQ(t.tariff->SetValidAt(c.hour, Variant(true)), DISP_E_EXCEPTION);
      const std::string text = std::string("CTariff::SetValidAt - ") + c.reason;
      // The prefix 3 is the index of ERROR in LogCapture's word list; the rest of the line equals
      // the error description.
      EXPECT_EQ(log.lines(), std::vector<std::string>{"3 " + text});
      EXPECT_EQ(qt::TakeErrorDescription(), text);
    }
    {
      LogCapture log;
      Variant valid;
      EXPECT_EQ(t.tariff->IsValidAt(c.hour, &valid), DISP_E_EXCEPTION);
      EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("3 CTariff::IsValidAt - ") + c.reason});
    }
    EXPECT_EQ(t.mask(), "");
  }
  OwnedTariff t;
  LogCapture log;
  // Hour 3 is in range, so the refusal must come from the second argument.
  EXPECT_EQ(t.tariff->SetValidAt(Variant(LONG{3}), Variant("vielleicht")), DISP_E_EXCEPTION);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CTariff::SetValidAt - invalid vValid"});
}

// The final list {2, 2, 1, 2} comes from two price changes, one name change and one unit change;
// each repeated equal value adds nothing.
TEST(QuadrelTariff, PutsMarkTheOwnerOnlyOnAChange) {
  OwnedTariff t;
  const double price = 0.1;
  ASSERT_EQ(t.tariff->put_WorkPrice(Variant(price)), S_OK);
  EXPECT_EQ(t.owner.marks, std::vector<int>{2});
  ASSERT_EQ(t.tariff->put_WorkPrice(Variant(price)), S_OK);
  EXPECT_EQ(t.owner.marks, std::vector<int>{2});
  // The next double above 0.1 counts as a change, so the comparison has no tolerance.
  ASSERT_EQ(t.tariff->put_WorkPrice(Variant(std::nextafter(price, 1.0))), S_OK);  // the last bit
  EXPECT_EQ(t.owner.marks, (std::vector<int>{2, 2}));
  ASSERT_EQ(t.tariff->put_Name(Bstr("Nacht").get()), S_OK);
  ASSERT_EQ(t.tariff->put_Name(Bstr("Nacht").get()), S_OK);
  ASSERT_EQ(t.tariff->put_UnitWorkprice(Bstr("EUR/kWh").get()), S_OK);
  EXPECT_EQ(t.owner.marks, (std::vector<int>{2, 2, 1, 2}));
  // The text can't be converted to a number, so the put fails before it marks and the count stays
  // at 4.
  EXPECT_EQ(t.tariff->put_DemandRate(Variant("teuer")), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(t.owner.marks.size(), 4U);
}

// A new GlobalId marks the owner changed (1), it never clears its mark.
TEST(QuadrelTariff, NewGlobalIdMarksOne) {
  OwnedTariff t;
  // Putting back the id it already has is no change and leaves the marks empty.
  ASSERT_EQ(t.impl()->put_GlobalId(Bstr(t.impl()->get_GlobalId().get()).get()), S_OK);
  EXPECT_TRUE(t.owner.marks.empty());
  ASSERT_EQ(t.impl()->put_GlobalId(Bstr("T-1").get()), S_OK);
  EXPECT_EQ(t.owner.marks, std::vector<int>{1});
  EXPECT_EQ(t.impl()->get_GlobalId().get(), "T-1");
}

TEST(QuadrelTariff, CloneCopiesValuesButNotTheIds) {
  OwnedTariff t;
  ASSERT_EQ(t.tariff->put_Name(Bstr("HT").get()), S_OK);
  ASSERT_EQ(t.tariff->put_DisposalRate(Variant(2.5)), S_OK);
  t.impl()->set_ExternalId("E7");
  qt::MarkRecorder other;
  // The clone arrives as a raw pointer with a reference that the test gives back with Release,
  // before the recorder named as its owner goes out of scope.
  CTariff* copy = CTariff::clone(*t.impl(), &other);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get_Name().get(), "HT");
  EXPECT_EQ(copy->m_DisposalRate.get(), 2.5);
  EXPECT_EQ(copy->get_ExternalId().get(), "");
  EXPECT_NE(copy->get_GlobalId().get(), t.impl()->get_GlobalId().get());
  EXPECT_EQ(copy->get_Owner(), &other);
  copy->Release();
}

TEST(QuadrelTariff, ListReportsItsEdges) {
  qt::MarkRecorder owner;
  quadrel::CTariffList list;
  ASSERT_EQ(list.create(), S_OK);
  ComPtr<IZelTariff> first, second;
  ASSERT_EQ(list.newTariff(&owner, Bstr("A").get(), &first), S_OK);
  ASSERT_EQ(list.newTariff(&owner, Bstr("B").get(), &second), S_OK);
  EXPECT_EQ(owner.marks, (std::vector<int>{1, 1}));
  ComPtr<IZelTariffCollection> tariffs;
  ASSERT_EQ(list.handOut(&tariffs), S_OK);
  {
    LogCapture log;
    ComPtr<IZelTariff> none;
    // Two tariffs occupy indexes 0 and 1, so 2 is the first index past the end. The log line
    // closes with an exclamation mark that the error description lacks.
    EXPECT_EQ(tariffs->GetAt(Variant(LONG{2}), &none), DISP_E_EXCEPTION);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CTariffCollection::GetAt - index out of bound!"});
    EXPECT_EQ(qt::TakeErrorDescription(), "CTariffCollection::GetAt - index out of bound");
  }
  Variant index;
  // The search starts after the given index: B sits at 1 itself, so nothing follows it and the
  // answer is -1 with S_OK.
  ASSERT_EQ(tariffs->FindNext(Variant(LONG{1}), Bstr("B").get(), &index), S_OK);
  EXPECT_EQ(index.lVal, -1);
  Variant exists;
  ASSERT_EQ(tariffs->Exists(nullptr, &exists), S_OK);
  EXPECT_EQ(exists.boolVal, VARIANT_FALSE);

  Variant deleted;
  EXPECT_EQ(list.deleteTariff(&owner, nullptr, &deleted), E_POINTER);
  ASSERT_EQ(list.deleteTariff(&owner, first.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The ComPtr keeps the removed tariff alive, so its pointer can be passed again. The second
  // delete succeeds with VARIANT_FALSE and adds no mark: two creations and one deletion make
  // three.
  ASSERT_EQ(list.deleteTariff(&owner, first.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  EXPECT_EQ(owner.marks, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(list.get()->size(), 1U);
  list.release();
}

}  // namespace
