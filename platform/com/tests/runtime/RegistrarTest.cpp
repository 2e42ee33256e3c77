// The registrar's keys for a class and a type library.
#include <gtest/gtest.h>

#include "RuntimeSupport.h"
#include "com/registrar.h"

namespace {

using registry::Hive;
using registry::Registry;

// The two ids differ in their first byte alone, 0A against 1A, so a class id written where the
// library id belongs, or the reverse, shows up as a mismatch. The text form splits the last eight
// bytes two and six: 82 93 A4 ... F9 becomes 8293-A4B5C6D7E8F9.
constexpr CLSID kClsid{0x0A1B2C3D, 0x4E5F, 0x4061, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
constexpr GUID kLibid{0x1A1B2C3D, 0x4E5F, 0x4061, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
const char* const kKey = "CLSID\\{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}";
const char* const kPath = "/opt/halvemark/libpresetto.so";

// Each call builds a new description, so a test can change its own copy. viText and threadingModel
// keep their defaults here; the first test expects these to give the class text and "Apartment".
com::ClassRegistration ConfigManager() {
  return {.clsid = kClsid,
          .progId = "Presetto.ConfigManager.1",
          .viProgId = "Presetto.ConfigManager",
          .text = "ConfigManager Class",
          .libid = kLibid};
}

// An empty name reads the key's default value. Every result but ERROR_SUCCESS becomes "<missing>",
// so an absent key and an absent value look alike, while a stored empty string comes back as "".
std::string Read(const std::string& key, const std::string& name = "") {
  std::string text;
  if (Registry::Default().GetString(Hive::ClassesRoot, key, name, text) != registry::ERROR_SUCCESS)
    return "<missing>";
  return text;
}

// Runs in the registry the environment already names and leaves its keys there. Tests that compare
// whole dumps open a ScopedRegistry first, so these keys cannot disturb them.
TEST(Registrar, WritesEveryKeyOfAClass) {
  ASSERT_EQ(com::RegisterClassKeys(ConfigManager(), kPath), S_OK);
  const std::string k = kKey;
  struct Row {
    std::string key, name, expected;
  } rows[] = {
      {"Presetto.ConfigManager.1", "", "ConfigManager Class"},
      {"Presetto.ConfigManager.1\\CLSID", "", "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"},
      {"Presetto.ConfigManager", "", "ConfigManager Class"},
      {"Presetto.ConfigManager\\CLSID", "", "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"},
      {"Presetto.ConfigManager\\CurVer", "", "Presetto.ConfigManager.1"},
      {k, "", "ConfigManager Class"},
      {k + "\\ProgID", "", "Presetto.ConfigManager.1"},
      {k + "\\VersionIndependentProgID", "", "Presetto.ConfigManager"},
      {k + "\\InprocServer32", "", kPath},
      {k + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {k + "\\TypeLib", "", "{1A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"},
  };
  for (const Row& r : rows) EXPECT_EQ(Read(r.key, r.name), r.expected) << r.key << " " << r.name;
  // Only the key's presence is checked, not a value.
  EXPECT_TRUE(Registry::Default().KeyExists(Hive::ClassesRoot, k + "\\Programmable"));
  // Class ids are found whatever the case of the key.
  EXPECT_EQ(Read("clsid\\{0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f9}\\progid"), "Presetto.ConfigManager.1");
}

TEST(Registrar, OptionalFieldsAndVersionIndependentText) {
  hmtest::ScopedRegistry fresh("optional-fields");
  com::ClassRegistration reg = ConfigManager();
  reg.viText = "QUADREL.Project";  // a class whose VI ProgID carries itself as its text
  // A null model leaves the value out altogether, and GUID_NULL below does the same for the
  // TypeLib subkey.
  reg.threadingModel = nullptr;
  reg.libid = GUID_NULL;
  ASSERT_EQ(com::RegisterClassKeys(reg, kPath), S_OK);
  EXPECT_EQ(Read("Presetto.ConfigManager"), "QUADREL.Project");
  EXPECT_EQ(Read(std::string(kKey) + "\\InprocServer32", "ThreadingModel"), "<missing>");
  EXPECT_FALSE(Registry::Default().KeyExists(Hive::ClassesRoot, std::string(kKey) + "\\TypeLib"));
}

TEST(Registrar, RegisteringReplacesTheClassKey) {
  hmtest::ScopedRegistry fresh("replace-class");
  // Planted before registering: it survives if the class key is merely written over, and vanishes
  // only if the old key is removed with its subkeys.
  ASSERT_EQ(Registry::Default().SetString(Hive::ClassesRoot, std::string(kKey) + "\\Stale", "", "x"),
            registry::ERROR_SUCCESS);
  ASSERT_EQ(com::RegisterClassKeys(ConfigManager(), kPath), S_OK);
  hmtest::RegistryDump once = hmtest::DumpClassesRoot();
  EXPECT_FALSE(Registry::Default().KeyExists(Hive::ClassesRoot, std::string(kKey) + "\\Stale"));
  ASSERT_EQ(com::RegisterClassKeys(ConfigManager(), kPath), S_OK);
  EXPECT_EQ(hmtest::DumpClassesRoot(), once);
}

TEST(Registrar, UnregisterRemovesTheClassKeysButNotClsid) {
  hmtest::ScopedRegistry fresh("unregister-class");
  // An unrelated class id makes CLSID exist before the first dump. Otherwise the CLSID key that
  // unregistering leaves behind would make the dumps differ.
  ASSERT_EQ(Registry::Default().CreateKey(Hive::ClassesRoot, "CLSID\\{00000000-0000-0000-0000-000000000001}"),
            registry::ERROR_SUCCESS);
  hmtest::RegistryDump before = hmtest::DumpClassesRoot();
  ASSERT_EQ(com::RegisterClassKeys(ConfigManager(), kPath), S_OK);
  ASSERT_EQ(com::UnregisterClassKeys(ConfigManager()), S_OK);
  EXPECT_EQ(hmtest::DumpClassesRoot(), before);
  // Nothing registered: still S_OK, and CLSID stays even when empty.
  ASSERT_EQ(com::UnregisterClassKeys(ConfigManager()), S_OK);
  // With the unrelated id gone, the next round leaves CLSID without subkeys, which shows that an
  // empty parent is kept too.
  Registry::Default().DeleteKey(Hive::ClassesRoot, "CLSID\\{00000000-0000-0000-0000-000000000001}");
  ASSERT_EQ(com::RegisterClassKeys(ConfigManager(), kPath), S_OK);
  ASSERT_EQ(com::UnregisterClassKeys(ConfigManager()), S_OK);
  EXPECT_TRUE(Registry::Default().KeyExists(Hive::ClassesRoot, "CLSID"));
}

TEST(Registrar, TypeLibraryKeys) {
  com::TypeLibRegistration lib{kLibid, "PRESETTOLib", "Presetto 1.0 Typbibliothek"};
  ASSERT_EQ(com::RegisterTypeLibKeys(lib, kPath), S_OK);
  const std::string k = "TypeLib\\{1A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}\\1.0";
  EXPECT_EQ(Read(k), "Presetto 1.0 Typbibliothek");
  EXPECT_EQ(Read(k + "\\0\\linux"), kPath);
  EXPECT_EQ(Read(k + "\\FLAGS"), "0");
  // The folder part of kPath, without the file name.
  EXPECT_EQ(Read(k + "\\HELPDIR"), "/opt/halvemark");
  ASSERT_EQ(com::UnregisterTypeLibKeys(lib), S_OK);
  // Tests the library's own key, one level above 1.0, so removing just the version would not pass.
  EXPECT_FALSE(Registry::Default().KeyExists(Hive::ClassesRoot, "TypeLib\\{1A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
}

// A server's registration is one transaction: another program sees none of
// it while it runs; a failure ends it, and what was written before stays.
TEST(Registrar, AServersRegistrationIsOneTransaction) {
  hmtest::ScopedRegistry fresh("one-transaction");
  // A second Registry on the same database plays the other program. It must be made after the
  // ScopedRegistry, whose path it takes.
  Registry other(Registry::Default().path());
  com::ClassRegistration second = ConfigManager();
  // Data1 goes from 0A1B2C3D to 0A1B2C3E, giving the failing class a key of its own, so its
  // failure cannot touch the first class's keys.
  second.clsid.Data1 += 1;
  const std::string tooLong(300, 'x');
  second.progId = tooLong.c_str();
  // The last call's result is returned from the lambda and comes back as h. The 300-character
  // ProgID makes that call fail after two registrations have succeeded.
  const HRESULT h = com::InOneTransaction([&] {
    EXPECT_EQ(com::RegisterClassKeys(ConfigManager(), kPath), S_OK);
    // The default registry reads its own pending writes, while the other one does not see the key
    // yet.
    EXPECT_EQ(Read(std::string(kKey) + "\\InprocServer32"), kPath);
    EXPECT_FALSE(other.KeyExists(Hive::ClassesRoot, kKey));
    EXPECT_EQ(com::RegisterTypeLibKeys({kLibid, "L", "L"}, kPath), S_OK);
    return com::RegisterClassKeys(second, kPath);
  });
  EXPECT_EQ(h, SELFREG_E_CLASS);
  std::string path;
  EXPECT_EQ(other.GetString(Hive::ClassesRoot, std::string(kKey) + "\\InprocServer32", "", path), registry::ERROR_SUCCESS);
  EXPECT_EQ(path, kPath);
  EXPECT_TRUE(other.KeyExists(Hive::ClassesRoot, "TypeLib\\{1A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}\\1.0"));
  EXPECT_FALSE(other.KeyExists(Hive::ClassesRoot, tooLong));
}

TEST(Registrar, UnwritableRegistryGivesSelfregErrors) {
  std::string dir = testsupport::MakeTestDir("unwritable");
  // A folder where the database file should be: the registry cannot open it.
  setenv("HALVEMARK_REGISTRY", dir.c_str(), 1);
  // EXPECT rather than ASSERT, because an ASSERT that failed would leave the test before the
  // variable is set back, and later tests would inherit the unusable path.
  EXPECT_EQ(com::RegisterClassKeys(ConfigManager(), kPath), SELFREG_E_CLASS);
  EXPECT_EQ(com::RegisterTypeLibKeys({kLibid, "L", "L"}, kPath), SELFREG_E_TYPELIB);
  setenv("HALVEMARK_REGISTRY", testsupport::RegistryPath().c_str(), 1);
}

}  // namespace
