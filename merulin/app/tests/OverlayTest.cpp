// The country's wall catalogues: the shipped layer read first, the user's
// laid over it and saved back, the ".bak" copy that keeps user entries
// with a shipped name, a missing shipped file, an unknown country, and
// changing the country.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/coapi.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "guikit/AppProfile.h"
#include "presetto.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"

using guikit::AppProfile;

namespace {

namespace fs = std::filesystem;

// Each pair gives an entry's name and its DEFAULT flag: 1 in the shipped files, 0 in the user
// files. LAMBDA is the same throughout, so entries differ only in name and flag. Names go in
// unescaped and so must hold no XML special characters. The text doubles as the expected value
// when a test compares a whole file.
std::string Materials(const std::vector<std::pair<std::string, int>>& entries) {
  std::string xml = "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n<WALLMATERIALS>\n";
  for (const auto& [name, isDefault] : entries)
    xml += "\t<WALLMATERIAL NAME=\"" + name + "\">\n\t\t<DEFAULT>" + std::to_string(isDefault) +
           "</DEFAULT>\n\t\t<LAMBDA>0.5</LAMBDA>\n\t</WALLMATERIAL>\n";
  return xml + "</WALLMATERIALS>\n";
}

std::string Structures(const std::vector<std::pair<std::string, int>>& entries) {
  std::string xml = "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n<WALLSTRUCTURES>\n";
  for (const auto& [name, isDefault] : entries)
    xml += "\t<WALLSTRUCTURE NAME=\"" + name + "\">\n\t\t<DEFAULT>" + std::to_string(isDefault) +
           "</DEFAULT>\n\t</WALLSTRUCTURE>\n";
  return xml + "</WALLSTRUCTURES>\n";
}

// Every test gets a program folder with shipped catalogues for two countries, D and A, and an app
// whose catalogue root comes from the registered component. No user file exists until a test
// writes one or a load makes it.
class Overlay : public ::testing::Test {
 public:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinOverlayTest");
    // A stored country would decide which folder is read. With none stored, the loads go to D,
    // which most tests here count on.
    AppProfile().Remove("UserSettings", "SimCountry");
    // The closing slash is needed: Write, Read, Has and the expected log lines append relative
    // paths to it directly.
    folder = testsupport::CurrentTestDir() + "/";
    com::SetProgramFolder(folder);
    Write("system/config/D/WallMaterials.cfg", Materials({{"Kalkputz", 1}, {"Ziegel", 1}}));
    Write("system/config/D/WallStructures.cfg", Structures({{"AW Ziegel", 1}}));
    Write("system/config/A/WallMaterials.cfg", Materials({{"Lehmputz", 1}}));
    Write("system/config/A/WallStructures.cfg", Structures({{"AW Holz", 1}}));
    // copy_file without options throws when the target exists, so the test's folder must be fresh.
    // The component is copied here because it is registered by its bare file name.
    fs::copy_file(PRESETTO_PATH, folder + "Presetto.so");
    app = std::make_unique<CVokApp>(folder);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
    // catalogue root.
    ASSERT_TRUE(app->RegisterComponent("Presetto.so"));
    IZelConfigManager* root = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ConfigManager, nullptr, CLSCTX_INPROC_SERVER, IID_IZelConfigManager,
                               reinterpret_cast<void**>(&root)),
              S_OK);
    app->SetConfigManager(root);
    // Gives up the reference from CoCreateInstance. The loads that follow rely on the one the app
    // holds.
    root->Release();
  }
  // The app is still alive here: the fixture's members are destroyed only after TearDown.
  void TearDown() override {
    AppProfile().Remove("UserSettings", "SimCountry");
    com::SetProgramFolder("");
  }
  // The ASSERT leaves only this helper. A test that calls it goes on, though it is marked as
  // failed.
  void Write(const std::string& file, const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFile(folder + file, text));
  }
  std::string Read(const std::string& file) { return testsupport::ReadFile(folder + file); }
  bool Has(const std::string& file) { return fs::exists(folder + file); }
  std::string folder;
  std::unique_ptr<CVokApp> app;
};

constexpr const char* kLogKey = "SOFTWARE\\Halvemark\\MerulinOverlayTest";

TEST_F(Overlay, WithoutUserFileTheFolderAndFileAreMade) {
  testsupport::LogCapture log(kLogKey, "Merulin Overlay Test");
  EXPECT_TRUE(app->UpdateConfiguration());
  EXPECT_TRUE(app->IsPartLoaded("WallMaterials"));
  EXPECT_TRUE(app->IsPartLoaded("WallStructures"));
  // Every shipped entry is a default: the user's files hold none of them.
  EXPECT_TRUE(Has("userdata/config/D/WallMaterials.cfg"));
  EXPECT_EQ(Read("userdata/config/D/WallMaterials.cfg").find("Kalkputz"), std::string::npos);
  EXPECT_TRUE(Has("userdata/config/D/WallStructures.cfg"));
  // Only the folder of the country in use is made.
  EXPECT_FALSE(Has("userdata/config/A"));
  const auto lines = log.Lines();
  // Guards the access to lines[0], which would be out of range on an empty log.
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], (testsupport::LogLine{6, "CVokApp::OpenConfiguration - read configuration for GERMANY"}));
}

