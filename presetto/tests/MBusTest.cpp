// The M-Bus catalogue: device copies with their telegrams and values, the
// 1-based value position, the lookup by type and the device list's link
// to its manufacturer.
#include <gtest/gtest.h>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "corelet/CXmlTreeBuilder.h"
#include "framework/ConfigManager.h"

#include <sstream>

using namespace presetto;
using namespace ptest;

namespace {

std::string NameOf(IZelMBusDevice* e) {
  BSTR name = nullptr;
  e->get_Name(&name);
  return Take(name);
}

// A device "Meter" with two telegrams of two values each.
struct Devices {
  // Declared first, so it is destroyed last: members go in reverse order, and the list and the
  // meter are let go before their manufacturer.
  Made<CMBusManufacturer> maker;
  ComPtr<IZelMBusDeviceCollection> c;
  ComPtr<IZelMBusDevice> meter;
  Devices() {
    maker->get_MBusDevices(&c);
    c->NewItem(Bstr("Meter"), &meter);
    // A text with an umlaut, so the copy and the stream are also compared beyond plain ASCII.
    meter->put_Description(Bstr("Wärme"));
    meter->put_Medium(Variant(static_cast<LONG>(4)));
    // Set so that the copy test can tell a cleared flag from one that was never set.
    meter->put_Default(Flag(true));
    ComPtr<IZelMBusTelegramCollection> telegrams;
    meter->get_MBusTelegrams(&telegrams);
    // Added in descending order on purpose. A copy or a stream that sorted by name would give T1
    // before T2 and be noticed.
    for (const char* t : {"T2", "T1"}) {
      ComPtr<IZelMBusTelegram> telegram;
      telegrams->NewItem(Bstr(t), &telegram);
      // The address is the character code of the digit, 50 for "T2" and 49 for "T1", so the two
      // telegrams differ in more than their name.
      telegram->put_Address(Variant(static_cast<LONG>(t[1])));
      ComPtr<IZelMBusValueCollection> values;
      telegram->get_MBusValues(&values);
      for (const char* v : {"V2", "V1"}) {
        ComPtr<IZelMBusValue> value;
        values->NewItem(Bstr(v), &value);
        // Gives the four values the types T2V2, T2V1, T1V2 and T1V1. A value copied under the
        // wrong telegram then changes the text, although the value names repeat.
        value->put_Type(Bstr(std::string(t) + v));
      }
    }
  }
};

}  // namespace

// Without a name, Copy numbers the source's name and takes the next free number: the first copy is
// "Meter (1)", and as that is now taken, the second is "Meter (2)". Both are made from the same
// source, so a first copy that disturbed it would show in the second.
TEST(PresettoMBus, CopyTwiceWithTelegramsAndValuesInOrder) {
  Devices d;
  ComPtr<IZelMBusDevice> one, two;
  ASSERT_EQ(d.meter->Copy(Missing(), &one), S_OK);
  ASSERT_EQ(d.meter->Copy(Missing(), &two), S_OK);
  EXPECT_EQ(NameOf(one.get()), "Meter (1)");
  EXPECT_EQ(NameOf(two.get()), "Meter (2)");
  Variant def;
  two->get_Default(&def);
  EXPECT_TRUE(IsFalse(def));
  // The same text but the Default flag: description, medium, telegrams and
  // values with their fields, in the same order.
  std::ostringstream a, b;
  // The concrete class is needed for setDefault and streamElement. Find goes by name here, so this
  // also shows that the copy was entered in the manufacturer's own list.
  auto* source = static_cast<CMBusDevice*>(d.maker->MBusDevicesObject()->Find("Meter"));
  auto* copy = static_cast<CMBusDevice*>(d.maker->MBusDevicesObject()->Find("Meter (2)"));
  // The copy has its flag cleared, so the source's is cleared too; otherwise the two DEFAULT lines
  // would differ.
  source->setDefault(false);
  source->streamElement(a, "MBUSDEVICE", 0);
  copy->streamElement(b, "MBUSDEVICE", 0);
  const std::string sa = a.str(), sb = b.str();
  // The first line carries the NAME, "Meter" against "Meter (2)", so the comparison starts at the
  // first line break and covers all that follows.
  EXPECT_EQ(sa.substr(sa.find('\n')), sb.substr(sb.find('\n')));
  // Equal texts only show that both have the same order. This pins it to the order of creation, T2
  // first.
  EXPECT_LT(sb.find("NAME=\"T2\""), sb.find("NAME=\"T1\""));
  ComPtr<IZelMBusDevice> named;
  // A given name is used as it stands, without a number.
  ASSERT_EQ(d.meter->Copy(Variant("Zähler"), &named), S_OK);
  EXPECT_EQ(NameOf(named.get()), "Zähler");
}

