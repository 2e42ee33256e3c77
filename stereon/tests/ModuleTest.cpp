// The control library's registration as the main program does it at every
// start: the type library, the control with its control rows, the property
// page under a class id of its own (also beside the wall diagram control's
// library), removal and registering again.
#include <gtest/gtest.h>

#include <filesystem>

#include "CStereonPropPage.h"
#include "RuntimeSupport.h"
#include "com/coapi.h"
#include "hmqt/Control.h"
#include "stereon.h"

namespace {

std::string Clsid(const CLSID& c) { return com::GuidToString(c); }

bool KeyExists(const std::string& key) {
  return registry::Registry::Default().KeyExists(registry::Hive::ClassesRoot, key);
}
std::string Text(const std::string& key, const char* name = "") {
  std::string out;
  registry::Registry::Default().GetString(registry::Hive::ClassesRoot, key, name, out);
  return out;
}

const std::string kCtrlKey = "CLSID\\" + Clsid(Stereon::clsid);
const std::string kPageKey = "CLSID\\" + Clsid(stereon::CLSID_StereonPropPage);
const std::string kLibKey = "TypeLib\\" + Clsid(LIBID_STEREONLib) + "\\1.0";
// The wall diagram control's page.
const std::string kLamelloPage = "{4F655CBD-B032-4E02-9F39-C36A22EEE4AB}";

void Register(bool remove = false) {
  std::vector<std::string> args{"-s", HM_STEREON_PATH};
  if (remove) args.insert(args.begin(), "-u");
  const hmtest::RunResult r = hmtest::Regsvr(args);
  ASSERT_EQ(r.exitCode, 0) << r.output;
}

void ExpectRegistered() {
  EXPECT_EQ(Text("STEREON.StereonCtrl.1\\CLSID"), Clsid(Stereon::clsid));
  EXPECT_EQ(Text(kCtrlKey), "Stereon Control");
  EXPECT_TRUE(KeyExists(kCtrlKey + "\\Control"));
  EXPECT_TRUE(KeyExists(kCtrlKey + "\\Insertable"));
  EXPECT_EQ(Text(kCtrlKey + "\\MiscStatus\\1"), "131473");
  EXPECT_EQ(Text(kCtrlKey + "\\Version"), "1.0");
  EXPECT_EQ(Text(kCtrlKey + "\\TypeLib"), Clsid(LIBID_STEREONLib));
  EXPECT_EQ(Text(kCtrlKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(Text("STEREON.StereonPropPage.1\\CLSID"), Clsid(stereon::CLSID_StereonPropPage));
  EXPECT_EQ(Text(kPageKey), "Stereon Property Page");
  EXPECT_FALSE(KeyExists(kPageKey + "\\Control"));
  EXPECT_EQ(Text(kLibKey), "Stereon ActiveX-Steuerelement-Modul");
}

class StereonModule : public ::testing::Test {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(StereonModule, RegisteringTwiceSucceedsAndMakesTheControl) {
  Register();
  Register();
  ExpectRegistered();
  CLSID clsid{};
  ASSERT_EQ(com::ClsidFromProgId("STEREON.StereonCtrl.1", clsid), S_OK);
  com::ComPtr<hmqt::IHmControl> control;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHmControl,
                             reinterpret_cast<void**>(&control)),
            S_OK);
  std::vector<CLSID> pages;
  control->GetPropertyPages(pages);
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages[0], stereon::CLSID_StereonPropPage);
}

TEST_F(StereonModule, UnregisteringRemovesEverythingAndRegisteringRestoresIt) {
  Register();
  Register(true);
  for (const std::string& key : {kCtrlKey, kPageKey, kLibKey, std::string("STEREON.StereonCtrl.1"),
                                 std::string("STEREON.StereonPropPage.1")})
    EXPECT_FALSE(KeyExists(key)) << key;
  EXPECT_FALSE(KeyExists("TypeLib\\" + Clsid(LIBID_STEREONLib)));
  Register();
  ExpectRegistered();
}

// Each page ProgID resolves to its own class in its own library. When the
// wall diagram control's library is not built, Stereon's page is checked
// alone (its id differs from the one the two modules once shared).
TEST_F(StereonModule, EachModulesPageHasItsOwnClass) {
  const std::string lamello = HM_LAMELLO_PATH;
  const bool withLamello = !lamello.empty() && std::filesystem::exists(lamello);
  if (withLamello) {
    const hmtest::RunResult r = hmtest::Regsvr({"-s", lamello});
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  Register();
  if (withLamello) {
    const hmtest::RunResult r = hmtest::Regsvr({"-s", lamello});
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  const std::string page = Clsid(stereon::CLSID_StereonPropPage);
  EXPECT_NE(page, kLamelloPage);
  EXPECT_EQ(Text("STEREON.StereonPropPage.1\\CLSID"), page);
  const std::string stereonFile = std::filesystem::canonical(HM_STEREON_PATH).string();
  EXPECT_EQ(std::filesystem::canonical(Text(kPageKey + "\\InprocServer32")).string(), stereonFile);
  if (withLamello) {
    EXPECT_EQ(Text("LAMELLO.LamelloPropPage.1\\CLSID"), kLamelloPage);
    EXPECT_EQ(std::filesystem::canonical(Text("CLSID\\" + kLamelloPage + "\\InprocServer32")).string(),
              std::filesystem::canonical(lamello).string());
  } else {
    EXPECT_FALSE(KeyExists("CLSID\\" + kLamelloPage));
  }
}

}  // namespace
