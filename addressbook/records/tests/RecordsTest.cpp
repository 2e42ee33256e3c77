// The address-book records and their file, built with contact notes (the
// address book) and without (the book of the mail client's contacts).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CPersonCollection.h"
#include "corelet/CFileSaveLock.h"
#include "corelet/WriteFaults.h"
#include "corelet/CFileUtility.h"
#include "corelet/CXmlTreeBuilder.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"

using namespace addressbook;

namespace {

// The prolog is one line: the declaration and the instruction follow each other without a break,
// and only one newline ends them. Tests that compare whole texts put it in front of the expected
// root element.
const std::string kHeader = "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n";

// The slash is added here, so ADDRESSBOOK_FIXTURES must name the folder without one at its end.
std::string Fixture(const std::string& name) {
  return testsupport::ReadFile(std::string(ADDRESSBOOK_FIXTURES) + "/" + name);
}

// Writes to memory instead of a file. A failed write is reported by EXPECT_TRUE, yet the text so
// far is still returned, so the caller's own comparison runs as well.
std::string Written(CPersonCollection& book) {
  std::string text;
  zel::CXmlTreeBuilder builder(&book, "1.0");
  EXPECT_TRUE(builder.WriteDataString(text, "PERSONS", false, false));
  return text;
}

// Hands the parser's result back, so that the caller can stop with ASSERT_TRUE before it looks at
// a book that was not read.
bool Read(CPersonCollection& book, const std::string& text) {
  zel::CXmlTreeBuilder builder(&book, "1.0");
  return builder.ReadDataString(text, false);
}

// One person with an address, two telecommunication entries and (where the
// book has them) a contact note.
void FillSample(CPersonCollection& book) {
  CPerson* p = book.NewPerson("P-1");
  p->SetFirstName("Erika");
  p->SetLastName("Mustermann");
  p->SetName("Mustermann, Erika");
  p->SetEMail("erika@example.org");
  // The ampersand, like the angle brackets in the contact text below, forces the writer to escape;
  // the file holds "Bau &amp; Partner".
  p->SetCompany("Bau & Partner");
  CAddress* a = p->GetAddresses()->NewAddress("A-1");
  a->SetPlace(ADDRESS_PLACE_PRIVATE);
  a->SetStreet("Hauptstr. 1");
  // The two escapes are the UTF-8 bytes of one letter. A hex escape takes in every hex digit after
  // it, so this works only because "l" is none; before a letter from a to f the literal would have
  // to be split.
  a->SetCity("K\xC3\xB6ln");
  a->SetPostalCode("50667");
  a->SetMainAddress(true);
  CTelecommunication* t = p->GetTelecommunications()->NewTelecommunication("T-1");
  t->SetNumber("0221 12345");
  t->SetType(ZEL_TK_PHONE);
  t->SetPlace(TK_PLACE_PRIVATE);
  t->SetMainTC(true);
  t = p->GetTelecommunications()->NewTelecommunication("T-2");
  t->SetNumber("0221 12346");
  // This entry is never marked as main, so a search for the main fax must find nothing. The
  // shuffled text further down spells the same constants as numbers: fax is 1 and phone 2,
  // business place 4 and private place 1.
  t->SetType(ZEL_TK_FAX);
  t->SetPlace(TK_PLACE_BUSINESS);
#if ADDRESSBOOK_CONTACT_NOTES
  CContact* c = p->GetContacts()->NewContact("C-1");
  c->SetType(2);
  c->SetText("Angebot <Dach> besprochen");
  c->SetTimestamp(zel::CDateTime(2004, 1, 1, 12, 0, 0));
#endif
}

// Each id ends with a semicolon, so an empty id stays visible: the ids "deleted" and "kept" give
// "deleted;kept;", and a single person without an id gives ";".
std::string WalkIds(const CPersonCollection& book) {
  std::string ids;
  for (long i = 0; i < book.GetCount(); ++i) ids += book.GetItem(i)->GetId() + ";";
  return ids;
}

}  // namespace

