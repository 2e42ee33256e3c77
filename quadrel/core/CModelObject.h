// The bases of a model object's COM class in the class pattern
// (ModelClass.h): the implementation Impl, the dual interface Itf with error
// information and the class id of Coclass.
#pragma once

#include "ModelClass.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace quadrel {

template <class Derived, class Impl, class Coclass, class Itf>
class CModelObject : public com::ComObjectRoot,
                     public com::ComCoClass<Derived, Coclass::clsid>,
                     public Impl,
                     public com::DispatchImpl<Itf>,
                     public com::SupportErrorInfo<Itf>,
                     public CModelClass<Derived> {
 public:
  using Impl_ = Impl;
  using Interfaces = com::InterfaceMap<Itf, ISupportErrorInfo>;
  using CModelClass<Derived>::Guard;
};

}  // namespace quadrel
