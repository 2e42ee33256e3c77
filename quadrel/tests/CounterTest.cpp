// Counters of a channel: chronological positions, the open end date, the
// lookup by date, NewCounter's date argument, deletion and the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "CProject.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::LogCapture;

// Places counters on a channel and checks which one answers for a position or a date, what end
// date it reports and what the project file keeps. Each test starts from a Channel, which builds
// project, data source and channel in that order, and adds counters through add(). Positions and
// computed end dates depend on the other counters of the channel, so the tests keep their
// pointers, change one counter and read the others again. Refusals are checked twice where it
// matters, by the error text left behind and by the captured log lines.
constexpr double kJan = 37987.0;  // 2004-01-01
constexpr double kFeb = 38018.0;  // 2004-02-01
// 29 days after kFeb, since 2004 is a leap year. The dates count days, so whole numbers are
// midnights and fractions are times of day.
constexpr double kMar = 38047.0;  // 2004-03-01

// A project with one virtual data source holding one channel.
struct Channel {
  // Members are released in reverse order of declaration, so the project goes last, after its
  // source and channel.
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelDatasourceinfo> source;
  ComPtr<IZelChannelinfo> channel;
  Channel() {
    EXPECT_EQ(project->NewVirtualDatasourceinfo(Bstr("Zentrale").get(), &source), S_OK);
    EXPECT_EQ(source->NewChannelinfo(Bstr("Strom").get(), &channel), S_OK);
  }
  ComPtr<IZelCounter> add(double date) {
    ComPtr<IZelCounter> c;
    Variant v(date);
    // VT_DATE and VT_R8 share the same double inside a VARIANT, so changing the tag turns the
    // number into a date without converting it.
    v.vt = VT_DATE;
    EXPECT_EQ(channel->NewCounter(v, &c), S_OK);
    return c;
  }
  ComPtr<IZelCounterCollection> list() {
    ComPtr<IZelCounterCollection> l;
    EXPECT_EQ(channel->get_Counters(&l), S_OK);
    return l;
  }
};

// Checks the type before reading the double. The date getters therefore have to answer a VT_R8,
// although add() passes a VT_DATE.
double Number(const VARIANT& v) {
  EXPECT_EQ(v.vt, VT_R8);
  return v.dblVal;
}
double BuiltinDate(IZelCounter* c) {
  Variant v;
  EXPECT_EQ(c->get_BuiltinDate(&v), S_OK);
  return Number(v);
}
// Answers a stored end date if there is one, else the built-in date of the next counter; the tests
// expect -700000.0 when no later counter exists.
double EndDate(IZelCounter* c) {
  Variant v;
  EXPECT_EQ(c->get_EndDate(&v), S_OK);
  return Number(v);
}

// The counters are added out of order, March, January, February, so a list in insertion order
// would fail at position 0 already.
TEST(QuadrelCounter, PositionsFollowTheBuiltinDatesAndOpenEndDatesTheNextCounter) {
  Channel ch;
  ComPtr<IZelCounter> march = ch.add(kMar);
  ComPtr<IZelCounter> january = ch.add(kJan);
  ComPtr<IZelCounter> february = ch.add(kFeb);
  ComPtr<IZelCounterCollection> list = ch.list();
  const double expected[] = {kJan, kFeb, kMar};
  for (LONG i = 0; i < 3; ++i) {
    ComPtr<IZelCounter> c;
    ASSERT_EQ(list->GetAt(Variant(i), &c), S_OK);
    EXPECT_EQ(BuiltinDate(c.get()), expected[i]) << i;
  }
  // January has no end date of its own yet and borrows the start of February.
  EXPECT_EQ(EndDate(january.get()), kFeb);
  EXPECT_EQ(EndDate(february.get()), kMar);
  EXPECT_EQ(EndDate(march.get()), -700000.0);
  // A stored end date is kept, whatever follows.
  ASSERT_EQ(january->put_EndDate(Variant(37990.5)), S_OK);
  EXPECT_EQ(EndDate(january.get()), 37990.5);
  // Moving a date reorders at once.
  ASSERT_EQ(march->put_BuiltinDate(Variant(37900.0)), S_OK);
  ComPtr<IZelCounter> first;
  ASSERT_EQ(list->GetAt(Variant(LONG{0}), &first), S_OK);
  EXPECT_EQ(BuiltinDate(first.get()), 37900.0);
  EXPECT_EQ(EndDate(march.get()), kJan);
  // The current counter is the one added last, not the latest date.
  ComPtr<IZelCounter> current;
  // February was added last and is the current counter, although it was never the latest date when
  // it was added.
  ASSERT_EQ(ch.channel->get_CurrentCounter(&current), S_OK);
  EXPECT_EQ(BuiltinDate(current.get()), kFeb);
}

