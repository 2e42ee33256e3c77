// The master-data dialogs' tests: the shipped German catalogue copied into
// a temporary program folder and opened from there, the layer pages'
// environment over it, and the questions and messages recorded (answered
// from a list, else with the default answer).
#pragma once

#include <QDir>
#include <QFile>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "guikit/CRegAccess.h"
#include "guikit/Strings.h"
#include "hmqt/Runners.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/ComValues.h"
#include "presetto.h"

namespace layerstest {

// Derived fixtures get a writable program folder for each test. The callbacks installed in SetUp
// capture this and read the members when called, so a test can change country, loaded or answers
// at any time before the code under test asks.
class WithCatalogue : public WithListControl {
 protected:
  void SetUp() override {
    WithListControl::SetUp();
    // The slash at the end is needed: paths below are built by appending directly, as in folder +
    // "system/config/D".
    folder = testsupport::MakeTestDir("catalogue") + "/";
    const std::string system = folder + "system/config/D";
    std::filesystem::create_directories(system);
    // The user's folder starts without catalogue files here, so UserFileExists can show whether
    // the code under test wrote one.
    std::filesystem::create_directories(folder + "userdata/config/D");
    for (const char* part : {"WallMaterials", "WallStructures"})
      std::filesystem::copy_file(testsupport::SourceDir() + "/data/system/config/D/" + part + ".cfg",
                                 system + "/" + part + ".cfg", std::filesystem::copy_options::overwrite_existing);
    // An ASSERT inside OpenCatalogue only leaves that function; this wrapper makes SetUp stop as
    // well, so the callbacks are not set up over a root that did not open.
    ASSERT_NO_FATAL_FAILURE(OpenCatalogue(root, system));
    merulin::LayerPageEnvironment& env = merulin::LayerEnvironment();
    env.programFolder = [this] { return folder; };
    env.configManager = [this]() -> IZelConfigManager* {
      // The raw pointer goes out with a reference of its own, as from a COM getter; whoever
      // receives it has to release it. Without this AddRef that release would use up the reference
      // held by root.
      root->AddRef();
      return root.get();
    };
    env.simCountry = [this] { return country; };
    env.partLoaded = [this](const std::string&) { return loaded; };
    // Profile values can outlive a test, so the ones the dialogs read are set to a known state
    // first. A thickness unit of 1000 means millimetres.
    profile.WriteProfileString("ConfigManager", "MaterialList", nullptr);
    profile.WriteProfileString("ConfigManager", "ConfigWallstructure", nullptr);
    profile.WriteProfileInt("WallstructureUnitsDlg", "UnitThickness", 1000);
    runners.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton def) {
      asked.push_back(text);
      // With answers = {No}, the first question gets No and the next one its default button; a
      // question without a default gets Ok, so an unplanned question never blocks the test.
      if (answers.empty()) return def == QMessageBox::NoButton ? QMessageBox::Ok : def;
      const QMessageBox::StandardButton answer = answers.front();
      answers.pop_front();
      return answer;
    };
    runners.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon icon) {
      asked.push_back(text);
      // One entry is added per message whatever its icon, with an empty text for icons other than
      // the warning, so the length of warned is the number of messages told.
      warned.push_back(icon == QMessageBox::Warning ? text : std::string());
    };
    scoped = std::make_unique<hmqt::ScopedRunners>(runners);
  }
  void TearDown() override {
    // The order matters: the replaced runners and the environment hold callbacks into this object
    // and go first, then the catalogue is released, and only then does the base class shut COM
    // down.
    scoped.reset();
    merulin::LayerEnvironment() = {};
    root.reset();
    WithListControl::TearDown();
  }

  com::ComPtr<IZelWallMaterialCollection> Materials() {
    com::ComPtr<IZelWallMaterialCollection> materials;
    EXPECT_EQ(root->get_WallMaterials(&materials), S_OK);
    return materials;
  }
  com::ComPtr<IZelWallStructureCollection> Structures() {
    com::ComPtr<IZelWallStructureCollection> structures;
    EXPECT_EQ(root->get_WallStructures(&structures), S_OK);
    return structures;
  }
  // A user material (not shipped) of the group, with its values.
  com::ComPtr<IZelWallMaterial> AddMaterial(const char* name, const char* type, const char* number = "",
                                            const char* source = "USERDEFINED", bool shipped = false) {
    com::ComPtr<IZelWallMaterial> m;
    EXPECT_EQ(Materials()->NewItem(com::Bstr(name), &m), S_OK);
    m->put_Type(com::Bstr(type));
    m->put_SubType(com::Bstr(""));
    m->put_Number(com::Bstr(number));
    m->put_Source(com::Bstr(source));
    m->put_Default(com::Variant(shipped));
    // Values the one material check takes.
    m->put_Lambda(com::Variant(0.5));
    m->put_Mue(com::Variant(10.0));
    m->put_Ro(com::Variant(1000.0));
    return m;
  }
  // Whether the text was told with the warning icon.
  bool WarnedOf(const std::string& text) const {
    return std::find(warned.begin(), warned.end(), text) != warned.end();
  }
  bool AskedFor(int id) const {
    // The whole text is compared with the string resource, so a message with values or a file name
    // filled in does not count as asked.
    const std::string text = guikit::LoadString(id).toStdString();
    for (const std::string& a : asked)
      if (a == text) return true;
    return false;
  }
  int CountAsked(int id) const {
    const std::string text = guikit::LoadString(id).toStdString();
    int n = 0;
    for (const std::string& a : asked) n += a == text ? 1 : 0;
    return n;
  }
  bool UserFileHas(const char* part, const char* name) const {
    QFile file(QString::fromStdString(folder + "userdata/config/D/" + part + ".cfg"));
    // A file that is missing or cannot be opened counts as not holding the entry.
    if (!file.open(QIODevice::ReadOnly)) return false;
    // This is a plain byte search without parsing XML, so name must be spelled as the file stores
    // it. The closing quote is part of the search: "Holz" is not found in NAME="Holz 2".
    return file.readAll().contains(QByteArray("NAME=\"") + name + "\"");
  }
  bool UserFileExists(const char* part) const {
    return std::filesystem::exists(folder + "userdata/config/D/" + std::string(part) + ".cfg");
  }

  com::ComPtr<IZelConfigManager> root;
  std::string folder;
  std::string country = "GERMANY";
  bool loaded = true;
  guikit::CRegAccess profile{"Halvemark", "MerulinLayersTest"};
  hmqt::Runners runners;
  // Declared after runners, so it is destroyed before them even when TearDown has not reset it.
  std::unique_ptr<hmqt::ScopedRunners> scoped;
  std::vector<std::string> asked;
  std::vector<std::string> warned;  // the texts told with the warning icon
  std::deque<QMessageBox::StandardButton> answers;
};

}  // namespace layerstest
