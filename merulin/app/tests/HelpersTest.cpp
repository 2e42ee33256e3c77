// The program's small helpers: the file finder of the texture and template
// lists, the version of the program's file and the system error texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/CVersionInfo.h"
#include "app/CVokApp.h"
#include "com/types.h"
#include "corelet/CSortStringArray.h"
#include "testsupport/Environment.h"

namespace {

namespace fs = std::filesystem;

// The finder matches the whole last extension: of the six files, three end in bmp in some mix of
// cases, while b.htm, c.bmp.txt and the file named just bmp stay out.
TEST(FindFilesRecursive, FindsByExtensionInAnyCaseBelowSubFolders) {
  const std::string dir = testsupport::CurrentTestDir();
  for (const char* f : {"a.bmp", "sub/x.BMP", "sub/deeper/Ziegel, rot.Bmp", "b.htm", "c.bmp.txt", "sub/bmp"})
    ASSERT_TRUE(testsupport::WriteFile(dir + "/" + f, "x"));
  // A link back up would walk forever: linked folders are skipped.
  fs::create_directory_symlink(dir, dir + "/sub/loop");
  zel::CSortStringArray found;
  // An entry made before the search must survive it, since the finder appends to the caller's
  // list: 1 + 3 files gives the size of 4.
  found.Add("kept");
  ASSERT_TRUE(FindFilesRecursive(dir, found, "bmp"));
  ASSERT_EQ(found.GetSize(), 4);
  EXPECT_EQ(found.GetAt(0), "kept");
  std::vector<std::pair<std::string, std::string>> got;
  // Starts at 1 to pass over "kept". Each found entry has the file name without its extension as
  // text and the full path as key.
  for (long i = 1; i < found.GetSize(); ++i) got.emplace_back(found.GetTextAt(i), found.GetKeyAt(i));
  // Sorting makes the comparison independent of the order of the folder walk; capitals sort before
  // small letters, so "Ziegel, rot" comes first.
  std::sort(got.begin(), got.end());
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Ziegel, rot", dir + "/sub/deeper/Ziegel, rot.Bmp"}, {"a", dir + "/a.bmp"}, {"x", dir + "/sub/x.BMP"}};
  EXPECT_EQ(got, want);
}

TEST(FindFilesRecursive, MissingFolderIsFalse) {
  zel::CSortStringArray found;
  EXPECT_FALSE(FindFilesRecursive(testsupport::CurrentTestDir() + "/missing", found, "bmp"));
  EXPECT_EQ(found.GetSize(), 0);
}

TEST(VersionInfo, OnlyTheProgramsOwnFileHasTheVersion) {
  CVersionInfo info;
  VS_FIXEDFILEINFO fixed{};
  EXPECT_EQ(info.GetProductVersion(), "");
  EXPECT_FALSE(info.GetFixedFileInfo(fixed));
  ASSERT_TRUE(info.Load("/proc/self/exe"));
  EXPECT_EQ(info.GetProductVersion(), std::string(PROJECT_VERSION) + ".0");
  ASSERT_TRUE(info.GetFixedFileInfo(fixed));
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // Only the upper 16 bits are compared, so the lower half of the value is left open.
  EXPECT_EQ(info.GetTranslation() >> 16, 0x0407u);
  // Another file has no version: false, and the object is empty again.
  EXPECT_FALSE(info.Load(STANDIN_PATH));
  EXPECT_EQ(info.GetProductVersion(), "");
  EXPECT_FALSE(info.Load(testsupport::CurrentTestDir() + "/missing"));
}

TEST(SystemErrorMessage, RuntimeTextsThenErrnoThenFixedText) {
  struct Case {
    long code;
    std::string text;
  } cases[] = {
      {E_NOINTERFACE, HResultText(E_NOINTERFACE)},
      {2, "No such file or directory"},
      {0x2345678, "FormatMessage Netive Error"},
      {static_cast<long>(static_cast<HRESULT>(0x80AB0001u)), "FormatMessage Netive Error"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetSystemErrorMessage(c.code), c.text) << c.code;
  // Guards the first row, which takes its expected text from HResultText itself: were that a
  // fallback starting with "Unknown", both sides would still agree.
  EXPECT_NE(HResultText(E_NOINTERFACE).rfind("Unknown", 0), 0u);
}

}  // namespace
