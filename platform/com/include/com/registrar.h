// The registrar: writes and removes a class's keys below
// HKEY_CLASSES_ROOT, and the registration of a type library.
//
// For a class with the ProgID "Test.Foo.1" (VI ProgID "Test.Foo", text
// "Foo Class") registering writes:
//
//   Test.Foo.1                       = "Foo Class"
//   Test.Foo.1\CLSID                 = "{clsid}"
//   Test.Foo                         = the VI text ("Foo Class" unless set)
//   Test.Foo\CLSID                   = "{clsid}"
//   Test.Foo\CurVer                  = "Test.Foo.1"
//   CLSID\{clsid}                    = "Foo Class"   (removed with all below first)
//   CLSID\{clsid}\ProgID             = "Test.Foo.1"
//   CLSID\{clsid}\VersionIndependentProgID = "Test.Foo"
//   CLSID\{clsid}\Programmable       (empty key)
//   CLSID\{clsid}\InprocServer32     = module path; ThreadingModel = "Apartment"
//   CLSID\{clsid}\TypeLib            = "{libid}"
//
// Unregistering removes the three keys with everything below them; the key
// "CLSID" itself always stays. Class ids are written braced in upper case.
#pragma once

#include <functional>
#include <string>

#include "com/types.h"

namespace com {

// One class's registration data. Empty texts mean "not written": a class
// without ProgID writes only its CLSID key, one without a threading model
// no ThreadingModel value, a null libid no TypeLib key. The fields are
// plain pointers so that object maps can be constant tables.
struct ClassRegistration {
  CLSID clsid = CLSID_NULL;
  const char* progId = "";    // "Presetto.ConfigManager.1"
  const char* viProgId = "";  // "Presetto.ConfigManager"
  const char* text = "";      // "ConfigManager Class"
  // Default value of the VI ProgID key; null means the class text.
  const char* viText = nullptr;
  // "Apartment", "Both", ...; null or "" writes no ThreadingModel value.
  const char* threadingModel = "Apartment";
  GUID libid = GUID_NULL;
  // A control (a class that makes a widget inside a host) also writes, below
  // its CLSID key: "Control" and "Insertable" (empty keys), "MiscStatus" =
  // "0" with "MiscStatus\1" = the status bits in decimal, and "Version" =
  // controlVersion ("1.1"). Null: no control rows.
  const char* controlVersion = nullptr;
  DWORD miscStatus = 0;
};

// Writes the class's keys; InprocServer32 gets modulePath exactly as given.
// Any registry failure gives SELFREG_E_CLASS.
HRESULT RegisterClassKeys(const ClassRegistration& reg, const std::string& modulePath);
// Removes the class's keys (missing ones are no failure). SELFREG_E_CLASS
// when the registry cannot be written.
HRESULT UnregisterClassKeys(const ClassRegistration& reg);

// A type library's registration:
//   TypeLib\{libid}\<major>.<minor>           = helpText (name when empty)
//   TypeLib\{libid}\<major>.<minor>\0\linux   = path of the file holding it
//   TypeLib\{libid}\<major>.<minor>\FLAGS     = "0"
//   TypeLib\{libid}\<major>.<minor>\HELPDIR   = the folder of that file
struct TypeLibRegistration {
  GUID libid = GUID_NULL;
  const char* name = "";      // "PRESETTOLib"
  const char* helpText = "";  // "Presetto 1.0 Typbibliothek"
  WORD majorVersion = 1;
  WORD minorVersion = 0;
};

// Failures give SELFREG_E_TYPELIB.
HRESULT RegisterTypeLibKeys(const TypeLibRegistration& lib, const std::string& path);
// Removes TypeLib\{libid} with everything below it.
HRESULT UnregisterTypeLibKeys(const TypeLibRegistration& lib);

// Runs writes, the registrar's calls for one server, as one transaction of
// the registry: one commit for the whole server (a server of some hundred
// classes makes thousands of writes), seen by other programs whole. What
// was written before a failure stays; writes' answer is returned, or
// SELFREG_E_CLASS when the registry could not take the transaction.
HRESULT InOneTransaction(const std::function<HRESULT()>& writes);

// The absolute file name of the loaded shared object (or executable) that
// holds address; "" when none does.
std::string ModuleFileOf(const void* address);

}  // namespace com
