// Profile access, the BMP writer and the replaceable runners.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <sys/stat.h>

#include <cstdlib>

#include <fstream>

#include "hmqt/Bmp.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "registry/registry.h"
#include "testsupport/Environment.h"

namespace {

// A value of the wrong kind must neither be converted nor touch the caller's vector: after two
// failed reads the list still holds the two entries of the first successful one.
TEST(ProfileTest, StringListsAndOtherKinds) {
  hmqt::Profile profile("Halvemark\\Probe");
  ASSERT_TRUE(profile.SetStringList("Lists", "Fire", {"F30", "F90 ä"}));
  ASSERT_TRUE(profile.SetString("Lists", "Text", "F60"));
  std::vector<std::string> list;
  EXPECT_TRUE(profile.GetStringList("Lists", "Fire", list));
  EXPECT_EQ(list, (std::vector<std::string>{"F30", "F90 ä"}));
  // Another kind, or a missing value, fails and leaves the list as it was.
  EXPECT_FALSE(profile.GetStringList("Lists", "Text", list));
  EXPECT_FALSE(profile.GetStringList("Lists", "None", list));
  EXPECT_EQ(list.size(), 2u);
  // The refusal works in both directions: a stored list is not handed out as a single string
  // either.
  EXPECT_FALSE(profile.GetString("Lists", "Fire").has_value());
  // An empty list is a stored value, not a missing one. The vector still holds two entries here,
  // so only a read that really succeeds and clears it passes the next two checks.
  ASSERT_TRUE(profile.SetStringList("Lists", "Fire", {}));
  EXPECT_TRUE(profile.GetStringList("Lists", "Fire", list));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(profile.RemoveSection("Lists"));
}

// Writes one value of each type, reads them back, then removes first a value and then the whole
// section.
TEST(ProfileTest, TypedValuesRoundTripBelowTheBaseKey) {
  hmqt::Profile profile("Halvemark\\Probe");
  EXPECT_EQ(profile.KeyPath("Columns"), "Software\\Halvemark\\Probe\\Columns");
  ASSERT_TRUE(profile.SetString("Columns", "Name", "Wand ä"));
  ASSERT_TRUE(profile.SetDword("Columns", "Name_pos", 3));
  ASSERT_TRUE(profile.SetBinary("Columns", "Blob", {0, 1, 255}));

  // This read goes past Profile to the registry itself, with the path in another case. It shows
  // that the value lies below the current user's hive at the path KeyPath gives, and that key
  // names are matched without regard to case. As raw starts at 0, the 3 can only come from the
  // registry.
  std::uint32_t raw = 0;
  EXPECT_EQ(registry::Registry::Default().GetDword(registry::Hive::CurrentUser,
                                                   "SOFTWARE\\halvemark\\probe\\columns",
                                                   "Name_pos", raw),
            registry::ERROR_SUCCESS);
  EXPECT_EQ(raw, 3u);
  EXPECT_EQ(profile.GetString("Columns", "Name"), "Wand ä");
  EXPECT_EQ(profile.GetDword("Columns", "Name_pos"), 3u);
  // The leading 0 byte shows that binary data is kept by length and does not end at a zero.
  EXPECT_EQ(profile.GetBinary("Columns", "Blob"), (std::vector<std::uint8_t>{0, 1, 255}));

  // A value of another type reads as missing; fallbacks apply.
  EXPECT_FALSE(profile.GetDword("Columns", "Name").has_value());
  EXPECT_FALSE(profile.GetString("Columns", "Name_pos").has_value());
  EXPECT_EQ(profile.GetDword("Columns", "Name", 9), 9u);
  EXPECT_EQ(profile.GetString("Other", "Name", "x"), "x");

  EXPECT_TRUE(profile.Remove("Columns", "Name"));
  EXPECT_TRUE(profile.Remove("Columns", "Name"));  // missing is no failure
  EXPECT_FALSE(profile.GetString("Columns", "Name").has_value());
  // Name_pos and Blob are still in the section, so removing it has to take its values along.
  EXPECT_TRUE(profile.RemoveSection("Columns"));
  EXPECT_FALSE(profile.GetDword("Columns", "Name_pos").has_value());
  // As with single values, removing a section that is already gone counts as success.
  EXPECT_TRUE(profile.RemoveSection("Columns"));
}

// Reads four bytes at the given offset, lowest byte first: 78 0 0 0 gives 78. The caller must make
// sure that at + 3 is inside the vector. The top byte is made unsigned before the shift, because a
// byte of 128 or more shifted by 24 would not fit a signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// Checks the encoded bytes of a 3 x 2 image against the BMP layout: 14 bytes of file header, 40 of
// info header, then the pixels.
TEST(BmpTest, HeaderAndBottomUpRows) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30));
  image.setPixelColor(0, 0, QColor(255, 0, 0));   // top left
  image.setPixelColor(2, 1, QColor(0, 0, 255));   // bottom right
  const std::vector<std::uint8_t> b = hmqt::EncodeBmp(image);
  // 54 + 3 * 2 * 4 = 78 bytes; at four bytes a pixel the rows need no padding. ASSERT ends the
  // test on a wrong size, since the checks below index into the vector.
  ASSERT_EQ(b.size(), 54u + 3 * 2 * 4);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(U32(b, 2), b.size());
  EXPECT_EQ(U32(b, 10), 54u);
  EXPECT_EQ(U32(b, 14), 40u);
  EXPECT_EQ(U32(b, 18), 3u);
  // In a BMP a positive height means that the rows are stored from the bottom up, which the pixel
  // checks below rely on.
  EXPECT_EQ(U32(b, 22), 2u);
  EXPECT_EQ(b[26] | (b[27] << 8), 1);
  EXPECT_EQ(b[28] | (b[29] << 8), 32);
  EXPECT_EQ(U32(b, 30), 0u);  // BI_RGB
  // First stored row is the bottom one: its last pixel is blue (B, G, R, 0).
  const std::size_t bottomRight = 54 + 2 * 4;
  EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + bottomRight, b.begin() + bottomRight + 4)),
            (std::vector<std::uint8_t>{255, 0, 0, 0}));
  // The second stored row begins after one row of 3 * 4 bytes, at 54 + 12 = 66, and is the top row
  // of the image. Its first pixel is the red one, stored as 0, 0, 255, 0.
  const std::size_t topLeft = 54 + 3 * 4;
  EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + topLeft, b.begin() + topLeft + 4)),
            (std::vector<std::uint8_t>{0, 0, 255, 0}));
  EXPECT_TRUE(hmqt::EncodeBmp(QImage()).empty());
}

