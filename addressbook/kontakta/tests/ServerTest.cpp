// The server library as its clients see it: regsvr writes and removes the
// keys of the nine classes and the type library; the manager is created by
// its ProgID through the class registry.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "com/oleauto.h"
#include "kontakta.h"
#include "registry/registry.h"
#include "testsupport/Environment.h"
#include "testsupport/Regsvr.h"

namespace {

using registry::Hive;

std::string ServerPath() { return HM_KONTAKTA_PATH; }

int Regsvr(const std::vector<std::string>& args) { return testsupport::RunRegsvr(args, HM_TEST_BINARY_DIR); }
std::string Braced(const GUID& g) { return com::GuidToString(g); }

std::string Value(const std::string& key, const std::string& name = "") {
  std::vector<registry::NamedValue> values;
  registry::Registry::Default().EnumValues(Hive::ClassesRoot, key, values);
  for (const registry::NamedValue& v : values)
    if (v.name == name) return v.value.text;
  return "<none>";
}

struct ClassRow {
  const char* coclass;
  CLSID clsid;
};
// The name in each row is the stem of the expected texts: "Person" stands for "Person Class",
// "Kontakta.Person.1" and "Kontakta.Person".
const ClassRow kClasses[] = {
    {"AddressManager", AddressManager::clsid},
    {"Person", Person::clsid},
    {"PersonCollection", PersonCollection::clsid},
    {"Address", Address::clsid},
    {"AddressCollection", AddressCollection::clsid},
    {"Telecommunication", Telecommunication::clsid},
    {"TelecommunicationCollection", TelecommunicationCollection::clsid},
    {"ContactCollection", ContactCollection::clsid},
    {"Contact", Contact::clsid},
};

TEST(KontaktaServer, RegsvrWritesAndRemovesTheNineClasses) {
  ASSERT_EQ(Regsvr({ServerPath()}), 0);
  std::vector<std::string> ids;
  // Read while the server is registered; the size is compared after the loop.
  registry::Registry::Default().EnumSubkeys(Hive::ClassesRoot, "CLSID", ids);
  for (const ClassRow& row : kClasses) {
    // The checks in the loop don't stop at a failure, so the trace tells which class each one
    // belongs to.
    SCOPED_TRACE(row.coclass);
    const std::string key = "CLSID\\" + Braced(row.clsid);
    const std::string progId = std::string("Kontakta.") + row.coclass;
    EXPECT_EQ(Value(key), std::string(row.coclass) + " Class");
    EXPECT_EQ(Value(key + "\\ProgID"), progId + ".1");
    EXPECT_EQ(Value(key + "\\VersionIndependentProgID"), progId);
    EXPECT_EQ(Value(key + "\\InprocServer32"), ServerPath());
    EXPECT_EQ(Value(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Value(key + "\\TypeLib"), "{0E423CA7-DCC2-4FF9-9E0B-658C7B31D3BB}");
    // The way back, from the versioned ProgID to the class id; the keys above lead from the class
    // id to the ProgID.
    EXPECT_EQ(Value(progId + ".1\\CLSID"), Braced(row.clsid));
    EXPECT_EQ(Value(progId + "\\CurVer"), progId + ".1");
  }
  // The loop finds missing classes only. The exact count also fails on an extra one, so it needs a
  // registry without other CLSID subkeys.
  EXPECT_EQ(ids.size(), std::size(kClasses));
  EXPECT_EQ(Value("TypeLib\\{0E423CA7-DCC2-4FF9-9E0B-658C7B31D3BB}\\1.0"), "Kontakta 1.0 Typbibliothek");

  ASSERT_EQ(Regsvr({"-u", ServerPath()}), 0);
  for (const ClassRow& row : kClasses) {
    auto& reg = registry::Registry::Default();
    EXPECT_FALSE(reg.KeyExists(Hive::ClassesRoot, "CLSID\\" + Braced(row.clsid))) << row.coclass;
    EXPECT_FALSE(reg.KeyExists(Hive::ClassesRoot, std::string("Kontakta.") + row.coclass)) << row.coclass;
  }
  EXPECT_FALSE(registry::Registry::Default().KeyExists(Hive::ClassesRoot,
                                                       "TypeLib\\{0E423CA7-DCC2-4FF9-9E0B-658C7B31D3BB}"));
}

// A host creates the manager by its ProgID, opens a folder's book and
// reads the person it made back after a second manager opened the book.
TEST(KontaktaServer, ManagerCreatedByProgIdOpensAndSavesABook) {
  // Registers again for itself, because the test above ends with the server removed.
  ASSERT_EQ(Regsvr({ServerPath()}), 0);
  const std::string dir = testsupport::CurrentTestDir();
  CLSID clsid{};
  ASSERT_EQ(com::ClsidFromProgId("Kontakta.AddressManager.1", clsid), S_OK);
  auto create = [&] {
    com::ComPtr<IZelAddressManager> manager;
    // An ASSERT can't stand here, since it returns without a value and the lambda returns a
    // pointer. A failed creation is recorded and the pointer handed on for the caller to check.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, 1, IZelAddressManager::iid, reinterpret_cast<void**>(&manager)),
              S_OK);
    return manager;
  };
  com::ComPtr<IZelAddressManager> first = create();
  ASSERT_TRUE(first);
  com::Variant done;
  ASSERT_EQ(first->Open(com::Bstr(dir).get(), &done), S_OK);
  // The type comes first because lVal holds the result only in a VT_I4 variant.
  EXPECT_EQ(done.vt, VT_I4);
  EXPECT_EQ(done.lVal, 1);
  com::ComPtr<IZelPerson> person;
  ASSERT_EQ(first->NewPerson(com::Bstr("Name=Anna").get(), &person), S_OK);
  ASSERT_EQ(first->Save(com::Bstr(dir).get(), &done), S_OK);
  EXPECT_EQ(done.lVal, 1);

  // Created after the save while the first manager is still held. Its count of 1 is the person
  // added through the first one, read from the same folder.
  com::ComPtr<IZelAddressManager> second = create();
  ASSERT_EQ(second->Open(com::Bstr(dir).get(), &done), S_OK);
  com::ComPtr<IZelPersonCollection> persons;
  ASSERT_EQ(second->get_Persons(&persons), S_OK);
  com::Variant count;
  ASSERT_EQ(persons->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
}

}  // namespace
