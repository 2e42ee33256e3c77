// The common collection members and the edge policies of the collection
// classes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TestClasses.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using qt::CQtNullCheckedCollection;
using qt::CQtQuietCollection;
using qt::CQtReportingCollection;
using qt::CQtSilentGetFirstCollection;
using qt::LogCapture;
using qt::NewRoot;

// A number needs no VariantClear, so the result can be passed as a temporary.
VARIANT I4(LONG v) {
  VARIANT r;
  quadrel::SetI4(&r, v);
  return r;
}

// Gives the interface for the COM calls and, through impl, the concrete class for Add, Remove and
// size. impl is written without a test and must not be null; it stays borrowed from the returned
// reference.
template <class C>
com::ComPtr<IQtRootCollection> NewCollection(C** impl) {
  com::ComPtr<IQtRootCollection> c;
  EXPECT_EQ(C::CreateInstance(&c), S_OK);
  *impl = static_cast<C*>(c.get());
  return c;
}

// Three items named "a", "b", "a" in a quiet collection.
class QuadrelCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    coll_ = NewCollection(&impl_);
    for (const char* name : {"a", "b", "a"}) {
      // items_ keeps a reference of its own besides the one Add takes, so tests can compare
      // identities and drop their share separately.
      items_.push_back(NewRoot(name));
      impl_->Add(items_.back().get());
    }
  }
  // Demands success and VT_I4 in every case, so "not found" can only show as -1.
  LONG FindNext(const VARIANT& current, const char* name) {
    VARIANT r;
    EXPECT_EQ(coll_->FindNext(current, qt::Text(name).get(), &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    return r.lVal;
  }
  // A null item with S_OK becomes "(null)", which keeps an index out of range apart from an item
  // with an empty name.
  std::string NameAt(const VARIANT& index) {
    com::ComPtr<IZelRoot> item;
    EXPECT_EQ(coll_->GetAt(index, &item), S_OK);
    return item ? static_cast<quadrel::CRoot*>(item.get())->get_Name().get() : "(null)";
  }

  // Borrowed from coll_, which keeps the object alive.
  CQtQuietCollection* impl_ = nullptr;
  com::ComPtr<IQtRootCollection> coll_;
  std::vector<com::ComPtr<IZelRoot>> items_;
};

TEST_F(QuadrelCollection, CountAndGetAtWithConvertedIndexes) {
  VARIANT count;
  ASSERT_EQ(coll_->get_Count(&count), S_OK);
  EXPECT_EQ(count.vt, VT_I4);
  EXPECT_EQ(count.lVal, 3);
  // Indexes count from zero: of "a", "b", "a", index 1 is "b".
  EXPECT_EQ(NameAt(I4(1)), "b");

  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = com::AllocBstr("2");
  EXPECT_EQ(NameAt(text), "a");
  com::ComPtr<IZelRoot> third;
  ASSERT_EQ(coll_->GetAt(text, &third), S_OK);
  EXPECT_EQ(third.get(), items_[2].get());  // the item's own object, a new reference
  VariantClear(&text);

  text.vt = VT_BSTR;
  text.bstrVal = com::AllocBstr("zwei");
  IZelRoot* out = reinterpret_cast<IZelRoot*>(0x1);
  // Text that is no number fails here, whereas FindNext below treats it as not found.
  EXPECT_EQ(coll_->GetAt(text, &out), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(out, nullptr);
  VariantClear(&text);
}

TEST_F(QuadrelCollection, FindFirstAndFindNextWalkEqualNames) {
  VARIANT r;
  ASSERT_EQ(coll_->FindFirst(qt::Text("a").get(), &r), S_OK);
  EXPECT_EQ(r.lVal, 0);
  ASSERT_EQ(coll_->FindFirst(qt::Text("A").get(), &r), S_OK);  // exact comparison
  EXPECT_EQ(r.lVal, -1);
  EXPECT_EQ(FindNext(I4(-1), "a"), 0);  // as FindFirst
  // The search begins behind the given index: from 0 it passes "b" at 1 and finds the second "a"
  // at 2.
  EXPECT_EQ(FindNext(I4(0), "a"), 2);
  EXPECT_EQ(FindNext(I4(2), "a"), -1);  // from the last item
  EXPECT_EQ(FindNext(I4(-2), "a"), -1);
  // The largest LONG: adding one to it would overflow, so the bound has to be tested without
  // wrapping round to a valid index.
  EXPECT_EQ(FindNext(I4(0x7FFFFFFF), "a"), -1);
  VARIANT bad;
  bad.vt = VT_BSTR;
  bad.bstrVal = com::AllocBstr("x");
  EXPECT_EQ(FindNext(bad, "a"), -1);  // no number: not found, success
  VariantClear(&bad);
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = com::AllocBstr("0");
  // The text "0" is converted to index 0 and gives the same answer as the number.
  EXPECT_EQ(FindNext(text, "a"), 2);
  VariantClear(&text);
}

TEST_F(QuadrelCollection, ExistsAndIndexOfCompareGlobalIds) {
  quadrel::CRoot* stranger = nullptr;
  com::ComPtr<IZelRoot> other = NewRoot("other", &stranger);
  VARIANT r;
  // The stranger still has its own GlobalId here, so it is absent.
  ASSERT_EQ(coll_->Exists(other.get(), &r), S_OK);
  EXPECT_EQ(r.vt, VT_BOOL);
  EXPECT_EQ(r.boolVal, VARIANT_FALSE);

  // Another object with the GlobalId of the second item counts as present.
  stranger->set_GlobalId(static_cast<quadrel::CRoot*>(items_[1].get())->get_GlobalId().get());
  ASSERT_EQ(coll_->Exists(other.get(), &r), S_OK);
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);
  ASSERT_EQ(coll_->IndexOf(other.get(), &r), S_OK);
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, 1);

  com::ComPtr<IZelRoot> found;
  ASSERT_EQ(coll_->GetWithGlobalId(qt::Text(stranger->get_GlobalId().get().c_str()).get(), &found), S_OK);
  // The lookup gives the item that stands in the list, not the stranger that shares its id.
  EXPECT_EQ(found.get(), items_[1].get());
  ASSERT_EQ(coll_->GetFirst(qt::Text("b").get(), &found), S_OK);
  EXPECT_EQ(found.get(), items_[1].get());
}

