// The address manager in process: opening and saving a folder's book, new
// persons from init strings, the window calls and the help event.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "CAddressManager.h"
#include "HelpRecorder.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "kontakta.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"

using namespace addressbook;
using com::Bstr;
using com::ComPtr;
using com::Variant;

namespace {

// Holds one reference to a manager with a book of its own for the length of a scope, so two of
// these in one test stand for two independent servers.
struct Manager {
  com::ComObject<CAddressManager>* object = nullptr;
  Manager() {
    EXPECT_EQ(com::ComObject<CAddressManager>::CreateInstance(&object), S_OK);
    object->AddRef();
  }
  ~Manager() { object->Release(); }
  CAddressManager* operator->() const { return object; }
};

// Reads any text property through a pointer to its getter. The getter hands over ownership of the
// BSTR, so it is freed once converted.
std::string Text(IZelPerson* person, HRESULT (IZelPerson::*get)(BSTR*)) {
  BSTR text = nullptr;
  EXPECT_EQ((person->*get)(&text), S_OK);
  std::string out = com::BstrToUtf8(text);
  SysFreeString(text);
  return out;
}

TEST(AddressManager, OpenOfAFolderWithoutBookWritesOneAndASecondOpenLoadsIt) {
  const std::string dir = testsupport::CurrentTestDir();
  Manager first;
  Variant opened;
  ASSERT_EQ(first->Open(Bstr(dir).get(), &opened), S_OK);
  EXPECT_EQ(opened.vt, VT_I4);
  EXPECT_EQ(opened.lVal, 1);
  const std::string file = dir + "/addressbook.cfg";
  // Nothing has been saved explicitly yet, so the file found here was written by Open itself.
  EXPECT_NE(testsupport::ReadFile(file).find("<PERSONS>"), std::string::npos);

  ComPtr<IZelPerson> anna;
  ASSERT_EQ(first->NewPerson(Bstr("Name=Anna").get(), &anna), S_OK);
  Variant saved;
  ASSERT_EQ(first->Save(Bstr(dir).get(), &saved), S_OK);
  EXPECT_EQ(saved.lVal, 1);

  Manager second;
  ASSERT_EQ(second->Open(Bstr(dir).get(), &opened), S_OK);
  EXPECT_EQ(opened.lVal, 1);
  ASSERT_EQ(second->Book().GetCount(), 1);
  // The id comes from the first manager's person and is looked up in the second's book, which
  // shows that ids, not only names, survive saving and loading.
  EXPECT_EQ(second->Book().Lookup(Text(anna.get(), &IZelPerson::get_PersonId))->GetName(), "Anna");

  // A folder that does not exist can be neither read nor written.
  ASSERT_EQ(second->Open(Bstr(dir + "/missing").get(), &opened), S_OK);
  // Failure is reported in the VARIANT as 0, while the call itself still returns S_OK; callers
  // have to look at both.
  EXPECT_EQ(opened.lVal, 0);
  ASSERT_EQ(second->Save(Bstr(dir + "/missing").get(), &saved), S_OK);
  EXPECT_EQ(saved.lVal, 0);
}

TEST(AddressManager, PersonsIsTheSameObjectOnEveryCall) {
  Manager manager;
  ComPtr<IZelPersonCollection> a, b;
  ASSERT_EQ(manager->get_Persons(&a), S_OK);
  ASSERT_EQ(manager->get_Persons(&b), S_OK);
  // Compares the interface pointers themselves, so an equal but newly made collection object would
  // fail.
  EXPECT_EQ(a.get(), b.get());
}

// Each init string with the fields it gives a new person: salutation,
// first name, last name, name, e-mail, company.
TEST(AddressManager, NewPersonSetsTheFieldsOfItsInitString) {
  struct Case {
    const char* init;
    std::vector<std::string> fields;
  };
  // The second row shows that keys ignore case and that blanks around keys and values are trimmed;
  // the third, that a trailing ";" is harmless and a comma does not separate. In the fourth
  // nothing is set: "FirstName=" and "Company" have one part, "LastName=a=b" has three, the empty
  // piece has none, and "=x" has two but an empty key that matches no field. Rows without an
  // Address show the default salutation "Herr".
  const Case cases[] = {
      {"", {"Herr", "", "", "", "", ""}},
      {" firstname = Anna ; LASTNAME=Muster ;email= a@b.de ", {"Herr", "Anna", "Muster", "", "a@b.de", ""}},
      {"Address=Frau;Name=Muster, Anna;Company=Bau AG;", {"Frau", "", "", "Muster, Anna", "", "Bau AG"}},
      {"FirstName=;LastName=a=b;Company;;=x", {"Herr", "", "", "", "", ""}},
      {"Name=One;name=Two", {"Herr", "", "", "Two", "", ""}},
      {"Unknown=x;EMail=e", {"Herr", "", "", "", "e", ""}},
  };
  // One manager serves all rows, so the book keeps growing and the ids can be compared across
  // rows.
  Manager manager;
  std::vector<std::string> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.init);
    ComPtr<IZelPerson> person;
    ASSERT_EQ(manager->NewPerson(Bstr(c.init).get(), &person), S_OK);
    // The getters stand in the order of the expected fields; a new column has to be added at the
    // same position in both.
    const std::vector<std::string> got = {
        Text(person.get(), &IZelPerson::get_Address), Text(person.get(), &IZelPerson::get_FirstName),
        Text(person.get(), &IZelPerson::get_LastName), Text(person.get(), &IZelPerson::get_Name),
        Text(person.get(), &IZelPerson::get_EMail),    Text(person.get(), &IZelPerson::get_Company)};
    EXPECT_EQ(got, c.fields);
    ids.push_back(Text(person.get(), &IZelPerson::get_PersonId));
    // Each call adds exactly one person, also for an empty or wholly ignored init string, and the
    // persons of earlier rows stay in the book after their pointers are released.
    EXPECT_EQ(manager->Book().GetCount(), static_cast<int>(ids.size()));
  }
  // std::unique finds only neighbouring duplicates, hence the sort; it returns the end when all
  // ids differ.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  // The remaining fields of the table.
  ComPtr<IZelPerson> p;
  ASSERT_EQ(manager->NewPerson(Bstr("MiddleName=m;NickName=n;Notes=o;JobTitle=j;Department=d;OfficeLocation=l").get(),
                               &p),
            S_OK);
  // Each field got a different letter and the getters are joined in the order of the init string,
  // so a missing or swapped field changes "mnojdl".
  EXPECT_EQ(Text(p.get(), &IZelPerson::get_MiddleName) + Text(p.get(), &IZelPerson::get_NickName) +
                Text(p.get(), &IZelPerson::get_Notes) + Text(p.get(), &IZelPerson::get_JobTitle) +
                Text(p.get(), &IZelPerson::get_Department) + Text(p.get(), &IZelPerson::get_OfficeLocation),
            "mnojdl");
}

