// Reading vCard files as mail clients export them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CVCardReader.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"

using postelle::CContactItem;
using postelle::CVCardReader;
using postelle::CVCardSource;

namespace {

std::string FixturePath(const std::string& name) { return std::string(POSTELLE_FIXTURES) + "/" + name; }

// Uses EXPECT because a fatal assertion needs a function returning void. After a failed read the
// test is marked as failed with the reason, and the caller still gets the list as it stands.
std::vector<CContactItem> ReadFixture(const std::string& name) {
  std::vector<CContactItem> items;
  std::string reason;
  EXPECT_TRUE(CVCardReader::ReadFile(FixturePath(name), items, reason)) << reason;
  return items;
}

// One card of a fixture (of cards cards) and the properties it must give.
struct CardCase {
  // The path is relative to the fixture folder. An expected value of "" states that the property
  // must be empty; properties that are not listed are not checked at all.
  const char* file;
  std::vector<std::pair<const char*, const char*>> expected;
  // The index counts from 0 and the number of cards must match the file exactly. The defaults suit
  // a file of one card; the last card of three is written as 2, 3.
  std::size_t card = 0, cards = 1;
};

// The test library finds this function through the namespace of CardCase, so the two have to stay
// together. Without it a failing case would be printed as raw bytes.
void PrintTo(const CardCase& c, std::ostream* out) { *out << c.file << " card " << c.card; }

class VCardFixture : public ::testing::TestWithParam<CardCase> {};

// The size is asserted before the index is used, so a file that yields too few cards stops the
// test instead of reading past the end.
TEST_P(VCardFixture, MapsTheCard) {
  const std::vector<CContactItem> items = ReadFixture(GetParam().file);
  ASSERT_EQ(items.size(), GetParam().cards);
  const CContactItem& item = items[GetParam().card];
  EXPECT_TRUE(item.isContact);
  EXPECT_EQ(item.file, FixturePath(GetParam().file));
  for (const auto& [name, value] : GetParam().expected) EXPECT_EQ(item.Get(name), value) << name;
}

// A hex escape takes in every hex digit after it, so a letter from a to f that follows one is
// written as an escape too: in "Gesch\xc3\xa4\x66tsf" the \x66 is the letter f. Keep to this when
// adding names, or the literal changes its meaning or no longer compiles.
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
                  {"PrimaryTelephoneNumber", "0221 1"}}},
        // Windows-1252 without CHARSET, plain and quoted-printable; a
        // second mobile typed HOME takes the free home slot; no pager.
        CardCase{"v21_cp1252_three.vcf",
                 {{"FileAs", "Grete Spa\xc3\x9flund"},
                  {"LastName", "Spa\xc3\x9flund"},
                  {"CompanyName", "B\xc3\xa4\x63kerei Spa\xc3\x9flund"},
                  {"Department", "Verkauf"},
                  {"BusinessTelephoneNumber", "040 100"},
                  {"HomeTelephoneNumber", "040 200"},
                  {"MobileTelephoneNumber", "0170 300"},
                  {"Home2TelephoneNumber", "0171 400"},
                  {"PrimaryTelephoneNumber", "040 100"},
                  {"BusinessAddressStreet", "Gro\xc3\x9f\x65 Stra\xc3\x9f\x65 3"},
                  {"BusinessAddressCity", "Hamburg"},
                  {"Email1Address", "grete@example.org"}},
                 0,
                 3},
        CardCase{"v21_cp1252_three.vcf",
                 {{"FileAs", "Ren\xc3\xa9\x65 B\xc3\xa9rang\xc3\xa8re \xe2\x80\x93 Atelier"},
                  {"LastName", "B\xc3\xa9rang\xc3\xa8re"},
                  {"FirstName", "Ren\xc3\xa9\x65"},
                  {"MobileTelephoneNumber", "0172 1"},
                  {"BusinessTelephoneNumber", "0172 2"},
                  {"Business2TelephoneNumber", ""},
                  {"HomeTelephoneNumber", ""},
                  {"PrimaryTelephoneNumber", "0172 1"}},
                 1,
                 3},
        // UTF-8, declared or not, stays UTF-8.
        CardCase{"v21_cp1252_three.vcf",
                 {{"FileAs", "J\xc3\xbcrgen M\xc3\xbcller"},
                  {"LastName", "M\xc3\xbcller"},
                  {"HomeTelephoneNumber", "0711 1"}},
                 2,
                 3},
        // Grouped properties, a folded address and a folded photo.
        CardCase{"v30_photo_grouped.vcf",
                 {{"FileAs", "\xc3\x85se \xc3\x98sterg\xc3\xa5rd"},
                  {"CompanyName", "\xc3\x98sterg\xc3\xa5rd ApS"},
                  {"MobileTelephoneNumber", "+45 20 11 22 33"},
                  {"PrimaryTelephoneNumber", "+45 20 11 22 33"},
                  {"HomeTelephoneNumber", "+45 20 44 55 66"},
                  {"Home2TelephoneNumber", ""},
                  {"HomeAddressStreet", "N\xc3\xb8rregade 7"},
                  {"HomeAddressCity", "K\xc3\xb8\x62\x65nhavn K"},
                  {"HomeAddressCountry", "Danmark"},
                  {"Email1Address", "ase@example.org"}}}),
    [](const auto& info) {
      // Test names must be unique and may hold only letters, digits and underscores, so the name
      // is cut at the first dot. A file used for several cards gets the index added: card 1 of
      // "v21_cp1252_three.vcf" becomes "v21_cp1252_three_1".
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      return info.param.cards > 1 ? name + "_" + std::to_string(info.param.card) : name;
    });

