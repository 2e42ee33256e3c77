// The value table: one record with a value of each type and setter kind,
// its reader, writer and copy, and what each setter kind does on a change
// (marks its building, fires its event) and on a refused conversion.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "ProjectSupport.h"
#include "QuadrelTest.h"
#include "Record.h"
#include "TestClasses.h"
#include "com/Variant.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// Each row gives the member name, its XML tag, the value type, the setter kind, the mark sent to
// the building and the event id. Title's row ends in 1, 1, so a change fires event 1 and sends
// mark 1, while Label's 2, 0 sends mark 2 and has no event. Row order is also the order in which
// the values are written out.
#define QT_RECORD_VALUES(QUADREL_PROPERTY)                    \
  QUADREL_PROPERTY(Label, "LABEL", Text, Marked, 2, 0)        \
  QUADREL_PROPERTY(Height, "HEIGHT", R8, Tolerance, 2, 0)     \
  QUADREL_PROPERTY(Count, "COUNT", I4, Plain, 0, 0)           \
  QUADREL_PROPERTY(Flag, "FLAG", Bool, Logged, 0, 0)          \
  QUADREL_PROPERTY(Title, "TITLE", Text, Notifying, 1, 1)     \
  QUADREL_PROPERTY(Day, "DAY", Date, Plain, 0, 0)             \
  QUADREL_PROPERTY(Code, "CODE", Text, ReadOnly, 0, 0)        \
  QUADREL_PROPERTY(Secret, "SECRET", Text, Hidden, 0, 0)

class CQtRecordImpl : public quadrel::CRecordImpl<CQtRecordImpl> {
  // Expands the list into the stored values, such as m_Code and m_Secret. The property expansion
  // in CQtRecord must use the same list, or accessors and storage no longer match.
  QUADREL_VALUES(QT_RECORD_VALUES)
};

class CQtRecord : public com::ComObjectRoot,
                  public com::ComCoClass<CQtRecord, QtRecord::clsid>,
                  public quadrel::CRecordElement<CQtRecordImpl>,
                  public CProxy__IQtRecordEvents,
                  public com::ConnectionPointContainerImpl<CQtRecord, CProxy__IQtRecordEvents>,
                  public com::DispatchImpl<IQtRecord>,
                  public quadrel::CModelClass<CQtRecord> {
 public:
  // Becomes the prefix of logged setter failures, as in "CQtRecord::put_Flag".
  static constexpr const char* kClassName = "CQtRecord";
  using Interfaces = com::InterfaceMap<IQtRecord, IConnectionPointContainer>;
  QUADREL_PROPERTIES(QT_RECORD_VALUES)
  void fireValueEvent(int dispid) {
    // Receives the last column of a row. An id without a branch here fires nothing, so a further
    // row with its own event id needs one too.
    if (dispid == 1) Fire_OnTitleChange(this);
  }
};

// Records the order of the record's event and the building's marks.
class Order : public _IQtRecordEventsSink {
 public:
  // The log is borrowed and must outlive the sink.
  explicit Order(std::vector<std::string>* log) : log_(log) {}
  HRESULT OnTitleChange(IQtRecord*) override {
    log_->push_back("title");
    return S_OK;
  }

 private:
  std::vector<std::string>* log_;
};
class Marks : public _IZelBuildingEventsSink {
 public:
  explicit Marks(std::vector<std::string>* log) : log_(log) {}
  HRESULT OnModified(IZelBuilding*, VARIANT mark) override {
    log_->push_back("mark " + std::to_string(mark.lVal));
    return S_OK;
  }

 private:
  std::vector<std::string>* log_;
};

