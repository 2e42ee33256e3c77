// Object templates: how a COM class of ours is written.
//
//   // ids: `inline constexpr` at namespace scope, so that every file sees
//   // one and the same value
//   inline constexpr CLSID CLSID_Foo{0x12345678, 0x1234, 0x1234, {...}};
//
//   class CFoo : public com::ComObjectRoot,
//                public com::ComCoClass<CFoo, CLSID_Foo>,
//                public IFoo,          // the default interface comes first
//                public IBar {
//    public:
//     // The interfaces QueryInterface answers. The first is the default:
//     // IUnknown resolves to it, and so does IDispatch when it derives from
//     // IDispatch. com::Via<IBase, IDerived> answers IBase through IDerived.
//     using Interfaces = com::InterfaceMap<IFoo, IBar>;
//
//     // Optional: a second construction step that may fail, and its
//     // counterpart. FinalRelease runs whenever the object ends, also after
//     // a failed FinalConstruct.
//     HRESULT FinalConstruct();
//     void FinalRelease();
//
//     // Optional: a class that may not be aggregated says so.
//     static constexpr bool Aggregatable = false;
//
//     // Optional: extra answers beyond the table (e.g. interfaces of an
//     // aggregated inner object). Call Interfaces::Query first.
//     HRESULT InternalQueryInterface(REFIID riid, void** ppv);
//
//     // IFoo, IBar methods; IUnknown's three come from the wrapper.
//   };
//
//   com::ComObject<CFoo>* p;                    // count 0, module lock +1
//   if (SUCCEEDED(com::ComObject<CFoo>::CreateInstance(&p))) p->AddRef();
//
//   IFoo* foo;                                   // count 1, or nothing
//   CFoo::CreateInstance(&foo);
//
// A class never implements QueryInterface, AddRef or Release itself: the
// wrappers do — ComObject<T> (a plain object with its own count),
// ComAggObject<T> (an aggregated object: its inner, non-delegating
// IUnknown counts references, the class's interfaces hand everything to the
// outer object).
//
// Threading: an object belongs to the thread (apartment) that made it; its
// reference count is a plain integer. Only the module's lock count is
// atomic.
//
// Every shared library has a lock count of its own (the count of its live
// objects, server locks and class factories held by clients). The count and
// the wrappers that change it have hidden visibility, so that two libraries
// that instantiate the same wrapper never share, or interpose, each other's
// count.
#pragma once

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "com/unknown.h"

#define HM_COM_HIDDEN __attribute__((visibility("hidden")))

namespace com {

// ------------------------------------------------------------ lock count
namespace detail {
HM_COM_HIDDEN inline std::atomic<long> g_moduleLockCount{0};
}  // namespace detail

// The lock count of the library this code is compiled into.
HM_COM_HIDDEN inline long ModuleLock() { return ++detail::g_moduleLockCount; }
HM_COM_HIDDEN inline long ModuleUnlock() { return --detail::g_moduleLockCount; }
HM_COM_HIDDEN inline long ModuleLockCount() { return detail::g_moduleLockCount.load(); }

namespace detail {
// Holds one module lock for as long as it lives. Wrappers derive from it
// first, so the lock is taken before the class is constructed and given
// back only after its destructor has finished.
struct HM_COM_HIDDEN ModuleLockHolder {
  ModuleLockHolder() { ModuleLock(); }
  ~ModuleLockHolder() { ModuleUnlock(); }
  ModuleLockHolder(const ModuleLockHolder&) = delete;
  ModuleLockHolder& operator=(const ModuleLockHolder&) = delete;
};
}  // namespace detail

// ------------------------------------------------------------ interface map
// Answers the IID of Base with the object seen through Derived (for an
// interface that the class reaches only through a derived one).
template <class Base, class Derived>
struct Via {};

namespace detail {
template <class E>
struct MapEntry {
  using Answered = E;
  template <class T>
  static IUnknown* Cast(T* self) {
    return static_cast<E*>(self);
  }
};
template <class Base, class Derived>
struct MapEntry<Via<Base, Derived>> {
  using Answered = Base;
  template <class T>
  static IUnknown* Cast(T* self) {
    return static_cast<Base*>(static_cast<Derived*>(self));
  }
};
}  // namespace detail

// The interfaces a class answers; Default first. Each interface derives
// from IUnknown alone, so the IUnknown seen through an interface pointer
// has the same address as the interface pointer itself.
template <class Default, class... Others>
struct InterfaceMap {
  using DefaultInterface = Default;

