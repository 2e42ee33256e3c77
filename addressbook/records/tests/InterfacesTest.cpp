// The automation interfaces of the records, through the table of functions
// and through IDispatch by name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RecordObjects.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "testsupport/LogCapture.h"

using namespace addressbook;
using com::Bstr;
using com::ComPtr;
using com::Variant;

namespace {

// Each test gets a fresh book of three persons. books_ is the automation object over that same
// book, so a change made through book_ shows in the next call on books_. The ids sort as a, b, c
// and so take the positions 0, 1 and 2.
class Interfaces : public ::testing::Test {
 protected:
  Interfaces() : log_("SOFTWARE\\Halvemark\\AddressBookInterfaceTest", "AddressBookInterfaceTest") {
    book_ = std::make_shared<CPersonCollection>();
    book_->NewPerson("a")->SetName("Anna");
    CPerson* b = book_->NewPerson("b");
    b->SetName("Bert");
    // The only number is a fax marked main, so a search for a main phone must find nothing.
    b->GetTelecommunications()->NewTelecommunication("f")->SetType(ZEL_TK_FAX);
    b->GetTelecommunications()->Lookup("f")->SetMainTC(true);
    book_->NewPerson("c")->SetName("Carl");
    // EXPECT, since a gtest ASSERT contains a return statement that a constructor cannot hold.
    EXPECT_EQ(CPersonCollectionObject::HandOutBook(book_, &books_), S_OK);
  }
  // The case table compares the log with the same list after both calls, so this has to give only
  // the lines added since the previous call.
  std::vector<testsupport::LogLine> Log() { return log_.Lines(); }

  // Borrows the pointer: the ComPtr drops the reference that QueryInterface adds, and the caller
  // still releases its own. The two marker texts keep a missing object apart from one of the wrong
  // kind.
  static std::string IdOf(IUnknown* unknown) {
    if (unknown == nullptr) return "<none>";
    ComPtr<IZelPerson> person;
    if (FAILED(unknown->QueryInterface(IZelPerson::iid, reinterpret_cast<void**>(&person)))) return "<other>";
    BSTR id = nullptr;
    person->get_PersonId(&id);
    std::string text = com::BstrToUtf8(id);
    SysFreeString(id);
    return text;
  }

