// COM faces of catalogue entries and collections, and how a catalogue
// family is declared.
//
// A family is an entry class and its collection class, each a COM class of
// the type library (idl/presetto.idl) whose interface is IZel + class name.
// The simplest family (entries with a name only) takes two lines:
//
//   PRESETTO_ENTRY(BasementType);
//   PRESETTO_COLLECTION(BasementType, "BASEMENTTYPES", "BASEMENTTYPE", true);
//
// which declare CBasementType (over CatalogueEntry) and
// CBasementTypeCollection (over CatalogueCollection) with the root tag, the
// item tag and the with-default flag at construction. A family with values
// writes the entry class out and lists its fields, in file order, in its
// constructor; owned sub-objects are created in FinalConstruct (a failed
// creation fails the owner's creation with E_OUTOFMEMORY):
//
//   class CWallStructure
//       : public CatalogueEntry<CWallStructure, WallStructure, IZelWallStructure> {
//    public:
//     CWallStructure() {
//       layerPart_ = 1.0;
//       AddField("LAYERPART", layerPart_);
//     }
//     HRESULT FinalConstruct() {
//       return OwnAll({layers_.Create(), sublayers_.Create()},
//                     [&] { AddField("WALLLAYERS", *layers_); AddField("WALLSUBLAYERS", *sublayers_); });
//     }
//     PRESETTO_PROPERTY(LayerPart, VARIANT, layerPart_)
//     HRESULT get_WallLayers(IZelWallLayerCollection** p) { return layers_.HandOut(p); }
//    private:
//     zel::CXmlDouble layerPart_;
//     Owned<CWallLayerCollection> layers_;
//     Owned<CWallSublayerCollection> sublayers_;
//   };
//
// A collection class with its own start values or extra members derives
// from CatalogueCollection itself and gives `static constexpr
// CollectionTags kTags`. Every member of the interfaces is served by the
// templates (get_Name, put_Name, get_Default, put_Default; Count, GetAt,
// GetWithName, NewItem, Remove, RemoveAll, FindWithName, HasItem, Open,
// Save, Restore, Flush, Import, SaveWithDefault); members that an
// interface does not declare are plain functions.
#pragma once

#include <initializer_list>
#include <string>
#include <type_traits>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/oleauto.h"
#include "corelet/CXmlBool.h"
#include "corelet/CXmlDouble.h"
#include "corelet/CXmlInteger.h"
#include "corelet/CXmlString.h"
#include "framework/ZelCollectionImpl.h"
#include "framework/ZelElementImpl.h"
#include "presetto.h"