// An item that ends while it still stands in the list is no longer
// reachable through it.
TEST_F(QuadrelCollection, EndedItemLeavesTheList) {
  com::ComPtr<IZelRoot> loose = NewRoot("loose");
  // push_back, unlike Add, takes no reference, so loose holds the only one and can end the object
  // while it is listed.
  impl_->push_back(static_cast<quadrel::CRoot*>(loose.get()));  // no reference of the list
  ASSERT_EQ(impl_->size(), 4u);
  // Copied now, because the object is gone after the next statement.
  const std::string id = static_cast<quadrel::CRoot*>(loose.get())->get_GlobalId().get();
  loose = nullptr;  // the last reference: the object ends
  EXPECT_EQ(impl_->size(), 3u);
  com::ComPtr<IZelRoot> found;
  EXPECT_EQ(coll_->GetWithGlobalId(qt::Text(id.c_str()).get(), &found), S_OK);
  EXPECT_EQ(found.get(), nullptr);
  // Three items are left, so index 3 is out of range; the quiet collection answers with null and
  // S_OK.
  EXPECT_EQ(NameAt(I4(3)), "(null)");

  // items_ still holds the object, so this covers removal without its end: "a", "b", "a" becomes
  // "b", "a".
  impl_->Remove(items_[0].get());
  EXPECT_EQ(impl_->size(), 2u);
  EXPECT_EQ(NameAt(I4(0)), "b");
}

// An owner that ends takes the items out first and then releases them; the
// last release of an item no longer touches the list.
TEST_F(QuadrelCollection, TakeAllHandsOverTheItemsInListOrder) {
  // The references the list took in Add pass to the caller, who has to release each of them.
  std::vector<quadrel::CRootImpl*> taken = impl_->takeAll();
  EXPECT_EQ(impl_->size(), 0u);
  ASSERT_EQ(taken.size(), 3u);
  for (std::size_t i = 0; i < taken.size(); ++i)
    EXPECT_EQ(taken[i], static_cast<quadrel::CRoot*>(items_[i].get())) << i;
  // After this the references in taken are the last ones, so the releases below really end the
  // items.
  items_.clear();  // the fixture's references
  // Release belongs to the COM interface, so each item goes from CRootImpl through CRoot to
  // IZelRoot.
  for (quadrel::CRootImpl* item : taken) static_cast<IZelRoot*>(dynamic_cast<quadrel::CRoot*>(item))->Release();
  EXPECT_EQ(impl_->size(), 0u);
}

