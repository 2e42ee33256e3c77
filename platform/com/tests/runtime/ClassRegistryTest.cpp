// Object creation over the class registry with the test server registered
// by regsvr: ProgIDs, QueryInterface, aggregation, unloading and the
// refusal of library paths outside the program folder and the build tree.
#include <dlfcn.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "RuntimeSupport.h"
#include "TestServer.h"
#include "com/ComPtr.h"
#include "com/coapi.h"
#include "com/oleauto.h"

namespace {

namespace fs = std::filesystem;
using com::ComPtr;
using registry::Hive;
using registry::Registry;

// Exercises creation by ProgID and class id against a real server library that regsvr registers
// before each fixture test. The fixture's Create turns a ProgID into a class id and then into an
// object, while a log hook gathers the runtime's messages in a process-wide list. Two dlopen
// probes tell whether the server is in memory and whether it would agree to leave, which the
// unloading tests depend on. The path test writes other library paths under this key, the
// counter's server entry, and expects creation to be refused until the program folder is moved.
const std::string kCounterServerKey = "CLSID\\{7E571001-1A2B-4C3D-8E4F-5061728394A5}\\InprocServer32";

// Global because the hook is a plain function that carries no context. It is emptied in SetUp and
// before each refused path.
std::vector<std::string> g_logLines;
// Puts the level first, so a message "x" at level 3 is kept as "3 x". The path test checks for
// that prefix.
void CaptureLog(int level, const std::string& text) {
  g_logLines.push_back(std::to_string(level) + " " + text);
}

bool ServerLoaded() {
  // RTLD_NOLOAD gives a handle only for a library that is already resident, so asking does not
  // load it. A handle obtained this way still counts as a reference and must be closed, or the
  // probe itself would keep the server in memory.
  void* h = dlopen(hmtest::TestServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// The loaded test server's own answer to DllCanUnloadNow (-1 when it is not
// loaded).
HRESULT ServerCanUnloadNow() {
  void* h = dlopen(hmtest::TestServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  // -1 differs from both S_OK and S_FALSE, so a comparison with either fails if the library or the
  // function is not found.
  if (h == nullptr) return -1;
  auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(h, "DllCanUnloadNow"));
  // The call has to come before dlclose, while the handle still guarantees that the code is
  // mapped.
  HRESULT result = canUnload ? canUnload() : -1;
  dlclose(h);
  return result;
}

class ClassRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT, because without the registration the tests have no class to find.
    ASSERT_EQ(hmtest::Regsvr({"-s", hmtest::TestServerPath()}).exitCode, 0);
    g_logLines.clear();
    com::SetLogHook(&CaptureLog);
  }
  // The hook is global to the process, so it is taken off before the next test.
  void TearDown() override { com::SetLogHook(nullptr); }

  template <class I>
  HRESULT Create(const std::string& progId, ComPtr<I>& out) {
    CLSID clsid;
    HRESULT h = com::ClsidFromProgId(progId, clsid);
    if (FAILED(h)) return h;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, reinterpret_cast<void**>(&out));
  }
};

