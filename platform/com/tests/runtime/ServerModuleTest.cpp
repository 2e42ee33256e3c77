// The test server's module through its four exported entry points, and
// its registration with regsvr.
#include <dlfcn.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "RuntimeSupport.h"
#include "TestServer.h"
#include "com/module.h"
#include "testsupport/Regsvr.h"

namespace {

namespace fs = std::filesystem;
using registry::Hive;
using registry::Registry;

const std::string kCounterKey = "CLSID\\{7E571001-1A2B-4C3D-8E4F-5061728394A5}";
const std::string kHolderKey = "CLSID\\{7E571002-1A2B-4C3D-8E4F-5061728394A5}";

// The server loaded directly, as the runtime would.
class ServerModule : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen(hmtest::TestServerPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    getClassObject_ = reinterpret_cast<com::DllGetClassObjectFunc>(dlsym(handle_, "DllGetClassObject"));
    canUnloadNow_ = reinterpret_cast<com::DllCanUnloadNowFunc>(dlsym(handle_, "DllCanUnloadNow"));
    unregister_ = reinterpret_cast<com::DllUnregisterServerFunc>(dlsym(handle_, "DllUnregisterServer"));
    ASSERT_TRUE(getClassObject_ && canUnloadNow_ && unregister_);
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }
  IClassFactory* Factory(REFCLSID clsid = CLSID_TestCounter) {
    IClassFactory* f = nullptr;
    EXPECT_EQ(getClassObject_(clsid, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    return f;
  }

  void* handle_ = nullptr;
  com::DllGetClassObjectFunc getClassObject_ = nullptr;
  com::DllCanUnloadNowFunc canUnloadNow_ = nullptr;
  com::DllUnregisterServerFunc unregister_ = nullptr;
};

TEST_F(ServerModule, GetClassObjectHandsOutOneCachedFactory) {
  EXPECT_EQ(getClassObject_(CLSID_TestCounter, IID_IClassFactory, nullptr), E_POINTER);
  void* out = this;
  EXPECT_EQ(getClassObject_(LIBID_TestServer, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  out = this;
  EXPECT_EQ(getClassObject_(CLSID_TestCounter, INobody::iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  IClassFactory* first = Factory();
  IClassFactory* second = Factory();
  EXPECT_EQ(first, second);
  IClassFactory* other = Factory(CLSID_TestHolder);
  EXPECT_NE(first, other);
  other->Release();
  first->Release();
  second->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ServerModule, CanUnloadNowCountsObjectsLocksAndHeldFactories) {
  EXPECT_EQ(canUnloadNow_(), S_OK);
  IClassFactory* factory = Factory();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);  // a client holds the factory

  ICounter* counter = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, ICounter::iid, reinterpret_cast<void**>(&counter)), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);  // the object and the server lock

  counter->Release();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);  // the server lock
  factory = Factory();
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, ICounter::iid, reinterpret_cast<void**>(&counter)), S_OK);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);  // the object
  counter->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ServerModule, FactoryCreationRules) {
  IClassFactory* factory = Factory();
  EXPECT_EQ(factory->CreateInstance(nullptr, ICounter::iid, nullptr), E_POINTER);
  void* out = this;
  EXPECT_EQ(factory->CreateInstance(nullptr, INobody::iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  out = this;
  EXPECT_EQ(factory->CreateInstance(factory, ICounter::iid, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ServerModule, UnregisterWithNothingRegisteredSucceeds) {
  hmtest::ScopedRegistry fresh("unregister-nothing");
  hmtest::RegistryDump before = hmtest::DumpClassesRoot();
  EXPECT_EQ(unregister_(), S_OK);
  EXPECT_EQ(hmtest::DumpClassesRoot(), before);
}

// A fixture's registration in every case starts regsvr once for its
// registry, and again only where the registration may be gone: after
// regsvr -u, in another registry, in a registry file made anew.
TEST(Regsvr, RegisterOnceStartsItAgainOnlyWhereTheRegistrationMayBeGone) {
  const std::string server = hmtest::TestServerPath();
  const auto registered = [] { return Registry::Default().KeyExists(Hive::ClassesRoot, kCounterKey); };
  // Taken away behind its back, what is registered is not made again: so
  // whether a call started regsvr shows.
  const auto takeAway = [&] {
    ASSERT_EQ(Registry::Default().DeleteKey(Hive::ClassesRoot, kCounterKey), registry::ERROR_SUCCESS);
    ASSERT_FALSE(registered());
  };
  hmtest::ScopedRegistry first("register-once");
  const std::string file = std::getenv("HALVEMARK_REGISTRY");
  ASSERT_EQ(testsupport::RegisterOnce(server, ""), 0);
  EXPECT_TRUE(registered());
  takeAway();
  EXPECT_EQ(testsupport::RegisterOnce(server, ""), 0);
  EXPECT_FALSE(registered()) << "regsvr started again for the same registry";

  ASSERT_EQ(testsupport::RunRegsvr({"-u", server}, ""), 0);
  EXPECT_EQ(testsupport::RegisterOnce(server, ""), 0);
  EXPECT_TRUE(registered()) << "not registered again after regsvr -u";

  {
    hmtest::ScopedRegistry second("register-once-other");
    EXPECT_FALSE(registered());
    EXPECT_EQ(testsupport::RegisterOnce(server, ""), 0);
    EXPECT_TRUE(registered()) << "not registered in another registry";
  }
  setenv("HALVEMARK_REGISTRY", file.c_str(), 1);

  // The first registry's file removed: regsvr makes it anew at its name
  // (read by the command-line tool, a process of its own: this process
  // keeps reading the file it opened).
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(file + end);
  EXPECT_EQ(testsupport::RegisterOnce(server, ""), 0);
  EXPECT_EQ(hmtest::Run({hmtest::StageTool("reg"), "query", "HKCR\\" + kCounterKey}).exitCode, 0)
      << "not registered in a registry file made anew";
}

TEST(Regsvr, RegisterTwiceEqualsOnceAndUnregisterLeavesNothing) {
  hmtest::ScopedRegistry fresh("register-twice");
  hmtest::RegistryDump empty = hmtest::DumpClassesRoot();
  ASSERT_EQ(hmtest::Regsvr({"-s", hmtest::TestServerPath()}).exitCode, 0);
  hmtest::RegistryDump once = hmtest::DumpClassesRoot();
  std::string path;
  ASSERT_EQ(Registry::Default().GetString(Hive::ClassesRoot, kCounterKey + "\\InprocServer32", "", path),
            registry::ERROR_SUCCESS);
  EXPECT_EQ(path, hmtest::TestServerPath());
  std::string libPath;
  ASSERT_EQ(Registry::Default().GetString(Hive::ClassesRoot,
                                           "TypeLib\\{7E572001-1A2B-4C3D-8E4F-5061728394A5}\\1.0\\0\\linux",
                                           "", libPath),
            registry::ERROR_SUCCESS);
  EXPECT_EQ(libPath, hmtest::TestServerPath());

  hmtest::RunResult again = hmtest::Regsvr({hmtest::TestServerPath()});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_NE(again.output.find("DllRegisterServer"), std::string::npos);
  EXPECT_EQ(hmtest::DumpClassesRoot(), once);

  ASSERT_EQ(hmtest::Regsvr({"-u", "-s", hmtest::TestServerPath()}).exitCode, 0);
  // Only the empty parents CLSID and TypeLib remain.
  hmtest::RegistryDump expected = empty;
  expected["CLSID"];
  expected["TYPELIB"];
  EXPECT_EQ(hmtest::DumpClassesRoot(), expected);
  for (const std::string& key : {kCounterKey, kHolderKey, std::string("HmTest.Counter"),
                                 std::string("HmTest.Counter.1"), std::string("HmTest.Holder"),
                                 std::string("HmTest.Holder.1"),
                                 std::string("TypeLib\\{7E572001-1A2B-4C3D-8E4F-5061728394A5}")}) {
    EXPECT_FALSE(Registry::Default().KeyExists(Hive::ClassesRoot, key)) << key;
    // The command-line tool, where it exists, sees none of them either.
    if (fs::exists(hmtest::StageTool("reg"))) {
      EXPECT_NE(hmtest::Run({hmtest::StageTool("reg"), "query", "HKCR\\" + key}).exitCode, 0) << key;
    }
  }
  EXPECT_TRUE(Registry::Default().KeyExists(Hive::ClassesRoot, "CLSID"));
}

TEST(Regsvr, ModulePathWithASingleQuoteIsRegisteredExactly) {
  const fs::path dir = fs::path(hmtest::BinaryDir()) / "tests" /
                       ("quote-" + std::to_string(getpid())) / "O'Brien's servers";
  fs::create_directories(dir);
  const fs::path copy = dir / "libhm_testserver.so";
  fs::copy_file(hmtest::TestServerPath(), copy, fs::copy_options::overwrite_existing);
  hmtest::RunResult r = hmtest::Regsvr({"-s", copy.string()});
  std::string path;
  Registry::Default().GetString(Hive::ClassesRoot, kHolderKey + "\\InprocServer32", "", path);
  fs::remove_all(dir.parent_path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(path, copy.string());
}

TEST(Regsvr, RelativePathIsRegisteredAbsolute) {
  const fs::path lib = hmtest::TestServerPath();
  const fs::path cwd = fs::current_path();
  fs::current_path(lib.parent_path());
  hmtest::RunResult r = hmtest::Regsvr({"-s", lib.filename().string()});
  fs::current_path(cwd);
  ASSERT_EQ(r.exitCode, 0);
  std::string path;
  Registry::Default().GetString(Hive::ClassesRoot, kCounterKey + "\\InprocServer32", "", path);
  EXPECT_EQ(path, lib.string());
}

TEST(Regsvr, FailuresExitNonZero) {
  const std::string dir = testsupport::MakeTestDir("regsvr-failures");
  // Inside the build tree, so that the runtime's path rule lets it be tried.
  const std::string inTree = hmtest::BinaryDir() + "/tests/regsvr-failures-" + std::to_string(getpid());
  fs::create_directories(inTree);
  const std::string notLibrary = inTree + "/not-a-library.so";
  { std::FILE* f = std::fopen(notLibrary.c_str(), "w"); std::fputs("text", f); std::fclose(f); }
  const std::string noEntry = hmtest::BinaryDir() + "/stage/libhm_registry.so";
  struct Case {
    std::vector<std::string> args;
    std::string message;  // what the tool says without -s
  } cases[] = {
      {{}, "usage: regsvr [-u] [-s] PATH"},                                   // no path
      {{"-x", hmtest::TestServerPath()}, "usage: regsvr [-u] [-s] PATH"},     // unknown option
      {{dir + "/missing.so"}, "regsvr: " + dir + "/missing.so: no such file"},  // missing file
      {{dir}, "regsvr: " + dir + ": refused: a folder, not a library"},       // a folder
      {{notLibrary}, ": cannot load: "},                                      // does not load
      {{noEntry}, ": DllRegisterServer not found"},                           // no entry point
  };
  for (const Case& c : cases) {
    const std::string name = c.args.empty() ? "" : c.args.back();
    hmtest::RunResult r = hmtest::Regsvr(c.args);
    EXPECT_NE(r.exitCode, 0) << name;
    // Each failure names its own cause, so one failure cannot pass for another.
    EXPECT_NE(r.output.find(c.message), std::string::npos) << name << ": " << r.output;
    if (c.message.rfind("usage", 0) == 0) continue;
    // -s fails the same way but prints nothing.
    std::vector<std::string> silent{"-s"};
    silent.insert(silent.end(), c.args.begin(), c.args.end());
    hmtest::RunResult quiet = hmtest::Regsvr(silent);
    EXPECT_NE(quiet.exitCode, 0) << name;
    EXPECT_EQ(quiet.output, "") << name;
  }
  fs::remove_all(inTree);
}

// A library the runtime would refuse is refused by regsvr before it is
// loaded: the marker server's initialiser, which writes a marker file,
// never runs. Each refusal names its reason.
TEST(Regsvr, RefusesWhatTheRuntimeRefusesWithoutLoadingIt) {
  const std::string dir = testsupport::MakeTestDir("regsvr-refusals");
  const std::string marker = dir + "/marker";
  setenv("HM_MARKER_FILE", marker.c_str(), 1);
  const std::string outside = dir + "/libhm_markerserver.so";
  fs::copy_file(HM_MARKERSERVER_PATH, outside);
  const std::string fifo = dir + "/fifo.so";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {outside, "refused: outside the program folder and the build tree"},
      {fifo, "refused: a FIFO, not a library"},
      {dir, "refused: a folder, not a library"},
      {dir + "/missing.so", "no such file"},
  };
  for (const Case& c : cases) {
    hmtest::RunResult r = hmtest::Regsvr({c.path});
    EXPECT_NE(r.exitCode, 0) << c.path;
    EXPECT_NE(r.output.find("regsvr: " + c.path + ": " + c.reason), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("succeeded"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(marker)) << c.path;
  }
  // The same library inside the build tree loads, and its marker shows it.
  hmtest::RunResult inTree = hmtest::Regsvr({"-s", HM_MARKERSERVER_PATH});
  EXPECT_EQ(inTree.exitCode, 0) << inTree.output;
  EXPECT_TRUE(fs::exists(marker));
  fs::remove(marker);

  // A staged program copied out of the build tree no longer trusts it: the
  // library in the build tree is outside its program folder.
  const std::string installed = dir + "/bin";
  fs::create_directories(installed);
  // With the libraries it finds beside itself.
  for (const char* file : {"regsvr", "libhm_com.so", "libhm_registry.so"})
    fs::copy_file(hmtest::StageTool(file), installed + "/" + file);
  hmtest::RunResult copied = hmtest::Run({installed + "/regsvr", HM_MARKERSERVER_PATH});
  EXPECT_NE(copied.exitCode, 0);
  EXPECT_NE(copied.output.find("refused: outside the program folder\n"), std::string::npos) << copied.output;
  EXPECT_FALSE(fs::exists(marker));
  unsetenv("HM_MARKER_FILE");
}

TEST(Regsvr, FailedRegistrationIsReported) {
  const std::string dir = testsupport::MakeTestDir("regsvr-unwritable");
  setenv("HALVEMARK_REGISTRY", dir.c_str(), 1);  // a folder: the registry cannot be written
  hmtest::RunResult r = hmtest::Regsvr({hmtest::TestServerPath()});
  setenv("HALVEMARK_REGISTRY", testsupport::RegistryPath().c_str(), 1);
  EXPECT_NE(r.exitCode, 0);
  // The failure of the entry point itself, not of loading the library.
  EXPECT_NE(r.output.find("DllRegisterServer in "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" failed: "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("succeeded"), std::string::npos) << r.output;
}

}  // namespace