namespace presetto {

// ------------------------------------------------------------ creation
namespace detail {
// Creations left before one fails (tests of the failure paths); -1: never.
HM_COM_HIDDEN inline int g_failCreationAfter = -1;
}  // namespace detail

// Makes the internal creation fail after n more successful ones (-1: never
// again). For tests of what an owner does when a sub-object is missing.
inline void FailCreationAfter(int n) { detail::g_failCreationAfter = n; }

// The internal creation of an object of class T: count 0, one module lock;
// the caller takes the first reference. E_OUTOFMEMORY and no object when
// it cannot be made.
template <class T>
HRESULT CreateInternal(com::ComObject<T>** pp) {
  *pp = nullptr;
  if (detail::g_failCreationAfter == 0) return E_OUTOFMEMORY;
  if (detail::g_failCreationAfter > 0) --detail::g_failCreationAfter;
  HRESULT h = com::ComObject<T>::CreateInstance(pp);
  return FAILED(h) ? E_OUTOFMEMORY : S_OK;
}

// An object owned by another one: created once, one counted reference held
// until the owner ends.
template <class T>
class Owned {
 public:
  Owned() = default;
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  HRESULT Create() {
    reset();
    com::ComObject<T>* p = nullptr;
    HRESULT h = CreateInternal(&p);
    if (FAILED(h)) return h;
    p->AddRef();
    p_ = p;
    unknown_ = com::detail::DefaultUnknown(p_);
    return S_OK;
  }
  void reset() {
    IUnknown* unknown = unknown_;
    p_ = nullptr;
    unknown_ = nullptr;
    if (unknown != nullptr) unknown->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // The object through interface Q with one reference for the caller.
  template <class Q>
  HRESULT HandOut(Q** pp) const {
    if (pp == nullptr) return E_POINTER;
    *pp = nullptr;
    if (unknown_ == nullptr) return E_FAIL;
    return unknown_->QueryInterface(Q::iid, reinterpret_cast<void**>(pp));
  }

 private:
  T* p_ = nullptr;
  IUnknown* unknown_ = nullptr;  // the owner's reference
};

// Creates an owner's sub-objects in the order given; the first failure
// fails the owner (E_OUTOFMEMORY). On success fields() registers them.
template <class F>
HRESULT OwnAll(std::initializer_list<HRESULT> results, F fields) {
  for (HRESULT h : results)
    if (FAILED(h)) return E_OUTOFMEMORY;
  fields();
  return S_OK;
}
inline HRESULT OwnAll(std::initializer_list<HRESULT> results) {
  return OwnAll(results, [] {});
}

// ------------------------------------------------------------ value accessors
// Typed values as automation properties: texts as BSTR, numbers and flags
// as VARIANT (a put converts, a failed conversion keeps the value).
HRESULT GetValue(const zel::CXmlString& value, BSTR* pVal);
HRESULT PutValue(zel::CXmlString& value, BSTR newVal);
HRESULT GetValue(const zel::CXmlDouble& value, VARIANT* pVal);
HRESULT PutValue(zel::CXmlDouble& value, const VARIANT& newVal);
HRESULT GetValue(const zel::CXmlInteger& value, VARIANT* pVal);
HRESULT PutValue(zel::CXmlInteger& value, const VARIANT& newVal);
HRESULT GetValue(const zel::CXmlBool& value, VARIANT* pVal);
HRESULT PutValue(zel::CXmlBool& value, const VARIANT& newVal);

// ------------------------------------------------------------ entry face
template <class Derived, class Coclass, class IEntry>
class CatalogueEntry : public com::ComObjectRoot,
                       public com::ComCoClass<Derived, Coclass::clsid>,
                       public com::DispatchImpl<IEntry>,
                       public CZelElementImpl {
 public:
  using Interfaces = com::InterfaceMap<IEntry>;
  using EntryInterface = IEntry;

  // (members are not marked override: an interface may or may not declare them)
  IUnknown* EntryUnknown() { return this->GetControllingUnknown(); }

  HRESULT get_Name(BSTR* pVal) { return GetName(pVal); }
  HRESULT put_Name(BSTR newVal) { return PutName(newVal); }
  HRESULT get_Default(VARIANT* pVal) { return GetDefault(pVal); }
  HRESULT put_Default(VARIANT newVal) { return PutDefault(newVal); }
};

// ------------------------------------------------------------ collection face
std::string ToUtf8(BSTR text);

// A position given as VARIANT: VT_I4 as it is, any other converted to
// VT_I4 (the conversion's failure is returned).
inline HRESULT IndexArgument(const VARIANT& index, long* value) {
  if (index.vt == VT_I4) {
    *value = index.lVal;
    return S_OK;
  }
  VARIANT converted;
  VariantInit(&converted);
  HRESULT h = VariantChangeType(&converted, &index, 0, VT_I4);
  if (FAILED(h)) return h;
  *value = converted.lVal;
  return S_OK;
}

// The name a copy takes in a collection: the base name when it is free,
// else "base (1)", "base (2)", ... the first one that is free.
inline std::string FreeCopyName(const CZelCollectionImpl& collection, const std::string& base) {
  std::string candidate = base;
  for (long counter = 1; collection.Find(candidate) != nullptr; ++counter)
    candidate = base + " (" + std::to_string(counter) + ")";
  return candidate;
}

// The base name of a copy: the text of vName in stored form when it is
// given and converts to text, else the entry's own name.
inline std::string CopyBaseName(const VARIANT& vName, const std::string& own) {
  if (vName.vt == VT_EMPTY || com::IsMissing(vName)) return own;
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, &vName, 0, VT_BSTR))) return own;
  std::string name = QuoteRule(ToUtf8(text.bstrVal));
  VariantClear(&text);
  return name;
}

