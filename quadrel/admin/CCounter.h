// Counters: the meters installed on a measurement channel one after the
// other, each from its built-in date on, with factor, start and end values,
// maximum counter value, consumption and vacancy; and the channel's counter
// list, which answers by chronological position and by date.
//
// Positions are computed: the position of a counter is the number of
// counters of the list with a strictly earlier built-in date; the counter at
// position k is the first one (in insertion order) whose position is k.
// The list keeps that order, once computed, until a built-in date anywhere
// or the list itself changes, so walking every position costs the same per
// call at any size.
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

namespace values {
// The counter that every change of a built-in date advances: a cached
// chronological order is valid while it has not moved.
inline std::uint64_t& BuiltinDateEpoch() {
  static std::uint64_t epoch = 0;
  return epoch;
}

// A built-in date: a date number whose every change (put, read,
// assignment) advances the built-in-date counter. Counter dates are kept
// as plain date numbers (written as the date value writes them) because
// "no date", -700000, lies outside the range of the common date value.
class CXmlBuiltinDate : public zel::CXmlDouble {
 public:
  CXmlBuiltinDate() : zel::CXmlDouble(kNoDate) {}
  CXmlBuiltinDate(const CXmlBuiltinDate&) = default;
  CXmlBuiltinDate& operator=(const CXmlBuiltinDate& other) {
    zel::CXmlDouble::operator=(other);
    ++BuiltinDateEpoch();
    return *this;
  }
  CXmlBuiltinDate& operator=(double value) {
    zel::CXmlDouble::operator=(value);
    ++BuiltinDateEpoch();
    return *this;
  }
  void data(const zel::DataEvent& event) override {
    zel::CXmlDouble::data(event);
    ++BuiltinDateEpoch();
  }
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
  CCounterImpl() { m_EndDate = kNoDate; }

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
  // out (the caller gets the reference back); both drop the cached order.
  void add(CCounterImpl* counter);
  bool take(CCounterImpl* counter);

  // The chronological position of counter (-1 when it is not listed), and
  // the counter at position k (null when none stands there).
  long positionOf(const CCounterImpl* counter);
  CCounterImpl* atPosition(long k);

 private:
  // The counters sorted by built-in date, equal dates in insertion order.
  const std::vector<CCounterImpl*>& order();

  std::vector<CCounterImpl*> order_;
  std::uint64_t orderEpoch_ = 0;
  std::uint64_t listEpoch_ = 0;
  std::uint64_t orderListEpoch_ = 0;
  std::size_t orderSize_ = 0;
  bool orderValid_ = false;
};

}  // namespace quadrel
