// The automation class of a model object that a project (or another owner)
// holds in a list: root values, the project link, optionally the
// additional attributes, and the element of Impl followed by the attributes
// and whatever the class adds (writeChildren).
//
//   class CFoo : public CChildObject<CFoo, ZelFoo, IZelFoo, CFooImpl, true> {
//    public:
//     static constexpr const char* kClassName = "CFoo";
//   };
//
// QUADREL_COLLECTION declares the list class of such objects.
#pragma once

#include <type_traits>

#include "CCollectionImpl.h"
#include "CLink.h"
#include "CParameter.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

// The project seen from its children: an implementation object that is
// also an IZelProject.
IZelProject* ProjectInterface(CRootImpl* project);
// A child's Project property: the project with a new reference, or null.
HRESULT HandOutProject(CRootImpl* project, IZelProject** pVal);

#define QUADREL_CHILD_ROOT(QUADREL_PROPERTY)                        \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                 \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)                 \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0)   \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Plain, 0, 0)

template <class Derived, class Coclass, class Itf, class Impl, bool kHolder>
class CChildObject
    : public com::ComObjectRoot,
      public com::ComCoClass<Derived, Coclass::clsid>,
      public Impl,
      public std::conditional_t<kHolder, CAttributeHolder<Derived, com::DispatchImpl<Itf>>, com::DispatchImpl<Itf>>,
      public com::SupportErrorInfo<Itf>,
      public CModelClass<Derived> {
 public:
  using Impl_ = Impl;
  using Interfaces = com::InterfaceMap<Itf, ISupportErrorInfo>;

  HRESULT FinalConstruct() {
    if constexpr (kHolder) return this->createAttributes();
    return S_OK;
  }
  void FinalRelease() {
    if constexpr (kHolder) this->releaseAttributes();
  }

  QUADREL_PROPERTIES(QUADREL_CHILD_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  HRESULT get_Project(IZelProject** pVal) override { return HandOutProject(project_.get(), pVal); }

  CRootImpl* project() const { return project_.get(); }
  void set_Project(CRootImpl* project) { project_.set(project); }

  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteObjectElement(out, tag, depth, *this, [&] {
      if (!Impl::streamElement(out, tag, depth)) return false;
      if constexpr (kHolder)
        if (!this->attributes()->streamAdditionalAttributes(out, depth + 1)) return false;
      return static_cast<Derived*>(this)->writeChildren(out, depth + 1);
    });
  }
  // The children a class writes after its attributes.
  bool writeChildren(std::ostream&, int) { return true; }

 private:
  CLink<CRootImpl> project_;
};

}  // namespace quadrel

// The list class CollectionClass of items ItemCom (interface ItemItf), with
// interface Itf, class id of Coclass and an edge policy.
#define QUADREL_COLLECTION(CollectionClass, Coclass, Itf, ItemCom, ItemItf, Policy)                  \
  class CollectionClass : public ::com::ComObjectRoot,                                                  \
                          public ::com::ComCoClass<CollectionClass, Coclass::clsid>,                    \
                          public ::quadrel::CCollection<CollectionClass, Itf, ItemCom, ItemItf,         \
                                                        typename ItemCom::Impl_> {                      \
   public:                                                                                              \
    static constexpr const char* kClassName = #CollectionClass;                                         \
    static constexpr ::quadrel::CollectionPolicy kPolicy = ::quadrel::Policy;                           \
    using Interfaces = ::com::InterfaceMap<Itf>;                                                        \
  }