// A position is the number of counters with an earlier date. Both counters have none, so both
// belong to position 0, where the one added first answers, and position 1 stays a gap.
TEST(QuadrelCounter, EqualBuiltinDatesShareOnePosition) {
  LogCapture log;
  Channel ch;
  ComPtr<IZelCounter> a = ch.add(kJan);
  ComPtr<IZelCounter> b = ch.add(kJan);
  ComPtr<IZelCounterCollection> list = ch.list();
  ComPtr<IZelCounter> c;
  ASSERT_EQ(list->GetAt(Variant(LONG{0}), &c), S_OK);
  Bstr id0, idA;
  ASSERT_EQ(c->get_GlobalId(&id0), S_OK);
  ASSERT_EQ(a->get_GlobalId(&idA), S_OK);
  EXPECT_EQ(com::BstrToUtf8(id0.get()), com::BstrToUtf8(idA.get()));
  // Position 1 is within the count of two but holds nothing, position 2 is beyond the count; the
  // two cases have different error texts.
  EXPECT_EQ(list->GetAt(Variant(LONG{1}), &c), DISP_E_EXCEPTION);
  EXPECT_EQ(c.get(), nullptr);
  EXPECT_EQ(qt::TakeErrorDescription(), "CCounterCollection::GetAt - no counter at position");
  EXPECT_EQ(list->GetAt(Variant(LONG{2}), &c), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CCounterCollection::GetAt - index out of range");
  // No counter starts later than this one. The getter still succeeds, as EndDate expects, and
  // leaves the third log line below.
  EXPECT_EQ(EndDate(b.get()), -700000.0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CCounterCollection::GetAt - no counter at position",
                                                   "3 CCounterCollection::GetAt - index out of range",
                                                   "3 CCounter::get_EndDate - unexpected error getting enddate"}));
}

// A run of inserts, deletes and date changes; after each step every
// position holds the counter a plain count gives: the first in insertion
// order of those with exactly k earlier dates, none inside a run of equal
// dates.
TEST(QuadrelCounter, PositionsFollowInsertsDeletesAndDateChanges) {
  struct Step {
    char op;  // 'a' add a counter dated date, 'd' delete counter who, 'm' move counter who to date
    int who;  // counters are numbered in the order they were added
    double date;
  };
  // For 'd' the date is unused. Step 11, counting from 0, moves counter 4 to the date it already
  // has, and several steps create or dissolve runs of equal dates.
  const Step steps[] = {
      {'a', 0, kMar},       {'a', 1, kJan},       {'a', 2, kFeb},      {'a', 3, kJan},
      {'a', 4, kMar + 1.0}, {'m', 2, kJan - 1.0}, {'d', 1, 0},         {'m', 4, kJan},
      {'m', 3, kMar + 5.0}, {'a', 5, kJan},       {'d', 0, 0},         {'m', 4, kJan},
      {'m', 5, kJan - 1.0}, {'m', 2, kFeb},       {'d', 5, 0},         {'a', 6, kJan - 2.0},
  };
  // Gaps make GetAt log; the capture takes those lines, and this test does not compare them.
  LogCapture log;
  Channel ch;
  ComPtr<IZelCounterCollection> list = ch.list();
  struct Live {
    int who;
    ComPtr<IZelCounter> counter;
    double date;
  };
  std::vector<Live> live;  // in insertion order
  for (std::size_t s = 0; s < std::size(steps); ++s) {
    const Step& step = steps[s];
    // Finds nothing for an 'a' step, whose number is new, and is used by the other two branches
    // only.
    auto it = std::find_if(live.begin(), live.end(), [&](const Live& l) { return l.who == step.who; });
    if (step.op == 'a') {
      live.push_back({step.who, ch.add(step.date), step.date});
    } else if (step.op == 'd') {
      ASSERT_NE(it, live.end());
      Variant deleted;
      ASSERT_EQ(ch.channel->DeleteCounter(it->counter.get(), &deleted), S_OK);
      live.erase(it);
    } else {
      ASSERT_NE(it, live.end());
      ASSERT_EQ(it->counter->put_BuiltinDate(Variant(step.date)), S_OK);
      // The entry keeps its place in live, because among equal dates the order of insertion
      // decides and a move does not change it.
      it->date = step.date;
    }
    for (std::size_t k = 0; k < live.size(); ++k) {
      IZelCounter* expected = nullptr;
      for (const Live& l : live) {
        // After the first four steps the dates are March, January, February, January: position 0
        // is counter 1, position 1 is a gap, position 2 is counter 2 and position 3 is counter 0.
        const auto earlier = std::count_if(live.begin(), live.end(), [&](const Live& o) { return o.date < l.date; });
        if (static_cast<std::size_t>(earlier) == k) {
          expected = l.counter.get();
          break;
        }
      }
      ComPtr<IZelCounter> found;
      // The result code is ignored, since a gap fails by design; found then has to be null, just
      // like expected.
      list->GetAt(Variant(static_cast<LONG>(k)), &found);
      // Takes away the error text a gap leaves, so that it does not linger into the next call.
      qt::TakeErrorDescription();
      EXPECT_EQ(found.get(), expected) << "step " << s << ", position " << k;
    }
  }
}