  // The interface of self for riid without a reference, or null.
  template <class T>
  static IUnknown* Find(T* self, REFIID riid) {
    if (riid == IUnknown::iid) return static_cast<Default*>(self);
    if constexpr (std::is_base_of_v<IDispatch, Default>)
      if (riid == IDispatch::iid) return static_cast<Default*>(self);
    IUnknown* found = nullptr;
    ((found == nullptr && riid == detail::MapEntry<Others>::Answered::iid
          ? (found = detail::MapEntry<Others>::Cast(self))
          : nullptr),
     ...);
    if (found == nullptr && riid == Default::iid) found = static_cast<Default*>(self);
    return found;
  }

  // QueryInterface over the table: the reference is taken through the
  // interface found, so that an aggregated object counts on its outer one.
  template <class T>
  static HRESULT Query(T* self, REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    IUnknown* found = Find(self, riid);
    *ppv = found;
    if (found == nullptr) return E_NOINTERFACE;
    found->AddRef();
    return S_OK;
  }
};

namespace detail {
// The class's own InternalQueryInterface when it has one, else its table.
template <class T>
HRESULT QueryInterfaceOf(T* self, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if constexpr (requires { self->InternalQueryInterface(riid, ppv); })
    return self->InternalQueryInterface(riid, ppv);
  else
    return T::Interfaces::Query(self, riid, ppv);
}

template <class T>
IUnknown* DefaultUnknown(T* self) {
  return static_cast<typename T::Interfaces::DefaultInterface*>(self);
}

// Runs FinalConstruct; no exception leaves it.
template <class T>
HRESULT CallFinalConstruct(T* self) noexcept {
  try {
    return self->FinalConstruct();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}
template <class T>
void CallFinalRelease(T* self) noexcept {
  try {
    self->FinalRelease();
  } catch (...) {
  }
}
}  // namespace detail

// ------------------------------------------------------------ object root
// The base of every class: reference count and controlling unknown. The
// count belongs to the wrapper that made the object; a class reads it only
// for diagnostics.
class ComObjectRoot {
 public:
  ComObjectRoot() = default;
  ComObjectRoot(const ComObjectRoot&) = delete;
  ComObjectRoot& operator=(const ComObjectRoot&) = delete;

  // Defaults, hidden by a class that declares its own.
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}
  static constexpr bool Aggregatable = true;

  // The object's identity: the outer object when aggregated, else the
  // object's own IUnknown. Set before FinalConstruct runs.
  IUnknown* GetControllingUnknown() const { return controllingUnknown_; }
  bool IsAggregated() const { return aggregated_; }

 protected:
  ~ComObjectRoot() = default;

 private:
  template <class>
  friend class ComObject;
  template <class>
  friend class ComContainedObject;
  template <class>
  friend class ComAggObject;

  LONG refCount_ = 0;
  IUnknown* controllingUnknown_ = nullptr;
  bool aggregated_ = false;
};

// ------------------------------------------------------------ plain object
template <class T>
class HM_COM_HIDDEN ComObject final : private detail::ModuleLockHolder, public T {
 public:
  template <class... A>
  explicit ComObject(A&&... args);
  ~ComObject();

