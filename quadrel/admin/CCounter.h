// Counters: the meters installed on a measurement channel one after the
// other, each from its built-in date on, with factor, start and end values,
// maximum counter value, consumption and vacancy; and the channel's counter
// list, which answers by chronological position and by date.
//
// Positions are computed: the position of a counter is the number of
// counters of the list with a strictly earlier built-in date; the counter at
// position k is the first one (in insertion order) whose position is k.
// The list keeps its counters in that order as an index beside the list:
// putting a counter in or taking it out and every change of a listed
// counter's built-in date move one entry, so a position is looked up at the
// same cost at any size.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CCollectionImpl.h"
#include "CLink.h"
#include "CParameter.h"
#include "CProductImpl.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

// The value of "no date": an EndDate equal to it is open.
inline constexpr double kNoDate = -700000.0;

class CCounterImpl;

namespace values {
// A built-in date: a date number that tells its counter of every change
// (put, read, assignment, copy of the values), so that the counter's list
// keeps its chronological order. Counter dates are kept as plain date
// numbers (written as the date value writes them) because "no date",
// -700000, lies outside the range of the common date value.
class CXmlBuiltinDate : public zel::CXmlDouble {
 public:
  CXmlBuiltinDate() : zel::CXmlDouble(kNoDate) {}
  // A copy belongs to no counter until one names itself its owner.
  CXmlBuiltinDate(const CXmlBuiltinDate& other) : zel::CXmlDouble(other.get()) {}
  CXmlBuiltinDate& operator=(const CXmlBuiltinDate& other) { return *this = other.get(); }
  CXmlBuiltinDate& operator=(double value);
  void data(const zel::DataEvent& event) override;

  // Read access only: every change goes through the members above.
  const double& get() const { return zel::CXmlDouble::get(); }
  const double* operator->() const { return &get(); }
  void set(double value) { *this = value; }

  void setOwner(CCounterImpl* owner) { owner_ = owner; }

 private:
  void changed(double before);
  CCounterImpl* owner_ = nullptr;
};
struct CounterDate : R8 {
  using Field = CXmlBuiltinDate;
};
}  // namespace values
#define QUADREL_GET_CounterDate QUADREL_GET_VARIANT
#define QUADREL_PUT_CounterDate QUADREL_PUT_VARIANT

#define QUADREL_COUNTER_VALUES(QUADREL_PROPERTY)                          \
  QUADREL_PROPERTY(BuiltinDate, "BUILTINDATE", CounterDate, Plain, 0, 0)  \
  QUADREL_PROPERTY(EndDate, "ENDDATE", R8, Hidden, 0, 0)                  \
  QUADREL_PROPERTY(Factor, "FACTOR", R8, Plain, 0, 0)                     \
  QUADREL_PROPERTY(StartValue, "STARTVALUE", R8, Plain, 0, 0)             \
  QUADREL_PROPERTY(EndValue, "ENDVALUE", R8, Plain, 0, 0)                 \
  QUADREL_PROPERTY(Consumption, "CONSUMPTION", R8, Plain, 0, 0)           \
  QUADREL_PROPERTY(Vacancy, "VACANCY", R8, Plain, 0, 0)                   \
  QUADREL_PROPERTY(Maxcounter, "MAXCOUNTER", R8, Plain, 0, 0)
#define QUADREL_COUNTER_ROOT(QUADREL_PROPERTY)                     \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 0, 1)            \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 0, 2)

class CCounterImpl : public CRecordImpl<CCounterImpl, CElementImpl> {
  QUADREL_VALUES(QUADREL_COUNTER_VALUES)
 public:
  CCounterImpl() {
    m_EndDate = kNoDate;
    m_BuiltinDate.setOwner(this);
  }
  CCounterImpl(const CCounterImpl&) = delete;
  CCounterImpl& operator=(const CCounterImpl&) = delete;

  // Moves the counter in its channel's chronological order after its
  // built-in date changed from before.
  void builtinDateChanged(double before);

  // The channel the counter belongs to (not owned; none for a counter made
  // on its own).
  CRootImpl* channel() const { return channel_.get(); }
  void setChannel(CRootImpl* channel) { channel_.set(channel); }

