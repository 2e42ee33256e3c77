// Typed collections of the model.
//
// CCollectionImpl<CFooImpl*> is the list behind every model collection: the
// items in insertion (and file) order, indexes from 0, held by plain
// pointer. The owner of the list manages the references (one per item,
// taken when it puts an item in, given back when it takes it out or ends);
// destroying the list releases nothing. An item that ends while it still
// stands in a list leaves the list, so a list never hands out a dangling
// pointer.
//
// CCollection<...> is the COM collection over such a list with the common
// members (dispids 1 to 8 of every collection interface):
//
//   [propget, id(1)] HRESULT Count([out, retval] VARIANT* pVal);
//   [id(2)] HRESULT GetAt([in] VARIANT Index, [out, retval] IZelFoo** pVal);
//   [id(3)] HRESULT Exists([in] IZelFoo* Item, [out, retval] VARIANT* pVal);
//   [id(4)] HRESULT FindFirst([in] BSTR Name, [out, retval] VARIANT* pVal);
//   [id(5)] HRESULT FindNext([in] VARIANT CurrentIndex, [in] BSTR Name,
//                            [out, retval] VARIANT* pVal);
//   [id(6)] HRESULT GetFirst([in] BSTR Name, [out, retval] IZelFoo** pVal);
//   [id(7)] HRESULT GetWithGlobalId([in] BSTR GlobalId, [out, retval] IZelFoo** pVal);
//   [id(8)] HRESULT IndexOf([in] IZelFoo* Item, [out, retval] VARIANT* pVal);
//
// A collection class is then one short instantiation:
//
//   class CFooCollection
//       : public com::ComObjectRoot,
//         public com::ComCoClass<CFooCollection, ZelFooCollection::clsid>,
//         public quadrel::CCollection<CFooCollection, IZelFooCollection, CFoo, IZelFoo> {
//    public:
//     static constexpr const char* kClassName = "CFooCollection";
//     static constexpr quadrel::CollectionPolicy kPolicy = quadrel::kReportingCollection;
//     using Interfaces = com::InterfaceMap<IZelFooCollection>;
//   };
//
// The policy fixes the behaviour at the edges: quiet (an index out of range
// and a miss give null and S_OK without a line), reporting (an index out of
// range logs "CFooCollection::GetAt - index out of bound!" at level 3 and
// fails with error information; misses of GetFirst and GetWithGlobalId log
// "... - no item found!" at level 4), and whether a null item given to
// Exists and IndexOf is E_POINTER or simply not found.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "CRootImpl.h"
#include "CTrackedObject.h"
#include "ModelClass.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "corelet/CXmlNullHandler.h"

namespace quadrel {

template <class P>
class CCollectionImpl;

template <class T>
class CCollectionImpl<T*> : protected std::vector<T*>, private CPointerHolder {
  using Vector = std::vector<T*>;
  static constexpr bool kTracked = std::is_base_of_v<CTrackedObject, T>;

 public:
  using typename Vector::const_iterator;
  using typename Vector::iterator;
  using typename Vector::size_type;
  using typename Vector::value_type;
  using Vector::at;
  using Vector::back;
  using Vector::begin;
  using Vector::cbegin;
  using Vector::cend;
  using Vector::empty;
  using Vector::end;
  using Vector::front;
  using Vector::size;
  using Vector::operator[];

  CCollectionImpl() = default;
  CCollectionImpl(const CCollectionImpl&) = delete;
  CCollectionImpl& operator=(const CCollectionImpl&) = delete;
  virtual ~CCollectionImpl() {
    for (T* item : *this) untrackItem(item);
  }

  // The whole list (read only).
  const Vector& items() const { return *this; }

