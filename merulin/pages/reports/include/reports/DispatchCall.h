// Members of a dispatch interface by name: the model's and the address
// book's objects as the project data dialog and the report's script bridge
// reach them (either address book server answers the same names). A
// failing call throws merulin::ModelError, which the calling handler
// catches.
#pragma once

#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/types.h"

namespace merulin::disp {

// flags: DISPATCH_PROPERTYGET, DISPATCH_METHOD or DISPATCH_PROPERTYPUT;
// args in their natural order.
com::Variant Invoke(IDispatch* object, const char* name, WORD flags, const std::vector<com::Variant>& args = {});
// The member's dispatch id, or false when the object has no such member.
bool HasMember(IDispatch* object, const char* name);

inline com::Variant Get(IDispatch* object, const char* name, const std::vector<com::Variant>& args = {}) {
  return Invoke(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args);
}
inline com::Variant Call(IDispatch* object, const char* name, const std::vector<com::Variant>& args = {}) {
  return Invoke(object, name, DISPATCH_METHOD, args);
}
inline void Put(IDispatch* object, const char* name, const com::Variant& value) {
  Invoke(object, name, DISPATCH_PROPERTYPUT, {value});
}

// The value as text (numbers converted in the C locale's way of the
// runtime), as a whole number, as an object (null when it holds none;
// the reference stays with the value).
std::string Text(const com::Variant& value);
long Int(const com::Variant& value);
IDispatch* Object(const com::Variant& value);
// Get for an object member: the object with a reference of its own; throws
// when the member gives no object.
com::ComPtr<IDispatch> GetObject(IDispatch* object, const char* name, const std::vector<com::Variant>& args = {});

// The object's member of that name where it has one, else its additional
// attribute of that name (made, of Type "STRING", when written first).
// The data model's building keeps the renovation state and the year of
// construction this way.
com::Variant MemberOrAttribute(IDispatch* object, const char* name);
void PutMemberOrAttribute(IDispatch* object, const char* name, const com::Variant& value);

}  // namespace merulin::disp
