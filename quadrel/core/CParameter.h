// Parameters: named texts with a type word, unit, caption, object kind and
// flag word. One class serves the additional attributes of every holder and
// every parameter list of the model.
//
// A parameter stands in at most one list (CParameterCollection) and is
// attached to it while it stands there: a change of Name, Value, Text or
// Unit then fires the list's change event with the list's owner as Parent.
// Taking a parameter out of its list detaches it, so a removed parameter
// fires nothing, and a list that ends detaches what it still holds.
//
// Holders of additional attributes derive from CAttributeHolder, which
// makes the list, gives the three members of the holder interfaces and lets
// the list go at the end.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "CCollectionImpl.h"
#include "CRootImpl.h"
#include "Children.h"
#include "ModelClass.h"
#include "Record.h"
#include "Values.h"
#include "com/connection.h"
#include "com/object.h"
#include "quadrel.h"

namespace quadrel {

class CParameterCollection;

#define QUADREL_PARAMETER_VALUES(QUADREL_PROPERTY)             \
  QUADREL_PROPERTY(Object, "OBJECT", Text, ReadOnly, 0, 0)     \
  QUADREL_PROPERTY(Type, "TYPE", Text, Marked, 0, 0)           \
  QUADREL_PROPERTY(Value, "VALUE", Text, Notifying, 0, 4)      \
  QUADREL_PROPERTY(Flag, "FLAG", I4, Logged, 0, 0)             \
  QUADREL_PROPERTY(Text, "TEXT", Text, Notifying, 0, 5)        \
  QUADREL_PROPERTY(Unit, "UNIT", Text, Notifying, 0, 6)
#define QUADREL_PARAMETER_ROOT(QUADREL_PROPERTY) \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)              \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 0, 3)

class CParameterImpl : public CRecordImpl<CParameterImpl> {
  QUADREL_VALUES(QUADREL_PARAMETER_VALUES)
 public:
  void set_Unit(std::string_view value) { m_Unit = std::string(value); }
  void set_Object(std::string_view value) { m_Object = std::string(value); }
};

class CParameter : public com::ComObjectRoot,
                   public com::ComCoClass<CParameter, ZelParameter::clsid>,
                   public CRecordElement<CParameterImpl>,
                   public com::DispatchImpl<IZelParameter>,
                   public com::SupportErrorInfo<IZelParameter>,
                   public CModelClass<CParameter> {
 public:
  using Impl = CParameterImpl;
  static constexpr const char* kClassName = "CParameter";
  using Interfaces = com::InterfaceMap<IZelParameter, ISupportErrorInfo>;

  QUADREL_PROPERTIES(QUADREL_PARAMETER_VALUES)
  QUADREL_PROPERTIES(QUADREL_PARAMETER_ROOT)
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  HRESULT CopyFrom(IZelParameter* OrgParameter, VARIANT* Successful) override;

  // The list that holds the parameter (null: detached).
  void set_ParameterCollection(CParameterCollection* list) { list_ = list; }
  CParameterCollection* get_ParameterCollection() const { return list_; }
  // Fires the list's change event of the property with that dispid.
  void fireValueEvent(int dispid);

  // A new parameter (one reference for the caller) with the values of
  // source: Name, Description, Object, Type, Value, Flag, Text, Unit; a new
  // GlobalId, no ExternalId, no list.
  static CParameter* clone(const CParameterImpl& source);

 private:
  CParameterCollection* list_ = nullptr;
};

class CParameterCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CParameterCollection, ZelParameterCollection::clsid>,
      public CCollection<CParameterCollection, IZelParameterCollection, CParameter, IZelParameter>,
      public CProxy__IZelParameterCollectionEvents,
      public com::ConnectionPointContainerImpl<CParameterCollection, CProxy__IZelParameterCollectionEvents>,
      public CAdditionalAttributes {
 public:
  static constexpr const char* kClassName = "CParameterCollection";
  static constexpr CollectionPolicy kPolicy = kQuietCollection;
  using Interfaces = com::InterfaceMap<IZelParameterCollection, IConnectionPointContainer>;

  ~CParameterCollection();

  HRESULT GetValueByName(BSTR Name, BSTR* pVal) override;
  HRESULT CopyFrom(IZelParameterCollection* OrgParameterCollection, VARIANT vParam, VARIANT* Successful) override;

  // The holder whose interface the change events carry as Parent (not
  // owned); a list without one fires no change events.
  void set_Owner(IDispatch* owner) { owner_ = owner; }
  IDispatch* get_Owner() const { return owner_; }

  // Appends a parameter (whose reference the list's holder keeps) and
  // attaches it.
  void append(CParameter* parameter);
  // A new parameter named name, appended and attached, given its further
  // values by init; then OnNewParameter is fired with parent. Null when
  // none can be made (code in *result).
  CParameter* newParameter(std::string_view name, IUnknown* parent, HRESULT* result = nullptr,
                           const std::function<void(CParameter*)>& init = {});
  // Takes the first parameter with that GlobalId out, detaches it, fires
  // OnDeleteParameter with parent (when fire) and gives back the holder's
  // reference. False when none has that id.
  bool removeParameter(std::string_view globalId, IUnknown* parent, bool fire = true);
  // Detaches and gives back every parameter (the holder's final release).
  void releaseAll();

  // Reading one parameter element: a new parameter appended and attached,
  // with the element's ID attribute as GlobalId; no events.
  zel::CXmlHandler* readParameter(const zel::StartElementEvent& event);
  // Every parameter as an element under tag at depth, in list order.
  bool streamParameters(std::ostream& out, const std::string& tag, int depth);

  // CAdditionalAttributes
  zel::CXmlHandler* readAdditionalAttribute(const zel::StartElementEvent& event) override {
    return readParameter(event);
  }
  bool streamAdditionalAttributes(std::ostream& out, int depth) override {
    return streamParameters(out, "ADDITIONALATTRIBUTE", depth);
  }

  // The change event with that dispid (3 to 6) for parameter.
  void fireChange(int dispid, CParameter* parameter);

 private:
  IDispatch* owner_ = nullptr;
};

// The three additional-attribute members of a holder interface, for the
// automation class Derived over the interface implementation Base
// (com::DispatchImpl<IZelFoo>):
//
//   class CFoo : ..., public CAttributeHolder<CFoo, com::DispatchImpl<IZelFoo>>, ... {
//     HRESULT FinalConstruct() { return createAttributes(); }
//     void FinalRelease() { releaseAttributes(); }
//   };
//
// Derived is a CRootImpl (its additional-attribute list is set) and a
// CModelClass (the failure texts carry its class name).
template <class Derived, class Base>
class CAttributeHolder : public Base {
 public:
  HRESULT get_AdditionalAttributes(IZelParameterCollection** pVal) override {
    return attributes_.HandOut(pVal);
  }