template <class Derived, class Coclass, class ICollection, class Entry>
class CatalogueCollection : public com::ComObjectRoot,
                            public com::ComCoClass<Derived, Coclass::clsid>,
                            public com::DispatchImpl<ICollection>,
                            public CZelCollectionImpl {
 public:
  using Interfaces = com::InterfaceMap<ICollection>;
  using EntryInterface = typename Entry::EntryInterface;
  using EntryClass = Entry;

  CatalogueCollection() : CZelCollectionImpl(Derived::kTags) {}

  HRESULT get_Count(VARIANT* pVal) {
    if (pVal == nullptr) return E_POINTER;
    pVal->vt = VT_I4;
    pVal->lVal = Count();
    return S_OK;
  }
  HRESULT GetAt(VARIANT Index, EntryInterface** pVal) {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    long index = 0;
    HRESULT h = IndexArgument(Index, &index);
    if (FAILED(h)) return h;
    return HandOut(ItemAt(index), pVal);
  }
  HRESULT GetWithName(BSTR Name, EntryInterface** pVal) {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    return HandOut(Find(ToUtf8(Name)), pVal);
  }
  HRESULT NewItem(BSTR Name, EntryInterface** pVal) {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    return HandOut(CreateItem(ToUtf8(Name), false), pVal);
  }
  HRESULT FindWithName(BSTR Name, VARIANT* pVal) {
    if (pVal == nullptr) return E_POINTER;
    pVal->vt = VT_I4;
    pVal->lVal = FindPosition(ToUtf8(Name));
    return S_OK;
  }
  HRESULT HasItem(BSTR Name, VARIANT* pVal) {
    if (pVal == nullptr) return E_POINTER;
    SetFlag(pVal, Find(ToUtf8(Name)) != nullptr);
    return S_OK;
  }
  // Removes this collection's entry that bears the given entry's name.
  HRESULT Remove(EntryInterface* Item, VARIANT* IsRemoved) {
    if (IsRemoved == nullptr) return E_POINTER;
    SetFlag(IsRemoved, false);
    if (Item == nullptr) return E_POINTER;
    BSTR name = nullptr;
    HRESULT h = Item->get_Name(&name);
    if (FAILED(h)) return h;
    const std::string stored = QuoteRule(ToUtf8(name));
    SysFreeString(name);
    SetFlag(IsRemoved, RemoveName(stored));
    return S_OK;
  }
  HRESULT RemoveAll() {
    CZelCollectionImpl::RemoveAll();
    return S_OK;
  }
  HRESULT Open(BSTR FileName, VARIANT vReset, VARIANT* IsOpened) {
    return CZelCollectionImpl::Open(ToUtf8(FileName), vReset, IsOpened);
  }
  HRESULT Save(BSTR FileName, VARIANT* IsSaved) {
    return CZelCollectionImpl::Save(ToUtf8(FileName), tags().rootTag, IsSaved);
  }
  // Without a remembered file these log under Derived::kLogClass
  // ("CBoilerConfigCollection::Restore - no filename set").
  HRESULT Restore(VARIANT* IsRestored) {
    return CZelCollectionImpl::Restore(IsRestored, Derived::kLogClass);
  }
  HRESULT Flush(VARIANT* IsFlushed) {
    return CZelCollectionImpl::Flush(tags().rootTag, IsFlushed, Derived::kLogClass);
  }
  HRESULT Import(BSTR FileName, VARIANT* IsImported) {
    return CZelCollectionImpl::Import(ToUtf8(FileName), IsImported);
  }
  // Writes every entry once: to FileName, or when it is empty and the
  // class flushes then, to the remembered file.
  HRESULT SaveWithDefault(BSTR FileName, VARIANT* IsSaved) {
    if (IsSaved == nullptr) return E_POINTER;
    const std::string file = ToUtf8(FileName);
    setWithDefault(true);
    HRESULT h = (file.empty() && Derived::kFlushOnEmptyName)
                    ? CZelCollectionImpl::Flush(tags().rootTag, IsSaved, Derived::kLogClass)
                    : CZelCollectionImpl::Save(file, tags().rootTag, IsSaved);
    setWithDefault(false);
    return h;
  }

  // By default an empty file name in SaveWithDefault saves to "" (fails).
  static constexpr bool kFlushOnEmptyName = false;
  // The class name of the Restore and Flush warnings; a class with a
  // name of its own in those lines declares it.
  static constexpr const char* kLogClass = "CZelCollectionImpl";

 protected:
  CZelElementImpl* NewEntry() {
    com::ComObject<Entry>* p = nullptr;
    if (FAILED(CreateInternal(&p))) return nullptr;
    return p;
  }

 private:
  static HRESULT HandOut(CZelElementImpl* entry, EntryInterface** pVal) {
    if (entry == nullptr) return E_FAIL;
    return entry->EntryUnknown()->QueryInterface(EntryInterface::iid,
                                                 reinterpret_cast<void**>(pVal));
  }
};

}  // namespace presetto

// An entry class with nothing but the generic entry.
#define PRESETTO_ENTRY(Name)                                                          \
  class C##Name : public ::presetto::CatalogueEntry<C##Name, ::Name, ::IZel##Name> {}

// The get and put of an automation property kept in a typed field:
//   PRESETTO_PROPERTY(Lambda, VARIANT, lambda_)
// Texts are BSTR properties, numbers and flags VARIANT properties.
#define PRESETTO_PROPERTY(Name, Type, field)                                           \
  HRESULT get_##Name(Type* pVal) override { return ::presetto::GetValue(field, pVal); } \
  HRESULT put_##Name(Type newVal) override { return ::presetto::PutValue(field, newVal); }

// A collection class of entries C<Name> with its tags and with-default flag.
#define PRESETTO_COLLECTION(Name, rootTag, itemTag, withDefault)                          \
  class C##Name##Collection                                                               \
      : public ::presetto::CatalogueCollection<C##Name##Collection, ::Name##Collection,   \
                                               ::IZel##Name##Collection, C##Name> {       \
   public:                                                                                \
    static constexpr ::presetto::CollectionTags kTags{rootTag, itemTag, withDefault};     \
  }
