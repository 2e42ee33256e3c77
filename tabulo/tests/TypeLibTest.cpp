// The type library as hosts see it: the control's members and events by
// name and dispatch id, the interface and class ids, the enumerations.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tabulo.h"

namespace {

std::map<std::string, DISPID> Members(const com::DispTable& table) {
  std::map<std::string, DISPID> out;
  // A name that occurs twice fills one entry, and the later id wins. The size checks in the tests
  // therefore count distinct names.
  for (std::uint16_t i = 0; i < table.count; ++i) out[table.members[i].name] = table.members[i].dispid;
  return out;
}

TEST(TabuloTypeLib, ControlInterfaceHasItsFortySevenMembers) {
  const auto members = Members(_DTabuloServer::dispTable);
  EXPECT_EQ(members.size(), 47u);
  // A sample, not the whole table. Hosts that bind early call by these numbers, so a changed id
  // breaks them even if the name stays. -552 is Automation's standard id for AboutBox.
  const std::pair<const char*, DISPID> expected[] = {
      {"GSType", 1},          {"EditRow", 2},        {"HScrollBar", 0x11},
      {"ColumnCount", 0x12},  {"SelectedRows", 0x14}, {"SelectedRowCount", 0x15},
      {"AddColumn", 0x16},    {"InsertRow", 0x19},   {"SetSelectedRow", 0x20},
      {"GetRowWithId", 0x25}, {"ExportExcel", 0x26}, {"CopyToClipboard", 0x27},
      {"SetLocaleID", 0x2e},  {"AboutBox", -552}};
  for (const auto& [name, dispid] : expected) {
    // Stops the test at a missing name, since at() would throw on it.
    ASSERT_TRUE(members.count(name)) << name;
    EXPECT_EQ(members.at(name), dispid) << name;
  }
}

TEST(TabuloTypeLib, EventsAndObjects) {
  const auto events = Members(_DTabuloEventsSink::dispTable);
  EXPECT_EQ(events.size(), 24u);
  // A missing event makes at() throw, which GoogleTest reports as a failure of this test.
  EXPECT_EQ(events.at("ItemDblClick"), 1);
  EXPECT_EQ(events.at("HtmlHelp"), 11);
  EXPECT_EQ(events.at("SelectionChanged"), 15);
  EXPECT_EQ(events.at("ButtonPressed"), 24);
  EXPECT_EQ(Members(ITabuColumn::dispTable).size(), 21u);
  EXPECT_EQ(Members(ITabuRow::dispTable).size(), 6u);

  // Compared as text, with braces and capital letters. Hosts find the library, the interfaces and
  // the class by these ids, so they must stay as they are.
  EXPECT_EQ(com::GuidToString(LIBID_TABULOLib), "{E5561B28-9EF2-4293-B049-B21D2C82ABA0}");
  EXPECT_EQ(com::GuidToString(DIID__DTabulo), "{DEF65818-7BA2-4C5E-985B-6B9405C79905}");
  EXPECT_EQ(com::GuidToString(DIID__DTabuloEvents), "{8FC199EA-B6E1-4229-8B24-8AE7B002B0A2}");
  EXPECT_EQ(com::GuidToString(Tabulo::clsid), "{B09527D1-C009-4C90-8058-6397333750C9}");
}

TEST(TabuloTypeLib, Enumerations) {
  // Hosts use the bare numbers, so renumbering would change the meaning of their calls.
  EXPECT_EQ(DataType_StrictOption, 4096);
  EXPECT_EQ(DataType_Time, 8192);
  EXPECT_EQ(ColumnType_Button, 512);
  // 0 is a real colour, ALICEBLUE, so "none" needs a value outside the list; a colour variable set
  // to zero does not mean NoColor.
  EXPECT_EQ(NoColor, -1);
  EXPECT_EQ(Color_ALICEBLUE, 0);
  EXPECT_EQ(Color_GRAY, 53);
  EXPECT_EQ(Color_YELLOWGREEN, 146);
  EXPECT_EQ(Palette_NONE, -1);
  EXPECT_EQ(Palette_ACAD, 1);
}

}  // namespace