// Holds a record owned by a building in a fresh project, with both sinks writing to one log so
// that their relative order can be compared.
struct Owned {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ComPtr<IQtRecord> record;
  // Borrowed from record, which keeps the object alive.
  CQtRecord* impl = nullptr;
  std::vector<std::string> log;
  Order* order = new Order(&log);
  Marks* marks = new Marks(&log);
  Owned() {
    EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &building), S_OK);
    EXPECT_EQ(CQtRecord::CreateInstance(&record), S_OK);
    impl = static_cast<CQtRecord*>(record.get());
    // Without an owner the record would have no building to mark.
    impl->set_Owner(static_cast<quadrel::CBuilding*>(building.get()));
    // The fixture holds its own reference to each sink, so the raw pointers stay usable until the
    // destructor releases them.
    order->AddRef();
    marks->AddRef();
    // The sinks connect last, so nothing from the setup above reaches the log.
    EXPECT_EQ(order->Advise(record.get()), S_OK);
    EXPECT_EQ(marks->Advise(building.get()), S_OK);
  }
  ~Owned() {
    // The destructor body runs before the members are destroyed, so record, building and log still
    // exist while the sinks disconnect.
    order->Unadvise();
    marks->Unadvise();
    order->Release();
    marks->Release();
  }
  bool projectModified() {
    Variant v;
    EXPECT_EQ(project->get_IsModified(&v), S_OK);
    return v.boolVal != VARIANT_FALSE;
  }
};

TEST(QuadrelValueTable, SetterKindsMarkAndNotifyOnlyOnAChange) {
  Owned o;
  // Marked: an equal text marks nothing; a new one marks the building 2.
  ASSERT_EQ(o.record->put_Label(Bstr("").get()), S_OK);
  // A new record's Label is empty, so putting an empty text is no change.
  EXPECT_TRUE(o.log.empty());
  ASSERT_EQ(o.record->put_Label(Bstr("Wand").get()), S_OK);
  EXPECT_EQ(o.log, std::vector<std::string>{"mark 2"});
  EXPECT_TRUE(o.projectModified());
  // Tolerance: within 3.0 * 2.220446e-14 is equal.
  o.log.clear();
  ASSERT_EQ(o.record->put_Height(Variant(3.0)), S_OK);
  // The difference is about 3e-14, below the limit of about 6.7e-14, so only the first put marks.
  // The later 3.0000001 differs by 1e-7 and adds the second entry.
  ASSERT_EQ(o.record->put_Height(Variant(3.00000000000003)), S_OK);
  EXPECT_EQ(o.log, std::vector<std::string>{"mark 2"});
  ASSERT_EQ(o.record->put_Height(Variant(3.0000001)), S_OK);
  EXPECT_EQ(o.log.size(), 2u);
  // Notifying: the event, then the mark.
  o.log.clear();
  ASSERT_EQ(o.record->put_Title(Bstr("T").get()), S_OK);
  // The repeated title is equal and adds neither event nor mark.
  ASSERT_EQ(o.record->put_Title(Bstr("T").get()), S_OK);
  EXPECT_EQ(o.log, (std::vector<std::string>{"title", "mark 1"}));
  // Plain stores without a mark, even the same value.
  o.log.clear();
  // The text is converted to the row's I4 type, so the getter returns the number 12.
  ASSERT_EQ(o.record->put_Count(Variant("12")), S_OK);
  ASSERT_EQ(o.record->put_Day(Variant(37987.25)), S_OK);
  EXPECT_TRUE(o.log.empty());
  Variant v;
  ASSERT_EQ(o.record->get_Count(&v), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 12);
  ASSERT_EQ(o.record->get_Day(&v), S_OK);
  EXPECT_EQ(v.vt, VT_R8);
  EXPECT_EQ(v.dblVal, 37987.25);
  // Refused conversions: Plain returns the code, Logged logs and fails.
  EXPECT_EQ(o.record->put_Count(Variant("zwölf")), DISP_E_TYPEMISMATCH);
  // Captures from here on, so only the refusal by put_Flag is compared.
  qt::LogCapture log;
  EXPECT_EQ(o.record->put_Flag(Variant("vielleicht")), E_FAIL);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CQtRecord::put_Flag - type not expected"});
  // The refused text left the earlier 12 in place.
  ASSERT_EQ(o.record->get_Count(&v), S_OK);
  EXPECT_EQ(v.lVal, 12);
}