  void push_back(T* item) {
    Vector::push_back(item);
    trackItem(item);
  }
  iterator insert(const_iterator pos, T* item) {
    iterator it = Vector::insert(pos, item);
    trackItem(item);
    return it;
  }
  iterator erase(const_iterator pos) {
    untrackItem(*pos);
    return Vector::erase(pos);
  }
  iterator erase(const_iterator first, const_iterator last) {
    for (auto it = first; it != last; ++it) untrackItem(*it);
    return Vector::erase(first, last);
  }
  void clear() {
    for (T* item : *this) untrackItem(item);
    Vector::clear();
  }
  // Empties the list and hands its items over, in list order. An owner that
  // ends releases its items this way: an item released while it still
  // stands in the list leaves the list at once, so a loop over the list
  // itself would skip entries.
  Vector takeAll() {
    Vector items(Vector::begin(), Vector::end());
    clear();
    return items;
  }
  // Takes out the first entry of item; false when it is not listed.
  bool remove(T* item) {
    auto it = std::find(Vector::begin(), Vector::end(), item);
    if (it == Vector::end()) return false;
    erase(it);
    return true;
  }

  // Searches from the start, in list order; -1 when nothing matches.
  long indexOf(const T* item) const {
    auto it = std::find(Vector::begin(), Vector::end(), item);
    return it == Vector::end() ? -1 : static_cast<long>(it - Vector::begin());
  }
  long indexOfGlobalId(std::string_view id) const {
    for (size_type i = 0; i < size(); ++i)
      if ((*this)[i]->get_GlobalId().get() == id) return static_cast<long>(i);
    return -1;
  }
  // The first item at or after start with that Name (exact comparison).
  // An item that answers collectionName() is looked up by that name
  // instead (null: the item never matches).
  long indexOfName(std::string_view name, long start = 0) const {
    if (start < 0) start = 0;
    for (size_type i = static_cast<size_type>(start); i < size(); ++i) {
      const T* item = (*this)[i];
      if constexpr (requires { item->collectionName(); }) {
        const std::string* own = item->collectionName();
        if (own != nullptr && *own == name) return static_cast<long>(i);
      } else if (item->get_Name().get() == name) {
        return static_cast<long>(i);
      }
    }
    return -1;
  }
  T* withGlobalId(std::string_view id) const {
    long i = indexOfGlobalId(id);
    return i < 0 ? nullptr : (*this)[static_cast<size_type>(i)];
  }

 private:
  void trackItem(T* item) {
    if constexpr (kTracked) track(item);
  }
  void untrackItem(T* item) {
    if constexpr (kTracked) untrack(item);
  }
  void forget(CTrackedObject* obj) override {
    if constexpr (kTracked)
      Vector::erase(std::remove_if(Vector::begin(), Vector::end(),
                                   [obj](T* item) { return static_cast<CTrackedObject*>(item) == obj; }),
                    Vector::end());
    else
      (void)obj;
  }
};

// The list of a collection whose filter hands out lists of its entries
// (GetProductAs, GetRepresentationsAs, GetConfigurationAs). A filtered list
// holds one reference per entry, so a client keeping it reaches live
// objects after the owner deleted them; the owner's own list holds none (its
// owner manages those). UnknownOf()(item) answers an entry's COM identity
// without a new reference, null for an item that has none.
struct ItemUnknownOf {
  template <class T>
  IUnknown* operator()(T* item) const {
    return item->unknown();
  }
};

template <class T, class UnknownOf = ItemUnknownOf>
class CFilterableList : public CCollectionImpl<T*> {
 public:
  // Appends every item of source that keep accepts, each with a reference
  // of this list's own.
  template <class Keep>
  void holdFiltered(const CCollectionImpl<T*>& source, Keep&& keep) {
    holdsReferences_ = true;
    for (T* item : source)
      if (keep(item)) {
        if (IUnknown* u = UnknownOf()(item)) u->AddRef();
        this->push_back(item);
      }
  }
  // Empties the list; a filtered one gives its references back.
  void releaseHeld() {
    for (T* item : this->takeAll())
      if (IUnknown* u = holdsReferences_ ? UnknownOf()(item) : nullptr) u->Release();
  }