TEST_F(Overlay, UserEntriesStayAndThoseWithAShippedNameAreKeptInABackup) {
  const std::string user = Materials({{"Eigener Putz", 0}, {"Ziegel", 0}});
  Write("userdata/config/D/WallMaterials.cfg", user);
  testsupport::LogCapture log(kLogKey, "Merulin Overlay Test");
  app->OpenConfiguration("WallMaterials");
  EXPECT_TRUE(app->IsPartLoaded("WallMaterials"));
  const std::string saved = Read("userdata/config/D/WallMaterials.cfg");
  EXPECT_NE(saved.find("Eigener Putz"), std::string::npos);
  EXPECT_EQ(saved.find("Ziegel"), std::string::npos);  // the shipped one won
  // The copy is the whole earlier file, byte for byte, including "Eigener Putz", which had no
  // clash.
  EXPECT_EQ(Read("userdata/config/D/WallMaterials.cfg.bak"), user);
  const std::string backupLine = "CVokApp::OpenConfiguration - user entry with the name of a shipped one kept in " +
                                 folder + "userdata/config/D/WallMaterials.cfg.bak: Ziegel";
  EXPECT_TRUE(log.Has(4, backupLine));
  // Nothing dropped at the next load: no second copy.
  app->OpenConfiguration("WallMaterials");
  EXPECT_FALSE(Has("userdata/config/D/WallMaterials.cfg.bak.1"));
  // Another clash later: the first copy stays, the next name is taken.
  const std::string again = Materials({{"Kalkputz", 0}});
  Write("userdata/config/D/WallMaterials.cfg", again);
  app->OpenConfiguration("WallMaterials");
  EXPECT_EQ(Read("userdata/config/D/WallMaterials.cfg.bak"), user);
  EXPECT_EQ(Read("userdata/config/D/WallMaterials.cfg.bak.1"), again);
}

