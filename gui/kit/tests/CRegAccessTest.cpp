// Profile access of the program's dialogs: the key it works on, typed
// reads with defaults, string lists as stored, deleting, and reads that
// leave the registry as it was.
#include <gtest/gtest.h>

#include "corelet/CSortStringArray.h"
#include "registry/registry.h"
#include "guikit/CRegAccess.h"

using guikit::CRegAccess;

namespace {

using registry::Hive;

// The registry that CRegAccess writes to, read here directly so that keys and stored bytes are
// checked apart from its own read methods. It is shared by the tests, so each of them works on
// section names of its own.
registry::Registry& Reg() { return registry::Registry::Default(); }

TEST(RegAccess, WorksOnTheProgramsOwnKey) {
  CRegAccess reg;
  EXPECT_EQ(reg.KeyPath("MainFrame"), "Software\\Halvemark\\Merulin\\MainFrame");
  CRegAccess other("Halvemark", "Kontakta");
  EXPECT_EQ(other.KeyPath("X"), "Software\\Halvemark\\Kontakta\\X");
  ASSERT_TRUE(reg.WriteProfileInt("RegAccessKey", "Width", 640));
  std::uint32_t width = 0;
  // The path is spelled out instead of taken from KeyPath, so a wrong path there cannot hide
  // itself.
  EXPECT_EQ(Reg().GetDword(Hive::CurrentUser, "Software\\Halvemark\\Merulin\\RegAccessKey", "Width", width),
            registry::ERROR_SUCCESS);
  EXPECT_EQ(width, 640u);
}

TEST(RegAccess, ReadsGiveDefaultsAndCreateNoKey) {
  CRegAccess reg;
  // Starts with an entry, so that a failed read which cleared the list would show.
  std::vector<std::string> list{"untouched"};
  EXPECT_EQ(reg.GetProfileInt("NeverWritten", "Count", -7), -7);
  EXPECT_EQ(reg.GetProfileString("NeverWritten", "Name", "dflt"), "dflt");
  EXPECT_FALSE(reg.GetProfileStringArray("NeverWritten", "List", list));
  EXPECT_EQ(list, std::vector<std::string>{"untouched"});
  // Checked after the three reads, since any of them could have created the key on opening it.
  EXPECT_FALSE(Reg().KeyExists(Hive::CurrentUser, reg.KeyPath("NeverWritten")));
}

TEST(RegAccess, ValuesRoundTripAndKindsAreKeptApart) {
  CRegAccess reg;
  // The number is stored as an unsigned 32-bit value, so -3 has to survive the way there and back
  // with its sign.
  ASSERT_TRUE(reg.WriteProfileInt("RegAccessKinds", "Number", -3));
  ASSERT_TRUE(reg.WriteProfileString("RegAccessKinds", "Text", "Grün, 1.5"));
  EXPECT_EQ(reg.GetProfileInt("RegAccessKinds", "Number", 0), -3);
  EXPECT_EQ(reg.GetProfileString("RegAccessKinds", "Text", ""), "Grün, 1.5");
  // A text read as a list is of the wrong kind: false, the array as it was.
  std::vector<std::string> list{"kept"};
  EXPECT_FALSE(reg.GetProfileStringArray("RegAccessKinds", "Text", list));
  EXPECT_EQ(list, std::vector<std::string>{"kept"});
  // A text is not converted to a number: the default 11 comes back.
  EXPECT_EQ(reg.GetProfileInt("RegAccessKinds", "Text", 11), 11);
}

TEST(RegAccess, StringListsAsStored) {
  struct Case {
    std::vector<std::string> written;
    std::vector<std::uint8_t> stored;
    std::vector<std::string> read;
  } cases[] = {
      {{"ab", "c"}, {'a', 'b', 0, 'c', 0, 0}, {"ab", "c"}},
      {{}, {0}, {}},
      // An empty string ends the list when it is read back.
      {{"x", "", "y"}, {'x', 0, 0, 'y', 0, 0}, {"x"}},
  };
  CRegAccess reg;
  for (const Case& c : cases) {
    ASSERT_TRUE(reg.WriteProfileStringArray("RegAccessLists", "L", c.written));
    registry::Value v;
    ASSERT_EQ(Reg().GetValue(Hive::CurrentUser, reg.KeyPath("RegAccessLists"), "L", v), registry::ERROR_SUCCESS);
    EXPECT_EQ(v.type, registry::REG_MULTI_SZ);
    EXPECT_EQ(v.data, c.stored);
    // The old entry must be gone afterwards: reading replaces the list and does not append to it.
    std::vector<std::string> read{"old"};
    ASSERT_TRUE(reg.GetProfileStringArray("RegAccessLists", "L", read));
    EXPECT_EQ(read, c.read);
  }
  // The text-key array keeps its joined entries.
  zel::CSortStringArray keyed, back;
  keyed.AddTextKey("Deutschland", "GERMANY");
  keyed.Add("plain");
  ASSERT_TRUE(reg.WriteProfileStringArray("RegAccessLists", "K", keyed));
  back.Add("old");
  ASSERT_TRUE(reg.GetProfileStringArray("RegAccessLists", "K", back));
  // Two entries and not three: "old" was replaced here as well.
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back.GetKeyOf("Deutschland"), "GERMANY");
  EXPECT_EQ(back.GetAt(1), "plain");
}

// A null text deletes the one value and leaves its neighbour B. A null name deletes the section's
// key with what is left in it, but not the program's key above.
TEST(RegAccess, NullNamesDelete) {
  CRegAccess reg;
  ASSERT_TRUE(reg.WriteProfileString("RegAccessDel", "A", "1"));
  ASSERT_TRUE(reg.WriteProfileString("RegAccessDel", "B", "2"));
  EXPECT_TRUE(reg.WriteProfileString("RegAccessDel", "A", nullptr));
  EXPECT_EQ(reg.GetProfileString("RegAccessDel", "A", "gone"), "gone");
  EXPECT_EQ(reg.GetProfileString("RegAccessDel", "B", ""), "2");
  EXPECT_TRUE(reg.WriteProfileString("RegAccessDel", nullptr, nullptr));
  EXPECT_FALSE(Reg().KeyExists(Hive::CurrentUser, reg.KeyPath("RegAccessDel")));
  EXPECT_TRUE(Reg().KeyExists(Hive::CurrentUser, "Software\\Halvemark\\Merulin"));
}

}  // namespace
