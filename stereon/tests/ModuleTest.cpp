// The control library's registration as the main program does it at every
// start: the type library, the control with its control rows, the property
// page under a class id of its own (also beside the wall diagram control's
// library), removal and registering again.
#include <gtest/gtest.h>

#include <filesystem>

#include "CStereonPropPage.h"
#include "com/coapi.h"
#include "hmqt/Control.h"
#include "stereon.h"
#include "testsupport/ClassesRoot.h"
#include "testsupport/Regsvr.h"

namespace {

using testsupport::ClassesRootKeyExists;
using testsupport::ClassesRootText;

std::string Clsid(const CLSID& c) { return com::GuidToString(c); }

const std::string kCtrlKey = "CLSID\\" + Clsid(Stereon::clsid);
const std::string kPageKey = "CLSID\\" + Clsid(stereon::CLSID_StereonPropPage);
const std::string kLibKey = "TypeLib\\" + Clsid(LIBID_STEREONLib) + "\\1.0";
// The wall diagram control's page.
const std::string kLamelloPage = "{4F655CBD-B032-4E02-9F39-C36A22EEE4AB}";

int Regsvr(const std::vector<std::string>& args) { return testsupport::RunRegsvr(args, HM_TEST_BINARY_DIR); }

void Register(bool remove = false) {
  std::vector<std::string> args{HM_STEREON_PATH};
  if (remove) args.insert(args.begin(), "-u");
  ASSERT_EQ(Regsvr(args), 0);
}

void ExpectRegistered() {
  EXPECT_EQ(ClassesRootText("STEREON.StereonCtrl.1\\CLSID"), Clsid(Stereon::clsid));
  EXPECT_EQ(ClassesRootText(kCtrlKey), "Stereon Control");
  EXPECT_TRUE(ClassesRootKeyExists(kCtrlKey + "\\Control"));
  EXPECT_TRUE(ClassesRootKeyExists(kCtrlKey + "\\Insertable"));
  EXPECT_EQ(ClassesRootText(kCtrlKey + "\\MiscStatus\\1"), "131473");
  EXPECT_EQ(ClassesRootText(kCtrlKey + "\\Version"), "1.0");
  EXPECT_EQ(ClassesRootText(kCtrlKey + "\\TypeLib"), Clsid(LIBID_STEREONLib));
  EXPECT_EQ(ClassesRootText(kCtrlKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(ClassesRootText("STEREON.StereonPropPage.1\\CLSID"), Clsid(stereon::CLSID_StereonPropPage));
  EXPECT_EQ(ClassesRootText(kPageKey), "Stereon Property Page");
  EXPECT_FALSE(ClassesRootKeyExists(kPageKey + "\\Control"));
  EXPECT_EQ(ClassesRootText(kLibKey), "Stereon ActiveX-Steuerelement-Modul");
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
    EXPECT_FALSE(ClassesRootKeyExists(key)) << key;
  EXPECT_FALSE(ClassesRootKeyExists("TypeLib\\" + Clsid(LIBID_STEREONLib)));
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
    ASSERT_EQ(Regsvr({lamello}), 0);
  }
  Register();
  if (withLamello) {
    ASSERT_EQ(Regsvr({lamello}), 0);
  }
  const std::string page = Clsid(stereon::CLSID_StereonPropPage);
  EXPECT_NE(page, kLamelloPage);
  EXPECT_EQ(ClassesRootText("STEREON.StereonPropPage.1\\CLSID"), page);
  const std::string stereonFile = std::filesystem::canonical(HM_STEREON_PATH).string();
  EXPECT_EQ(std::filesystem::canonical(ClassesRootText(kPageKey + "\\InprocServer32")).string(), stereonFile);
  if (withLamello) {
    EXPECT_EQ(ClassesRootText("LAMELLO.LamelloPropPage.1\\CLSID"), kLamelloPage);
    EXPECT_EQ(std::filesystem::canonical(ClassesRootText("CLSID\\" + kLamelloPage + "\\InprocServer32")).string(),
              std::filesystem::canonical(lamello).string());
  } else {
    EXPECT_FALSE(ClassesRootKeyExists("CLSID\\" + kLamelloPage));
  }
}

}  // namespace
