// The container of one kind of record: a map from the id text (compared
// exactly) to the record, holding one reference to each. Walks go through
// the map in its own order (by id), which stays the same while the
// container is unchanged, so positions 0 to count - 1 name each record once.
// The container is the handler of its list element: each item element
// makes a record under its ID attribute, and the list writes its records
// in walk order.
#pragma once

#include <map>
#include <memory>
#include <new>
#include <string>

#include "CRecord.h"
#include "corelet/CXmlNullHandler.h"

namespace addressbook {

template <class T>
class CRecordCollection : public zel::CXmlHandler {
 public:
  explicit CRecordCollection(std::string itemTag) : itemTag_(std::move(itemTag)) {}
  CRecordCollection(const CRecordCollection&) = delete;
  CRecordCollection& operator=(const CRecordCollection&) = delete;

  // A record with its defaults stored under id (replacing one of the same
  // id); none when it cannot be made.
  T* New(const std::string& id) {
    std::shared_ptr<T> record(new (std::nothrow) T);
    if (!record) return nullptr;
    record->SetId(id);
    T* raw = record.get();
    items_[id] = std::move(record);
    return raw;
  }
  T* Lookup(const std::string& id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second.get();
  }
  // The record with a reference for a caller that keeps it.
  std::shared_ptr<T> Share(const std::string& id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
  }
  T* GetItem(long index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    auto it = items_.begin();
    std::advance(it, index);
    return it->second.get();
  }
  void Delete(const std::string& id) { items_.erase(id); }
  // Stores a record made elsewhere under its id (replacing one of the same
  // id).
  void Put(std::shared_ptr<T> record) {
    if (record) items_[record->GetId()] = std::move(record);
  }
  void RemoveAll() { items_.clear(); }
  // Exchanges the records of two containers (an import made aside takes
  // the place of the old records at once).
  void SwapItems(CRecordCollection& other) { items_.swap(other.items_); }
  long GetCount() const { return static_cast<long>(items_.size()); }

  // The first record of the walk for which pred holds, or none.
  template <class P>
  T* FindFirst(P&& pred) const {
    for (const auto& [id, record] : items_)
      if (pred(*record)) return record.get();
    return nullptr;
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (getString(event) != itemTag_) return zel::gSwallowTagSet;
    T* record = New(getAttribute("ID", event));
    if (!record) return &zel::gNullHandler;
    return record;
  }
  // The list element with every record in walk order; a record that fails
  // fails the list, so that a save never ends with a half-written record.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    if (!WriteTagLine(out, tag, depth, false)) return false;
    for (const auto& [id, record] : items_)
      if (!record->streamElement(out, itemTag_, depth + 1)) return false;
    return WriteTagLine(out, tag, depth, true);
  }

 private:
  std::string itemTag_;
  std::map<std::string, std::shared_ptr<T>> items_;
};

}  // namespace addressbook