  // Declared first, so the capture runs before the book is built and ends after book_ and books_
  // are gone.
  testsupport::LogCapture log_;
  std::shared_ptr<CPersonCollection> book_;
  ComPtr<IZelPersonCollection> books_;
};

// One call made both ways: the member's name with its arguments for
// Invoke, the same call through the table, and what it must give.
struct Case {
  const char* what;
  const char* member;
  // In declaration order; the loop turns them round for Invoke.
  std::vector<Variant> args;
  std::function<HRESULT(IZelPersonCollection*, IZelPerson**)> direct;
  HRESULT result;
  const char* person;  // the id handed out, "<none>" for none
  std::vector<testsupport::LogLine> log;  // the lines it must log
};

Variant Text(const char* s) { return Variant(s); }

TEST_F(Interfaces, PersonCollectionCasesThroughTableAndByName) {
  std::vector<Case> cases;
  // The index is a text, not VT_I4, so GetAt converts it: "1" becomes 1, the second person by id,
  // b.
  cases.push_back({"GetAt text 1", "GetAt", {Text("1")},
                   [](IZelPersonCollection* c, IZelPerson** p) { return c->GetAt(Text("1"), p); }, S_OK, "b", {}});
  // Here the conversion itself fails, and GetAt returns its code before it looks for a record.
  cases.push_back({"GetAt text x", "GetAt", {Text("x")},
                   [](IZelPersonCollection* c, IZelPerson** p) { return c->GetAt(Text("x"), p); },
                   DISP_E_TYPEMISMATCH, "<none>", {}});
  // With three persons the positions end at 2, so 3 is the first one past the end and GetItem
  // gives null.
  cases.push_back({"GetAt Count", "GetAt", {Variant(3)},
                   [](IZelPersonCollection* c, IZelPerson** p) { return c->GetAt(Variant(3), p); }, E_FAIL,
                   "<none>", {}});
  cases.push_back({"GetWithId found", "GetWithId", {Text("c")},
                   [](IZelPersonCollection* c, IZelPerson** p) { return c->GetWithId(Bstr("c").get(), p); }, S_OK,
                   "c", {}});
  cases.push_back({"GetWithId missing", "GetWithId", {Text("zz")},
                   [](IZelPersonCollection* c, IZelPerson** p) { return c->GetWithId(Bstr("zz").get(), p); },
                   E_FAIL, "<none>", {{zel::LEVEL_WARNING, "CPersonCollection::GetWithId - Id not found: zz"}}});
  cases.push_back({"GetWithName exact", "GetWithName", {Text("Bert")},
                   [](IZelPersonCollection* c, IZelPerson** p) { return c->GetWithName(Bstr("Bert").get(), p); },
                   S_OK, "b", {}});
  // Names are compared exactly. Unlike GetWithId, GetWithName logs nothing when it finds no one.
  cases.push_back({"GetWithName other case", "GetWithName", {Text("bert")},
                   [](IZelPersonCollection* c, IZelPerson** p) { return c->GetWithName(Bstr("bert").get(), p); },
                   E_FAIL, "<none>", {}});
  // With nothing selected the call falls back to the person at position 0, without a warning.
  cases.push_back({"GetLastSelected without selection", "GetLastSelected", {},
                   [](IZelPersonCollection* c, IZelPerson** p) { return c->GetLastSelected(p); }, S_OK, "a", {}});

  for (const Case& c : cases) {
    // All cases share the checks below, so the trace tells which one failed.
    SCOPED_TRACE(c.what);
    // Must start as null: GetAt, GetWithId and GetWithName leave the pointer unwritten when they
    // find no record, and IdOf would then read a stray value.
    IZelPerson* direct = nullptr;
    EXPECT_EQ(c.direct(books_.get(), &direct), c.result);
    EXPECT_EQ(IdOf(direct), c.person);
    if (direct) direct->Release();
    EXPECT_EQ(Log(), c.log);

    Bstr name(c.member);
    LPOLESTR names[] = {name.get()};
    DISPID dispid = 0;
    ASSERT_EQ(books_->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), S_OK);
    // DISPPARAMS takes the arguments last first. These plain VARIANTs free nothing; the strings
    // still belong to c.args.
    std::vector<VARIANT> reversed(c.args.rbegin(), c.args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    Variant result;
    // The member's own code is expected back from Invoke, such as E_FAIL, not DISP_E_EXCEPTION.
    EXPECT_EQ(books_->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), c.result);
    // pdispVal is read only when the type says that it holds an object, which a failed call need
    // not give.
    EXPECT_EQ(IdOf(result.vt == VT_DISPATCH ? result.pdispVal : nullptr), c.person);
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(Interfaces, FindWithIdAndLastSelected) {
  // Ids are compared exactly, so "A" misses person a. A miss is still S_OK; the flag carries the
  // answer.
  for (const auto& [id, expected] : {std::pair<const char*, VARIANT_BOOL>{"a", VARIANT_TRUE}, {"A", VARIANT_FALSE},
                                     {"", VARIANT_FALSE}}) {
    Variant found;
    ASSERT_EQ(books_->FindWithId(Bstr(id).get(), &found), S_OK);
    EXPECT_EQ(found.vt, VT_BOOL);
    EXPECT_EQ(found.boolVal, expected) << id;
  }
  IZelPerson* person = nullptr;
  // c is last by id, so it cannot be confused with the fallback to the first person.
  book_->SetLastSelected("c");
  ASSERT_EQ(books_->GetLastSelected(&person), S_OK);
  EXPECT_EQ(IdOf(person), "c");
  person->Release();
  // The selected person was deleted: the first person instead.
  book_->DeletePerson("c");
  ASSERT_EQ(books_->GetLastSelected(&person), S_OK);
  EXPECT_EQ(IdOf(person), "a");
  person->Release();
  // An empty book: none and a warning.
  book_->RemoveAll();
  // Discards earlier lines, so that the comparison below sees the warning alone.
  Log();
  ASSERT_EQ(books_->GetLastSelected(&person), S_OK);
  // person still held the address released above, so null proves that the call cleared it.
  EXPECT_EQ(person, nullptr);
  EXPECT_EQ(Log(), (std::vector<testsupport::LogLine>{
                       {zel::LEVEL_WARNING, "CPersonCollection::GetLastSelected - no persons available"}}));
}

TEST_F(Interfaces, RecordsValuesAndLifetimes) {
  ComPtr<IZelPerson> bert;
  ASSERT_EQ(books_->GetWithId(Bstr("b").get(), &bert), S_OK);
  ComPtr<IZelTelecommunicationCollection> numbers;
  ASSERT_EQ(bert->get_Telecommunications(&numbers), S_OK);
  // Only a fax is main: no main phone, S_OK.
  IZelTelecommunication* main = reinterpret_cast<IZelTelecommunication*>(1);
  // main starts as a dummy address, which shows that GetMain writes the null itself.
  EXPECT_EQ(numbers->GetMain(ZEL_TK_PHONE, &main), S_OK);
  EXPECT_EQ(main, nullptr);
  ASSERT_EQ(numbers->GetMain(ZEL_TK_FAX, &main), S_OK);
  Variant type;
  ASSERT_EQ(main->get_Type(&type), S_OK);
  EXPECT_EQ(type.vt, VT_I4);
  EXPECT_EQ(type.lVal, 1);
  main->Release();

  // The collection outlives its released person and the person's removal.
  bert = nullptr;
  // numbers holds the list through its own shared_ptr, so its entry can still be counted
  // afterwards.
  book_->DeletePerson("b");
  Variant count;
  ASSERT_EQ(numbers->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);

  // Only the own interface, IDispatch and IUnknown are answered.
  ComPtr<IUnknown> other;
  EXPECT_EQ(numbers->QueryInterface(IZelPersonCollection::iid, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
  EXPECT_EQ(numbers->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&other)), S_OK);

  // An empty id is an empty text; a new person's salutation is "Herr".
  book_->NewPerson("");
  ComPtr<IZelPerson> empty;
  ASSERT_EQ(books_->GetWithId(Bstr("").get(), &empty), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(empty->get_PersonId(&text), S_OK);
  EXPECT_EQ(com::BstrToUtf8(text), "");
  SysFreeString(text);
  ASSERT_EQ(empty->get_Address(&text), S_OK);
  EXPECT_EQ(com::BstrToUtf8(text), "Herr");
  SysFreeString(text);

#if ADDRESSBOOK_CONTACT_NOTES
  // Added after empty was handed out; the object reads its record on every call and so sees the
  // note.
  CContact* note = book_->Lookup("")->GetContacts()->NewContact("n");
  note->SetTimestamp(zel::CDateTime(2004, 1, 1, 12, 0, 0));
  ComPtr<IZelContactCollection> notes;
  ASSERT_EQ(empty->get_Contacts(&notes), S_OK);
  ComPtr<IZelContact> contact;
  ASSERT_EQ(notes->GetAt(Variant(0), &contact), S_OK);
  Variant stamp;
  ASSERT_EQ(contact->get_Timestamp(&stamp), S_OK);
  EXPECT_EQ(stamp.vt, VT_R8);
  // OLE dates count days from 30 December 1899: 1 January 2004 is day 37987, and noon adds 0.5.
  EXPECT_DOUBLE_EQ(stamp.dblVal, 37987.5);
#else
  IZelContactCollection* notes = reinterpret_cast<IZelContactCollection*>(1);
  // Without contact notes the call still succeeds and has to replace the dummy address with null.
  EXPECT_EQ(empty->get_Contacts(&notes), S_OK);
  EXPECT_EQ(notes, nullptr);
#endif
}

}  // namespace