// The rows cover a date just before a counter's start, a plain number, a date text and a date
// before all counters. Each answer is the latest counter that had started by then.
TEST(QuadrelCounter, GetAtDateAllowsATenthOfASecondAndAnswersNullBeforeEveryCounter) {
  LogCapture log;
  Channel ch;
  ch.add(kFeb);
  ch.add(kJan);
  ComPtr<IZelCounterCollection> list = ch.list();
  struct Case {
    Variant date;
    double expected;  // 0: none
  };
  // 0.05 seconds, expressed in days, before February begins. This is within the tenth of a second
  // allowed, so February answers and not January.
  Variant early(kFeb - 0.05 / 86400.0);
  early.vt = VT_DATE;
  const Case cases[] = {
      {early, kFeb},
      {Variant(kFeb + 3.0), kFeb},
      {Variant("2004-01-20"), kJan},
      {Variant(kJan - 1.0), 0.0},
  };
  for (const Case& c : cases) {
    ComPtr<IZelCounter> found;
    ASSERT_EQ(list->GetAtDate(c.date, &found), S_OK);
    // No row expects a counter dated 0, so 0.0 can stand for no counter.
    if (c.expected == 0.0)
      EXPECT_EQ(found.get(), nullptr);
    else
      EXPECT_EQ(BuiltinDate(found.get()), c.expected);
  }
  ComPtr<IZelCounter> none;
  EXPECT_EQ(list->GetAtDate(Variant("kein Datum"), &none), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CCounterCollection::GetAtDate - unsupported parameter: expected VT_DATE");
  // The null answer and the refusal both leave a line, but the null answer succeeds and is logged
  // at level 4, the refusal at level 3.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "4 CCounterCollection::GetAtDate - no appropriate counter found",
                             "3 CCounterCollection::GetAtDate - unsupported parameter: expected VT_DATE"}));
}

TEST(QuadrelCounter, NewCounterTakesNowADateTextOrRefusesAnObject) {
  LogCapture log;
  Channel ch;
  ComPtr<IZelCounter> c;
  ASSERT_EQ(ch.channel->NewCounter(Variant("2004-02-01"), &c), S_OK);
  EXPECT_EQ(BuiltinDate(c.get()), kFeb);
  Variant omitted;
  // COM marks an omitted optional argument by VT_ERROR with this code; the channel then takes the
  // current time.
  omitted.vt = VT_ERROR;
  omitted.scode = DISP_E_PARAMNOTFOUND;
  ASSERT_EQ(ch.channel->NewCounter(omitted, &c), S_OK);
  zel::CDateTime now;
  now.SetCurrentTime();
  // The clock runs on between the two readings, so they are compared within one day and not for
  // equality.
  EXPECT_LT(std::fabs(BuiltinDate(c.get()) - now.GetDATE()), 1.0);
  ComPtr<IZelCounter> refused;
  EXPECT_EQ(ch.channel->NewCounter(Variant(static_cast<IDispatch*>(ch.source.get())), &refused), DISP_E_EXCEPTION);
  EXPECT_EQ(refused.get(), nullptr);
  EXPECT_EQ(qt::TakeErrorDescription(), "CChannelinfo::NewCounter - the VARIANT type of vDateTime is not supported");
  Variant count;
  ASSERT_EQ(ch.list()->get_Count(&count), S_OK);
  // The date text and the omitted argument made two counters; the refused object must not have
  // left a third.
  EXPECT_EQ(count.lVal, 2);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "3 CChannelinfo::NewCounter - the VARIANT type of vDateTime is not supported!"}));
  // A channel's counter has a channel and no building.
  ComPtr<IZelChannelinfo> back;
  EXPECT_EQ(c->get_Channelinfo(&back), S_OK);
  EXPECT_EQ(back.get(), ch.channel.get());
  ComPtr<IZelBuilding> building;
  EXPECT_EQ(c->get_Building(&building), E_POINTER);
}