TEST_F(ClassRegistry, ProgIdsResolveToTheClassId) {
  // The accepted forms are a versioned ProgID, a version-independent one, another letter case and
  // a class id in braces. An unknown name, a cut-off id, an empty text and a registry path must
  // fail and yield CLSID_NULL.
  struct Case {
    const char16_t* text;
    HRESULT expected;
    CLSID clsid;
  } cases[] = {
      {u"HmTest.Counter.1", S_OK, CLSID_TestCounter},
      {u"HmTest.Counter", S_OK, CLSID_TestCounter},
      {u"hmtest.holder", S_OK, CLSID_TestHolder},
      {u"{7e571002-1a2b-4c3d-8e4f-5061728394a5}", S_OK, CLSID_TestHolder},
      {u"HmTest.Nothing", CO_E_CLASSSTRING, CLSID_NULL},
      {u"{7E571002-1A2B}", CO_E_CLASSSTRING, CLSID_NULL},
      {u"", CO_E_CLASSSTRING, CLSID_NULL},
      {u"CLSID\\{7E571002-1A2B-4C3D-8E4F-5061728394A5}", CO_E_CLASSSTRING, CLSID_NULL},
  };
  for (const Case& c : cases) {
    // Starts from an id that no case expects, so a match proves that the call wrote the result, on
    // failure too.
    CLSID clsid = LIBID_TestServer;
    EXPECT_EQ(CLSIDFromProgID(c.text, &clsid), c.expected) << com::Utf16ToUtf8(c.text);
    EXPECT_EQ(clsid, c.clsid) << com::Utf16ToUtf8(c.text);
  }
  EXPECT_EQ(CLSIDFromProgID(nullptr, nullptr), E_INVALIDARG);

  // The version-independent ProgID follows CurVer.
  ASSERT_EQ(Registry::Default().SetString(Hive::ClassesRoot, "HmTest.Counter\\CurVer", "", "HmTest.Holder.1"),
            registry::ERROR_SUCCESS);
  CLSID clsid;
  EXPECT_EQ(com::ClsidFromProgId("HmTest.Counter", clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_TestHolder);

  // The answer is the versioned ProgID, in memory that the caller has to free with CoTaskMemFree.
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_TestCounter, &progId), S_OK);
  EXPECT_EQ(std::u16string(progId), u"HmTest.Counter.1");
  CoTaskMemFree(progId);
  // progId still holds the freed address here, so the null check shows that a failed call resets
  // it.
  EXPECT_EQ(ProgIDFromCLSID(LIBID_TestServer, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(progId, nullptr);
}

TEST_F(ClassRegistry, CreatesByProgIdWithRightQueryInterface) {
  for (const char* progId : {"HmTest.Counter.1", "HmTest.Counter"}) {
    ComPtr<ICounter> counter;
    ASSERT_EQ(Create(progId, counter), S_OK) << progId;
    ASSERT_EQ(counter->Increment(), S_OK);
    LONG value = 0;
    ASSERT_EQ(counter->get_Value(&value), S_OK);
    // Each pass creates a new object, so the count is 1 both times.
    EXPECT_EQ(value, 1);

    ComPtr<INamed> named;
    ASSERT_EQ(counter->QueryInterface(&named), S_OK);
    LONG kind = 0;
    named->get_Kind(&kind);
    EXPECT_EQ(kind, kCounterKind);

    // COM identity: asking any interface of an object for IUnknown must give the same pointer.
    // These are raw pointers, so both references are released by hand.
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(named->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();

    // A non-null start value that is never dereferenced. It shows that a refused QueryInterface
    // clears the output.
    INobody* nobody = reinterpret_cast<INobody*>(this);
    EXPECT_EQ(named->QueryInterface(&nobody), E_NOINTERFACE);
    EXPECT_EQ(nobody, nullptr);
  }
}

TEST_F(ClassRegistry, CreationArguments) {
  // The output is preset to a non-null address before the failing calls, so finding null
  // afterwards proves that it was cleared.
  void* out = this;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, ICounter::iid, nullptr), E_POINTER);
  // The class is registered as an in-process server, so a request for a local server finds
  // nothing.
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_LOCAL_SERVER, ICounter::iid, &out),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  out = this;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, 0, ICounter::iid, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  out = this;
  // The type library's id is well formed but not registered as a class, so even the widest context
  // fails.
  EXPECT_EQ(CoCreateInstance(LIBID_TestServer, nullptr, CLSCTX_ALL, ICounter::iid, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_ALL, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  ComPtr<IClassFactory> again;
  ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&again)),
            S_OK);
  // Two requests with different contexts give the same pointer, so the runtime reuses the factory
  // it got first.
  EXPECT_EQ(factory.get(), again.get());
}