TEST(PresettoMBus, AFailedCopyLeavesNoHalfMadeDevice) {
  LogCapture log;
  Devices d;
  // Must come after the fixture, whose own objects would otherwise use up the count.
  FailCreationAfter(2);  // the device and one telegram, then no more
  ComPtr<IZelMBusDevice> copy;
  // Copying Meter needs more than two objects, so the copy breaks off after its first telegram,
  // when part of the device already exists.
  EXPECT_EQ(d.meter->Copy(Missing(), &copy), E_FAIL);
  // Lifts the limit again. The check before it is an EXPECT, which goes on after a failure; an
  // ASSERT there could leave the test with the limit still set.
  FailCreationAfter(-1);
  EXPECT_FALSE(copy);
  Variant n;
  d.c->get_Count(&n);
  // Only Meter itself is left, so the broken copy did not stay in the list.
  EXPECT_EQ(n.lVal, 1);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"ERROR:    CMBusDevice::Copy - unexpected error"});
}

TEST(PresettoMBus, ValuePositionIsOneBasedAndClamped) {
  LogCapture log;
  Made<CMBusValueCollection> made;
  ComPtr<IZelMBusValueCollection> values = made.As<IZelMBusValueCollection>();
  ComPtr<IZelMBusValue> a, b, c;
  values->NewItem(Bstr("a"), &a);
  values->NewItem(Bstr("b"), &b);
  values->NewItem(Bstr("c"), &c);
  Variant at;
  ASSERT_EQ(a->get_Position(&at), S_OK);
  EXPECT_EQ(at.lVal, 1);
  ASSERT_EQ(a->put_Position(Variant(static_cast<LONG>(1))), S_OK);  // its own: nothing, no line
  // Zero is below the range, so it is raised to 1 with a warning. The entry is already there, and
  // the order stays a, b, c.
  ASSERT_EQ(a->put_Position(Variant(static_cast<LONG>(0))), S_OK);
  a->get_Position(&at);
  EXPECT_EQ(at.lVal, 1);
  // With three entries 4 is lowered to 3. The others move up, so the order becomes b, c, a.
  ASSERT_EQ(a->put_Position(Variant(static_cast<LONG>(4))), S_OK);
  a->get_Position(&at);
  EXPECT_EQ(at.lVal, 3);
  b->get_Position(&at);
  EXPECT_EQ(at.lVal, 1);
  // A text that reads as a number is accepted. Moving from 3 to 2 gives b, a, c, which pushes c
  // back to 3.
  ASSERT_EQ(a->put_Position(Variant("2")), S_OK);
  c->get_Position(&at);
  EXPECT_EQ(at.lVal, 3);
  ComPtr<IZelMBusValue> second;
  // GetAt counts from zero while Position counts from one, so index 1 is the entry at position 2.
  values->GetAt(Variant(static_cast<LONG>(1)), &second);
  EXPECT_EQ(second.get(), a.get());
  EXPECT_EQ(a->put_Position(Variant("x")), E_FAIL);
  // Exactly three lines: the put of its own position and the put of "2" add none.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "WARNING:  CMBusValue::put_Position - position is lower than 1 ... set to min",
                             "WARNING:  CMBusValue::put_Position - position is higher than available count ... set to max",
                             "ERROR:    CMBusValue::put_Position - unexpected type"}));
  // A value of no list: E_FAIL, never a null dereference.
  Made<CMBusValue> alone;
  EXPECT_EQ(alone->put_Position(Variant(static_cast<LONG>(2))), E_FAIL);
}

TEST(PresettoMBus, FindWithTypeIgnoresCaseAndTheQuoteRule) {
  Made<CMBusValueCollection> made;
  ComPtr<IZelMBusValueCollection> values = made.As<IZelMBusValueCollection>();
  ComPtr<IZelMBusValue> a, b;
  values->NewItem(Bstr("a"), &a);
  values->NewItem(Bstr("b"), &b);
  a->put_Type(Bstr("Energy"));
  b->put_Type(Bstr("Volume \"m3\""));
  Variant at;
  // The type keeps its double quotes, unlike a name, so the search text must carry them too. Only
  // the case differs, and the result is the zero-based index.
  ASSERT_EQ(values->FindWithType(Bstr("VOLUME \"M3\""), &at), S_OK);
  EXPECT_EQ(at.lVal, 1);
  ASSERT_EQ(values->FindWithType(Bstr("Volume ''m3''"), &at), S_OK);
  // No match is not an error: the call returns S_OK and the index is -1.
  EXPECT_EQ(at.lVal, -1);
  b->put_Type(Bstr("Volume"));
  ASSERT_EQ(values->FindWithType(Bstr("VOLUME"), &at), S_OK);
  EXPECT_EQ(at.lVal, 1);
}

