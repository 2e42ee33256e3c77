// The heat storage device in its least form: an element with its
// additional attributes, made with the device and given back (each
// attribute once, in list order, then the list) when the device ends. The
// device's own values and links come with the plant devices.
#pragma once

#include <ostream>
#include <string>

#include "CModelObject.h"
#include "CParameter.h"
#include "CProductImpl.h"
#include "Children.h"
#include "quadrel.h"

namespace quadrel {

class CStorageDeviceImpl : public CElementImpl {};

class CStorageDevice : public com::ComObjectRoot,
                       public com::ComCoClass<CStorageDevice, ZelStorageDevice::clsid>,
                       public CStorageDeviceImpl,
                       public CAttributeHolder<CStorageDevice, com::DispatchImpl<IZelStorageDevice>>,
                       public com::SupportErrorInfo<IZelStorageDevice>,
                       public CModelClass<CStorageDevice> {
 public:
  using Impl_ = CStorageDeviceImpl;
  static constexpr const char* kClassName = "CStorageDevice";
  using Interfaces = com::InterfaceMap<IZelStorageDevice, ISupportErrorInfo>;
  using CModelClass<CStorageDevice>::Guard;

  // A list that cannot be made leaves the device without attributes.
  HRESULT FinalConstruct() {
    createAttributes();
    return S_OK;
  }
  // The attributes are given back and the list emptied, so a client still
  // holding the list finds no parameter that has ended.
  void FinalRelease() { releaseAttributes(); }

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (getString(event) == "ADDITIONALATTRIBUTE")
      return attributes() ? attributes()->readAdditionalAttribute(event) : &zel::gNullHandler;
    return CStorageDeviceImpl::startElement(event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteObjectElement(out, tag, depth, *this, [&] {
      return CStorageDeviceImpl::streamElement(out, tag, depth) &&
             (!attributes() || attributes()->streamAdditionalAttributes(out, depth + 1));
    });
  }
  // A copy of source's values and attributes owned by owner (one reference
  // for the caller), or null.
  static CStorageDevice* clone(CStorageDevice& source, CRootImpl* owner) {
    return NewHeldWith<CStorageDevice>([&](CStorageDevice& copy) {
      copy.copyFrom(source);
      copy.set_Parent(owner);
      if (source.attributes() && copy.attributes())
        for (CParameterImpl* p : source.attributes()->items())
          if (CParameter* c = CParameter::clone(*p)) copy.attributes()->append(c);
      return true;
    });
  }
};

}  // namespace quadrel