// ------------------------------------------------------------ policies
struct PolicyCase {
  // Doubles as the class name expected in the log lines and, shortened, as the name of the test
  // case.
  const char* name;
  // Creates an instance of the class under test; a function pointer, since a parameter value
  // cannot carry a type.
  HRESULT (*make)(IQtRootCollection**);
  // Result of GetAt out of range. DISP_E_EXCEPTION also means that a log line and error
  // information are expected.
  HRESULT getAtResult;
  bool getFirstLogs;
  bool getWithGlobalIdLogs;
  // Result of Exists and IndexOf for a null item.
  HRESULT nullItemResult;
};

// Found by GoogleTest through argument lookup; it prints the class name in failures instead of the
// raw bytes of the struct.
void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.name; }

template <class C>
HRESULT Make(IQtRootCollection** pp) {
  return C::CreateInstance(pp);
}

class QuadrelCollectionPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(QuadrelCollectionPolicy, EdgesOfAnEmptyCollection) {
  const PolicyCase& c = GetParam();
  LogCapture log;
  ASSERT_TRUE(log.isOpen());
  com::ComPtr<IQtRootCollection> coll;
  ASSERT_EQ(c.make(&coll), S_OK);
  const std::string cls = c.name;

  VARIANT r;
  ASSERT_EQ(coll->get_Count(&r), S_OK);
  EXPECT_EQ(r.lVal, 0);
  ASSERT_EQ(coll->FindFirst(qt::Text("a").get(), &r), S_OK);
  EXPECT_EQ(r.lVal, -1);

  // GetAt out of range: null either way; the reporting classes fail with
  // the line's text (without "!") as error information.
  qt::TakeErrorDescription();
  IZelRoot* out = reinterpret_cast<IZelRoot*>(0x1);
  EXPECT_EQ(coll->GetAt(I4(0), &out), c.getAtResult);
  EXPECT_EQ(out, nullptr);
  // Collects the expected lines in call order. The whole log is compared at the end, so a call
  // that should stay silent, such as FindFirst or Exists, fails the test if it logs.
  std::vector<std::string> expected;
  if (c.getAtResult == DISP_E_EXCEPTION) {
    EXPECT_EQ(qt::TakeErrorDescription(), cls + "::GetAt - index out of bound");
    expected.push_back("3 " + cls + "::GetAt - index out of bound!");
  } else {
    // The description was taken once before GetAt, so text found here would stem from that call.
    EXPECT_EQ(qt::TakeErrorDescription(), "");
  }

  out = reinterpret_cast<IZelRoot*>(0x1);
  // Finding nothing is a success with null in all four classes; they differ only in whether they
  // log it.
  EXPECT_EQ(coll->GetFirst(qt::Text("none").get(), &out), S_OK);
  EXPECT_EQ(out, nullptr);
  if (c.getFirstLogs) expected.push_back("4 " + cls + "::GetFirst - no item found!");
  out = reinterpret_cast<IZelRoot*>(0x1);
  EXPECT_EQ(coll->GetWithGlobalId(qt::Text("{NONE}").get(), &out), S_OK);
  EXPECT_EQ(out, nullptr);
  if (c.getWithGlobalIdLogs) expected.push_back("4 " + cls + "::GetWithGlobalId - no item found!");

  // A null item: E_POINTER in the checking classes, else false and -1.
  r.vt = VT_I2;
  // r was preset to VT_I2, a type neither outcome leaves: success must give VT_BOOL, refusal
  // VT_EMPTY.
  EXPECT_EQ(coll->Exists(nullptr, &r), c.nullItemResult);
  if (c.nullItemResult == S_OK) {
    EXPECT_EQ(r.vt, VT_BOOL);
    EXPECT_EQ(r.boolVal, VARIANT_FALSE);
  } else {
    EXPECT_EQ(r.vt, VT_EMPTY);
  }
  EXPECT_EQ(coll->IndexOf(nullptr, &r), c.nullItemResult);
  if (c.nullItemResult == S_OK) {
    EXPECT_EQ(r.lVal, -1);
  }