  HRESULT NewAdditionalAttribute(BSTR Name, IZelParameter** pVal) override {
    return Derived::Guard("NewAdditionalAttribute", [&]() -> HRESULT {
      if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
      if (!attributes_) return Derived::Unexpected("NewAdditionalAttribute");
      HRESULT h = S_OK;
      CParameter* p = attributes_->newParameter(com::BstrToUtf8(Name), holderUnknown(), &h);
      if (p == nullptr) return h;
      return HandOut(p, pVal);
    });
  }

  HRESULT DeleteAdditionalAttribute(IZelParameter* pParameter, VARIANT* IsDeleted) override {
    return Derived::Guard("DeleteAdditionalAttribute", [&]() -> HRESULT {
      if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
      if (pParameter == nullptr) return Derived::ReportFailure("DeleteAdditionalAttribute", "invalid pointer!");
      BSTR id = nullptr;
      if (HRESULT h = pParameter->get_GlobalId(&id); FAILED(h)) return h;
      const std::string text = com::BstrToUtf8(id);
      SysFreeString(id);
      if (!attributes_ || !attributes_->removeParameter(text, holderUnknown()))
        return Derived::ReportFailure("DeleteAdditionalAttribute", "unknown pointer!");
      SetBool(IsDeleted, true);
      return S_OK;
    });
  }

  CParameterCollection* attributes() const { return attributes_.get(); }

 protected:
  // Makes the list, owned by the holder's interface.
  HRESULT createAttributes() {
    if (HRESULT h = attributes_.Create(); FAILED(h)) return h;
    attributes_->set_Owner(static_cast<IDispatch*>(holderDefault()));
    static_cast<Derived*>(this)->set_AdditionalAttributes(attributes_.get());
    return S_OK;
  }
  // Gives back every attribute, then the list.
  void releaseAttributes() {
    static_cast<Derived*>(this)->set_AdditionalAttributes(nullptr);
    if (attributes_) attributes_->releaseAll();
    attributes_.reset();
  }

 private:
  auto* holderDefault() {
    return static_cast<typename Derived::Interfaces::DefaultInterface*>(static_cast<Derived*>(this));
  }
  IUnknown* holderUnknown() { return holderDefault(); }

  Owned<CParameterCollection> attributes_;
};

}  // namespace quadrel
