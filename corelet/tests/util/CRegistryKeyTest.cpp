/*
 * Stores values through one key object and reads them back through another, which shows that the
 * data belongs to the key's path and hive, not to the object. Relative names are joined to a base
 * key set by a static call. That base is shared by later key objects, so the test that sets it
 * puts it back to empty at its end.
 */
#include "corelet/CRegistryKey.h"

#include <gtest/gtest.h>

using zel::CRegistryKey;

namespace {

TEST(CoreletCRegistryKey, SetGetAndMissing) {
  CRegistryKey key("SOFTWARE\\Halvemark\\Merulin\\UserSettings");
  // Neither start value is one that is stored below, so the checks after the failed reads prove
  // that a miss leaves the output as it was.
  std::string text = "unchanged";
  int number = -5;
  EXPECT_FALSE(key.exists());
  EXPECT_FALSE(key.get("SimCountry", text));
  EXPECT_FALSE(key.get("FreshetInterval", number));
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(number, -5);

  EXPECT_TRUE(key.set("SimCountry", "Österreich"));
  EXPECT_TRUE(key.set("FreshetInterval", 30));
  EXPECT_TRUE(key.set("Offset", -2));
  EXPECT_TRUE(key.exists());

  CRegistryKey again("software\\halvemark\\merulin\\usersettings");  // any case
  EXPECT_TRUE(again.get("SimCountry", text));
  EXPECT_EQ(text, "Österreich");
  EXPECT_TRUE(again.get("FreshetInterval", number));
  EXPECT_EQ(number, 30);
  long offset = 0;
  EXPECT_TRUE(again.get("Offset", offset));
  EXPECT_EQ(offset, -2);

  // A value of the other type counts as missing.
  EXPECT_FALSE(again.get("SimCountry", number));
  EXPECT_FALSE(again.get("FreshetInterval", text));

  EXPECT_TRUE(again.remove("SimCountry"));
  EXPECT_FALSE(key.get("SimCountry", text));
  EXPECT_TRUE(again.remove("SimCountry"));  // already gone
}

TEST(CoreletCRegistryKey, RelativeNamesLieBelowTheProgramKey) {
  CRegistryKey::SetBaseKey("Software\\HALVEMARK\\Xq");
  EXPECT_EQ(CRegistryKey("Monitoring").path(), "Software\\HALVEMARK\\Xq\\Monitoring");
  EXPECT_EQ(CRegistryKey("SOFTWARE\\Other").path(), "SOFTWARE\\Other");
  EXPECT_EQ(CRegistryKey::FullPath("Monitoring").path(), "Monitoring");

  // Written by its full path and read by its relative name: both must reach the same key.
  CRegistryKey::FullPath("Software\\HALVEMARK\\Xq\\Monitoring").set("WindowName", "Vigilo");
  std::string name;
  EXPECT_TRUE(CRegistryKey("Monitoring").get("WindowName", name));
  EXPECT_EQ(name, "Vigilo");

  CRegistryKey::SetBaseKey("");
  EXPECT_EQ(CRegistryKey("Monitoring").path(), "Monitoring");
}

TEST(CoreletCRegistryKey, OtherHive) {
  CRegistryKey machine("SOFTWARE\\Halvemark", registry::Hive::LocalMachine);
  EXPECT_TRUE(machine.set("Path", "/opt"));
  std::string text;
  // The same path in the default hive must not see the machine's value.
  EXPECT_FALSE(CRegistryKey("SOFTWARE\\Halvemark").get("Path", text));
  EXPECT_TRUE(machine.get("Path", text));
  EXPECT_EQ(text, "/opt");
}

}  // namespace
