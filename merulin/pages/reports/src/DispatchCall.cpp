/*
 * Calls COM objects by member name through IDispatch and turns failures into ModelError. Invoke
 * resolves the name and makes the call; the conversions and GetObject unpack its result. The two
 * attribute functions use a building's own member if it has one and otherwise its additional
 * attributes.
 */
#include "reports/DispatchCall.h"

#include "com/Bstr.h"
#include "layers/DialogSupport.h"

namespace merulin::disp {

namespace {

// False for a null object too, so Invoke reports that as an unknown name.
bool IdOf(IDispatch* object, const char* name, DISPID& id) {
  if (!object) return false;
  com::Bstr member(name);
  LPOLESTR names[] = {member.get()};
  return SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
}

}  // namespace

com::Variant Invoke(IDispatch* object, const char* name, WORD flags, const std::vector<com::Variant>& args) {
  DISPID id = 0;
  if (!IdOf(object, name, id)) throw ModelError(DISP_E_UNKNOWNNAME);
  // COM expects the last argument first: (a, b) goes out as {b, a}. These are plain copies that
  // release nothing; args keeps ownership during the call.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  if (flags == DISPATCH_PROPERTYPUT) {
    // A property put must pass its value as the argument named DISPID_PROPERTYPUT.
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  com::Variant result;
  const HRESULT h = object->Invoke(id, IID_NULL, 0, flags, &params, flags == DISPATCH_PROPERTYPUT ? nullptr : &result,
                                   nullptr, nullptr);
  if (FAILED(h)) throw ModelError(h);
  return result;
}

bool HasMember(IDispatch* object, const char* name) {
  DISPID id = 0;
  return IdOf(object, name, id);
}

std::string Text(const com::Variant& value) {
  if (value.vt == VT_BSTR) return value.str();
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return {};
  com::Variant text;
  if (FAILED(text.ChangeType(VT_BSTR, &value))) throw ModelError(DISP_E_TYPEMISMATCH);
  return text.str();
}

long Int(const com::Variant& value) {
  com::Variant number;
  if (FAILED(number.ChangeType(VT_I4, &value))) throw ModelError(DISP_E_TYPEMISMATCH);
  return number.lVal;
}

IDispatch* Object(const com::Variant& value) {
  if (value.vt == VT_DISPATCH) return value.pdispVal;
  return nullptr;
}

// The caller gets a reference of its own, since the variant drops its one on return.
// QueryInterface already adds one; a plain IDispatch pointer needs the AddRef.
com::ComPtr<IDispatch> GetObject(IDispatch* object, const char* name, const std::vector<com::Variant>& args) {
  const com::Variant value = Get(object, name, args);
  IDispatch* found = Object(value);
  if (!found && value.vt == VT_UNKNOWN && value.punkVal)
    value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&found));
  else if (found)
    found->AddRef();
  if (!found) throw ModelError(E_POINTER);
  com::ComPtr<IDispatch> held;
  held.Attach(found);
  return held;
}

// A missing attribute gives an empty variant, which Text turns into an empty string.
com::Variant MemberOrAttribute(IDispatch* building, const char* name) {
  if (HasMember(building, name)) return Get(building, name);
  const auto attributes = GetObject(building, "AdditionalAttributes");
  if (Int(Call(attributes.get(), "FindFirst", {name})) < 0) return {};
  return Get(GetObject(attributes.get(), "GetFirst", {name}).get(), "Value");
}

// An attribute takes text, so 1990 is stored as "1990"; a real member receives the value
// unconverted.
void PutMemberOrAttribute(IDispatch* building, const char* name, const com::Variant& value) {
  if (HasMember(building, name)) return Put(building, name, value);
  const auto attributes = GetObject(building, "AdditionalAttributes");
  com::ComPtr<IDispatch> attribute;
  if (Int(Call(attributes.get(), "FindFirst", {name})) < 0) {
    attribute = GetObject(building, "NewAdditionalAttribute", {name});
    Put(attribute.get(), "Type", com::Variant("STRING"));
  } else {
    attribute = GetObject(attributes.get(), "GetFirst", {name});
  }
  Put(attribute.get(), "Value", com::Variant(Text(value)));
}

}  // namespace merulin::disp
