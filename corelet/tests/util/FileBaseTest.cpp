// A file's base, as the merges of the master data and the address book keep
// it: taken from the file when read, or from what this program wrote; a
// save of another program, in place or through a temporary file and
// rename, is noticed by the bytes read again, also at the same size; a
// base a merge noted is never taken for the file's bytes.
#include "corelet/FileBase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "corelet/CFileUtility.h"
#include "testsupport/Environment.h"

namespace {

const std::string kFirst = "<PERSONS>\n\t<PERSON ID=\"a\">\n\t\t<EMAIL>a@example.org</EMAIL>\n\t</PERSON>\n</PERSONS>\n";
// Another program's version of the same size.
const std::string kSameSize =
    "<PERSONS>\n\t<PERSON ID=\"a\">\n\t\t<EMAIL>b@example.org</EMAIL>\n\t</PERSON>\n</PERSONS>\n";
const std::string kLonger =
    "<PERSONS>\n\t<PERSON ID=\"a\">\n\t\t<EMAIL>a@example.org</EMAIL>\n\t</PERSON>\n\t<PERSON ID=\"b\">\n\t</PERSON>\n"
    "</PERSONS>\n";

// What the file holds now, as the merges read it.
std::string Now(const std::string& path) {
  std::string bytes;
  int error = 0;
  EXPECT_EQ(zel::ReadSharedFile(path, bytes, error), zel::SharedFileRead::Read);
  return bytes;
}

ino_t Inode(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_ino;
}

// In place, as an editor that writes the file over.
void WriteInPlace(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(testsupport::WriteFile(path, bytes));
}

// Through a temporary file and rename, as the programs save.
void SaveByRename(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(zel::CFileUtility::saveFile(path, bytes));
}

TEST(FileBase, TakenFromTheFileItHoldsItsBytesUntilAnotherProgramSaves) {
  const std::string path = testsupport::CurrentTestDir() + "/Adressen.cfg";
  ASSERT_TRUE(testsupport::WriteFile(path, kFirst));
  zel::FileBase base;
  int error = -1;
  ASSERT_EQ(base.Read(path, error), zel::SharedFileRead::Read);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(base.Text(), kFirst);
  EXPECT_TRUE(base.IsFileBytes());
  EXPECT_TRUE(base.Holds(Now(path)));

  // Another program saves, in place or by rename, with other bytes of the
  // same or another size: noticed. Saved by rename with the same bytes:
  // the file holds what the base holds (nothing to merge).
  struct Row {
    const char* name;
    bool byRename;
    const std::string& bytes;
    bool holds;
  };
  const Row rows[] = {{"in place, same size", false, kSameSize, false},
                      {"in place, longer", false, kLonger, false},
                      {"by rename, same size", true, kSameSize, false},
                      {"by rename, same bytes", true, kFirst, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(testsupport::WriteFile(path, kFirst));
    ASSERT_EQ(base.Read(path, error), zel::SharedFileRead::Read);
    const ino_t before = Inode(path);
    if (row.byRename) {
      SaveByRename(path, row.bytes);
      EXPECT_NE(Inode(path), before) << "the file was not replaced";
    } else {
      WriteInPlace(path, row.bytes);
    }
    EXPECT_EQ(base.Holds(Now(path)), row.holds);
    EXPECT_EQ(base.Text(), kFirst) << "a look changes no base";
  }
}

// What this program wrote becomes the base, byte for byte; another
// program's save after it is noticed, a read of a missing file leaves no
// base.
TEST(FileBase, WhatThisProgramWroteIsTheBaseUntilAnotherSaves) {
  const std::string path = testsupport::CurrentTestDir() + "/Adressen.cfg";
  ASSERT_TRUE(testsupport::WriteFile(path, kFirst));
  zel::FileBase base;
  int error = 0;
  ASSERT_EQ(base.Read(path, error), zel::SharedFileRead::Read);
  SaveByRename(path, kLonger);
  base.TakeFileBytes(kLonger);
  EXPECT_EQ(base.Text(), kLonger);
  EXPECT_TRUE(base.Holds(Now(path)));
  SaveByRename(path, kFirst);
  EXPECT_FALSE(base.Holds(Now(path)));

  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(base.Read(path, error), zel::SharedFileRead::Missing);
  EXPECT_EQ(base.Text(), "");
  EXPECT_FALSE(base.IsFileBytes());
  EXPECT_FALSE(base.Holds(""));
}

// A base a merge noted (its entries' text) is compared entry by entry,
// never taken for the file's bytes, also when the texts agree; a folder at
// the name is told and leaves no base.
TEST(FileBase, ANotedBaseIsNeverTakenForTheFilesBytes) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string path = dir + "/Adressen.cfg";
  ASSERT_TRUE(testsupport::WriteFile(path, kFirst));
  zel::FileBase base;
  int error = 0;
  ASSERT_EQ(base.Read(path, error), zel::SharedFileRead::Read);
  base.Note(kFirst);
  EXPECT_EQ(base.Text(), kFirst);
  EXPECT_FALSE(base.IsFileBytes());
  EXPECT_FALSE(base.Holds(Now(path)));

  base.TakeFileBytes(kFirst);
  EXPECT_EQ(base.Read(dir, error), zel::SharedFileRead::Folder);
  EXPECT_EQ(base.Text(), "");
  EXPECT_FALSE(base.Holds(""));
}

}  // namespace