  // A new object with a count of 0 (the caller takes the first reference)
  // that holds one module lock. Null out gives E_POINTER; out is nulled first.
  static HRESULT CreateInstance(ComObject<T>** pp);

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return detail::QueryInterfaceOf(static_cast<T*>(this), riid, ppv);
  }
  template <class Q>
  HRESULT QueryInterface(Q** pp) {
    return QueryInterface(Q::iid, reinterpret_cast<void**>(pp));
  }
  ULONG AddRef() override { return static_cast<ULONG>(++this->refCount_); }
  ULONG Release() override {
    LONG n = --this->refCount_;
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
};

// The constructor, the destructor and CreateInstance are defined outside
// the class, so that they are not inline: a source that sees the wrapper of
// a class declared as made elsewhere (`extern template`, see
// HM_COM_OBJECT_MADE_ELSEWHERE) then compiles neither them nor the class's
// own constructor and vtable with every inline virtual function of the
// class and its bases, which is most of what such a wrapper costs.
template <class T>
template <class... A>
ComObject<T>::ComObject(A&&... args) : T(std::forward<A>(args)...) {
  this->controllingUnknown_ = detail::DefaultUnknown(static_cast<T*>(this));
}

template <class T>
ComObject<T>::~ComObject() {
  this->refCount_ = 1;  // references taken and given back now cannot end it twice
  detail::CallFinalRelease(static_cast<T*>(this));
}

template <class T>
HRESULT ComObject<T>::CreateInstance(ComObject<T>** pp) {
  if (pp == nullptr) return E_POINTER;
  *pp = nullptr;
  ComObject<T>* p = nullptr;
  try {
    p = new ComObject<T>();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
  p->refCount_ = 1;  // keeps the object alive through FinalConstruct
  HRESULT h = detail::CallFinalConstruct(static_cast<T*>(p));
  if (FAILED(h)) {
    delete p;
    return h;
  }
  p->refCount_ = 0;
  *pp = p;
  return S_OK;
}

// ------------------------------------------------------------ aggregation
// The class's part of an aggregate: its interfaces pass QueryInterface,
// AddRef and Release on to the outer object.
template <class T>
class HM_COM_HIDDEN ComContainedObject final : public T {
 public:
  explicit ComContainedObject(IUnknown* outer) {
    this->controllingUnknown_ = outer;
    this->aggregated_ = true;
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return this->controllingUnknown_->QueryInterface(riid, ppv);
  }
  template <class Q>
  HRESULT QueryInterface(Q** pp) {
    return QueryInterface(Q::iid, reinterpret_cast<void**>(pp));
  }
  ULONG AddRef() override { return this->controllingUnknown_->AddRef(); }
  ULONG Release() override { return this->controllingUnknown_->Release(); }
};

// An aggregated object: this IUnknown (the inner, non-delegating one) is
// what the outer object keeps; it counts its own references and answers
// IUnknown with itself and every other interface with the class's
// interface, whose references go to the outer object.
template <class T>
class HM_COM_HIDDEN ComAggObject final : private detail::ModuleLockHolder, public IUnknown {
 public:
  explicit ComAggObject(IUnknown* outer) : contained_(outer) {}
  ~ComAggObject() {
    refCount_ = 1;
    detail::CallFinalRelease(static_cast<T*>(&contained_));
  }

  // A new aggregate with a count of 0 inside outer (required).
  static HRESULT CreateInstance(IUnknown* outer, ComAggObject<T>** pp) {
    if (pp == nullptr) return E_POINTER;
    *pp = nullptr;
    if (outer == nullptr) return E_INVALIDARG;
    ComAggObject<T>* p = nullptr;
    try {
      p = new ComAggObject<T>(outer);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_UNEXPECTED;
    }
    p->refCount_ = 1;
    HRESULT h = detail::CallFinalConstruct(static_cast<T*>(&p->contained_));
    if (FAILED(h)) {
      delete p;
      return h;
    }
    p->refCount_ = 0;
    *pp = p;
    return S_OK;
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IUnknown::iid) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return detail::QueryInterfaceOf(static_cast<T*>(&contained_), riid, ppv);
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refCount_); }
  ULONG Release() override {
    LONG n = --refCount_;
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  T* Contained() { return &contained_; }

 private:
  LONG refCount_ = 0;
  ComContainedObject<T> contained_;
};

// ------------------------------------------------------------ creation
// The instance creator of a class (what a class factory and the object map
// call): a plain object without an outer one, an aggregate with one. With
// an outer object only IID_IUnknown may be asked for; a class that is not
// aggregatable refuses any outer object (CLASS_E_NOAGGREGATION). On
// success the caller holds the only reference; on failure the object is
// gone and *ppv is null.
using InstanceCreator = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

template <class T>
struct Creator {
  static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv);
};

