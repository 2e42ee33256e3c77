// The texts of the result codes: the stand-in for the system's message
// table. Codes that share a value (the self-registration and connection
// codes) share one text that fits both uses.
#include <cstdio>

#include "com/types.h"

namespace {

// One row of the table. The text points at a string literal, which lives as long as the program,
// so a row owns nothing and needs no freeing.
struct CodeText {
  // Matched as a whole value, not by severity, so success codes such as S_FALSE have rows just
  // like failures.
  HRESULT code;
  const char* text;
};

// Row order does not matter as long as each value appears once: the lookup stops at the first
// match, so a second row with an equal value would never be read. The compiler does not report
// such a duplicate, so compare the numeric value of a new code, not just its name, with the rows
// already here.
constexpr CodeText kTexts[] = {
    {S_OK, "The operation completed successfully."},
    {S_FALSE, "The operation completed, with a negative or empty result."},
    {E_NOTIMPL, "This operation is not implemented."},
    {E_NOINTERFACE, "The object does not support the requested interface."},
    {E_POINTER, "A required pointer was null."},
    {E_ABORT, "The operation was cancelled."},
    {E_FAIL, "The operation failed."},
    {E_UNEXPECTED, "An unexpected failure occurred."},
    {E_ACCESSDENIED, "Access was denied."},
    {E_OUTOFMEMORY, "There is not enough memory to complete the operation."},
    {E_INVALIDARG, "One or more arguments are not valid."},
    {DISP_E_UNKNOWNINTERFACE, "The interface id passed to the call is not known."},
    {DISP_E_MEMBERNOTFOUND, "The object has no such member."},
    {DISP_E_PARAMNOTFOUND, "A parameter could not be found."},
    {DISP_E_TYPEMISMATCH, "A value has the wrong type and cannot be converted."},
    {DISP_E_UNKNOWNNAME, "The name is not known to the object."},
    {DISP_E_NONAMEDARGS, "The member does not accept named arguments."},
    {DISP_E_BADVARTYPE, "The value type is not valid here."},
    {DISP_E_EXCEPTION, "The object reported an error; see its error information."},
    {DISP_E_OVERFLOW, "The value is out of range for the requested type."},
    {DISP_E_BADINDEX, "The index is out of range."},
    {DISP_E_UNKNOWNLCID, "The locale id is not known."},
    {DISP_E_ARRAYISLOCKED, "The array is locked and cannot be changed or freed."},
    {DISP_E_BADPARAMCOUNT, "The number of arguments is wrong for this member."},
    {DISP_E_PARAMNOTOPTIONAL, "A required argument was left out."},
    {TYPE_E_ELEMENTNOTFOUND, "The element was not found in the type information."},
    {TYPE_E_CANTLOADLIBRARY, "The type library could not be loaded."},
    {CLASS_E_NOAGGREGATION, "This class cannot be created as part of an aggregate."},
    {CLASS_E_CLASSNOTAVAILABLE, "The library does not provide this class."},
    {REGDB_E_READREGDB, "The registry could not be read."},
    {REGDB_E_WRITEREGDB, "The registry could not be written."},
    {REGDB_E_CLASSNOTREG, "The class is not registered."},
    {REGDB_E_IIDNOTREG, "The interface is not registered."},
    {CO_E_NOTINITIALIZED, "The component runtime has not been initialised."},
    {CO_E_CLASSSTRING, "The class id text is not valid."},
    {CO_E_DLLNOTFOUND, "The library of the class could not be found or loaded."},
    {CO_E_ERRORINDLL, "The library of the class is damaged or not usable."},
    // Same value as CONNECT_E_NOCONNECTION.
    {SELFREG_E_TYPELIB, "The type library could not be registered, or there is no such connection."},
    // Same value as CONNECT_E_ADVISELIMIT.
    {SELFREG_E_CLASS, "The class could not be registered, or no further connection is accepted."},
    {CONNECT_E_CANNOTCONNECT, "The sink does not support the interface this connection needs."},
    {CTL_E_SETNOTSUPPORTED, "This property cannot be set."},
};

}  // namespace

// Scans the table from the top and falls back to a text built from the number, so an unlisted code
// still gives a usable message. The caller receives its own string.
std::string HResultText(HRESULT h) {
  for (const auto& entry : kTexts)
    if (entry.code == h) return entry.text;
  // The fixed part is 16 characters and the number eight, so 25 bytes with the terminating zero.
  char buf[32];
  // %X expects an unsigned argument; the cast makes a negative code print as its bit pattern, so
  // -1 gives 0xFFFFFFFF. An unlisted success code gets the same wording: 2 gives "Unknown error
  // 0x00000002".
  std::snprintf(buf, sizeof buf, "Unknown error 0x%08X", static_cast<unsigned>(h));
  return buf;
}
