// The server library as its clients see it: regsvr writes and removes the
// one class's keys; the manager made by its ProgID opens and saves the
// cache file, refuses new persons, hands out the first person as the last
// selected one and no contact notes, and logs a person it cannot find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "com/oleauto.h"
#include "guikit/CRegAccess.h"
#include "postelle.h"
#include "registry/registry.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Regsvr.h"

using guikit::CRegAccess;

namespace {

using registry::Hive;

int Regsvr(const std::vector<std::string>& args) { return testsupport::RunRegsvr(args, HM_TEST_BINARY_DIR); }

std::string Value(const std::string& key, const std::string& name = "") {
  std::string out = "<none>";
  registry::Registry::Default().GetString(Hive::ClassesRoot, key, name, out);
  return out;
}

// Each test starts with the class registered and a fresh manager made from it, so the tests cover
// the way from the registry to the library as well as the object.
class PostelleServer : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    // Registration comes first because CoCreateInstance finds the library through the keys it
    // writes. The 1 asks for an in-process server. A failed assertion here skips the test's body,
    // but TearDown still runs.
    ASSERT_EQ(Regsvr({HM_POSTELLE_PATH}), 0);
    ASSERT_EQ(CoCreateInstance(OutlookManager::clsid, nullptr, 1, IZelAddressManager::iid,
                               reinterpret_cast<void**>(manager.GetAddressOf())),
              S_OK);
  }
  void TearDown() override {
    // The manager is released while COM is still initialised; letting the member's destructor do
    // it would call into the library after CoUninitialize.
    manager.reset();
    CoUninitialize();
  }
  com::ComPtr<IZelAddressManager> manager;
};

