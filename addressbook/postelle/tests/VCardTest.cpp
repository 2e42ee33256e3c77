// Reading vCard files as mail clients export them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVCardReader.h"
#include "testsupport/Environment.h"

using postelle::CContactItem;
using postelle::CVCardReader;
using postelle::CVCardSource;

namespace {

std::string FixturePath(const std::string& name) { return std::string(POSTELLE_FIXTURES) + "/" + name; }

std::vector<CContactItem> ReadFixture(const std::string& name) {
  std::vector<CContactItem> items;
  std::string reason;
  EXPECT_TRUE(CVCardReader::ReadFile(FixturePath(name), items, reason)) << reason;
  return items;
}

// One fixture with one card and the properties it must give.
struct CardCase {
  const char* file;
  std::vector<std::pair<const char*, const char*>> expected;
};

class VCardFixture : public ::testing::TestWithParam<CardCase> {};

TEST_P(VCardFixture, MapsTheCard) {
  const std::vector<CContactItem> items = ReadFixture(GetParam().file);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].isContact);
  EXPECT_EQ(items[0].file, FixturePath(GetParam().file));
  for (const auto& [name, value] : GetParam().expected) EXPECT_EQ(items[0].Get(name), value) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Exports, VCardFixture,
    ::testing::Values(
        CardCase{"v40_weber.vcf",
                 {{"FileAs", "Dr. Hanna Weber"},
                  {"LastName", "Weber"},
                  {"FirstName", "Hanna"},
                  {"Title", "Dr."},
                  {"CompanyName", "Ingenieurb\xc3\xbcro Weber"},
                  {"Department", "Bauphysik"},
                  {"JobTitle", "Gesch\xc3\xa4\x66tsf\xc3\xbchrerin"},
                  {"Email1Address", "h.weber@example.org"},
                  {"HomeTelephoneNumber", "+49-30-1111"},
                  {"BusinessTelephoneNumber", "+49-30-2222"},
                  {"BusinessFaxNumber", "+49-30-2223"},
                  {"PrimaryTelephoneNumber", "+49-30-2222"},
                  {"BusinessAddressStreet", "Unter den Linden 5"},
                  {"BusinessAddressCity", "Berlin"},
                  {"BusinessAddressPostalCode", "10117"},
                  {"BusinessAddressCountry", "Deutschland"},
                  {"HomeAddress", ""},
                  {"OfficeLocation", ""}}},
        CardCase{"v30_schmidt.vcf",
                 {{"FileAs", "Peter Schmidt"},
                  {"MiddleName", "Johann"},
                  {"Title", ""},
                  {"NickName", "Pete"},
                  {"HomeFaxNumber", "+49 89 555 01"},
                  {"HomeTelephoneNumber", "+49 89 555 00"},
                  {"MobileTelephoneNumber", "+49 170 1234567"},
                  {"PrimaryTelephoneNumber", "+49 89 555 00"},
                  {"HomeAddressStreet", "Lindenweg 12, Hinterhaus"},
                  {"HomeAddressCity", "M\xc3\xbcnchen"},
                  {"HomeAddressPostalCode", "80331"},
                  {"CompanyName", "Schmidt GmbH"}}},
        CardCase{"v21_mueller.vcf",
                 {{"LastName", "M\xc3\xbcller"},
                  {"FirstName", "J\xc3\xbcrgen"},
                  {"FileAs", "J\xc3\xbcrgen M\xc3\xbcller"},
                  {"BusinessTelephoneNumber", "0711 4711"},
                  {"Business2TelephoneNumber", "0711 4712"},
                  {"MobileTelephoneNumber", "0171 999"},
                  {"PrimaryTelephoneNumber", "0171 999"},
                  {"HomeAddressStreet", "Stra\xc3\x9f\x65 1"},
                  {"HomeAddressCity", "Stuttgart"}}},
        CardCase{"utf8_bom_crlf.vcf",
                 {{"FileAs", "\xc3\x84nnchen Beispiel-Gr\xc3\xb6\xc3\x9f\x65"},
                  {"FirstName", "\xc3\x84nnchen"},
                  {"HomeAddressCity", "K\xc3\xb6ln"},
                  {"HomeTelephoneNumber", "0221 1"},
                  {"PrimaryTelephoneNumber", "0221 1"}}}),
    [](const auto& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

TEST(VCardReader, UidIsTheIdElseAStableIdFromFileAndNames) {
  const auto weber = ReadFixture("v40_weber.vcf");
  EXPECT_EQ(weber[0].entryId, "urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1");
  const auto first = ReadFixture("v30_schmidt.vcf");
  const auto second = ReadFixture("v30_schmidt.vcf");
  EXPECT_EQ(first[0].entryId, second[0].entryId);
  EXPECT_EQ(first[0].entryId.rfind("vcard-", 0), 0u);
  EXPECT_NE(first[0].entryId, ReadFixture("only_work.vcf")[0].entryId);
}

TEST(VCardReader, GroupsAreNoContacts) {
  const auto items = ReadFixture("twelve_items.vcf");
  ASSERT_EQ(items.size(), 12u);
  int contacts = 0;
  for (const CContactItem& item : items) contacts += item.isContact;
  EXPECT_EQ(contacts, 10);
  EXPECT_FALSE(items[5].isContact);
  EXPECT_FALSE(items[11].isContact);
}

TEST(VCardReader, FolderOfSingleCardFilesInNameOrder) {
  CVCardSource source;
  std::string reason;
  ASSERT_TRUE(source.Open(FixturePath("folder"), reason)) << reason;
  ASSERT_EQ(source.Items().size(), 3u);
  EXPECT_EQ(source.Items()[0].Get("FileAs"), "Dr. Hanna Weber");
  EXPECT_EQ(source.Items()[1].Get("FileAs"), "Peter Schmidt");
  EXPECT_EQ(source.Items()[2].Get("FileAs"), "Clara Klein");
  EXPECT_EQ(source.Items()[2].file, FixturePath("folder") + "/c_klein.vcf");
  EXPECT_FALSE(source.Open(FixturePath("missing.vcf"), reason));
  EXPECT_EQ(source.Items().size(), 3u);  // a failed open keeps what was there
}

TEST(VCardReader, BadInputIsReadAsFarAsItIsSound) {
  const auto items = ReadFixture("bad_input.vcf");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Get("FileAs"), "Good One");
  // Binary bytes and invalid UTF-8 become U+FFFD; the embedded card is not read.
  EXPECT_EQ(items[1].Get("LastName"), "Kaputt\xef\xbf\xbd(");
  EXPECT_EQ(items[1].Get("FirstName"), "Ung\xef\xbf\xbdltig");
  EXPECT_EQ(items[1].Get("HomeTelephoneNumber"), "123");
  EXPECT_NE(items[1].Get("FileAs"), "embedded agent");
  EXPECT_EQ(items[1].Get("FileAs"), std::string("Bin\0\x01\xef\xbf\xbd\xef\xbf\xbd", 11));
  // The last card has no END and a soft break at the end of the file.
  EXPECT_EQ(items[2].Get("FileAs"), "Trunc");
}