// The book keeps persons by these ids between runs, and the manager later finds a person's file by
// reading the cards again and comparing ids. An id that changed from one reading to the next would
// break that lookup.
TEST(VCardReader, UidIsTheIdElseAStableIdFromFileAndNames) {
  const auto weber = ReadFixture("v40_weber.vcf");
  EXPECT_EQ(weber[0].entryId, "urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1");
  const auto first = ReadFixture("v30_schmidt.vcf");
  const auto second = ReadFixture("v30_schmidt.vcf");
  EXPECT_EQ(first[0].entryId, second[0].entryId);
  // rfind with position 0 matches only at the start of the string, so this tests the prefix of an
  // id made without a UID.
  EXPECT_EQ(first[0].entryId.rfind("vcard-", 0), 0u);
  EXPECT_NE(first[0].entryId, ReadFixture("only_work.vcf")[0].entryId);
}

// Groups stay in the list as items with isContact false, so that the import can count and name
// them. All twelve cards are therefore expected here, with the sixth and the twelfth (indexes 5
// and 11) being the groups.
TEST(VCardReader, GroupsAreNoContacts) {
  const auto items = ReadFixture("twelve_items.vcf");
  ASSERT_EQ(items.size(), 12u);
  int contacts = 0;
  for (const CContactItem& item : items) contacts += item.isContact;
  EXPECT_EQ(contacts, 10);
  EXPECT_FALSE(items[5].isContact);
  EXPECT_FALSE(items[11].isContact);
}

// The order comes from the file names and not from the names of the persons: Clara Klein is last
// because her file is "c_klein.vcf". The same source is then opened a second time with a missing
// file, to show that the list is replaced only by a successful open.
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

// Damage in one card must not cost the others: three items come back, and only the last one, which
// the end of the file cuts, is refused as a contact.
TEST(VCardReader, BadInputIsReadAsFarAsItIsSound) {
  const auto items = ReadFixture("bad_input.vcf");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Get("FileAs"), "Good One");
  // Bytes that are not UTF-8 are read as Windows-1252, so whatever comes
  // out is UTF-8; the embedded card is not read.
  EXPECT_EQ(items[1].Get("LastName"), "Kaputt\xc3\x83(");
  // The name holds a lone byte that is no UTF-8 and comes out as the two-byte form of the letter.
  EXPECT_EQ(items[1].Get("FirstName"), "Ung\xc3\xbcltig");
  EXPECT_EQ(items[1].Get("HomeTelephoneNumber"), "123");
  EXPECT_NE(items[1].Get("FileAs"), "embedded agent");
  // The length is given because the value contains a zero byte, at which a plain literal would
  // end. It counts 3 letters, the zero, the \x01 and two characters of two bytes each, 9 in all.
  EXPECT_EQ(items[1].Get("FileAs"), std::string("Bin\0\x01\xc3\xbf\xc3\xbe", 9));
  // The last card has no END and a soft break at the end of the file: the
  // file ends inside it, so it is read but not taken as a contact.
  EXPECT_EQ(items[2].Get("FileAs"), "Trunc");
  EXPECT_FALSE(items[2].isContact);
  // The reason is what the import shows to the user, so an item that is no contact because of a
  // cut must carry it.
  EXPECT_NE(items[2].skipReason.find("endet nach Zeile"), std::string::npos) << items[2].skipReason;
}

