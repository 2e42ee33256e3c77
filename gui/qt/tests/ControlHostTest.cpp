// Hosting a control: registration rows, creation by ProgID and class id,
// ambient values, the widget's place, client wrappers, event sinks with a
// veto, the stored values and the order of tear-down.
#include <gtest/gtest.h>

#include <QPointer>
#include <QtWidgets/QLabel>

#include "Probe.h"
#include "RuntimeSupport.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "hmqt/ControlHost.h"

namespace {

using hmqt::ControlHost;
using hmqt::PropertyBag;

// Notes every ping in order and vetoes by writing TRUE to *pResult. Below vetoFrom it leaves
// *pResult as the caller set it, so the default of 1000 lets small numbers pass.
class RecordingSink : public _DProbeEventsSink {
 public:
  std::vector<LONG> pings;
  LONG vetoFrom = 1000;  // vetoes every n >= vetoFrom
  HRESULT Pinged(LONG n, BOOL* pResult) override {
    pings.push_back(n);
    if (n >= vetoFrom) *pResult = TRUE;
    return S_OK;
  }
};

class HostTest : public ::testing::Test {
 protected:
  // Registers the probe anew before each test, so the test that unregisters it cannot spoil the
  // next one. If the assertion fails, gtest skips the test body but still runs TearDown, which
  // keeps CoInitialize and CoUninitialize paired.
  void SetUp() override {
    CoInitialize(nullptr);
    const hmtest::RunResult r = hmtest::Regsvr({"-s", HM_QTPROBE_PATH});
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  void TearDown() override { CoUninitialize(); }
};

// The argument is either empty, for the class's own key, or starts with a backslash.
std::string Key(const char* below) { return std::string("CLSID\\") + com::GuidToString(Probe::clsid) + below; }

// GetString's result is not passed on: a failed read shows up only as a text other than the
// expected one.
std::string Text(const std::string& key, const char* name = "") {
  std::string out;
  registry::Registry::Default().GetString(registry::Hive::ClassesRoot, key, name, out);
  return out;
}

// regsvr has no QApplication: registering a control needs none.
TEST_F(HostTest, RegistrationWritesTheControlRowsAndUnregisteringRemovesThem) {
  auto& reg = registry::Registry::Default();
  EXPECT_TRUE(reg.KeyExists(registry::Hive::ClassesRoot, Key("\\Control")));
  EXPECT_TRUE(reg.KeyExists(registry::Hive::ClassesRoot, Key("\\Insertable")));
  EXPECT_EQ(Text(Key("\\MiscStatus")), "0");
  EXPECT_EQ(Text(Key("\\MiscStatus\\1")), "131473");
  EXPECT_EQ(Text(Key("\\Version")), "1.1");
  EXPECT_EQ(Text(Key("\\ProgID")), "ProbeLib.Probe.1");
  // Kept in a variable because the same key must exist now and be gone after unregistering.
  const std::string lib = "TypeLib\\" + com::GuidToString(LIBID_ProbeLib) + "\\1.1";
  EXPECT_EQ(Text(lib), "Probe library");

  const hmtest::RunResult r = hmtest::Regsvr({"-u", "-s", HM_QTPROBE_PATH});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(reg.KeyExists(registry::Hive::ClassesRoot, Key("")));
  EXPECT_FALSE(reg.KeyExists(registry::Hive::ClassesRoot, "ProbeLib.Probe.1"));
  EXPECT_FALSE(reg.KeyExists(registry::Hive::ClassesRoot, lib));
}

TEST_F(HostTest, MakesTheControlByProgIdOrClassIdAndPlacesItsWidget) {
  // Both spellings name the same class, so every check below must hold for each; each round gets
  // its own host.
  for (const std::string& name : {std::string("ProbeLib.Probe.1"), com::GuidToString(Probe::clsid)}) {
    ControlHost host;
    host.resize(200, 80);
    host.show();  // a hidden widget gets its resize events only when shown
    // Set before Create, so the control can ask for it from the start; get_AmbientLocale below
    // reads back what the control was given.
    host.setAmbientLocale(0x0409);
    ASSERT_EQ(host.Create(name), S_OK) << name;
    ASSERT_NE(host.dispatch(), nullptr);
    auto* label = qobject_cast<QLabel*>(host.controlWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), &host);
    EXPECT_EQ(label->geometry(), QRect(0, 0, 200, 80));
    // The widget has to follow at once, since no event loop runs between the resize and the check.
    host.resize(300, 50);
    EXPECT_EQ(label->geometry(), QRect(0, 0, 300, 50));

    _DProbeClient probe(host.dispatch());
    LONG locale = 0;
    EXPECT_EQ(probe.get_AmbientLocale(&locale), S_OK);
    EXPECT_EQ(locale, 0x0409);
    EXPECT_EQ(probe.put_Caption(com::Bstr("Hallo")), S_OK);
    // The caption went in through the client wrapper and is read from the hosted label, which ties
    // dispatch() and controlWidget() to one control.
    EXPECT_EQ(label->text(), "Hallo");
  }
}

TEST_F(HostTest, UnknownNamesLeaveTheHostEmpty) {
  ControlHost host;
  // One name is well formed but not registered, the other is no valid class id in spite of its
  // braces. Both attempts use the same host, which must still be empty afterwards.
  EXPECT_TRUE(FAILED(host.Create("ProbeLib.Missing.1")));
  EXPECT_TRUE(FAILED(host.Create("{not a class id}")));
  EXPECT_FALSE(host.hasControl());
  EXPECT_EQ(host.dispatch(), nullptr);
  EXPECT_EQ(host.controlWidget(), nullptr);
}

TEST_F(HostTest, SinksReceiveEventsAndVetoUntilTearDown) {
  ControlHost host;
  ASSERT_EQ(host.Create("ProbeLib.Probe.1"), S_OK);
  com::ComPtr<RecordingSink> sink(new RecordingSink);  // sinks start at count 0
  sink->vetoFrom = 2;
  // The sink is handed over as a plain IDispatch, so the id of the event interface has to go with
  // it.
  ASSERT_EQ(host.Advise(static_cast<IDispatch*>(sink.get()), DIID__DProbeEvents), S_OK);

  _DProbeClient probe(host.dispatch());
  BOOL done = FALSE;
  struct Case {
    LONG n;
    BOOL expected;
  };
  // With vetoFrom at 2, ping 1 passes and Ping answers TRUE; for 2 and 7 the sink writes TRUE to
  // its veto flag and Ping answers FALSE. The caller's result is thus the opposite of the veto.
  for (const Case c : {Case{1, TRUE}, Case{2, FALSE}, Case{7, FALSE}}) {
    ASSERT_EQ(probe.Ping(c.n, &done), S_OK);
    EXPECT_EQ(done, c.expected) << c.n;
  }
  EXPECT_EQ(sink->pings, (std::vector<LONG>{1, 2, 7}));

  // Tear-down unadvises first: the control, still alive in the client's
  // hands, reaches the sink no more.
  com::ComPtr<IDispatch> kept(host.dispatch());
  host.Destroy();
  EXPECT_FALSE(host.hasControl());
  _DProbeClient late(kept.get());
  ASSERT_EQ(late.Ping(3, &done), S_OK);
  // Still the three entries 1, 2 and 7: the late ping of 3 succeeded without being recorded.
  EXPECT_EQ(sink->pings.size(), 3u);
}

TEST_F(HostTest, TearDownTakesTheWidgetAndTheSite) {
  ControlHost host;
  int modified = 0;
  host.setModifiedHandler([&] { ++modified; });
  ASSERT_EQ(host.Create("ProbeLib.Probe.1"), S_OK);
  // QPointer turns null when the widget is deleted, so the check after Destroy proves deletion and
  // not just hiding or reparenting.
  QPointer<QWidget> widget = host.controlWidget();
  // This reference keeps the control alive past Destroy, so the second Touch reaches a living
  // object.
  com::ComPtr<IDispatch> kept(host.dispatch());
  _DProbeClient probe(kept.get());
  probe.Touch();
  EXPECT_EQ(modified, 1);
  host.Destroy();
  EXPECT_TRUE(widget.isNull());
  probe.Touch();  // the control holds no site any more
  EXPECT_EQ(modified, 1);
}

TEST_F(HostTest, StoredValuesGoIntoAFreshControl) {
  PropertyBag bag;
  {
    ControlHost host;
    ASSERT_EQ(host.Create("ProbeLib.Probe.1"), S_OK);
    _DProbeClient probe(host.dispatch());
    probe.put_Caption(com::Bstr("Wände"));
    probe.put_BackColor(0x00123456);
    // S_FALSE is a success code too, so the two answers must be compared exactly; SUCCEEDED would
    // accept both. Save turns the answer from S_OK (changed) to S_FALSE (unchanged).
    EXPECT_EQ(host.control()->IsDirty(), S_OK);
    ASSERT_EQ(host.Save(bag), S_OK);
    EXPECT_EQ(host.control()->IsDirty(), S_FALSE);
  }
  EXPECT_EQ(bag.version, 0x00010001u);
  // The first host ended with its block, so the values read here can only have come through the
  // bag.
  ControlHost host;
  ASSERT_EQ(host.Create("ProbeLib.Probe.1", &bag), S_OK);
  _DProbeClient probe(host.dispatch());
  com::Bstr caption;
  OLE_COLOR back = 0;
  probe.get_Caption(&caption);
  probe.get_BackColor(&back);
  EXPECT_EQ(caption.str(), "Wände");
  EXPECT_EQ(back, 0x00123456u);
  // The label is checked besides the property: loading must also reach what the widget shows.
  EXPECT_EQ(qobject_cast<QLabel*>(host.controlWidget())->text(), QString::fromUtf8("Wände"));

  // A bag the control refuses leaves the host empty.
  PropertyBag wrong;
  wrong.version = 7;
  ControlHost refused;
  EXPECT_TRUE(FAILED(refused.Create("ProbeLib.Probe.1", &wrong)));
  EXPECT_FALSE(refused.hasControl());
}

TEST(PropertyBagTest, NamesIgnoreCaseAndReadsConvert) {
  PropertyBag bag;
  bag.Write("ReadOnly", com::Variant(true));
  bag.Write("readonly", com::Variant(false));  // replaces
  bag.Write("Width", com::Variant("42"));
  // Three writes leave two entries: the second replaced the value of the first but kept its place
  // and its spelling "ReadOnly".
  ASSERT_EQ(bag.values().size(), 2u);
  EXPECT_EQ(bag.values()[0].first, "ReadOnly");
  // Starts as true so that the false below must come from the bag.
  bool b = true;
  EXPECT_TRUE(bag.ReadBool("READONLY", b));
  EXPECT_FALSE(b);
  LONG n = 0;
  EXPECT_TRUE(bag.ReadLong("width", n));
  EXPECT_EQ(n, 42);
  bag.Write("Text", com::Variant("abc"));
  // Neither a text that is no number nor a missing name may touch the output, so the 5 has to
  // survive both reads.
  n = 5;
  EXPECT_FALSE(bag.ReadLong("Text", n));
  EXPECT_FALSE(bag.ReadLong("Missing", n));
  EXPECT_EQ(n, 5);
}

}  // namespace
