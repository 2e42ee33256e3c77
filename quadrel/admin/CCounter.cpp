/*
 * Implements the counter object and a counter list that answers questions by built-in date. The
 * list keeps its items in insertion order and, beside them, order_, an index of entries sorted by
 * date. A write or parse of a built-in date passes the old value through its owning counter and
 * channel to the list, which moves that one entry. When the index cannot be kept up, orderValid_
 * is cleared and order() rebuilds it on next use. An end date that is not stored is derived from
 * the next counter in this order.
 */
#include "CCounter.h"

#include <algorithm>
#include <cmath>

#include "AdminChildren.h"

namespace quadrel {

// ------------------------------------------------------------ counter
void CCounter::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(this);
  if (dispid == 2) Fire_OnDescriptionChange(this);
}

HRESULT CCounter::get_Building(IZelBuilding** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* building = dynamic_cast<IZelBuilding*>(get_Owner());
  // Also the result for a counter without an owner, since the cast of null gives null.
  if (building == nullptr) return E_POINTER;
  building->AddRef();
  *pVal = building;
  return S_OK;
}

HRESULT CCounter::get_Channelinfo(IZelChannelinfo** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* channel = dynamic_cast<CChannelinfo*>(this->channel());
  if (channel == nullptr) return E_POINTER;
  return HandOut(channel, pVal);
}

HRESULT CCounter::get_ExternalId(BSTR* pVal) {
  return Guard("get_ExternalId", [&] { return values::GetText(CRootImpl::get_ExternalId(), pVal); });
}

HRESULT CCounter::put_ExternalId(BSTR newVal) {
  return Guard("put_ExternalId", [&] {
    // The assignment comes first, so the text is stored even without an owner; only marking the
    // building needs one.
    if (AssignIfChanged(value_ExternalId(), com::BstrToUtf8(newVal)) && get_Owner() != nullptr)
      MarkBuildingModified(get_Owner(), 1);
    return S_OK;
  });
}

// A stored end date wins. Otherwise the counter ends when its successor was built: with built-in
// dates 10, 20 and 30, the first ends at 20, the second at 30, and the last returns the stored
// kNoDate.
double CCounter::endDate() {
  const double stored = m_EndDate.get();
  if (!ValuesEqual(stored, kNoDate)) return stored;
  auto* channel = dynamic_cast<CChannelinfo*>(this->channel());
  CCounterCollection* list = channel != nullptr ? channel->counters() : nullptr;
  const long p = list != nullptr ? list->positionOf(this) : -1;
  if (p >= 0 && static_cast<std::size_t>(p) + 1 >= list->size()) return stored;
  CCounterImpl* next = p >= 0 ? list->atPosition(p + 1) : nullptr;
  // Reached without a channel or list, when the counter is not listed, or when position p + 1 has
  // no counter of its own because dates are equal.
  if (next == nullptr) {
    LogLine(kLevelError, "get_EndDate", "unexpected error getting enddate");
    return stored;
  }
  return next->m_BuiltinDate.get();
}

HRESULT CCounter::get_EndDate(VARIANT* pVal) {
  return Guard("get_EndDate", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    values::R8::Put(pVal, endDate());
    return S_OK;
  });
}

HRESULT CCounter::put_EndDate(VARIANT newVal) {
  // Writes the stored value only; while that is kNoDate, get_EndDate goes on deriving the date.
  return Guard("put_EndDate", [&] {
    return values::PutVariant<values::R8>(this, "put_EndDate", m_EndDate, newVal, Setter::Plain, 0, 0);
  });
}

bool CCounter::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    return CCounterImpl::streamElement(out, tag, depth) && attributes()->streamAdditionalAttributes(out, depth + 1);
  });
}

// ------------------------------------------------------------ built-in date
namespace values {
CXmlBuiltinDate& CXmlBuiltinDate::operator=(double value) {
  // The old date has to be read before the base assignment, because the list finds the counter's
  // entry under it.
  const double before = get();
  zel::CXmlDouble::operator=(value);
  changed(before);
  return *this;
}

void CXmlBuiltinDate::data(const zel::DataEvent& event) {
  const double before = get();
  zel::CXmlDouble::data(event);
  changed(before);
}

void CXmlBuiltinDate::changed(double before) {
  if (owner_ != nullptr) owner_->builtinDateChanged(before);
}
}  // namespace values

void CCounterImpl::builtinDateChanged(double before) {
  auto* channel = dynamic_cast<CChannelinfo*>(this->channel());
  if (CCounterCollection* list = channel != nullptr ? channel->counters() : nullptr)
    list->dateChanged(this, before);
}

// ------------------------------------------------------------ counter list
void CCounterCollection::add(CCounterImpl* counter) {
  // An empty list is in order whatever came before.
  if (empty()) {
    order_.clear();
    nextSequence_ = 0;
    orderValid_ = true;
  }
  // Read before the append: validity for the old contents decides whether inserting one entry is
  // enough.
  const bool keep = inOrder();
  push_back(counter);
  if (!keep) {
    orderValid_ = false;
    return;
  }
  insertEntry({counter->m_BuiltinDate.get(), nextSequence_++, counter});
}

bool CCounterCollection::take(CCounterImpl* counter) {
  // The entry is looked up by the counter's current date, so it goes before the counter leaves the
  // list.
  if (inOrder()) {
    auto it = findEntry(counter, counter->m_BuiltinDate.get());
    if (it != order_.end())
      order_.erase(it);
    else
      orderValid_ = false;
  }
  return remove(counter);
}