 private:
  CLink<CRootImpl> channel_;
};

class CCounter : public com::ComObjectRoot,
                 public com::ComCoClass<CCounter, ZelCounter::clsid>,
                 public CCounterImpl,
                 public CProxy__IZelCounterEvents,
                 public com::ConnectionPointContainerImpl<CCounter, CProxy__IZelCounterEvents>,
                 public CAttributeHolder<CCounter, com::DispatchImpl<IZelCounter>>,
                 public com::SupportErrorInfo<IZelCounter>,
                 public CModelClass<CCounter> {
 public:
  using Impl = CCounterImpl;
  using Impl_ = CCounterImpl;
  static constexpr const char* kClassName = "CCounter";
  using Interfaces = com::InterfaceMap<IZelCounter, IConnectionPointContainer, ISupportErrorInfo>;

  HRESULT FinalConstruct() { return createAttributes(); }
  void FinalRelease() { releaseAttributes(); }

  QUADREL_PROPERTIES(QUADREL_COUNTER_VALUES)
  QUADREL_PROPERTIES(QUADREL_COUNTER_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  void fireValueEvent(int dispid);

  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_Channelinfo(IZelChannelinfo** pVal) override;
  HRESULT get_ExternalId(BSTR* pVal) override;
  HRESULT put_ExternalId(BSTR newVal) override;
  // The stored end date; an open one ends where the next counter begins.
  HRESULT get_EndDate(VARIANT* pVal) override;
  HRESULT put_EndDate(VARIANT newVal) override;

  // The end date as get_EndDate answers it (logs when the following
  // counter cannot be determined).
  double endDate();

  // Start tag, the values and the element base, the attributes, end tag.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
};

class CCounterCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CCounterCollection, ZelCounterCollection::clsid>,
      public CCollection<CCounterCollection, IZelCounterCollection, CCounter, IZelCounter>,
      public com::SupportErrorInfo<IZelCounterCollection> {
  using Model = CModelClass<CCounterCollection>;

 public:
  static constexpr const char* kClassName = "CCounterCollection";
  static constexpr CollectionPolicy kPolicy = kQuietNullCheckedCollection;
  using Interfaces = com::InterfaceMap<IZelCounterCollection, ISupportErrorInfo>;

  // The counter at chronological position Index.
  HRESULT GetAt(VARIANT Index, IZelCounter** pVal) override;
  // The counter valid at a date: the latest built-in date not after it
  // (with an allowance of 1.1e-6 days).
  HRESULT GetAtDate(VARIANT vDateTime, IZelCounter** newVal) override;
  HRESULT GetWithExternalId(BSTR GlobalId, IZelCounter** newVal) override;

  // Puts a counter in (the caller hands over one reference) and takes one
  // out (the caller gets the reference back); both keep the chronological
  // order.
  void add(CCounterImpl* counter);
  bool take(CCounterImpl* counter);
  // A listed counter's built-in date changed from before.
  void dateChanged(CCounterImpl* counter, double before);

  // The chronological position of counter (-1 when it is not listed), and
  // the counter at position k (null when none stands there).
  long positionOf(const CCounterImpl* counter);
  CCounterImpl* atPosition(long k);

 private:
  // One counter in the chronological order: its built-in date and its
  // place in insertion order (equal dates keep that order).
  struct Entry {
    double date;
    std::uint64_t sequence;
    CCounterImpl* counter;
  };
  static bool Earlier(const Entry& a, const Entry& b) {
    return a.date < b.date || (!(b.date < a.date) && a.sequence < b.sequence);
  }
  // The order, made again from the list when the list was changed past
  // add and take (reading a file appends directly, an ending counter
  // leaves by itself).
  const std::vector<Entry>& order();
  bool inOrder() const { return orderValid_ && order_.size() == size(); }
  void insertEntry(const Entry& entry);
  // The entry of counter filed under date (order_.end() when none).
  std::vector<Entry>::iterator findEntry(const CCounterImpl* counter, double date);

  std::vector<Entry> order_;
  std::uint64_t nextSequence_ = 0;
  bool orderValid_ = false;
};

}  // namespace quadrel