// The charsets of a value, down to the characters in which they differ.
TEST(VCardReader, CharsetsDecodeIntoUtf8) {
  struct Case {
    const char* params;
    const char* value;
    std::string expected;
  };
  // In the first case 80 is the euro sign (three bytes in UTF-8), 9F and E4 are letters, and 81
  // becomes the control character U+0081. ISO-8859-1 reads the same 80 as U+0080. Under a declared
  // UTF-8 the unfinished sequence E2 82 turns into one replacement character. In "M\xc3\xbcller
  // \xc0\xaf" the last two bytes are an overlong form and not valid, so the whole value is read as
  // Windows-1252 and even its well-formed letter becomes two characters.
  const Case cases[] = {
      // The five bytes Windows-1252 leaves undefined are the control
      // characters of the same number, as the platform's conversion has them.
      {";CHARSET=windows-1252;ENCODING=QUOTED-PRINTABLE", "=80=9F=81=E4", "\xe2\x82\xac\xc5\xb8\xc2\x81\xc3\xa4"},
      {";CHARSET=\"cp1252\";ENCODING=QUOTED-PRINTABLE", "=8A", "\xc5\xa0"},
      {";CHARSET=windows-1252", "\xc3\xa4", "\xc3\x83\xc2\xa4"},  // the CHARSET holds for bytes that look like UTF-8
      {";CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE", "=80=E4", "\xc2\x80\xc3\xa4"},
      {";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE", "=C3=A4=E2=82", "\xc3\xa4\xef\xbf\xbd"},
      // Without CHARSET (or with one not known) a value that is valid UTF-8
      // stays; any other is read as Windows-1252 throughout, also where two
      // of its characters happen to form a UTF-8 sequence ("\xdf\x94").
      {"", "\xf0\x9f\x8f\xa0 M\xc3\xbcller", "\xf0\x9f\x8f\xa0 M\xc3\xbcller"},
      {"", "Spa\xdflund", "Spa\xc3\x9flund"},
      {";ENCODING=QUOTED-PRINTABLE", "=93Gr=FC=DF=94 =80=81", "\xe2\x80\x9cGr\xc3\xbc\xc3\x9f\xe2\x80\x9d \xe2\x82\xac\xc2\x81"},
      {"", "M\xc3\xbcller \xc0\xaf", "M\xc3\x83\xc2\xbcller \xc3\x80\xc2\xaf"},
      {";CHARSET=x-unknown", "K\xf6ln", "K\xc3\xb6ln"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    // ReadText appends, so each case needs a list of its own for the size check to hold.
    std::vector<CContactItem> items;
    // The parameters are joined directly to FN, which is why each set begins with a semicolon. FN
    // goes unchanged into FileAs, so the decoded value can be read from there. The file name is
    // only a label; no such file is read.
    CVCardReader::ReadText(std::string("BEGIN:VCARD\r\nFN") + c.params + ":" + c.value + "\r\nEND:VCARD\r\n",
                           "charset.vcf", items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Get("FileAs"), c.expected);
  }
}

// Where the numbers of a card go: a number whose first slot is taken goes
// to the next free slot of its other type (a mobile typed HOME to a home
// slot) before it is dropped; a pager is left out.
TEST(VCardReader, NumbersTakeTheNextFreeSlotOfTheirTypes) {
  struct Case {
    const char* name;
    std::vector<const char*> lines;
    std::vector<std::pair<const char*, const char*>> slots;  // all that are filled
  };
  // In "MobileAfterFullHomeSlots" numbers 1 and 2 fill both home slots and 3 takes the mobile
  // slot. Number 4 names mobile and home, finds all three taken and is dropped; 5 names only
  // mobile and is dropped too. In "SecondHomeFaxTypedWork" number 2 moves to the business fax,
  // while 3 has no other type to move to. A number typed both CELL and PAGER counts as a mobile.
  const Case cases[] = {
      {"SecondMobileTypedHome", {"TEL;TYPE=CELL:1", "TEL;TYPE=CELL,HOME:2"},
       {{"MobileTelephoneNumber", "1"}, {"HomeTelephoneNumber", "2"}}},
      {"SecondMobileTypedHomeAsUri", {"TEL;VALUE=uri;TYPE=cell:tel:+1", "TEL;VALUE=uri;TYPE=\"cell,home\":tel:+2"},
       {{"MobileTelephoneNumber", "+1"}, {"HomeTelephoneNumber", "+2"}}},
      {"SecondMobileTypedWork", {"TEL;TYPE=CELL:1", "TEL;TYPE=cell;TYPE=work:2"},
       {{"MobileTelephoneNumber", "1"}, {"BusinessTelephoneNumber", "2"}}},
      {"MobileAfterFullHomeSlots", {"TEL;HOME:1", "TEL;HOME:2", "TEL;CELL:3", "TEL;CELL;HOME:4", "TEL;CELL:5"},
       {{"HomeTelephoneNumber", "1"}, {"Home2TelephoneNumber", "2"}, {"MobileTelephoneNumber", "3"}}},
      {"SecondCarTypedWork", {"TEL;CAR:1", "TEL;CAR;WORK:2"},
       {{"CarTelephoneNumber", "1"}, {"BusinessTelephoneNumber", "2"}}},
      {"SecondHomeFaxTypedWork", {"TEL;HOME;FAX:1", "TEL;HOME;WORK;FAX:2", "TEL;HOME;FAX:3"},
       {{"HomeFaxNumber", "1"}, {"BusinessFaxNumber", "2"}}},
      {"Pagers", {"TEL;PAGER:1", "TEL;TYPE=work,pager:2", "item1.TEL;type=PAGER:3",
                  "TEL;VALUE=uri;TYPE=\"pager\":tel:4"},
       {}},
      {"PagerThatIsAlsoAMobile", {"TEL;TYPE=CELL,PAGER:1"}, {{"MobileTelephoneNumber", "1"}}},
  };
  // These are all the slots a number can take. A slot missing from this list would escape the
  // check, both when it is filled wrongly and when a case expects it.
  static const char* kSlots[] = {"HomeTelephoneNumber",  "Home2TelephoneNumber",     "BusinessTelephoneNumber",
                                 "Business2TelephoneNumber", "HomeFaxNumber",        "BusinessFaxNumber",
                                 "CarTelephoneNumber",   "MobileTelephoneNumber"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Slots\r\n";
    for (const char* line : c.lines) text += std::string(line) + "\r\n";
    std::vector<CContactItem> items;
    CVCardReader::ReadText(text + "END:VCARD\r\n", "slots.vcf", items);
    ASSERT_EQ(items.size(), 1u);
    // Both lists are built in the order of kSlots, so a case may name its slots in any order.
    // Comparing the whole lists also catches a number that landed in a slot the case does not
    // mention.
    std::vector<std::pair<std::string, std::string>> filled, expected;
    for (const char* slot : kSlots)
      if (!items[0].Get(slot).empty()) filled.emplace_back(slot, items[0].Get(slot));
    for (const char* slot : kSlots)
      for (const auto& [name, number] : c.slots)
        if (std::string(name) == slot) expected.emplace_back(name, number);
    EXPECT_EQ(filled, expected);
  }
}

// What the book keeps no place for is named in the log, at a low level.
TEST(VCardReader, LeftOutNumbersAreLogged) {
  // The capture must exist before the file is read, because the lines are written during reading.
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\PostelleVCardTest", "PostelleVCardTest");
  ReadFixture("v21_cp1252_three.vcf");
  const std::string file = FixturePath("v21_cp1252_three.vcf");
  // The complete log is compared, so the third card must add nothing. The lines follow the cards
  // and, within a card, the order in which the numbers were given up; each names the file by the
  // full path handed to ReadFile.
  EXPECT_EQ(log.Lines(),
            (std::vector<testsupport::LogLine>{
                {zel::LEVEL_INFO, "CVCardReader - \"Grete Spa\xc3\x9flund\" in " + file +
                                      ": pager number left out, the book keeps no pager"},
                {zel::LEVEL_INFO, "CVCardReader - \"Ren\xc3\xa9\x65 B\xc3\xa9rang\xc3\xa8re \xe2\x80\x93 Atelier\" in " +
                                      file + ": number left out, its slots are taken"},
                {zel::LEVEL_INFO, "CVCardReader - \"Ren\xc3\xa9\x65 B\xc3\xa9rang\xc3\xa8re \xe2\x80\x93 Atelier\" in " +
                                      file + ": pager number left out, the book keeps no pager"}}));
}

TEST(VCardReader, LongLinesAreDroppedAndLargeFilesRefused) {
  // The NOTE line of 1 MiB is beyond the limit of 65536 and is dropped, yet the FN after it must
  // still be read. The two parts of N are each about 40000 long and would pass alone; unfolded
  // they make some 80000, so the limit has to hold for the joined line.
  std::string text = "BEGIN:VCARD\r\nNOTE:" + std::string(1 << 20, 'x') + "\r\nFN:After\r\nN:" +
                     std::string(40000, 'a') + "\r\n " + std::string(40000, 'b') + "\r\nEND:VCARD\r\n";
  std::vector<CContactItem> items;
  CVCardReader::ReadText(text, "long.vcf", items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Get("FileAs"), "After");
  EXPECT_EQ(items[0].Get("LastName"), "");  // folded past the limit

  const std::string path = testsupport::CurrentTestDir() + "/big.vcf";
  // One byte more than the limit, so this is the smallest file that is refused. It holds only line
  // ends, which shows that the size alone decides.
  ASSERT_TRUE(testsupport::WriteFile(path, std::string(CVCardReader::MaxFileSize + 1, '\n')));
  std::string reason;
  EXPECT_FALSE(CVCardReader::ReadFile(path, items, reason));
  EXPECT_EQ(reason, "Die Kontaktdatei \"" + path + "\" ist größer als 16 MiB und wird nicht gelesen.");
}

// Cards without a formatted name (FN), as address programs write a company
// or a half-filled entry: each is filed by what it has and keeps what it
// has; a card that gives the book nothing is no contact, and the log says
// which was passed over.
struct PartialCard {
  // Describes the case in failure messages and, with ".vcf" added, serves as the file name, so it
  // should differ from card to card.
  const char* what;
  const char* text;
  // Whether the card counts as a contact; either way it must yield exactly one item.
  bool contact;
  std::vector<std::pair<const char*, const char*>> expected;
};

TEST(VCardReader, CardsWithoutANameAreFiledByWhatTheyHaveAndEmptyOnesAreNoContacts) {
  // The literal "S\xFC" "d GmbH" is split because d is a hex digit and would be drawn into the
  // escape. In the folded company name the line break and one blank vanish, which joins "S" and
  // "\xC3\xB6hne" to one word, and the escaped comma and semicolon do not divide the value. From
  // "Ziegler;Anna;Maria;Dr.;" the name is put together as first, middle and last, with the title
  // kept in its own field.
  const std::vector<PartialCard> cards = {
      {"company and a phone, vCard 2.1",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nORG:Kalkwerk S\xFC" "d GmbH;Vertrieb\r\nTEL;WORK;VOICE:0711 55 66\r\nEND:VCARD\r\n",
       true,
       {{"FileAs", "Kalkwerk Süd GmbH"},
        {"CompanyName", "Kalkwerk Süd GmbH"},
        {"Department", "Vertrieb"},
        {"BusinessTelephoneNumber", "0711 55 66"},
        {"PrimaryTelephoneNumber", "0711 55 66"},
        {"LastName", ""}}},
      {"company with escapes and a folded line, vCard 3.0",
       "BEGIN:VCARD\nVERSION:3.0\nORG:Holz\\, Stein \\; S\n \xC3\xB6hne\nTEL;TYPE=cell:0170 1\nEND:VCARD\n",
       true,
       {{"FileAs", "Holz, Stein ; Söhne"}, {"CompanyName", "Holz, Stein ; Söhne"}, {"MobileTelephoneNumber", "0170 1"}}},
      {"only N",
       "BEGIN:VCARD\nVERSION:2.1\nN:Ziegler;Anna;Maria;Dr.;\nEND:VCARD\n",
       true,
       {{"FileAs", "Anna Maria Ziegler"}, {"LastName", "Ziegler"}, {"Title", "Dr."}}},
      {"only an e-mail",
       "BEGIN:VCARD\nVERSION:3.0\nEMAIL;TYPE=internet:info@example.org\nEND:VCARD\n",
       true,
       {{"FileAs", "info@example.org"}, {"Email1Address", "info@example.org"}}},
      {"empty", "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n", false, {}},
      {"only a UID, empty names and a photo",
       "BEGIN:VCARD\nVERSION:3.0\nUID:x-1\nN:;;;;\nFN:\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\nEND:VCARD\n",
       false,
       {}},
      // Fields the book does not keep give it nothing either.
      {"only a NOTE", "BEGIN:VCARD\nVERSION:3.0\nNOTE:R\xC3\xBC" "ckruf im M\xC3\xA4" "rz\nEND:VCARD\n", false, {}},
      {"a NOTE, a URL and a birthday",
       "BEGIN:VCARD\nVERSION:2.1\nNOTE:Bauherr\nURL:https://example.org\nBDAY:1970-01-01\nEND:VCARD\n", false, {}},
      // Nor do blank values: a name or number of spaces is none.
      {"a NOTE with a blank name", "BEGIN:VCARD\nVERSION:3.0\nN: ; ;;;\nFN: \nNOTE:Bauherr\nEND:VCARD\n", false, {}},
      {"a NOTE with a blank number and address",
       "BEGIN:VCARD\nVERSION:2.1\nNOTE:Bauherr\nTEL;CELL:  \nADR;WORK:; ; ;\t;;;\nEND:VCARD\n", false, {}},
  };
  // One capture covers the whole loop, so the log can be compared in one go afterwards.
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\PostelleVCardTest", "PostelleVCardTest");
  std::vector<testsupport::LogLine> skipped;
  for (const PartialCard& c : cards) {
    std::vector<CContactItem> items;
    const std::string file = std::string(c.what) + ".vcf";
    CVCardReader::ReadText(c.text, file, items);
    // An empty card is not dropped by the reader: it stays as an item that is no contact, which
    // lets the import count it.
    ASSERT_EQ(items.size(), 1u) << c.what;
    EXPECT_EQ(items[0].isContact, c.contact) << c.what;
    for (const auto& [name, value] : c.expected) EXPECT_EQ(items[0].Get(name), value) << c.what << ": " << name;
    // The quotes are empty because such a card has no name to show, also where FN was present but
    // blank; the file name is what identifies it.
    if (!c.contact) skipped.push_back({zel::LEVEL_INFO, "CVCardReader - \"\" in " + file + ": empty card skipped"});
  }
  // The lines must match in number and order, which also proves that the cards accepted as
  // contacts wrote nothing to the log.
  EXPECT_EQ(log.Lines(), skipped);
}

// What a source that cannot be read names: the file or folder it tried.
TEST(VCardReader, AFailedOpenNamesTheFileOrFolderItTried) {
  const std::string dir = testsupport::CurrentTestDir();
  // Moves the default location below the test's own folder, where no contacts folder exists. The
  // result then does not depend on the contacts of the user running the tests.
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  const std::string missing = FixturePath("missing.vcf");
  // The empty location is reported as the default folder with its full path, a given one as a
  // contacts file, so the user can see which place was tried.
  const struct {
    std::string location, reason;
  } cases[] = {
      {"", "Den Standardordner \"" + dir + "/halvemark/contacts\" gibt es nicht."},
      {missing, "Die Kontaktdatei \"" + missing + "\" gibt es nicht."},
  };
  for (const auto& c : cases) {
    // A new source for each case, so neither result can rest on an earlier open.
    CVCardSource source;
    std::string reason;
    EXPECT_FALSE(source.Open(c.location, reason)) << c.location;
    EXPECT_EQ(reason, c.reason);
  }
}

}  // namespace