TEST(PresettoMBus, TheDeviceListsManufacturer) {
  LogCapture log;
  ComPtr<IZelMBusDeviceCollection> kept;
  ComPtr<IZelMBusDevice> device;
  {
    Devices d;
    ComPtr<IZelMBusManufacturer> maker;
    ASSERT_EQ(d.meter->get_MBusManufacturer(&maker), S_OK);
    EXPECT_EQ(maker.get(), d.maker.As<IZelMBusManufacturer>().get());
    // Keeps the list alive past the block, so the device still belongs to a list that has lost its
    // manufacturer. That differs from the device of no list further down.
    kept = d.c;
    device = d.meter;
  }
  // The manufacturer is gone: its list no longer points to it.
  ComPtr<IZelMBusManufacturer> none;
  // A list without a manufacturer gives S_OK, a null pointer and a log line, so callers must test
  // the pointer and not just the result.
  EXPECT_EQ(device->get_MBusManufacturer(&none), S_OK);
  EXPECT_FALSE(none);
  // A list made by class id has no manufacturer.
  ComPtr<IZelMBusDeviceCollection> own;
  ASSERT_EQ(CMBusDeviceCollection::CreateInstance<IZelMBusDeviceCollection>(&own), S_OK);
  ComPtr<IZelMBusDevice> d2;
  ASSERT_EQ(own->NewItem(Bstr("D"), &d2), S_OK);
  EXPECT_EQ(d2->get_MBusManufacturer(&none), S_OK);
  EXPECT_FALSE(none);
  // A device of no list.
  Made<CMBusDevice> alone;
  EXPECT_EQ(alone->get_MBusManufacturer(&none), E_FAIL);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ERROR:    CMBusDevice::get_MBusManufacturer - manufacturer not set",
                                                   "ERROR:    CMBusDevice::get_MBusManufacturer - manufacturer not set",
                                                   "ERROR:    CMBusDevice::get_MBusManufacturer - unexpected error"}));
}

TEST(PresettoMBus, OnlyManufacturersAreFilteredAndDuplicateTelegramsSkipped) {
  Made<CMBusManufacturerCollection> made;
  CZelCollectionImpl& c = made.Base<CZelCollectionImpl>();
  ASSERT_TRUE(ReadPart(
      c,
      "<MBUSMANUFACTURER NAME=\"Shipped\"><DEFAULT>1</DEFAULT></MBUSMANUFACTURER>\n"
      "<MBUSMANUFACTURER NAME=\"Own\"><MBUSDEVICES><MBUSDEVICE NAME=\"D\"><DEFAULT>1</DEFAULT>"
      "<MBUSTELEGRAMS><MBUSTELEGRAM NAME=\"T\"><PAGE>1</PAGE><MBUSVALUES><MBUSVALUE NAME=\"v\"/></MBUSVALUES>"
      "</MBUSTELEGRAM><MBUSTELEGRAM NAME=\"T\"><PAGE>2</PAGE><MBUSVALUES><MBUSVALUE NAME=\"w\"/>"
      "</MBUSVALUES></MBUSTELEGRAM></MBUSTELEGRAMS>"
      "</MBUSDEVICE></MBUSDEVICES></MBUSMANUFACTURER>\n"));
  // Leaves out manufacturers whose DEFAULT is 1. Device D has the same flag but is written, as the
  // filter stops at the top level.
  c.setWithDefault(false);
  std::string text;
  ASSERT_TRUE(zel::CXmlTreeBuilder(&c, "1.0").WriteDataString(text, "MBUSMANUFACTURERS"));
  EXPECT_EQ(text.find("Shipped"), std::string::npos);
  EXPECT_NE(text.find("<MBUSDEVICE NAME=\"D\">"), std::string::npos);
  EXPECT_NE(text.find("<PAGE>1</PAGE>"), std::string::npos);
  // The second "T" is dropped whole: neither its PAGE replaces the first one's, nor is its value
  // "w" added to the first one's values.
  EXPECT_EQ(text.find("<PAGE>2</PAGE>"), std::string::npos);
  EXPECT_NE(text.find("<MBUSVALUE NAME=\"v\">"), std::string::npos);
  EXPECT_EQ(text.find("NAME=\"w\""), std::string::npos);  // the repeated telegram's content
}

namespace {
// A line of a part file at a depth.
std::string L(int depth, const std::string& text) {
  // Depth 2 gives two tabs, the text and a line break. The depth must not be negative, as the cast
  // would turn it into a huge length.
  return std::string(static_cast<std::size_t>(depth), '\t') + text + "\n";
}
}  // namespace

