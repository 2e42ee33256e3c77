// Object creation over the class registry: CoCreateInstance and its family
// look a class up below HKEY_CLASSES_ROOT\CLSID, load its library by the
// registered InprocServer32 path and ask the library's class factory.
#pragma once

#include <string>

#include "com/unknown.h"

HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coinit);
void CoUninitialize();

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid,
                         void** ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv);
// Accepts a ProgID, a version-independent ProgID (followed through CurVer)
// or the braced class id itself.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
// *lplpszProgID is allocated with CoTaskMemAlloc.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// Unloads the libraries whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

namespace com {
// UTF-8 forms of the above.
HRESULT ClsidFromProgId(const std::string& progId, CLSID& out);
HRESULT ProgIdFromClsid(const CLSID& clsid, std::string& out);

// A hook through which the runtime reports refusals and failures (a library
// path refused, a library that does not load) to the log: level as in the
// monitor's levels (3 error, 4 warning, 6 info).
using LogHook = void (*)(int level, const std::string& text);
void SetLogHook(LogHook hook);
void Log(int level, const std::string& text);

// The program folder: the folder of the running executable, unless set
// ("" goes back to the executable's folder).
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);
// The environment variable the build tree's own programs (tests,
// benchmarks) set to the tree's path; no shipped program sets it.
inline constexpr const char* kBuildTreeVariable = "HM_BUILD_TREE";
// Whether a library path may be loaded: absolute, a regular file, and
// after resolving links inside the program folder or the build tree (the
// latter only while the running program itself lies in the build tree
// that kBuildTreeVariable names).
bool IsLoadablePath(const std::string& path);
// Why a library path may not be loaded ("no such file", "a folder, not a
// library", "a FIFO, not a library", "outside the program folder", ...);
// "" when it may.
std::string LibraryPathRefusal(const std::string& path);
}  // namespace com