template <class T>
HRESULT Creator<T>::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  IUnknown* unk = nullptr;
  if (outer != nullptr) {
    if constexpr (!T::Aggregatable) {
      return CLASS_E_NOAGGREGATION;
    } else {
      if (riid != IUnknown::iid) return CLASS_E_NOAGGREGATION;
      ComAggObject<T>* p = nullptr;
      HRESULT h = ComAggObject<T>::CreateInstance(outer, &p);
      if (FAILED(h)) return h;
      unk = p;
    }
  } else {
    ComObject<T>* p = nullptr;
    HRESULT h = ComObject<T>::CreateInstance(&p);
    if (FAILED(h)) return h;
    unk = detail::DefaultUnknown(static_cast<T*>(p));
  }
  unk->AddRef();
  HRESULT h = unk->QueryInterface(riid, ppv);
  unk->Release();  // ends the object when the interface was refused
  return h;
}

// Declares, in a source that sees the class, that its wrappers are made in
// another source of the same library by HM_COM_MAKE_OBJECT: this source
// then compiles no copy of them.
#define HM_COM_OBJECT_MADE_ELSEWHERE(Class)     \
  extern template class com::ComObject<Class>; \
  extern template struct com::Creator<Class>;
// Makes the wrappers of a class (and its aggregate, when the creator makes
// one) for the sources that declared them made elsewhere.
#define HM_COM_MAKE_OBJECT(Class)        \
  template class com::ComObject<Class>; \
  template struct com::Creator<Class>;

// ------------------------------------------------------------ class binding
// Binds a class to its class id (also the source of its error information)
// and gives it typed creation helpers.
template <class T, CLSID Clsid>
class ComCoClass {
 public:
  static constexpr const CLSID& GetObjectCLSID() { return kClsid; }

  // A new plain object, asked for Q; the caller holds the only reference.
  template <class Q>
  static HRESULT CreateInstance(Q** pp) {
    return Creator<T>::CreateInstance(nullptr, Q::iid, reinterpret_cast<void**>(pp));
  }
  // A new object inside outer (asked for its inner IUnknown), or a plain one.
  static HRESULT CreateInstance(IUnknown* outer, IUnknown** pp) {
    return Creator<T>::CreateInstance(outer, IUnknown::iid, reinterpret_cast<void**>(pp));
  }

 private:
  static constexpr CLSID kClsid = Clsid;
};

// ------------------------------------------------------------ class factory
// The class object of one class. It is made with one reference, that of
// the module's cache; while clients hold references besides (count 2 or
// more) it holds one module lock.
class HM_COM_HIDDEN ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(InstanceCreator creator) : creator_(creator) {}
  using IUnknown::QueryInterface;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IUnknown::iid || riid == IClassFactory::iid) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override {
    LONG n = ++refCount_;
    if (n == 2) ModuleLock();
    return static_cast<ULONG>(n);
  }
  ULONG Release() override {
    LONG n = --refCount_;
    if (n == 1) ModuleUnlock();
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr && riid != IUnknown::iid) return CLASS_E_NOAGGREGATION;
    return creator_(outer, riid, ppv);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock)
      ModuleLock();
    else
      ModuleUnlock();
    return S_OK;
  }

 private:
  ~ClassFactory() = default;
  std::atomic<LONG> refCount_{1};
  InstanceCreator creator_;
};

// ---------------------------------------------------- small runtime objects
// A reference-counted object that is not a class of any server (type
// information, enumerators, error information): made with new, holding the
// caller's one reference, deleted at the last Release. It answers IUnknown
// (through its first interface) and each of its interfaces.
template <class I, class... More>
class SimpleObject : public I, public More... {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    const bool found = riid == IUnknown::iid || riid == I::iid
                           ? (*ppv = static_cast<I*>(this), true)
                           : (... || (riid == More::iid && (*ppv = static_cast<More*>(this), true)));
    if (!found) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  SimpleObject() = default;
  virtual ~SimpleObject() = default;

 private:
  ULONG refs_ = 1;
};

}  // namespace com