// While the user file cannot be written without its entries of a shipped
// name (read-only, a full disk), every load finds them again: one copy of
// the file is kept, at the first load, and the later loads name it instead
// of making another. A copy of other content does not count.
TEST_F(Overlay, AFileThatCannotBeWrittenIsCopiedOnce) {
  const std::string file = "userdata/config/D/WallMaterials.cfg";
  const std::string user = Materials({{"Eigener Putz", 0}, {"Ziegel", 0}});
  const std::string older = Materials({{"Kalkputz", 0}});
  const struct Row {
    const char* what;
    std::string earlier;  // the copy beside the file before the first load; "" none
    const char* copy;  // where the file is kept
  } rows[] = {
      {"no earlier copy", "", ".bak"},
      {"an earlier copy of other content", older, ".bak.1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Both rows work in the same folder, so the copies of the row before must go first. Removing a
    // missing file is no error.
    for (const char* name : {".bak", ".bak.1", ".bak.2"}) fs::remove(folder + file + name);
    Write(file, user);
    if (!row.earlier.empty()) Write(file + ".bak", row.earlier);
    testsupport::LogCapture log(kLogKey, "Merulin Overlay Test");
    {
      // "WallMaterials.cfg" has 17 characters. The length is tested first because size() - 17
      // would wrap round for a shorter path. A path ending in ".bak" or ".bak.1" does not match
      // and gets 0, so the copy can be written while the user file itself fails with EACCES. The
      // faults end with the enclosing block, before the checks and the next row.
      const zel::WriteFaults::Scope faults({.write = [](const std::string& path) {
        return path.size() >= 17 && path.compare(path.size() - 17, 17, "WallMaterials.cfg") == 0 ? EACCES : 0;
      }});
      for (int load = 0; load < 3; ++load) app->OpenConfiguration("WallMaterials");
    }
    EXPECT_EQ(Read(file), user);  // never written
    EXPECT_EQ(Read(file + row.copy), user);
    if (!row.earlier.empty()) {
      EXPECT_EQ(Read(file + ".bak"), row.earlier);
    }
    // The next free name must stay unused: ".bak.1" in the first row, ".bak.2" in the second,
    // where ".bak" and ".bak.1" are both taken.
    EXPECT_FALSE(Has(file + (row.earlier.empty() ? ".bak.1" : ".bak.2")));
    const std::string kept = "CVokApp::OpenConfiguration - user entry with the name of a shipped one kept in " +
                             folder + file + row.copy + ": Ziegel";
    int told = 0;
    // The comparison binds tighter than +=, so each matching line adds 1. Three loads give 3,
    // though only the first made a copy.
    for (const auto& line : log.Lines()) told += line == testsupport::LogLine{4, kept};
    EXPECT_EQ(told, 3);
  }
}

TEST_F(Overlay, MissingShippedFileLeavesTheUserFileAlone) {
  fs::remove(folder + "system/config/D/WallStructures.cfg");
  const std::string user = Structures({{"Meine Wand", 0}});
  Write("userdata/config/D/WallStructures.cfg", user);
  testsupport::LogCapture log(kLogKey, "Merulin Overlay Test");
  // True even though one part fails, and the failure does not keep the other part from loading.
  EXPECT_TRUE(app->UpdateConfiguration());
  EXPECT_TRUE(app->IsPartLoaded("WallMaterials"));
  EXPECT_FALSE(app->IsPartLoaded("WallStructures"));
  EXPECT_EQ(Read("userdata/config/D/WallStructures.cfg"), user);
  EXPECT_FALSE(Has("system/config/D/WallStructures.cfg"));
  EXPECT_TRUE(log.Has(4, "CVokApp::OpenConfiguration - problems opening system " + folder +
                                  "system/config/D/WallStructures.cfg"));
}

TEST_F(Overlay, UnreadableUserFileIsNotRewritten) {
  // The text breaks off inside a tag, so it cannot be parsed. Unlike a missing user file, which is
  // made anew, it must survive the load unchanged.
  Write("userdata/config/D/WallMaterials.cfg", "<WALLMATERIALS><WALLMATERIAL NAME=");
  testsupport::LogCapture log(kLogKey, "Merulin Overlay Test");
  app->OpenConfiguration("WallMaterials");
  EXPECT_FALSE(app->IsPartLoaded("WallMaterials"));
  EXPECT_EQ(Read("userdata/config/D/WallMaterials.cfg"), "<WALLMATERIALS><WALLMATERIAL NAME=");
  EXPECT_TRUE(log.Has(4, "CVokApp::OpenConfiguration - problems opening userdata " + folder +
                                  "userdata/config/D/WallMaterials.cfg"));
}

TEST_F(Overlay, UnknownCountryReadsGermany) {
  // Stored directly in the profile, past SetSimCountry, so the unknown name is first met by the
  // load itself.
  AppProfile().SetString("UserSettings", "SimCountry", "SWITZERLAND");
  testsupport::LogCapture log(kLogKey, "Merulin Overlay Test");
  app->OpenConfiguration("WallMaterials");
  EXPECT_TRUE(app->IsPartLoaded("WallMaterials"));
  // The fallback covers the user's layer too: its file goes to D.
  EXPECT_TRUE(Has("userdata/config/D/WallMaterials.cfg"));
  EXPECT_TRUE(log.Has(4, "CVokApp::OpenConfiguration - unknown country SWITZERLAND, reading GERMANY"));
}

TEST_F(Overlay, WithoutCatalogueRootThePartIsNotLoaded) {
  app->SetConfigManager(nullptr);
  testsupport::LogCapture log(kLogKey, "Merulin Overlay Test");
  EXPECT_TRUE(app->UpdateConfiguration());
  EXPECT_FALSE(app->IsPartLoaded("WallMaterials"));
  EXPECT_TRUE(log.Has(3, "CVokApp::OpenConfiguration - unexpected error reading WallStructures"));
}

// Records the hints in the order they arrive. Constructing it with the document is all it takes to
// be told of updates.
struct HintView : CVokView {
  using CVokView::CVokView;
  void OnUpdate(int hint) override { hints.push_back(hint); }
  std::vector<int> hints;
};

TEST_F(Overlay, ChangingTheCountryReloadsAndTellsTheViews) {
  CVokDoc doc;
  HintView view(doc);
  app->SetDocument(&doc);
  // SetUp removed the stored country, so naming GERMANY counts as a change, although the loads
  // would read D anyway.
  app->SetSimCountry("GERMANY");
  EXPECT_EQ(view.hints, std::vector<int>{7});
  EXPECT_TRUE(Has("userdata/config/D/WallMaterials.cfg"));
  // The same country again: nothing written, nothing loaded, no hint.
  fs::remove_all(folder + "userdata/config");
  app->SetSimCountry("GERMANY");
  EXPECT_FALSE(Has("userdata/config/D"));
  EXPECT_EQ(view.hints.size(), 1u);
  app->SetSimCountry("AUSTRIA");
  EXPECT_EQ(AppProfile().GetString("UserSettings", "SimCountry", ""), "AUSTRIA");
  EXPECT_TRUE(app->IsPartLoaded("WallMaterials"));
  EXPECT_TRUE(app->IsPartLoaded("WallStructures"));
  EXPECT_TRUE(Has("userdata/config/A/WallMaterials.cfg"));
  EXPECT_TRUE(Has("userdata/config/A/WallStructures.cfg"));
  // One hint for each real change, not one for each part loaded: two changes give two entries, and
  // the repeated call gives none.
  EXPECT_EQ(view.hints, (std::vector<int>{7, 7}));
}

}  // namespace