void CCounterCollection::dateChanged(CCounterImpl* counter, double before) {
  if (!inOrder()) return;
  auto it = findEntry(counter, before);
  if (it == order_.end()) {
    // A counter of this channel that is not (yet) listed has no entry; a
    // listed one without an entry means the order no longer holds.
    if (indexOf(counter) >= 0) orderValid_ = false;
    return;
  }
  // The entry keeps its sequence number and is erased before its date changes, so order_ is sorted
  // whenever it is searched.
  Entry entry = *it;
  order_.erase(it);
  entry.date = counter->m_BuiltinDate.get();
  insertEntry(entry);
}

void CCounterCollection::insertEntry(const Entry& entry) {
  order_.insert(std::upper_bound(order_.begin(), order_.end(), entry, Earlier), entry);
}

std::vector<CCounterCollection::Entry>::iterator CCounterCollection::findEntry(const CCounterImpl* counter,
                                                                               double date) {
  // Binary search reaches the first entry of the date; the loop then walks the run of equal dates
  // to tell counters apart by pointer.
  auto it = std::lower_bound(order_.begin(), order_.end(), date,
                             [](const Entry& e, double d) { return e.date < d; });
  for (; it != order_.end() && !(date < it->date); ++it)
    if (it->counter == counter) return it;
  // A date that does not order (not a number) is searched for entry by entry.
  if (!std::isnan(date)) return order_.end();
  return std::find_if(order_.begin(), order_.end(), [counter](const Entry& e) { return e.counter == counter; });
}

const std::vector<CCounterCollection::Entry>& CCounterCollection::order() {
  if (inOrder()) return order_;
  order_.clear();
  order_.reserve(size());
  nextSequence_ = 0;
  // Sequence numbers restart in list order, and the stable sort keeps that order among equal
  // dates.
  for (CCounterImpl* counter : items()) order_.push_back({counter->m_BuiltinDate.get(), nextSequence_++, counter});
  std::stable_sort(order_.begin(), order_.end(), [](const Entry& a, const Entry& b) { return a.date < b.date; });
  orderValid_ = true;
  return order_;
}

long CCounterCollection::positionOf(const CCounterImpl* counter) {
  // Without this check an unlisted counter would get the position its date falls on.
  if (indexOf(counter) < 0) return -1;
  const std::vector<Entry>& sorted = order();
  const double date = counter->m_BuiltinDate.get();
  // The position is the number of entries with an earlier date: dates 10, 10 and 20 give positions
  // 0, 0 and 2.
  auto it = std::lower_bound(sorted.begin(), sorted.end(), date, [](const Entry& e, double d) { return e.date < d; });
  return static_cast<long>(it - sorted.begin());
}

CCounterImpl* CCounterCollection::atPosition(long k) {
  const std::vector<Entry>& sorted = order();
  if (k < 0 || static_cast<std::size_t>(k) >= sorted.size()) return nullptr;
  const auto at = static_cast<std::size_t>(k);
  // Only the first of a run of equal dates stands at a position; the
  // others share it.
  if (at > 0 && !(sorted[at - 1].date < sorted[at].date)) return nullptr;
  // Positions are mostly walked in order: the next counter is fetched into
  // the cache while this one is handed out.
  if (at + 1 < sorted.size()) __builtin_prefetch(sorted[at + 1].counter);
  return sorted[at].counter;
}

// Index is a zero-based position by date, not by insertion. With dates 10, 10 and 20, indexes 0
// and 2 give a counter and 1 reports a failure.
HRESULT CCounterCollection::GetAt(VARIANT Index, IZelCounter** pVal) {
  return Guard("GetAt", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    LONG index = 0;
    if (HRESULT h = ArgToI4(Index, index); FAILED(h)) return h;
    if (index < 0 || static_cast<std::size_t>(index) >= size()) return ReportFailure("GetAt", "index out of range");
    auto* counter = dynamic_cast<CCounter*>(atPosition(index));
    if (counter == nullptr) return ReportFailure("GetAt", "no counter at position");
    return HandOut(counter, pVal);
  });
}

// Hands out the latest counter built at or before the given date. Finding none is not a failure:
// the caller gets S_OK and null.
HRESULT CCounterCollection::GetAtDate(VARIANT vDateTime, IZelCounter** newVal) {
  return Guard("GetAtDate", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &vDateTime, 0, VT_DATE)))
      return ReportFailure("GetAtDate", "unsupported parameter: expected VT_DATE");
    const double date = converted.date;
    CCounterImpl* best = nullptr;
    for (CCounterImpl* c : items()) {
      const double built = c->m_BuiltinDate.get();
      // Dates count in days, so the tolerance is about 0.095 seconds and absorbs rounding of a
      // date equal to the built-in one.
      if (built - 1.1e-6 > date) continue;
      // The strict comparison leaves the first listed counter in place among equal dates.
      if (best == nullptr || built > best->m_BuiltinDate.get()) best = c;
    }
    auto* counter = dynamic_cast<CCounter*>(best);
    if (counter == nullptr) {
      LogLine(kLevelWarning, "GetAtDate", "no appropriate counter found");
      return S_OK;
    }
    return HandOut(counter, newVal);
  });
}

HRESULT CCounterCollection::GetWithExternalId(BSTR GlobalId, IZelCounter** newVal) {
  return Guard("GetWithExternalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(GlobalId);
    // The first match in list order wins; no match leaves null with S_OK.
    for (std::size_t i = 0; i < size(); ++i)
      if ((*this)[i]->get_ExternalId().get() == id) return itemAt(i, newVal);
    return S_OK;
  });
}

}  // namespace quadrel