TEST(AddressManager, SinksReceiveOnHtmlHelpInOrder) {
  Manager manager;
  manager->FireListHtmlHelp(15);  // no sink: nothing happens
  auto* first = new HelpRecorder;
  auto* second = new HelpRecorder;
  // The test takes its own reference to each sink, which keeps both alive through Unadvise and the
  // reading of their calls.
  first->AddRef();
  second->AddRef();
  ASSERT_EQ(first->Advise(static_cast<IZelAddressManager*>(manager.object)), S_OK);
  ASSERT_EQ(second->Advise(static_cast<IZelAddressManager*>(manager.object)), S_OK);
  manager->FireListHtmlHelp(15);
  manager->FireHtmlHelp(7, 2);
  // The first pair carries the fixed list context, the second the context passed directly. There
  // are only two pairs because the call made before Advise reached no sink.
  const std::vector<std::pair<LONG, LONG>> expected = {{393417, 15}, {7, 2}};
  EXPECT_EQ(first->calls, expected);
  EXPECT_EQ(second->calls, expected);
  first->Unadvise();
  second->Unadvise();
  first->Release();
  second->Release();
}

// The windows run through the installed runner: OpenDetailWindow presets
// only a person of this book; without a runner the windows are missing.
TEST(AddressManager, WindowCallsPresetOnlyPersonsOfTheBook) {
  Manager manager;
  ComPtr<IZelPerson> anna;
  ASSERT_EQ(manager->NewPerson(Bstr("Name=Anna").get(), &anna), S_OK);
  Manager other;
  ComPtr<IZelPerson> stranger;
  // This person is valid but belongs to the other manager's book, so its id is unknown to the
  // first.
  ASSERT_EQ(other->NewPerson(Bstr("Name=X").get(), &stranger), S_OK);

  Variant result;
  // The runner is shared by the whole process, so it is cleared first to make the E_NOTIMPL check
  // independent of what was installed before.
  CAddressManager::SetWindowRunner(nullptr);
  EXPECT_EQ(manager->OpenWindow(&result), E_NOTIMPL);

  std::vector<std::string> presets;
  // The lambda refers to the local list of presets, so it must not stay installed after this test
  // returns.
  CAddressManager::SetWindowRunner([&](CAddressManager&, const std::string& preset) {
    presets.push_back(preset);
    return LONG{1};
  });
  ASSERT_EQ(manager->OpenWindow(&result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 1);
  ASSERT_EQ(manager->OpenDetailWindow(anna.get(), &result), S_OK);
  ASSERT_EQ(manager->OpenDetailWindow(nullptr, &result), S_OK);
  ASSERT_EQ(manager->OpenDetailWindow(stranger.get(), &result), S_OK);
  // One entry for each of the four calls: OpenWindow, then OpenDetailWindow with Anna, with null
  // and with the stranger. Only Anna's id gets through.
  const std::vector<std::string> expected = {"", Text(anna.get(), &IZelPerson::get_PersonId), "", ""};
  EXPECT_EQ(presets, expected);

  testsupport::LogCapture log("SOFTWARE\\Halvemark\\KontaktaManagerTest", "KontaktaManagerTest");
  // Replaces the recording runner with one that throws, to take the path through
  // OpenDetailWindow's handler.
  CAddressManager::SetWindowRunner([](CAddressManager&, const std::string&) -> LONG {
    throw std::runtime_error("window");
  });
  ASSERT_EQ(manager->OpenDetailWindow(anna.get(), &result), S_OK);
  // The type changes along with the value: a window that ran gives VT_I4, a failed one VT_BOOL.
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_FALSE);
  // The whole log is compared, so a second line or another level would fail too.
  EXPECT_EQ(log.Lines(), (std::vector<testsupport::LogLine>{
                            {zel::LEVEL_ERROR, "CAddressManager::OpenDetailWindow - unexpected error"}}));
  // Leaves no runner behind for tests that run later in the same process.
  CAddressManager::SetWindowRunner(nullptr);
}

}  // namespace