TEST_F(PostelleServer, RegsvrWritesAndRemovesTheOneClass) {
  const std::string key = "CLSID\\" + com::GuidToString(OutlookManager::clsid);
  EXPECT_EQ(com::GuidToString(OutlookManager::clsid), "{24B62CD4-E885-4C26-B90B-E32C7B8FB344}");
  EXPECT_EQ(Value(key), "OutlookManager Class");
  EXPECT_EQ(Value(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(Value("Postelle.OutlookManager.1\\CLSID"), com::GuidToString(OutlookManager::clsid));
  EXPECT_EQ(Value("Postelle.OutlookManager\\CurVer"), "Postelle.OutlookManager.1");
  EXPECT_EQ(Value(key + "\\TypeLib"), com::GuidToString(LIBID_POSTELLELib));
  // Only the root object can be created from outside, so a person has no ProgID of its own.
  EXPECT_EQ(Value("Postelle.Person.1\\CLSID"), "<none>");
  // Gives up the test's object before its class is unregistered. The removal must then take away
  // both the class key and the ProgID key.
  manager.reset();
  ASSERT_EQ(Regsvr({"-u", HM_POSTELLE_PATH}), 0);
  EXPECT_FALSE(registry::Registry::Default().KeyExists(Hive::ClassesRoot, key));
  EXPECT_FALSE(registry::Registry::Default().KeyExists(Hive::ClassesRoot, "Postelle.OutlookManager"));
}

TEST_F(PostelleServer, OpenMakesAnEmptyCacheAndNewPersonIsRefused) {
  // The capture has to stand before the calls whose log lines are looked up later.
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\PostelleServerTest", "PostelleServerTest");
  const std::string dir = testsupport::CurrentTestDir();
  com::Variant opened;
  ASSERT_EQ(manager->Open(com::Bstr(dir).get(), &opened), S_OK);
  EXPECT_EQ(opened.vt, VT_I4);
  EXPECT_EQ(opened.lVal, 1);
  EXPECT_NE(testsupport::ReadFile(dir + "/outlookcache.cfg").find("<PERSONS>"), std::string::npos);

  // The pointer starts as a non-null marker that is never dereferenced: the check for null passes
  // only if the method wrote to it. S_OK alone would not show that no person was made.
  IZelPerson* person = reinterpret_cast<IZelPerson*>(0x1);
  EXPECT_EQ(manager->NewPerson(com::Bstr("Name=Anna").get(), &person), S_OK);
  EXPECT_EQ(person, nullptr);
  EXPECT_TRUE(log.Has(zel::LEVEL_WARNING, "COutlookManager::NewPerson - currently not supported"));
  com::ComPtr<IZelPersonCollection> persons;
  ASSERT_EQ(manager->get_Persons(&persons), S_OK);
  IZelPerson* none = reinterpret_cast<IZelPerson*>(0x1);
  // An empty book answers the same way, with S_OK and a null person.
  EXPECT_EQ(persons->GetLastSelected(&none), S_OK);
  EXPECT_EQ(none, nullptr);
}

TEST_F(PostelleServer, ACacheGivesItsFirstPersonAsSelectedWithoutNotes) {
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\PostelleServerTest", "PostelleServerTest");
  const std::string dir = testsupport::CurrentTestDir();
  // A book written with contact notes: the cache skips them.
  ASSERT_TRUE(testsupport::WriteFile(dir + "/outlookcache.cfg",
                                     testsupport::ReadFile(std::string(BOOK_FIXTURES) + "/one_person.cfg")));
  com::Variant opened;
  ASSERT_EQ(manager->Open(com::Bstr(dir).get(), &opened), S_OK);
  EXPECT_EQ(opened.lVal, 1);
  com::ComPtr<IZelPersonCollection> persons;
  ASSERT_EQ(manager->get_Persons(&persons), S_OK);
  com::ComPtr<IZelPerson> first;
  // Nothing was selected before this call, so the person returned is simply the first of the file.
  ASSERT_EQ(persons->GetLastSelected(&first), S_OK);
  ASSERT_TRUE(first);
  // The caller owns the string handed out and frees it after the comparison.
  BSTR id = nullptr;
  first->get_PersonId(&id);
  EXPECT_EQ(com::BstrToUtf8(id), "P-1");
  SysFreeString(id);
  IZelContactCollection* notes = reinterpret_cast<IZelContactCollection*>(0x1);
  EXPECT_EQ(first->get_Contacts(&notes), S_OK);
  EXPECT_EQ(notes, nullptr);
  com::Variant saved;
  // Saving replaces the very file that was copied in, so the search below looks at what the
  // manager wrote and not at the fixture.
  ASSERT_EQ(manager->Save(com::Bstr(dir).get(), &saved), S_OK);
  EXPECT_EQ(saved.lVal, 1);
  EXPECT_EQ(testsupport::ReadFile(dir + "/outlookcache.cfg").find("CONTACTS"), std::string::npos);

  // A person no contact file holds: logged, and FALSE as always.
  CRegAccess settings("Halvemark", "Postelle");
  // Both settings are needed: ChosenLocation answers with the default folder while DefaultFolder
  // is not 0 or FolderId is empty.
  ASSERT_TRUE(settings.WriteProfileInt("InterfaceSettings", "DefaultFolder", 0));
  ASSERT_TRUE(settings.WriteProfileString("InterfaceSettings", "FolderId",
                                          (std::string(POSTELLE_FIXTURES) + "/twelve_items.vcf").c_str()));
  com::Variant shown;
  // The source opens, but none of its contacts has the id P-1. The call therefore ends at the
  // warning about the id, before an opener is asked for, and S_OK says nothing about whether a
  // file was shown.
  ASSERT_EQ(manager->OpenDetailWindow(first.get(), &shown), S_OK);
  EXPECT_EQ(shown.vt, VT_BOOL);
  EXPECT_EQ(shown.boolVal, VARIANT_FALSE);
  EXPECT_TRUE(log.Has(zel::LEVEL_WARNING, "COutlookManager::FindContact - no item for id P-1"));
}

}  // namespace
