// Where the file choosers start: the folder last chosen for a purpose
// while it exists, else the home folder; a choice keeps its folder.
#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <filesystem>
#include <vector>

#include "hmqt/FileFolders.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "testsupport/Environment.h"

namespace {

namespace fs = std::filesystem;
using hmqt::FileChoice;

class FileFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::CurrentTestDir();
    fs::create_directories(dir + "/kept");
    profile.RemoveSection("Folders");
    runners.chooseFile = [this](QWidget*, const FileChoice& choice) -> std::optional<std::string> {
      choices.push_back(choice);
      return answer;
    };
  }
  void TearDown() override { profile.RemoveSection("Folders"); }
  hmqt::FileFolder Folder() const { return hmqt::FileFolder(profile, "Folders", "Catalogues"); }

  std::string dir;
  hmqt::Profile profile{"Halvemark\\Probe"};
  hmqt::Runners runners;
  std::vector<FileChoice> choices;
  std::optional<std::string> answer;
};

TEST_F(FileFolders, TheKeptFolderWhileItExistsElseHome) {
  const std::string home = QDir::homePath().toStdString();
  struct Case {
    const char* kept;  // nullptr: nothing kept
    std::string start;
  };
  const Case cases[] = {{nullptr, home}, {"", home}, {"/kept", dir + "/kept"}, {"/gone", home}};
  for (const Case& c : cases) {
    profile.RemoveSection("Folders");
    if (c.kept) profile.SetString("Folders", "Catalogues", c.kept[0] ? dir + c.kept : std::string());
    EXPECT_EQ(Folder().Start(), c.start) << (c.kept ? c.kept : "nothing kept");
  }
}

TEST_F(FileFolders, AChoiceKeepsItsFolder) {
  struct Case {
    FileChoice::Mode mode;
    std::string chosen, kept;
  };
  const Case cases[] = {
      {FileChoice::Mode::Save, dir + "/kept/new.vep", dir + "/kept"},       // a file not made yet
      {FileChoice::Mode::Open, dir + "/kept", dir + "/kept"},               // a folder chosen as source
      {FileChoice::Mode::Folder, dir + "/kept", dir + "/kept"},
      {FileChoice::Mode::Save, "bare.vep", "unchanged"},                    // no folder part
  };
  for (const Case& c : cases) {
    profile.SetString("Folders", "Catalogues", "unchanged");
    hmqt::FileFolder folder = Folder();
    folder.Remember(c.chosen, c.mode);
    EXPECT_EQ(profile.GetString("Folders", "Catalogues", ""), c.kept) << c.chosen;
  }
}

// Through the chooser: the first start at home, the next one where the
// first choice was made; a cancelled choice keeps nothing; a folder the
// caller names (the edited file's) comes first while it exists.
TEST_F(FileFolders, TheChooserStartsWhereTheLastChoiceWasMade) {
  hmqt::ScopedRunners scoped(runners);
  FileChoice choice;
  choice.mode = FileChoice::Mode::Save;
  choice.name = "unbenannt";
  answer = dir + "/kept/a.vep";
  EXPECT_EQ(hmqt::ChooseFile(nullptr, choice, Folder()), answer);
  answer.reset();
  EXPECT_FALSE(hmqt::ChooseFile(nullptr, choice, Folder()).has_value());
  choice.folder = dir + "/missing";
  hmqt::ChooseFile(nullptr, choice, Folder());
  choice.folder = dir;
  hmqt::ChooseFile(nullptr, choice, Folder());
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0].folder, QDir::homePath().toStdString());
  EXPECT_EQ(choices[1].folder, dir + "/kept");
  EXPECT_EQ(choices[2].folder, dir + "/kept");
  EXPECT_EQ(choices[3].folder, dir);
  EXPECT_EQ(choices[3].name, "unbenannt");
  EXPECT_EQ(profile.GetString("Folders", "Catalogues", ""), dir + "/kept");
}

}  // namespace
