// CRoot: the bare root object (ZelRoot, IZelRoot).
#pragma once

#include "CRootImpl.h"
#include "ModelClass.h"
#include "com/object.h"
#include "quadrel.h"

namespace quadrel {

class CRoot : public com::ComObjectRoot,
              public com::ComCoClass<CRoot, ZelRoot::clsid>,
              public CRootImpl,
              public com::DispatchImpl<IZelRoot>,
              public com::SupportErrorInfo<IZelRoot>,
              public CModelClass<CRoot> {
 public:
  using Impl = CRootImpl;
  static constexpr const char* kClassName = "CRoot";
  using Interfaces = com::InterfaceMap<IZelRoot, ISupportErrorInfo>;

  HRESULT get_GlobalId(BSTR* pVal) override;
  using CRootImpl::get_GlobalId;

  // The object's own element with its root values.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
};

}  // namespace quadrel