TEST(PresettoMBus, TheRootWritesEveryLevelLineByLine) {
  const std::string base = TestDir();
  Made<CConfigManager> root;
  ComPtr<IZelMBusManufacturerCollection> makers;
  ASSERT_EQ(root->get_MBusManufacturers(&makers), S_OK);
  ComPtr<IZelMBusManufacturer> shipped, own;
  ASSERT_EQ(makers->NewItem(Bstr("Shipped"), &shipped), S_OK);
  shipped->put_Default(Flag(true));
  ASSERT_EQ(makers->NewItem(Bstr("Own"), &own), S_OK);
  // The ampersand must come out as &amp; in the file.
  own->put_Company(Bstr("H & S"));
  ComPtr<IZelMBusDeviceCollection> devices;
  own->get_MBusDevices(&devices);
  ComPtr<IZelMBusDevice> device;
  ASSERT_EQ(devices->NewItem(Bstr("D"), &device), S_OK);
  // The flag sits on a device below a manufacturer without it, to tell the two levels apart when
  // the list is flushed.
  device->put_Default(Flag(true));
  device->put_Medium(Variant(static_cast<LONG>(4)));
  ComPtr<IZelMBusTelegramCollection> telegrams;
  device->get_MBusTelegrams(&telegrams);
  ComPtr<IZelMBusTelegram> telegram;
  ASSERT_EQ(telegrams->NewItem(Bstr("T"), &telegram), S_OK);
  telegram->put_Address(Variant(static_cast<LONG>(5)));
  ComPtr<IZelMBusValueCollection> values;
  telegram->get_MBusValues(&values);
  ComPtr<IZelMBusValue> value;
  ASSERT_EQ(values->NewItem(Bstr("V"), &value), S_OK);
  value->put_Type(Bstr("Energy"));
  value->put_Unit(Bstr("kWh"));

  // A company that was never put and an empty device list are still written, as an empty element
  // and as a pair of tags on two lines.
  const std::string shippedLines = L(1, "<MBUSMANUFACTURER NAME=\"Shipped\">") + L(2, "<DEFAULT>1</DEFAULT>") +
                                   L(2, "<COMPANY></COMPANY>") + L(2, "<MBUSDEVICES>") + L(2, "</MBUSDEVICES>") +
                                   L(1, "</MBUSMANUFACTURER>");
  // Fields nobody put keep their place as empty elements, except POS_OF_ID, which is written as 0.
  // The order of the elements is part of the check.
  const std::string ownLines =
      L(1, "<MBUSMANUFACTURER NAME=\"Own\">") + L(2, "<DEFAULT>0</DEFAULT>") + L(2, "<COMPANY>H &amp; S</COMPANY>") +
      L(2, "<MBUSDEVICES>") + L(3, "<MBUSDEVICE NAME=\"D\">") + L(4, "<DEFAULT>1</DEFAULT>") +
      L(4, "<DESCRIPTION></DESCRIPTION>") + L(4, "<MEDIUM>4</MEDIUM>") + L(4, "<VERSION></VERSION>") +
      L(4, "<BAUDRATES></BAUDRATES>") + L(4, "<MBUSTELEGRAMS>") + L(5, "<MBUSTELEGRAM NAME=\"T\">") +
      L(6, "<PAGE></PAGE>") + L(6, "<ADDRESS>5</ADDRESS>") + L(6, "<POS_OF_ID>0</POS_OF_ID>") + L(6, "<MBUSVALUES>") +
      L(7, "<MBUSVALUE NAME=\"V\">") + L(8, "<TYPE>Energy</TYPE>") + L(8, "<UNIT>kWh</UNIT>") +
      L(8, "<DESCRIPTION></DESCRIPTION>") + L(7, "</MBUSVALUE>") + L(6, "</MBUSVALUES>") + L(5, "</MBUSTELEGRAM>") +
      L(4, "</MBUSTELEGRAMS>") + L(3, "</MBUSDEVICE>") + L(2, "</MBUSDEVICES>") + L(1, "</MBUSMANUFACTURER>");
  Variant done;
  // Save on the root takes a folder and a part name and writes that part as a .cfg file, shipped
  // entries included. The list's own Flush below rewrites the same file without them.
  ASSERT_EQ(root->Save(Bstr(base), Bstr("MBusManufacturers"), &done), S_OK);
  ASSERT_TRUE(IsTrue(done));
  EXPECT_EQ(ReadFile(base + "/MBusManufacturers.cfg"), Part("MBUSMANUFACTURERS", shippedLines + ownLines));
  // Only manufacturers are filtered: the shipped device stays.
  ASSERT_EQ(makers->Flush(&done), S_OK);
  EXPECT_EQ(ReadFile(base + "/MBusManufacturers.cfg"), Part("MBUSMANUFACTURERS", ownLines));
}