#if ADDRESSBOOK_CONTACT_NOTES
// Checks both directions against one fixture: the saved file must equal it, and so must the text
// written from a second book that loaded that file. A field lost while reading would be missing
// from the second text.
TEST(AddressBookFile, OnePersonEqualsItsFixtureByteForByte) {
  CPersonCollection book;
  FillSample(book);
  const std::string path = testsupport::CurrentTestDir() + "/addressbook.cfg";
  ASSERT_TRUE(book.Save(path));
  EXPECT_EQ(testsupport::ReadFile(path), Fixture("one_person.cfg"));

  CPersonCollection again;
  ASSERT_TRUE(again.Load(path));
  EXPECT_EQ(Written(again), Fixture("one_person.cfg"));
  CPerson* p = again.Lookup("P-1");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetAddresses()->FindMain()->GetCity(), "K\xC3\xB6ln");
  EXPECT_EQ(p->GetTelecommunications()->FindMain(ZEL_TK_PHONE)->GetId(), "T-1");
  // Having a fax entry is not enough: FindMain wants the main mark, which T-2 lacks, while Find
  // reaches the entry by type and place.
  EXPECT_EQ(p->GetTelecommunications()->FindMain(ZEL_TK_FAX), nullptr);
  EXPECT_EQ(p->GetTelecommunications()->Find(ZEL_TK_FAX, TK_PLACE_BUSINESS)->GetId(), "T-2");
  ASSERT_EQ(p->GetContacts()->GetCount(), 1);
  EXPECT_EQ(p->GetContacts()->GetItem(0)->GetText(), "Angebot <Dach> besprochen");
  // 1 January 2004 is day 37987 counted from 30 December 1899, and noon adds half a day, hence
  // 37987.5.
  EXPECT_DOUBLE_EQ(p->GetContacts()->GetItem(0)->GetTimestamp().GetDATE(), 37987.5);
}
#else
TEST(AddressBookFile, WithoutContactNotesWritesNoContactsAndSkipsThem) {
  CPersonCollection book;
  FillSample(book);
  const std::string text = Written(book);
  EXPECT_EQ(text.find("CONTACT"), std::string::npos);
  // The person closes directly after the telecommunication list, so not even an empty contact list
  // stands between them.
  EXPECT_NE(text.find("\t\t</TELECOMMUNICATIONS>\n\t</PERSON>\n"), std::string::npos);

  // A cache from the other book: its notes are skipped, what follows is read.
  CPersonCollection cache;
  ASSERT_TRUE(Read(cache, Fixture("one_person.cfg")));
  ASSERT_NE(cache.Lookup("P-1"), nullptr);
  EXPECT_EQ(cache.Lookup("P-1")->GetTelecommunications()->GetCount(), 2);
  // A book that skipped the notes must write the same text as one that never met any, so skipping
  // neither loses nor moves a neighbouring field.
  EXPECT_EQ(Written(cache), text);

  // The folder id is set on the book and is not part of the text; reading a text again must leave
  // it alone.
  cache.SetFolderId("/home/u/contacts.vcf");
  ASSERT_TRUE(Read(cache, Fixture("one_person.cfg")));
  EXPECT_EQ(cache.GetFolderId(), "/home/u/contacts.vcf");
}
#endif

TEST(AddressBookFile, EmptyBookIsTheTwoRootLines) {
  CPersonCollection book;
  // An empty root is still written as an opening and a closing line, not as one self-closing
  // element.
  EXPECT_EQ(Written(book), kHeader + "<PERSONS>\n</PERSONS>\n");
}

TEST(AddressBookFile, NewPersonWritesSalutationAndEmptyLists) {
  CPersonCollection book;
  book.NewPerson("x");
  const std::string text = Written(book);
  // ADDRESS directly under PERSON is the salutation, which starts as "Herr"; the ADDRESS elements
  // inside ADDRESSES are postal records. An empty string is written as an opening and closing
  // pair.
  EXPECT_NE(text.find("\t<PERSON ID=\"x\">\n\t\t<ADDRESS>Herr</ADDRESS>\n\t\t<FIRSTNAME></FIRSTNAME>\n"),
            std::string::npos);
  EXPECT_NE(text.find("\t\t<ADDRESSES>\n\t\t</ADDRESSES>\n\t\t<TELECOMMUNICATIONS>\n\t\t</TELECOMMUNICATIONS>\n"),
            std::string::npos);
}

// Reading cases: a file text and what the book must hold afterwards.
struct ReadCase {
  // Becomes the last part of the test's name, where gtest accepts only letters, digits and
  // underscores, and it must be unique within the suite.
  const char* name;
  const char* body;
  const char* ids;  // the walk's ids
  const char* firstName;  // of the first person
  int addresses;  // of the first person
};

class AddressBookRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AddressBookRead, Reads) {
  const ReadCase& c = GetParam();
  CPersonCollection book;
  // The root is BOOK instead of PERSONS and the program's own instruction is absent, so each case
  // also shows that reading depends on neither.
  ASSERT_TRUE(Read(book, std::string("<?xml version='1.0'?><BOOK>") + c.body + "</BOOK>"));
  EXPECT_EQ(WalkIds(book), c.ids);
  // Must stop the test when the book is empty, because the next lines dereference the first
  // person.
  ASSERT_GT(book.GetCount(), 0);
  EXPECT_EQ(book.GetItem(0)->GetFirstName(), c.firstName);
  EXPECT_EQ(book.GetItem(0)->GetAddresses()->GetCount(), c.addresses);
}

// In the first case the name "no" and address q lie inside the unknown X, and person b inside
// OTHER, so none may count: that leaves "a;", "Anna" and one address. A repeated person id starts
// afresh, so the old address is gone and the count is 0. A repeated list adds up instead: one
// address from each gives 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressBookRead,
    ::testing::Values(
        ReadCase{"UnknownElementsSkippedWithContent",
                 "<PERSON ID='a'><X><FIRSTNAME>no</FIRSTNAME><ADDRESSES><ADDRESS ID='q'/></ADDRESSES></X>"
                 "<FIRSTNAME>Anna</FIRSTNAME><ADDRESSES><FOO/><ADDRESS ID='1'><BAR>x</BAR>"
                 "<CITY>Ulm</CITY></ADDRESS></ADDRESSES></PERSON><OTHER><PERSON ID='b'/></OTHER>",
                 "a;", "Anna", 1},
        ReadCase{"AnotherOrderReadsTheSame",
                 "<PERSON ID='a'><ADDRESSES><ADDRESS ID='2'><MAINADDRESS>1</MAINADDRESS><PLACE>2</PLACE>"
                 "</ADDRESS></ADDRESSES><NAME>N</NAME><FIRSTNAME>Anna</FIRSTNAME></PERSON>",
                 "a;", "Anna", 1},
        ReadCase{"SecondPersonOfOneIdReplacesTheFirst",
                 "<PERSON ID='a'><FIRSTNAME>Old</FIRSTNAME><ADDRESSES><ADDRESS ID='1'/></ADDRESSES></PERSON>"
                 "<PERSON ID='a'><FIRSTNAME>New</FIRSTNAME></PERSON>",
                 "a;", "New", 0},
        ReadCase{"NoIdGivesTheEmptyId", "<PERSON><FIRSTNAME>Anna</FIRSTNAME></PERSON>", ";", "Anna", 0},
        ReadCase{"SecondListAddsToTheSameContainer",
                 "<PERSON ID='a'><ADDRESSES><ADDRESS ID='1'/></ADDRESSES><ADDRESSES><ADDRESS ID='2'/>"
                 "</ADDRESSES></PERSON>",
                 "a;", "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddressBookFile, AnotherOrderGivesTheSameRecordsAsTheWrittenOrder) {
  CPersonCollection written;
  FillSample(written);
  CPersonCollection shuffled;
  // Holds the sample's fields in another order, with T-2 ahead of T-1. The contact list may stay
  // in for both builds, since a book without notes skips it. Comparing the written texts covers
  // all written fields at once, and shows that the order of reading does not reach the output.
  ASSERT_TRUE(Read(shuffled,
                   "<?xml version='1.0'?><PERSONS><PERSON ID='P-1'><TELECOMMUNICATIONS>"
                   "<TELECOMMUNICATION ID='T-2'><PLACE>4</PLACE><TYPE>1</TYPE><NUMBER>0221 12346</NUMBER>"
                   "</TELECOMMUNICATION><TELECOMMUNICATION ID='T-1'><MAINTELECOMMUNICATION>1"
                   "</MAINTELECOMMUNICATION><PLACE>1</PLACE><TYPE>2</TYPE><NUMBER>0221 12345</NUMBER>"
                   "</TELECOMMUNICATION></TELECOMMUNICATIONS><CONTACTS><CONTACT ID='C-1'>"
                   "<TIMESTAMP>37987.5</TIMESTAMP><TEXT>Angebot &lt;Dach&gt; besprochen</TEXT><TYPE>2</TYPE>"
                   "</CONTACT></CONTACTS><ADDRESSES><ADDRESS ID='A-1'><MAINADDRESS>1</MAINADDRESS>"
                   "<POSTALCODE>50667</POSTALCODE><CITY>K\xC3\xB6ln</CITY><STREET>Hauptstr. 1</STREET>"
                   "<PLACE>1</PLACE></ADDRESS></ADDRESSES><COMPANY>Bau &amp; Partner</COMPANY>"
                   "<EMAIL>erika@example.org</EMAIL><NAME>Mustermann, Erika</NAME>"
                   "<LASTNAME>Mustermann</LASTNAME><FIRSTNAME>Erika</FIRSTNAME></PERSON></PERSONS>"));
  EXPECT_EQ(Written(shuffled), Written(written));
}

TEST(AddressBookFile, TwoSavesGiveTheSameOrderAndTheWalkNamesEachOnce) {
  CPersonCollection book;
  for (const char* id : {"zeta", "alpha", "Mid", "7", ""}) book.NewPerson(id);
  const std::string first = Written(book);
  EXPECT_EQ(Written(book), first);
  const std::string ids = WalkIds(book);
  // The empty id is left out of this search, because its lone ";" would be found behind any other
  // id.
  for (const char* id : {"zeta;", "alpha;", "Mid;", "7;"}) EXPECT_NE(ids.find(id), std::string::npos) << id;
  // Five persons take the indexes 0 to 4, so 5 is the first one past the end. Both bad indexes
  // must give null.
  EXPECT_EQ(book.GetItem(5), nullptr);
  EXPECT_EQ(book.GetItem(-1), nullptr);
}

TEST(AddressBookFile, IdWithMarkupCharactersIsEscapedAndReadsBack) {
  CPersonCollection book;
  // The id is written as an attribute in double quotes, so an unescaped quote would end the value
  // early.
  book.NewPerson("a&b<c\"d");
  const std::string text = Written(book);
  EXPECT_NE(text.find("<PERSON ID=\"a&amp;b&lt;c&quot;d\">"), std::string::npos);
  CPersonCollection again;
  ASSERT_TRUE(Read(again, text));
  ASSERT_EQ(again.GetCount(), 1);
  EXPECT_EQ(again.GetItem(0)->GetId(), "a&b<c\"d");
}

TEST(AddressBookFile, FailingWriteGivesFalseAndKeepsTheOldFile) {
  const std::string path = testsupport::CurrentTestDir() + "/addressbook.cfg";
  CPersonCollection small;
  small.NewPerson("old");
  ASSERT_TRUE(small.Save(path));
  const std::string before = testsupport::ReadFile(path);

  CPersonCollection big;
  // The notes alone come to 200 times 200, or 40000 characters, far beyond the limit of 8192 set
  // below, so the write is bound to fail.
  for (int i = 0; i < 200; ++i) big.NewPerson("person-" + std::to_string(i))->SetNotes(std::string(200, 'n'));
  // Starts as true, so that the check for false also proves that Save ran and returned.
  bool saved = true;
  ASSERT_TRUE(testsupport::WithFileSizeLimit(8192, [&] { saved = big.Save(path); }));
  EXPECT_FALSE(saved);
  EXPECT_EQ(testsupport::ReadFile(path), before);
}

TEST(AddressBookFile, LoadRemembersThePathEmptiesAndKeepsTheLastSelected) {
  const std::string dir = testsupport::CurrentTestDir();
  ASSERT_TRUE(testsupport::WriteFile(dir + "/b.cfg", "<?xml version='1.0'?><X><PERSON ID='b'/></X>"));
  CPersonCollection book;
  book.NewPerson("stale");
  book.SetLastSelected("stale");
  // A failed load empties the book as well: "stale" is gone although nothing replaced it.
  EXPECT_FALSE(book.Load(dir + "/missing.cfg"));
  EXPECT_EQ(book.GetCount(), 0);
  ASSERT_TRUE(book.Load(dir + "/b.cfg"));
  EXPECT_EQ(WalkIds(book), "b;");
  EXPECT_EQ(book.GetFileName(), dir + "/b.cfg");
  // The last selected id is kept as plain text, even though no person in the loaded book has it.
  EXPECT_EQ(book.GetLastSelected(), "stale");
}

TEST(AddressBookFile, SaveWithEmptyPathUsesTheRememberedFileAndLogs) {
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\AddressBookTest", "AddressBookTest");

  const std::string dir = testsupport::CurrentTestDir();
  ASSERT_TRUE(testsupport::WriteFile(dir + "/addressbook.cfg", "<?xml version='1.0'?><PERSONS/>"));
  CPersonCollection book;
  // Load is what gives the book its path; the save with an empty path below relies on it.
  ASSERT_TRUE(book.Load(dir + "/addressbook.cfg"));
  book.NewPerson("new");
  ASSERT_TRUE(book.Save(""));
  EXPECT_NE(testsupport::ReadFile(dir + "/addressbook.cfg").find("<PERSON ID=\"new\">"), std::string::npos);
  // The whole list is compared, so exactly one line may appear, and it must name the remembered
  // path instead of the empty argument.
  EXPECT_EQ(log.Lines(), (std::vector<testsupport::LogLine>{
                            {zel::LEVEL_INFO, "CPersonCollection::Save - saving addressbook to " + dir +
                                                  "/addressbook.cfg"}}));
}

// The book is missing when this program looks, and another program creates
// it before this one has written its new book: the other's book is read,
// never replaced by an empty one. (The other holds the save lock while it
// writes; this program waits for it.)
TEST(AddressBookFile, OpenOrCreateReadsABookAnotherProgramCreatedMeanwhile) {
  const std::string path = testsupport::CurrentTestDir() + "/created.cfg";
  const std::string others = kHeader + "<PERSONS>\n\t<PERSON ID=\"other\">\n\t</PERSON>\n</PERSONS>\n";
  // Held in an optional so that the callback below can release the lock in the middle of
  // OpenOrCreate.
  std::optional<zel::CFileSaveLock> other(std::in_place, path);
  ASSERT_TRUE(other->held());
  // Runs while OpenOrCreate waits for the lock. The file must be written before the lock is
  // released, or the waiting side could go on and still find no book. The callback refers to path,
  // others and other, so they are declared first and outlive it.
  std::optional<zel::WriteFaults::Scope> faults(std::in_place, zel::WriteFaults{.lockWaiting = [&](const std::string&) {
                                                  testsupport::WriteFile(path, others);
                                                  other.reset();
                                                }});
  CPersonCollection book;
  const bool opened = book.OpenOrCreate(path);
  faults.reset();
  EXPECT_TRUE(opened);
  EXPECT_EQ(WalkIds(book), "other;");
  EXPECT_EQ(testsupport::ReadFile(path), others);
  EXPECT_EQ(book.GetFileBase(), others);
}

// The book is made of the very text kept as the file's base: another
// program that saves right after Load took the text (it deleted "deleted")
// does not make the book differ from its base, which would bring the
// deleted person back at the next save.
TEST(AddressBookFile, LoadMakesTheBookOfTheTextItKeepsAsBase) {
  const std::string path = testsupport::CurrentTestDir() + "/book.cfg";
  const std::string first = kHeader +
                            "<PERSONS>\n\t<PERSON ID=\"kept\">\n\t</PERSON>\n\t<PERSON ID=\"deleted\">\n\t</PERSON>\n"
                            "</PERSONS>\n";
  const std::string second = kHeader + "<PERSONS>\n\t<PERSON ID=\"kept\">\n\t</PERSON>\n</PERSONS>\n";
  ASSERT_TRUE(testsupport::WriteFile(path, first));
  // Replaces the file once Load has its text, so from then on the disk holds the second version.
  std::optional<zel::WriteFaults::Scope> faults(std::in_place, zel::WriteFaults{.textTaken = [&](const std::string& file) {
                                                  ASSERT_TRUE(zel::CFileUtility::saveFile(file, second));
                                                }});
  CPersonCollection book;
  const bool read = book.Load(path);
  faults.reset();
  EXPECT_TRUE(read);
  EXPECT_EQ(book.GetFileBase(), first);
  // A second look at the file would have given "kept;" here. The walk also shows that the ids do
  // not come in the file's order, where "kept" is first.
  EXPECT_EQ(WalkIds(book), "deleted;kept;");
}

TEST(AddressBookRecords, ContainerOperations) {
  CPersonCollection book;
  CPerson* p = book.NewPerson("p");
  EXPECT_EQ(p->GetAddress(), "Herr");
  EXPECT_EQ(book.Lookup("P"), nullptr);  // ids compare exactly
  std::shared_ptr<CAddressCollection> addresses = p->ShareAddresses();
  addresses->NewAddress("home")->SetPlace(1);
  // Deleting an unknown id changes nothing, so the count stays 1.
  book.DeletePerson("nobody");
  EXPECT_EQ(book.GetCount(), 1);
  // Only the shared list is used from here on; p belongs to the deleted person.
  book.DeletePerson("p");
  EXPECT_EQ(book.GetCount(), 0);
  // A list kept by a caller outlives its person.
  EXPECT_EQ(addresses->GetCount(), 1);
  // The list still holds "home", but that address was never marked as main.
  EXPECT_EQ(addresses->FindMain(), nullptr);
  addresses->RemoveAll();
  EXPECT_EQ(addresses->GetCount(), 0);
}
