// The update configuration: the writer's exact text, and what the reader
// accepts and refuses.
#include <gtest/gtest.h>

#include <string>

#include "config/SetupRecord.h"
#include "testsupport/Environment.h"

namespace freshet {
namespace {

// Seven lines: an empty text stays on one line as an open and close tag, while an empty file list
// still takes two lines.
const std::string kEmptyText =
    "<!DOCTYPE SETUP SYSTEM \"1.0\" \"SETUP.DTD\">\r\n<SETUP>\r\n\t<APPNAME></APPNAME>\r\n"
    "\t<SERVICEPACK></SERVICEPACK>\r\n\t<FILES>\r\n\t</FILES>\r\n</SETUP>\r\n";

// Differs from the writer's output on purpose: bare "\n" line ends, no SERVICEPACK and the files
// on one line, none of which the reader may mind.
std::string Doc(const std::string& files) {
  return "<!DOCTYPE SETUP SYSTEM \"1.0\" \"SETUP.DTD\">\n<SETUP>\n\t<APPNAME>App</APPNAME>\n"
         "\t<FILES>" + files + "</FILES>\n</SETUP>\n";
}

// The values go in as they are, so a case can pass a size that is no number.
std::string File(const std::string& path, const std::string& crc, const std::string& size) {
  return "<FILE><PATH>" + path + "</PATH><CRC>" + crc + "</CRC><FILESIZE>" + size +
         "</FILESIZE></FILE>";
}

// Checks the whole text, first of an untouched record and then of a filled one. The "&" in the
// path must come out unescaped and the negative size with its sign; each level is indented by one
// more tab.
TEST(SetupRecord, WritesTheExactText) {
  CSetupRecord record;
  EXPECT_EQ(SetupText(record), kEmptyText);
  record.SetAppName("Merulin");
  record.SetServicePack("SP 2");
  CFileRecord& f = record.GetFiles().AddNew();
  f.SetPath("\\bin\\a&b.dll");
  f.SetCrc("1a2b");
  f.SetFileSize(-5);
  EXPECT_EQ(SetupText(record),
            "<!DOCTYPE SETUP SYSTEM \"1.0\" \"SETUP.DTD\">\r\n<SETUP>\r\n\t<APPNAME>Merulin</APPNAME>\r\n"
            "\t<SERVICEPACK>SP 2</SERVICEPACK>\r\n\t<FILES>\r\n\t\t<FILE>\r\n"
            "\t\t\t<PATH>\\bin\\a&b.dll</PATH>\r\n\t\t\t<CRC>1a2b</CRC>\r\n"
            "\t\t\t<FILESIZE>-5</FILESIZE>\r\n\t\t</FILE>\r\n\t</FILES>\r\n</SETUP>\r\n");
}

TEST(SetupRecord, WriteGoesThroughATemporaryFileAndReportsFailure) {
  const std::string dir = testsupport::CurrentTestDir();
  CSetupRecord record;
  // 0xE4 lies outside ASCII, so reading it back exercises the way through expat's UTF-8 and back
  // to one byte.
  record.SetAppName("X\xE4");
  ASSERT_TRUE(WriteSetupFile(record, dir + "/Freshet.cfg"));
  EXPECT_EQ(testsupport::ReadFile(dir + "/Freshet.cfg"), SetupText(record));
  // The folder "missing" does not exist; the write must answer false and not create it.
  EXPECT_FALSE(WriteSetupFile(record, dir + "/missing/Freshet.cfg"));
  CSetupRecord back;
  ASSERT_TRUE(ReadSetupFile(back, dir + "/Freshet.cfg"));
  EXPECT_EQ(back.GetAppName(), "X\xE4");  // bytes pass unchanged
}

struct ReadCase {
  // Also becomes the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string text;
  bool ok;
  // The defaults let a refused case give only its name, text and ok.
  std::string appName = {};  // expected when ok
  int files = 0;
  std::string firstPath = {};
  int firstSize = 0;
};

// GoogleTest finds this by the argument's type and shows the case's name instead of dumping its
// bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class SetupRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SetupRead, AcceptsOrRefuses) {
  const ReadCase& c = GetParam();
  CSetupRecord record;
  std::string error;
  EXPECT_EQ(ReadSetupBytes(record, c.text, &error), c.ok) << error;
  if (!c.ok) {
    // Every refused case in this table has to fail with this kind of message; the nesting overflow
    // words its error differently and has a test of its own.
    EXPECT_EQ(error.rfind("parse error near \"", 0), 0u) << error;
    return;
  }
  EXPECT_EQ(record.GetAppName(), c.appName);
  // ASSERT, because At(0) below relies on the count.
  ASSERT_EQ(record.GetFiles().GetCount(), c.files);
  if (c.files > 0) {
    EXPECT_EQ(record.GetFiles().At(0).GetPath(), c.firstPath);
    EXPECT_EQ(record.GetFiles().At(0).GetFileSize(), c.firstSize);
  }
}

// The less obvious results: " 12abc" gives 12 because reading stops at the first letter, and "abc"
// gives 0. "\r\n" inside a text arrives as "\n", since expat normalizes line ends. The blank
// second APPNAME leaves "keep" in place because runs of blanks are not handed on, whereas
// <APPNAME/> simply has no text. A document type after a declaration is refused as a second prolog
// item. The byte order mark passes because bytes before the prolog are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupRead,
    ::testing::Values(
        ReadCase{"EmptyFileOfSevenLines", kEmptyText, true, "", 0, "", 0},
        ReadCase{"NoProlog", "<SETUP><APPNAME>a</APPNAME></SETUP>", false},
        ReadCase{"DeclarationThenDocType",
                 "<?xml version=\"1.0\"?>\n<!DOCTYPE SETUP SYSTEM \"1.0\" \"SETUP.DTD\">\n<SETUP/>",
                 false},
        ReadCase{"DeclarationAlone", "<?xml?><SETUP><APPNAME>a</APPNAME></SETUP>", true, "a", 0},
        ReadCase{"DeclarationSingleQuotes", "<?xml version='1.0' a=\"b\"?><S><APPNAME>q</APPNAME></S>",
                 true, "q", 0},
        ReadCase{"DocTypeOneText", "<!DOCTYPE X SYSTEM 'v'><R><APPNAME>r</APPNAME></R>", true, "r", 0},
        ReadCase{"DocTypeBlankBeforeClose", "<!DOCTYPE X SYSTEM \"a\" \"b\" ><R/>", false},
        ReadCase{"DocTypeThreeTexts", "<!DOCTYPE X SYSTEM \"a\" \"b\" \"c\"><R/>", false},
        ReadCase{"DocTypePublic", "<!DOCTYPE X PUBLIC \"a\" \"b\"><R/>", false},
        ReadCase{"DocTypeLowerCase", "<!doctype X SYSTEM \"a\"><R/>", false},
        ReadCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF" + Doc(""), true, "App", 0},
        ReadCase{"AmpersandReadBack", Doc(File("\\a&b\\c&amp;.dll", "1", "3")), true, "App", 1,
                 "\\a&b\\c&amp;.dll", 3},
        ReadCase{"FileSizeLikeAtoi", Doc(File("\\x", "1", " 12abc")), true, "App", 1, "\\x", 12},
        ReadCase{"FileSizeLetters", Doc(File("\\x", "1", "abc")), true, "App", 1, "\\x", 0},
        ReadCase{"WhitespaceKeepsValue",
                 "<?xml?><S><APPNAME>keep</APPNAME><APPNAME>\n  \n</APPNAME></S>", true, "keep", 0},
        ReadCase{"TextWithLineBreaks", "<?xml?><S><APPNAME>\r\nA b\r\n</APPNAME></S>", true,
                 "\nA b\n", 0},
        ReadCase{"UnknownElementSkipped",
                 "<?xml?><S><X><APPNAME>no</APPNAME></X><APPNAME>yes</APPNAME></S>", true, "yes", 0},
        ReadCase{"AttributesIgnored", "<?xml?><S v=\"1\"><APPNAME a='x&y'>v</APPNAME></S>", true,
                 "v", 0},
        ReadCase{"EmptyElementTagIsAnElement", "<?xml?><S><APPNAME/><FILES/></S>", true, "", 0},
        ReadCase{"BlankBeforeCloseIsATag", "<?xml?><S ><APPNAME >z</APPNAME></S>", true, "z", 0},
        ReadCase{"CommentSkipped", "<?xml?><S><!-- c --><APPNAME>c</APPNAME></S>", true, "c", 0},
        ReadCase{"MismatchedEndTag", "<?xml?><S><APPNAME>a</SERVICEPACK></S>", false},
        ReadCase{"LessThanBeginningNoTag", "<?xml?><S><APPNAME>a<b</APPNAME></S>", false},
        ReadCase{"SecondRoot", "<?xml?><S/><S/>", false},
        ReadCase{"TextAfterRoot", "<?xml?><S/>x", false},
        ReadCase{"Empty", "", false},
        ReadCase{"ControlByte", "<?xml?><S><APPNAME>\x01</APPNAME></S>", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading adds to a record and does not clear it: two FILES elements with one file each give 2,
// and the same text read again into the same record gives 4. A caller who wants only the new
// contents needs a fresh record.
TEST(SetupRecord, SecondFilesElementAppendsAndRereadingDoubles) {
  const std::string text = "<?xml?><S><FILES>" + File("\\a", "1", "1") + "</FILES><FILES>" +
                           File("\\b", "2", "2") + "</FILES></S>";
  CSetupRecord record;
  ASSERT_TRUE(ReadSetupBytes(record, text));
  ASSERT_EQ(record.GetFiles().GetCount(), 2);
  EXPECT_EQ(record.GetFiles().At(1).GetPath(), "\\b");
  ASSERT_TRUE(ReadSetupBytes(record, text));
  EXPECT_EQ(record.GetFiles().GetCount(), 4);
}

TEST(SetupRecord, NestingBeyondTheLimitOverflowsAndTheProcessGoesOn) {
  // One more than allowed, 2500 elements, so the innermost start tag is the one that fails.
  const int depth = XmlDocument::kMaxNesting + 1;
  std::string text = "<?xml?>";
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  CSetupRecord record;
  std::string error;
  EXPECT_FALSE(ReadSetupBytes(record, text, &error));
  // The token has no ">" because the message is built from the element's name, not cut from the
  // input.
  EXPECT_EQ(error, "parser stack overflow near \"<a\"");
  // Exactly 2499 levels must still be read, which pins the limit from both sides.
  std::string fits = "<?xml?>";
  for (int i = 0; i < depth - 1; ++i) fits += "<a>";
  for (int i = 0; i < depth - 1; ++i) fits += "</a>";
  EXPECT_TRUE(ReadSetupBytes(record, fits));
}

// Paths are looked up by a key in which letters are upper case and "\", "-", "." and "_" all
// become "_". Entries 0 and 2 therefore share "_BIN_A_B_DLL", and "\Bin\a.b.dll" finds them too.
TEST(FileList, KeysLookupsAndRemoval) {
  CFileListRecord list;
  list.AddNew().SetPath("\\bin\\a-b.dll");
  list.AddNew().SetPath("\\other");
  list.AddNew().SetPath("\\BIN\\A_B.DLL");
  EXPECT_EQ(list.At(0).GetKey(), "_BIN_A_B_DLL");
  // Starts at a value neither lookup gives, so both the hit (2) and the miss (-1) are seen to set
  // it.
  int index = 7;
  EXPECT_EQ(list.FindByPath("\\Bin\\a.b.dll", &index), &list.At(2));  // the last of the key
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.FindByPath("\\none", &index), nullptr);
  EXPECT_EQ(index, -1);
  // The count itself is the first index past the end; a refused removal must leave the list as it
  // was.
  EXPECT_FALSE(list.RemoveAt(list.GetCount()));
  EXPECT_FALSE(list.RemoveAt(-1));
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_TRUE(list.RemoveAt(0));
  // The later entries move down by one after a removal.
  EXPECT_EQ(list.At(0).GetPath(), "\\other");
}

// Each size fits an int, but 3 x 2000000000 = 6000000000 exceeds 2147483647, so the sum has to be
// kept in a wider type.
TEST(FileList, TotalFileSizeDoesNotWrap) {
  CFileListRecord list;
  for (int i = 0; i < 3; ++i) list.AddNew().SetFileSize(2000000000);
  EXPECT_EQ(list.TotalFileSize(), 6000000000LL);
}

}  // namespace
}  // namespace freshet
