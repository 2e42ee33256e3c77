#include "corelet/CFileUtility.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport/Environment.h"

namespace fs = std::filesystem;
using zel::CFileUtility;

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;


// Names in the folder other than the expected ones (left-over temporaries).
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CoreletFileUtility : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::MakeTestDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string dir;
};

TEST_F(CoreletFileUtility, ExistenceTests) {
  WriteFile(dir + "/a.txt", "x");
  EXPECT_TRUE(CFileUtility::existFile(dir + "/a.txt"));
  EXPECT_FALSE(CFileUtility::existFile(dir));
  EXPECT_FALSE(CFileUtility::existFile(dir + "/missing"));
  EXPECT_FALSE(CFileUtility::existFile(""));
  EXPECT_TRUE(CFileUtility::existDirectory(dir));
  EXPECT_FALSE(CFileUtility::existDirectory(dir + "/a.txt"));
}

TEST_F(CoreletFileUtility, CreateCleanAndDelete) {
  const std::string sub = dir + "/x/y/z";
  EXPECT_TRUE(CFileUtility::createDirectory(sub));
  EXPECT_TRUE(CFileUtility::createDirectory(sub));  // already there
  WriteFile(sub + "/f", "1");
  WriteFile(dir + "/x/g", "2");
  EXPECT_TRUE(CFileUtility::cleanDirectory(dir + "/x"));
  EXPECT_TRUE(CFileUtility::existDirectory(dir + "/x"));
  EXPECT_TRUE(fs::is_empty(dir + "/x"));
  EXPECT_FALSE(CFileUtility::cleanDirectory(dir + "/missing"));

  WriteFile(dir + "/f", "1");
  EXPECT_TRUE(CFileUtility::deleteFile(dir + "/f"));
  EXPECT_FALSE(CFileUtility::existFile(dir + "/f"));
  EXPECT_FALSE(CFileUtility::deleteFile(dir + "/x"));  // a folder is no file
  EXPECT_TRUE(CFileUtility::existDirectory(dir + "/x"));
}

TEST_F(CoreletFileUtility, CopyHonoursOverwrite) {
  WriteFile(dir + "/src", "new content");
  WriteFile(dir + "/dst", "old");
  EXPECT_FALSE(CFileUtility::copyFile(dir + "/src", dir + "/dst", false));
  EXPECT_EQ(ReadFile(dir + "/dst"), "old");
  EXPECT_TRUE(CFileUtility::copyFile(dir + "/src", dir + "/dst", true));
  EXPECT_EQ(ReadFile(dir + "/dst"), "new content");
  EXPECT_TRUE(CFileUtility::copyFile(dir + "/src", dir + "/fresh", false));
  EXPECT_EQ(ReadFile(dir + "/fresh"), "new content");
  EXPECT_FALSE(CFileUtility::copyFile(dir + "/missing", dir + "/other", true));
  EXPECT_FALSE(CFileUtility::existFile(dir + "/other"));
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"dst", "fresh", "src"}));
}

TEST(CoreletFileName, CleanReplacesForbiddenCharacters) {
  std::string name = "a/b\\c:d*e?f\"g<h>i|j\tk.vep";
  EXPECT_EQ(CFileUtility::cleanFileName(name), "a_b_c_d_e_f_g_h_i_j_k.vep");
  std::string umlaut = "Wand Ä ö.xml";
  EXPECT_EQ(CFileUtility::cleanFileName(umlaut), "Wand Ä ö.xml");
}

TEST_F(CoreletFileUtility, SaveReplacesAndKeepsPermissions) {
  const std::string target = dir + "/project.vep";
  WriteFile(target, "old");
  ::chmod(target.c_str(), 0640);
  EXPECT_TRUE(CFileUtility::saveFile(target, std::string_view("new")));
  EXPECT_EQ(ReadFile(target), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(dir), std::vector<std::string>{"project.vep"});
}

TEST_F(CoreletFileUtility, NewFileTakesTheModeOfTheUmaskAndLeavesTheUmask) {
  for (const mode_t mask : {mode_t{027}, mode_t{077}, mode_t{002}}) {
    const mode_t previous = ::umask(mask);
    const std::string target = dir + "/new-" + std::to_string(mask);
    EXPECT_TRUE(CFileUtility::saveFile(target, std::string_view("x")));
    const mode_t during = ::umask(previous);
    EXPECT_EQ(during, mask);  // the save never changed it
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << std::oct << mask;
  }
}

TEST_F(CoreletFileUtility, FailedWriterLeavesOldFileAndNoTemporary) {
  const std::string target = dir + "/project.vep";
  WriteFile(target, "old content");
  const bool ok = CFileUtility::saveFile(target, [](std::ostream& out) {
    out << "half written";
    return false;
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadFile(target), "old content");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"project.vep"});
}

TEST_F(CoreletFileUtility, FailedRenameLeavesOldTargetAndNoTemporary) {
  // The target is a non-empty folder: the rename fails after the temporary
  // was written.
  const std::string target = dir + "/busy";
  fs::create_directories(target + "/inside");
  EXPECT_FALSE(CFileUtility::saveFile(target, std::string_view("data")));
  EXPECT_TRUE(fs::is_directory(target + "/inside"));
  EXPECT_EQ(entries(dir), std::vector<std::string>{"busy"});
}

TEST_F(CoreletFileUtility, SaveIntoMissingFolderFails) {
  EXPECT_FALSE(CFileUtility::saveFile(dir + "/nofolder/f", std::string_view("x")));
  EXPECT_TRUE(CFileUtility::saveFile(dir + "/f", [](std::ostream& out) {
    out << "line\n";
    return true;
  }));
  EXPECT_EQ(ReadFile(dir + "/f"), "line\n");
}

}  // namespace