TEST(QuadrelValueTable, ReaderWriterAndCopyFollowTheTable) {
  Owned o;
  ASSERT_EQ(o.record->put_Label(Bstr("a & b").get()), S_OK);
  ASSERT_EQ(o.record->put_Height(Variant(0.1)), S_OK);
  ASSERT_EQ(o.record->put_Flag(Variant(true)), S_OK);
  // Code is ReadOnly and Secret is Hidden, so both are filled through the members instead of a put
  // call.
  o.impl->m_Code = "C";
  o.impl->m_Secret = "S";
  o.impl->set_Name("N");
  std::ostringstream out;
  ASSERT_TRUE(o.impl->streamElement(out, "RECORD", 0));
  // Table rows come first in table order, then name, external id and description. Empty values
  // still get their element, the flag is written as 1 and the ampersand is escaped.
  EXPECT_EQ(out.str(), "<RECORD ID=\"" + o.impl->get_GlobalId().get() +
                           "\">\n\t<LABEL>a &amp; b</LABEL>\n\t<HEIGHT>0.1</HEIGHT>\n\t<COUNT>0</COUNT>\n"
                           "\t<FLAG>1</FLAG>\n\t<TITLE></TITLE>\n\t<DAY>0</DAY>\n\t<CODE>C</CODE>\n"
                           "\t<SECRET>S</SECRET>\n\t<NAME>N</NAME>\n\t<EXTERNALID></EXTERNALID>\n"
                           "\t<DESCRIPTION></DESCRIPTION>\n</RECORD>\n");
  // Read back into a fresh record, values in any order, unknown skipped.
  ComPtr<IQtRecord> back;
  ASSERT_EQ(CQtRecord::CreateInstance(&back), S_OK);
  auto* backImpl = static_cast<CQtRecord*>(back.get());
  // Passes RECORD to the record's own handler and swallows any other element.
  struct Root : zel::CXmlHandler {
    zel::CXmlHandler* record;
    zel::CXmlHandler* startElement(const zel::StartElementEvent& e) override {
      return getString(e) == "RECORD" ? record : zel::gSwallowTagSet;
    }
    bool streamElement(std::ostream&, const std::string&, int) override { return true; }
  } root;
  root.record = backImpl;
  zel::CXmlTreeBuilder reader(&root, "1.0");
  std::string text = out.str();
  // The unknown element becomes the first child of RECORD. Its inner LABEL has a known tag but
  // sits one level deeper, so it has to be swallowed with its parent.
  text.insert(text.find("\t<LABEL>"), "\t<UNBEKANNT><LABEL>x</LABEL></UNBEKANNT>\n");
  ASSERT_TRUE(reader.ReadDataString("<R>" + text + "</R>"));
  // The ID attribute is part of the text compared below, so both records need the same id.
  backImpl->set_GlobalId(o.impl->get_GlobalId().get());
  std::ostringstream again;
  ASSERT_TRUE(backImpl->streamElement(again, "RECORD", 0));
  EXPECT_EQ(again.str(), out.str());
  // The copy takes every value of the table.
  ComPtr<IQtRecord> copy;
  ASSERT_EQ(CQtRecord::CreateInstance(&copy), S_OK);
  auto* copyImpl = static_cast<CQtRecord*>(copy.get());
  // The copy also covers the ReadOnly and Hidden rows, checked below through get_Code and
  // m_Secret.
  copyImpl->copyValues(*o.impl);
  EXPECT_EQ(copyImpl->m_Label.get(), "a & b");
  EXPECT_EQ(copyImpl->m_Height.get(), 0.1);
  EXPECT_EQ(copyImpl->m_Secret.get(), "S");
  BSTR code = nullptr;
  ASSERT_EQ(copy->get_Code(&code), S_OK);
  EXPECT_EQ(qt::TakeText(code), "C");
}

}  // namespace