  EXPECT_EQ(log.lines(), expected);
}

// The name generator drops the first three characters, so "CQtQuietCollection" runs as
// "QuietCollection"; the rest must be unique and alphanumeric for GoogleTest.
INSTANTIATE_TEST_SUITE_P(
    Classes, QuadrelCollectionPolicy,
    ::testing::Values(
        PolicyCase{"CQtQuietCollection", &Make<CQtQuietCollection>, S_OK, false, false, S_OK},
        PolicyCase{"CQtReportingCollection", &Make<CQtReportingCollection>, DISP_E_EXCEPTION, true, true, S_OK},
        PolicyCase{"CQtSilentGetFirstCollection", &Make<CQtSilentGetFirstCollection>, DISP_E_EXCEPTION,
                   false, true, S_OK},
        PolicyCase{"CQtNullCheckedCollection", &Make<CQtNullCheckedCollection>, S_OK, false, false,
                   E_POINTER}),
    [](const auto& info) { return std::string(info.param.name).substr(3); });

// An owner reading its children as COM objects into a list and writing
// them back.
class Shelf : public quadrel::CRootImpl {
 public:
  ~Shelf() override {
    // Emptying the list before the first Release keeps an ending item from changing the list
    // during the loop.
    for (quadrel::CRootImpl* item : books.takeAll())
      static_cast<IZelRoot*>(dynamic_cast<quadrel::CRoot*>(item))->Release();
  }
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    // Only BOOK becomes a child object; other elements, such as the shelf's own NAME, go to the
    // base class.
    if (getString(event) == "BOOK") return quadrel::ReadNewChild<quadrel::CRoot>(this, event, books);
    return CRootImpl::startElement(event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    // The && chain fixes the order (start tag, own content, books one level deeper, end tag) and
    // stops at the first failed write.
    return quadrel::WriteStartTag(out, tag, depth, get_GlobalId().get()) &&
           CRootImpl::streamElement(out, tag, depth) && quadrel::StreamItems(books, out, "BOOK", depth + 1) &&
           quadrel::WriteEndTag(out, tag, depth);
  }
  // Holds references to the books, which the destructor gives back.
  quadrel::CCollectionImpl<quadrel::CRootImpl*> books;
};

TEST(QuadrelCollectionXml, ChildrenAreReadAsObjectsAndWrittenInListOrder) {
  Shelf shelf;
  zel::CXmlTreeBuilder reader(&shelf, "1.0");
  ASSERT_TRUE(reader.ReadDataString(
      "<SHELF><BOOK ID=\"{1}\"><NAME>eins</NAME></BOOK><BOOK ID=\"{2}\"><NAME>zwei</NAME></BOOK></SHELF>"));
  ASSERT_EQ(shelf.books.size(), 2u);
  EXPECT_EQ(shelf.books[0]->get_GlobalId(), "{1}");
  EXPECT_EQ(shelf.books[1]->get_Name(), "zwei");
  // The reader also links each child to the object that read it.
  EXPECT_EQ(shelf.books[1]->get_Owner(), &shelf);

  std::string text;
  zel::CXmlTreeBuilder writer(&shelf, "1.0");
  ASSERT_TRUE(writer.WriteDataString(text, "SHELF"));
  // One tab per level: BOOK at depth 1 has one, its NAME two.
  EXPECT_NE(text.find("\t<BOOK ID=\"{1}\">\n\t\t<NAME>eins</NAME>\n"), std::string::npos) << text;
  EXPECT_LT(text.find("{1}"), text.find("{2}"));
}

TEST(QuadrelCollectionOut, NullOutPointersAreRefused) {
  CQtQuietCollection* impl = nullptr;
  com::ComPtr<IQtRootCollection> coll = NewCollection(&impl);
  EXPECT_EQ(coll->get_Count(nullptr), E_POINTER);
  EXPECT_EQ(coll->GetAt(I4(0), nullptr), E_POINTER);
  // The out pointer is refused even though the name is null as well.
  EXPECT_EQ(coll->FindFirst(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(coll->GetWithGlobalId(nullptr, nullptr), E_POINTER);
}

}  // namespace