TEST(QuadrelCounter, DeleteCounterChecksItsArgument) {
  Channel ch;
  Channel other;
  ComPtr<IZelCounter> mine = ch.add(kJan);
  ComPtr<IZelCounter> foreign = other.add(kJan);
  // Filled with a recognizable type and value, so that a refused call writing to its result would
  // be noticed.
  Variant deleted(LONG{7});
  EXPECT_EQ(ch.channel->DeleteCounter(nullptr, &deleted), E_POINTER);
  EXPECT_EQ(ch.channel->DeleteCounter(foreign.get(), &deleted), E_INVALIDARG);
  EXPECT_EQ(deleted.vt, VT_I4);  // untouched
  ASSERT_EQ(ch.channel->DeleteCounter(mine.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.vt, VT_BOOL);
  EXPECT_NE(deleted.boolVal, VARIANT_FALSE);
  Variant count;
  ASSERT_EQ(ch.list()->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  ComPtr<IZelChannelinfo> back;
  // The test's own reference keeps the counter alive after the channel has dropped it.
  EXPECT_EQ(mine->get_Channelinfo(&back), S_OK);  // the held counter still names its channel
}

TEST(QuadrelCounter, CountersSurviveTheProjectFile) {
  Channel ch;
  ComPtr<IZelCounter> c = ch.add(kMar);
  ASSERT_EQ(c->put_Factor(Variant(2.5)), S_OK);
  ASSERT_EQ(c->put_Maxcounter(Variant(99999.0)), S_OK);
  ASSERT_EQ(c->put_EndDate(Variant(38100.25)), S_OK);
  // The umlaut and the angle brackets have to survive both the encoding and the XML escaping.
  ASSERT_EQ(c->put_Name(Bstr("Zähler <1>").get()), S_OK);
  ComPtr<IZelParameter> attribute;
  // The attribute is not read back by itself; the comparison of the two saved texts covers it.
  ASSERT_EQ(c->NewAdditionalAttribute(Bstr("Eichung").get(), &attribute), S_OK);
  ch.add(kJan);

  BSTR saved = nullptr;
  ASSERT_EQ(ch.project->SaveToString(&saved), S_OK);
  const std::string first = qt::TakeText(saved);
  EXPECT_NE(first.find("<BUILTINDATE>"), std::string::npos);
  ComPtr<IZelProject> opened = qt::NewProject();
  Variant ok;
  ASSERT_EQ(opened->OpenFromString(Bstr(first).get(), &ok), S_OK);
  ASSERT_EQ(opened->SaveToString(&saved), S_OK);
  // The second save is compared with the first, so a field lost or changed on reading shows up as
  // a difference in the text.
  EXPECT_EQ(qt::TakeText(saved), first);

  ComPtr<IZelDatasourceinfoCollection> sources;
  ASSERT_EQ(opened->get_Datasourceinfos(&sources), S_OK);
  ComPtr<IZelDatasourceinfo> source;
  ASSERT_EQ(sources->GetAt(Variant(LONG{0}), &source), S_OK);
  ComPtr<IZelChannelinfoCollection> channels;
  ASSERT_EQ(source->get_Channelinfos(&channels), S_OK);
  ComPtr<IZelChannelinfo> channel;
  ASSERT_EQ(channels->GetAt(Variant(LONG{0}), &channel), S_OK);
  ComPtr<IZelCounterCollection> list;
  ASSERT_EQ(channel->get_Counters(&list), S_OK);
  ComPtr<IZelCounter> read;
  // March was added first but stands at position 1, because January is earlier. The order by date
  // therefore also holds after reading.
  ASSERT_EQ(list->GetAt(Variant(LONG{1}), &read), S_OK);
  EXPECT_EQ(BuiltinDate(read.get()), kMar);
  // March is the last counter and could not compute an end date, so 38100.25 must have come from
  // the file.
  EXPECT_EQ(EndDate(read.get()), 38100.25);
  Variant factor;
  ASSERT_EQ(read->get_Factor(&factor), S_OK);
  EXPECT_EQ(Number(factor), 2.5);
  ComPtr<IZelChannelinfo> back;
  ASSERT_EQ(read->get_Channelinfo(&back), S_OK);
  // Reading has to link the counter to the channel object it was read into.
  EXPECT_EQ(back.get(), channel.get());
}

}  // namespace