// After one good write, two failing ones follow: a null image, which has no encoding, and a folder
// that does not exist. Both must answer false, and the file of the good write must keep its size.
TEST(BmpTest, WriteReplacesTheFileWholeOrLeavesIt) {
  const std::string dir = testsupport::MakeTestDir("bmp");
  const std::string path = dir + "/out.bmp";
  { std::ofstream(path) << "old"; }
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(hmqt::WriteBmp(image, path));
  const std::vector<std::uint8_t> expected = hmqt::EncodeBmp(image);
  EXPECT_EQ(testsupport::ReadFile(path), std::string(expected.begin(), expected.end()));
  EXPECT_FALSE(hmqt::WriteBmp(QImage(), path));
  EXPECT_FALSE(hmqt::WriteBmp(image, dir + "/missing/out.bmp"));
  EXPECT_EQ(testsupport::ReadFile(path).size(), expected.size());
}

// The desktop's opener that finds no program for a file says so only on
// its error output and in its exit code: the default runner answers false
// for it, true for an opener that opened the file or still runs.
TEST(RunnersTest, TheDefaultOpenerTellsWhenNoProgramOpensTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string bin = dir.path().toStdString();
  const std::string file = bin + "/Hilfe.pdf";
  ASSERT_TRUE(testsupport::WriteFile(file, "%PDF-1.4\n"));
  // Copied into a string, because the pointer from getenv may no longer hold after setenv changes
  // the variable.
  const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
  // The test folder comes first in the search path, so the scripts written below are found before
  // an xdg-open of the desktop.
  setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
  const struct {
    const char* script;
    bool opened;
  } cases[] = {
      {"#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", false},
      {"#!/bin/sh\nexit 0\n", true},
      {"#!/bin/sh\nsleep 4\n", true},  // the viewer run by the opener itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case overwrites the same script, which needs the execute bit before it can be started
    // as a program.
    ASSERT_TRUE(testsupport::WriteFile(bin + "/xdg-open", c.script));
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    EXPECT_EQ(hmqt::DefaultRunners().openWithDesktop(file), c.opened);
  }
  setenv("PATH", savedPath.c_str(), 1);
}

// Both outer replacements log into one list, so its final order shows which runner answered each
// call. The list is declared outside the block because the lambdas hold a reference to it.
TEST(RunnersTest, ScopedReplacementAndRestore) {
  std::vector<std::string> asked;
  {
    hmqt::Runners replacement;
    replacement.question = [&](QWidget*, const std::string&, const std::string& text,
                               QMessageBox::StandardButtons, QMessageBox::StandardButton) {
      asked.push_back(text);
      // The calls below offer Yes as the default button, so a No can only come from this
      // replacement.
      return QMessageBox::No;
    };
    replacement.openWithDesktop = [&](const std::string& path) {
      asked.push_back("open " + path);
      return false;
    };
    hmqt::ScopedRunners scope(replacement);
    EXPECT_EQ(hmqt::AskQuestion(nullptr, "T", "Löschen?", QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Yes),
              QMessageBox::No);
    EXPECT_FALSE(hmqt::OpenWithDesktop("/tmp/a.xlsx"));
    // Members left empty keep the runners in force.
    EXPECT_TRUE(static_cast<bool>(hmqt::CurrentRunners().message));
    {
      // Only the question is replaced here. It does not log, so its call leaves no entry in the
      // list.
      hmqt::Runners inner;
      inner.question = [](QWidget*, const std::string&, const std::string&,
                          QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        return QMessageBox::Yes;
      };
      hmqt::ScopedRunners nested(inner);
      EXPECT_EQ(hmqt::AskQuestion(nullptr, "", "", QMessageBox::Yes, QMessageBox::Yes),
                QMessageBox::Yes);
      EXPECT_FALSE(hmqt::OpenWithDesktop("/x"));  // the outer replacement
    }
    // With the nested scope gone the outer question answers and logs again.
    EXPECT_EQ(hmqt::AskQuestion(nullptr, "", "again", QMessageBox::Yes, QMessageBox::Yes),
              QMessageBox::No);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"Löschen?", "open /tmp/a.xlsx", "open /x", "again"}));
}

}  // namespace