// The charsets of a value, down to the characters in which they differ.
TEST(VCardReader, CharsetsDecodeIntoUtf8) {
  struct Case {
    const char* params;
    const char* value;
    std::string expected;
  };
  const Case cases[] = {
      {";CHARSET=windows-1252;ENCODING=QUOTED-PRINTABLE", "=80=9F=81=E4", "\xe2\x82\xac\xc5\xb8\xef\xbf\xbd\xc3\xa4"},
      {";CHARSET=\"cp1252\";ENCODING=QUOTED-PRINTABLE", "=8A", "\xc5\xa0"},
      {";CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE", "=80=E4", "\xc2\x80\xc3\xa4"},
      {";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE", "=C3=A4=E2=82", "\xc3\xa4\xef\xbf\xbd"},
      {"", "\xf0\x9f\x8f\xa0\xc0\xafx", "\xf0\x9f\x8f\xa0\xef\xbf\xbd\xef\xbf\xbdx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    std::vector<CContactItem> items;
    CVCardReader::ReadText(std::string("BEGIN:VCARD\r\nFN") + c.params + ":" + c.value + "\r\nEND:VCARD\r\n",
                           "charset.vcf", items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Get("FileAs"), c.expected);
  }
}

TEST(VCardReader, LongLinesAreDroppedAndLargeFilesRefused) {
  std::string text = "BEGIN:VCARD\r\nNOTE:" + std::string(1 << 20, 'x') + "\r\nFN:After\r\nN:" +
                     std::string(40000, 'a') + "\r\n " + std::string(40000, 'b') + "\r\nEND:VCARD\r\n";
  std::vector<CContactItem> items;
  CVCardReader::ReadText(text, "long.vcf", items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Get("FileAs"), "After");
  EXPECT_EQ(items[0].Get("LastName"), "");  // folded past the limit

  const std::string path = testsupport::CurrentTestDir() + "/big.vcf";
  ASSERT_TRUE(testsupport::WriteFile(path, std::string(CVCardReader::MaxFileSize + 1, '\n')));
  std::string reason;
  EXPECT_FALSE(CVCardReader::ReadFile(path, items, reason));
  EXPECT_NE(reason.find("too large"), std::string::npos);
}

}  // namespace