// The holder aggregates a counter, and the test checks that a client cannot tell the two objects
// apart.
TEST_F(ClassRegistry, AggregationThroughCoCreateInstance) {
  ComPtr<IHolder> holder;
  ASSERT_EQ(Create("HmTest.Holder", holder), S_OK);
  LONG has = 0;
  holder->get_HasInner(&has);
  EXPECT_EQ(has, 1);

  // The counter's interfaces come from the aggregated object, with the
  // holder's identity.
  ComPtr<ICounter> counter;
  ASSERT_EQ(holder->QueryInterface(&counter), S_OK);
  counter->Increment();
  ComPtr<IHolder> back;
  ASSERT_EQ(counter->QueryInterface(&back), S_OK);
  // Going from the holder to the counter and back must end at the same pointer, or QueryInterface
  // would not be symmetric.
  EXPECT_EQ(back.get(), holder.get());
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(holder->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();

  // The holder itself may not be aggregated; nobody may aggregate asking
  // for another interface than IUnknown.
  void* out = this;
  // IUnknown is the permitted request when aggregating, so this refusal is due to the holder class
  // itself. The next call uses a class that can be aggregated, and there the refusal is due to the
  // interface asked for.
  EXPECT_EQ(CoCreateInstance(CLSID_TestHolder, holder.get(), CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  out = this;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, holder.get(), CLSCTX_INPROC_SERVER, ICounter::iid, &out),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ClassRegistry, UnusedLibraryIsUnloadedOnlyAfterTheLastRelease) {
  ComPtr<ICounter> counter;
  ASSERT_EQ(Create("HmTest.Counter", counter), S_OK);
  // The counter is still alive, so this must leave the server loaded.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerLoaded());
  {
    ComPtr<ICounter> second;  // the factory comes back after being dropped
    ASSERT_EQ(Create("HmTest.Counter.1", second), S_OK);
  }
  // The second counter is gone with its block. The first one still keeps the server busy.
  EXPECT_EQ(ServerCanUnloadNow(), S_FALSE);
  // The object has to be released before the library goes, since its code lies there.
  counter = nullptr;
  // The factory the runtime remembers holds no lock on the server.
  EXPECT_EQ(ServerCanUnloadNow(), S_OK);
  // The server agrees to unload, but it leaves memory only when this call asks for it.
  CoFreeUnusedLibraries();
  EXPECT_FALSE(ServerLoaded());
  // And loads again on demand.
  ASSERT_EQ(Create("HmTest.Counter", counter), S_OK);
  EXPECT_TRUE(ServerLoaded());
}

TEST_F(ClassRegistry, LastApartmentEndingUnloadsUnusedLibraries) {
  // The second call answers S_FALSE but still counts, so two CoUninitialize calls are needed.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  ComPtr<ICounter> counter;
  ASSERT_EQ(Create("HmTest.Counter", counter), S_OK);
  counter = nullptr;
  CoUninitialize();
  // One initialisation is still open, so the library stays although no object uses it. The second
  // CoUninitialize ends the last one and unloads it.
  EXPECT_TRUE(ServerLoaded());
  CoUninitialize();
  EXPECT_FALSE(ServerLoaded());
}

TEST_F(ClassRegistry, LibraryPathsOutsideTheTreesAreRefused) {
  const std::string lib = hmtest::TestServerPath();
  const std::string outside = testsupport::MakeTestDir("outside");
  const std::string copy = outside + "/libhm_testserver.so";
  // A real copy of the server, so a refusal cannot be blamed on a broken library file.
  fs::copy_file(lib, copy);
  // A link inside the build tree to the copy outside it.
  const std::string link = fs::path(lib).parent_path().string() + "/link-" + std::to_string(getpid()) + ".so";
  // The link's own path lies inside the build tree, so its target has to be resolved to see that
  // it leads outside.
  fs::create_symlink(copy, link);

  const std::string cases[] = {
      "libhm_testserver.so",                          // relative
      fs::path(lib).parent_path().string() + "/x.so", // missing
      fs::path(lib).parent_path().string(),           // a folder
      copy,                                           // outside the program folder and the build tree
      link,                                           // resolves to outside
  };
  for (const std::string& path : cases) {
    ASSERT_EQ(Registry::Default().SetString(Hive::ClassesRoot, kCounterServerKey, "", path), registry::ERROR_SUCCESS);
    // Emptied per path, so that the size check below counts the messages of this attempt alone.
    g_logLines.clear();
    void* out = this;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, ICounter::iid, &out),
              REGDB_E_CLASSNOTREG)
        << path;
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(com::IsLoadablePath(path)) << path;
    ASSERT_EQ(g_logLines.size(), 1u) << path;
    EXPECT_NE(g_logLines[0].find(path), std::string::npos) << g_logLines[0];
    // rfind with position 0 matches at the start only, so this checks that the message was logged
    // at level 3.
    EXPECT_EQ(g_logLines[0].rfind("3 ", 0), 0u) << g_logLines[0];
  }
  // The link lies in the build tree rather than in the test folder, so it is removed here.
  fs::remove(link);
  EXPECT_FALSE(ServerLoaded());

  // regsvr refuses the outside path; registered there all the same, the
  // class is still refused; moving the program folder there lets it load.
  EXPECT_NE(hmtest::Regsvr({"-s", copy}).exitCode, 0);
  ASSERT_EQ(Registry::Default().SetString(Hive::ClassesRoot, kCounterServerKey, "", copy), registry::ERROR_SUCCESS);
  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, ICounter::iid, &out),
            REGDB_E_CLASSNOTREG);
  // The file and the registry entry stay the same. Only the program folder changes, which shows
  // that the location decides.
  com::SetProgramFolder(outside);
  EXPECT_TRUE(com::IsLoadablePath(copy));
  ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, ICounter::iid, &out), S_OK);
  static_cast<ICounter*>(out)->Release();
  // The folder is a process-wide setting, and the test below expects the executable's own folder.
  com::SetProgramFolder("");
}

// On Linux /proc/self/exe links to the running program, and canonical resolves it to the real
// file.
TEST(ProgramFolder, IsTheExecutablesFolderUnlessSet) {
  EXPECT_EQ(com::ProgramFolder(), fs::canonical("/proc/self/exe").parent_path().string());
  EXPECT_TRUE(com::IsLoadablePath(hmtest::TestServerPath()));  // build tree
}

}  // namespace