 private:
  bool holdsReferences_ = false;
};

// Reading a child object (what an owner's startElement does for a child tag
// it knows): a new object of the COM class ChildCom with one reference for
// the list, appended to list, owned by owner, with the element's ID
// attribute as GlobalId; the child is the handler of the element. When the
// object cannot be made the element is dropped (gNullHandler).
template <class ChildCom, class Item>
zel::CXmlHandler* ReadNewChild(CRootImpl* owner, const zel::StartElementEvent& event,
                               CCollectionImpl<Item*>& list) {
  com::ComObject<ChildCom>* child = nullptr;
  {
    CIdFromElement fromElement;
    if (FAILED(com::ComObject<ChildCom>::CreateInstance(&child)) || child == nullptr) return &zel::gNullHandler;
  }
  child->AddRef();
  list.push_back(child);
  child->set_Owner(owner);
  child->readIdAttribute(event);
  return child;
}

// Writes every item of the list as an element of its own (its streamElement
// with tag at depth); false at the first item that fails.
template <class Item>
bool StreamItems(const CCollectionImpl<Item*>& list, std::ostream& out, const std::string& tag, int depth) {
  for (Item* item : list)
    if (!item->streamElement(out, tag, depth)) return false;
  return true;
}

// The behaviour of a collection class at its edges.
struct CollectionPolicy {
  bool getAtReports;          // index out of range: line, error information, DISP_E_EXCEPTION
  bool getFirstLogs;          // GetFirst finds nothing: "no item found!" at level 4
  bool getWithGlobalIdLogs;   // GetWithGlobalId finds nothing: same
  bool nullItemIsPointerError;  // Exists/IndexOf with a null item: E_POINTER
  bool getAtLogsRange = false;  // index out of range: "index out of range" at level 3, S_OK
  bool badIndexFails = false;   // GetAt/FindNext index no number: its line at level 3, E_FAIL
};
inline constexpr CollectionPolicy kQuietCollection{false, false, false, false};
inline constexpr CollectionPolicy kQuietNullCheckedCollection{false, false, false, true};
inline constexpr CollectionPolicy kReportingCollection{true, true, true, false};
// Reporting, but GetFirst misses stay silent.
inline constexpr CollectionPolicy kReportingSilentGetFirstCollection{true, false, true, false};
// Quiet, but an index out of range is logged and an index that is no
// number fails with its line.
inline constexpr CollectionPolicy kLoggingRangeCollection{false, false, false, false, true, true};

// The COM collection Derived with interface Itf over items of the COM class
// ItemCom (whose implementation part is ItemImpl) handed out as ItemItf.
// Derived has kClassName and kPolicy and binds its class id (ComCoClass).
// The members are not marked override: an interface that offers only some
// of them at their dispids (the ident collection: 1, 2 and 7) is served by
// the same template, and the others stay plain functions.
template <class Derived, class Itf, class ItemCom, class ItemItf, class ItemImpl = typename ItemCom::Impl>
class CCollection : public com::DispatchImpl<Itf>,
                    public CCollectionImpl<ItemImpl*>,
                    public CModelClass<Derived> {
  using Model = CModelClass<Derived>;

 public:
  using List = CCollectionImpl<ItemImpl*>;

  // The item at index as its interface (a new reference), or null.
  HRESULT itemAt(std::size_t index, ItemItf** pVal) const {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (index >= this->size()) return S_OK;
    ItemCom* com = dynamic_cast<ItemCom*>((*this)[index]);
    if (com == nullptr) return S_OK;
    return HandOut(com, pVal);
  }

  HRESULT get_Count(VARIANT* pVal) {
    return Model::Guard("get_Count", [&]() -> HRESULT {
      if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
      SetI4(pVal, static_cast<long>(this->size()));
      return S_OK;
    });
  }

  HRESULT GetAt(VARIANT Index, ItemItf** pVal) {
    return Model::Guard("GetAt", [&]() -> HRESULT {
      if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
      LONG index = 0;
      if (HRESULT h = ArgToI4(Index, index); FAILED(h)) {
        if (!Derived::kPolicy.badIndexFails) return h;
        Model::LogLine(kLevelError, "GetAt", "unknown Index type");
        return E_FAIL;
      }
      if (index < 0 || static_cast<std::size_t>(index) >= this->size()) {
        if (Derived::kPolicy.getAtReports) return Model::ReportFailure("GetAt", "index out of bound!");
        if (Derived::kPolicy.getAtLogsRange) Model::LogLine(kLevelError, "GetAt", "index out of range");
        return S_OK;
      }
      return itemAt(static_cast<std::size_t>(index), pVal);
    });
  }

  HRESULT Exists(ItemItf* Item, VARIANT* pVal) {
    return Model::Guard("Exists", [&]() -> HRESULT {
      if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
      long i = -1;
      if (HRESULT h = indexOfItem(Item, i); FAILED(h)) return h;
      SetBool(pVal, i >= 0);
      return S_OK;
    });
  }

  HRESULT FindFirst(BSTR Name, VARIANT* pVal) {
    return Model::Guard("FindFirst", [&]() -> HRESULT {
      if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
      SetI4(pVal, this->indexOfName(com::BstrToUtf8(Name), 0));
      return S_OK;
    });
  }

  HRESULT FindNext(VARIANT CurrentIndex, BSTR Name, VARIANT* pVal) {
    return Model::Guard("FindNext", [&]() -> HRESULT {
      if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
      LONG current = 0;
      long found = -1;
      const bool isNumber = SUCCEEDED(ArgToI4(CurrentIndex, current));
      if (!isNumber && Derived::kPolicy.badIndexFails) {
        Model::LogLine(kLevelError, "FindNext", "unknown CurrentIndex type: ", std::to_string(CurrentIndex.vt));
        return E_FAIL;
      }
      if (isNumber && current >= -1) {
        const long long start = static_cast<long long>(current) + 1;
        if (start < static_cast<long long>(this->size()))
          found = this->indexOfName(com::BstrToUtf8(Name), static_cast<long>(start));
      }
      SetI4(pVal, found);
      return S_OK;
    });
  }

  HRESULT GetFirst(BSTR Name, ItemItf** pVal) {
    return Model::Guard("GetFirst", [&]() -> HRESULT {
      if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
      long i = this->indexOfName(com::BstrToUtf8(Name), 0);
      if (i < 0) {
        if (Derived::kPolicy.getFirstLogs) Model::LogLine(kLevelWarning, "GetFirst", "no item found!");
        return S_OK;
      }
      return itemAt(static_cast<std::size_t>(i), pVal);
    });
  }

  HRESULT GetWithGlobalId(BSTR GlobalId, ItemItf** pVal) {
    return Model::Guard("GetWithGlobalId", [&]() -> HRESULT {
      if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
      long i = this->indexOfGlobalId(com::BstrToUtf8(GlobalId));
      if (i < 0) {
        if (Derived::kPolicy.getWithGlobalIdLogs)
          Model::LogLine(kLevelWarning, "GetWithGlobalId", "no item found!");
        return S_OK;
      }
      return itemAt(static_cast<std::size_t>(i), pVal);
    });
  }

  HRESULT IndexOf(ItemItf* Item, VARIANT* pVal) {
    return Model::Guard("IndexOf", [&]() -> HRESULT {
      if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
      long i = -1;
      if (HRESULT h = indexOfItem(Item, i); FAILED(h)) return h;
      SetI4(pVal, i);
      return S_OK;
    });
  }

 protected:
  ~CCollection() = default;

  // The index of the first item whose GlobalId equals that of item, read
  // through its interface; E_POINTER for a null item where the policy says so.
  HRESULT indexOfItem(ItemItf* item, long& index) const {
    index = -1;
    if (item == nullptr) return Derived::kPolicy.nullItemIsPointerError ? E_POINTER : S_OK;
    BSTR id = nullptr;
    HRESULT h = item->get_GlobalId(&id);
    if (FAILED(h)) return h;
    const std::string text = com::BstrToUtf8(id);
    SysFreeString(id);
    index = this->indexOfGlobalId(text);
    return S_OK;
  }
};

}  // namespace quadrel
