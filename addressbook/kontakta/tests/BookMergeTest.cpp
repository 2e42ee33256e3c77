// Two address-book servers on one book file, as two Merulins of one
// installation hold it: each saves what it changed, and what the other
// saved meanwhile is merged contact by contact; a contact both changed is
// asked about with both versions; the window shows the file's entries when
// it opens.
#include <QAction>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "CAddressManager.h"
#include "CMainFormDlg.h"
#include "KontaktaWindows.h"
#include "WindowScript.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "kontakta.h"

using namespace addressbook;
using namespace kontaktatest;
using kontakta::CMainFormDlg;

namespace {

// One server over the book of a folder, as a program holds it.
struct Server {
  com::ComObject<CAddressManager>* object = nullptr;
  std::string dir;
  // opens: what Open answers (0 for a file it cannot read whole).
  explicit Server(std::string folder, LONG opens = 1) : dir(std::move(folder)) {
    kontakta::InstallWindows();
    EXPECT_EQ(com::ComObject<CAddressManager>::CreateInstance(&object), S_OK);
    object->AddRef();
    com::Variant opened;
    EXPECT_EQ(object->Open(com::Bstr(dir).get(), &opened), S_OK);
    EXPECT_EQ(opened.lVal, opens);
  }
  ~Server() { object->Release(); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  CPersonCollection& Book() { return object->Book(); }
  bool Save() {
    com::Variant saved;
    return object->Save(com::Bstr(dir).get(), &saved) == S_OK && saved.lVal == 1;
  }
  std::string Add(const std::string& init) {
    com::ComPtr<IZelPerson> person;
    EXPECT_EQ(object->NewPerson(com::Bstr(init).get(), &person), S_OK);
    BSTR id = nullptr;
    EXPECT_EQ(person->get_PersonId(&id), S_OK);
    const std::string text = com::BstrToUtf8(id);
    SysFreeString(id);
    return text;
  }
};

CTelecommunication* Mobile(const CPerson& person) {
  return person.GetTelecommunications()->Find(ZEL_TK_PHONE, TK_PLACE_MOBILE);
}

// What the test looks at of a contact: name, first name, e-mail,
// position, mobile number.
struct Seen {
  std::string name, first, email, job, mobile;
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{" << s.name << ", " << s.first << ", " << s.email << ", " << s.job << ", " << s.mobile << "}";
}
using Contacts = std::map<std::string, Seen>;  // by name

Contacts SeenIn(const CPersonCollection& book) {
  Contacts contacts;
  for (const auto& [id, person] : book) {
    const CTelecommunication* mobile = Mobile(*person);
    contacts[person->GetName()] = {person->GetName(), person->GetFirstName(), person->GetEMail(),
                                   person->GetJobTitle(), mobile ? mobile->GetNumber() : std::string()};
  }
  return contacts;
}

Contacts SeenInFile(const std::string& dir) {
  CPersonCollection book;
  EXPECT_TRUE(book.Load(CAddressManager::BookFile(dir)));
  return SeenIn(book);
}

CPerson* Named(CPersonCollection& book, const std::string& name) {
  return book.FindFirst([&](const CPerson& p) { return p.GetName() == name; });
}

// What one program does before it saves.
struct Change {
  enum Kind { FirstName, EMail, JobTitle, MobileNumber, Delete, Add, AddWithId } kind;
  const char* contact;  // the name of the contact changed, deleted or added
  const char* value = "";
};

void Apply(Server& server, const Change& c) {
  if (c.kind == Change::Add) {
    server.Add(std::string("Name=") + c.contact + ";EMail=" + c.value);
    return;
  }
  if (c.kind == Change::AddWithId) {  // as two programs given one id
    CPerson* person = server.Book().NewPerson("same-id");
    ASSERT_NE(person, nullptr);
    person->SetName(c.contact);
    person->SetEMail(c.value);
    return;
  }
  CPerson* person = Named(server.Book(), c.contact);
  ASSERT_NE(person, nullptr) << c.contact;
  switch (c.kind) {
    case Change::FirstName: person->SetFirstName(c.value); break;
    case Change::EMail: person->SetEMail(c.value); break;
    case Change::JobTitle: person->SetJobTitle(c.value); break;
    case Change::MobileNumber: {
      CTelecommunication* mobile = Mobile(*person);
      ASSERT_NE(mobile, nullptr);
      mobile->SetNumber(c.value);
      break;
    }
    case Change::Delete: server.Book().DeletePerson(person->GetId()); break;
    case Change::Add:
    case Change::AddWithId: break;
  }
}

const Seen kErika{"Mustermann, Erika", "Erika", "erika@example.org", "", "0171 1"};
const Seen kJan{"Weber, Jan", "Jan", "jan@example.org", "", "0171 2"};

class BookMerge : public Registered {
 protected:
  // The file both servers open: Erika and Jan, each with a mobile number.
  void WriteStart() {
    std::filesystem::remove(CAddressManager::BookFile(dir));
    Server writer(dir);
    for (const Seen& s : {kErika, kJan}) {
      const std::string id = writer.Add("Name=" + s.name + ";FirstName=" + s.first + ";EMail=" + s.email);
      CTelecommunication* mobile = writer.Book().Lookup(id)->GetTelecommunications()->NewTelecommunication(id + "-m");
      mobile->SetType(ZEL_TK_PHONE);
      mobile->SetPlace(TK_PLACE_MOBILE);
      mobile->SetNumber(s.mobile);
    }
    ASSERT_TRUE(writer.Save());
  }
  std::string dir = testsupport::CurrentTestDir();
};

// A saves first, then B: a table of both programs' changes of the same or
// of another contact. Each is kept, or B is asked (with both versions) and
// its answer decides; nothing of A is lost without a question.
TEST_F(BookMerge, BothProgramsChangesReachTheFileOrAreAskedAbout) {
  using C = Change;
  const Seen erikaNamed{kErika.name, "Erika Maria", kErika.email, "", kErika.mobile};
  const Seen erikaMailed{kErika.name, "Erika", "neu@example.org", "", kErika.mobile};
  const Seen erikaPlaced{kErika.name, "Erika", kErika.email, "Statikerin", kErika.mobile};
  const Seen erikaMailedAndPlaced{kErika.name, "Erika", "neu@example.org", "Statikerin", kErika.mobile};
  const Seen erikaMailedAndMobile{kErika.name, "Erika", "neu@example.org", "", "0160 5"};
  const Seen janMobile{kJan.name, "Jan", kJan.email, "", "0160 9"};
  const Seen anna{"Berg, Anna", "", "anna@example.org", "", ""}, otto{"Lang, Otto", "", "otto@example.org", "", ""};
  const struct Row {
    const char* name;
    Change a, b;
    std::optional<QMessageBox::StandardButton> answer;  // B's answer to its question, none: no question
    std::vector<Seen> file;
    const char* mine = "";    // in B's version of the question
    const char* theirs = "";  // in A's version
  } rows[] = {
      {"edits of two contacts", {C::FirstName, "Mustermann, Erika", "Erika Maria"},
       {C::MobileNumber, "Weber, Jan", "0160 9"}, std::nullopt, {erikaNamed, janMobile}},
      // Different values of one contact: both kept, nothing asked (this
      // row expected a question and the loss of one edit before the merge
      // went value by value).
      {"both edit one contact, different values", {C::EMail, "Mustermann, Erika", "neu@example.org"},
       {C::JobTitle, "Mustermann, Erika", "Statikerin"}, std::nullopt, {erikaMailedAndPlaced, kJan}},
      {"one edits a contact's mobile number, the other its e-mail", {C::MobileNumber, "Mustermann, Erika", "0160 5"},
       {C::EMail, "Mustermann, Erika", "neu@example.org"}, std::nullopt, {erikaMailedAndMobile, kJan}},
      // One value both changed: asked, with that value alone under the
      // detail window's caption.
      {"both edit one value, B keeps its own", {C::EMail, "Mustermann, Erika", "a@example.org"},
       {C::EMail, "Mustermann, Erika", "neu@example.org"}, QMessageBox::Yes, {erikaMailed, kJan},
       "  E-Mail: \"neu@example.org\"\n", "  E-Mail: \"a@example.org\"\n"},
      {"both edit one value, B takes A's", {C::EMail, "Mustermann, Erika", "neu@example.org"},
       {C::EMail, "Mustermann, Erika", "b@example.org"}, QMessageBox::No, {erikaMailed, kJan},
       "  E-Mail: \"b@example.org\"\n", "  E-Mail: \"neu@example.org\"\n"},
      {"both edit the mobile number, A's taken", {C::MobileNumber, "Mustermann, Erika", "0160 5"},
       {C::MobileNumber, "Mustermann, Erika", "0160 6"}, QMessageBox::No,
       {{kErika.name, "Erika", kErika.email, "", "0160 5"}, kJan}, "  Telefon mobil: \"0160 6\"\n",
       "  Telefon mobil: \"0160 5\"\n"},
      {"both add a contact under one id", {C::AddWithId, "Berg, Anna", "anna@example.org"},
       {C::AddWithId, "Berg, Anna", "berg@example.org"}, QMessageBox::Yes,
       {kErika, kJan, {"Berg, Anna", "", "berg@example.org", "", ""}}, "  E-Mail: \"berg@example.org\"\n",
       "  E-Mail: \"anna@example.org\"\n"},
      {"both make the same edit", {C::FirstName, "Mustermann, Erika", "Erika Maria"},
       {C::FirstName, "Mustermann, Erika", "Erika Maria"}, std::nullopt, {erikaNamed, kJan}},
      {"both add a contact", {C::Add, "Berg, Anna", "anna@example.org"}, {C::Add, "Lang, Otto", "otto@example.org"},
       std::nullopt, {kErika, kJan, anna, otto}},
      {"A deletes one, B edits the other", {C::Delete, "Mustermann, Erika"},
       {C::MobileNumber, "Weber, Jan", "0160 9"}, std::nullopt, {janMobile}},
      {"A edits one, B deletes the other", {C::MobileNumber, "Weber, Jan", "0160 9"},
       {C::Delete, "Mustermann, Erika"}, std::nullopt, {janMobile}},
      {"A adds, B deletes", {C::Add, "Berg, Anna", "anna@example.org"}, {C::Delete, "Weber, Jan"}, std::nullopt,
       {kErika, anna}},
      {"both delete one contact", {C::Delete, "Weber, Jan"}, {C::Delete, "Weber, Jan"}, std::nullopt, {kErika}},
      {"A deletes what B edits, B keeps it", {C::Delete, "Mustermann, Erika"},
       {C::JobTitle, "Mustermann, Erika", "Statikerin"}, QMessageBox::Yes, {erikaPlaced, kJan},
       "  Position: \"Statikerin\"\n", "  gelöscht\n"},
      {"A deletes what B edits, deleted", {C::Delete, "Mustermann, Erika"},
       {C::JobTitle, "Mustermann, Erika", "Statikerin"}, QMessageBox::No, {kJan}, "  Position: \"Statikerin\"\n",
       "  gelöscht\n"},
      {"A edits what B deletes, A's kept", {C::EMail, "Mustermann, Erika", "neu@example.org"},
       {C::Delete, "Mustermann, Erika"}, QMessageBox::No, {erikaMailed, kJan}, "  gelöscht\n",
       "  E-Mail: \"neu@example.org\"\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(WriteStart());
    Server a(dir), b(dir);
    ASSERT_NO_FATAL_FAILURE(Apply(a, row.a));
    ASSERT_NO_FATAL_FAILURE(Apply(b, row.b));
    Script s;
    if (row.answer) s.answers = {*row.answer};
    ASSERT_TRUE(a.Save());
    EXPECT_TRUE(s.questions.empty());
    EXPECT_TRUE(b.Save());
    Contacts expected;
    for (const Seen& seen : row.file) expected[seen.name] = seen;
    EXPECT_EQ(SeenInFile(dir), expected);
    // B holds what it wrote; A takes it when its window opens.
    EXPECT_EQ(SeenIn(b.Book()), expected);
    ASSERT_EQ(s.questions.size(), row.answer ? 1u : 0u);
    if (row.answer) {
      const std::string& text = s.questions[0];
      const std::size_t mine = text.find("Ihre Fassung (in diesem Programm):\n");
      const std::size_t theirs = text.find("Fassung des anderen Programms (das \"" +
                                           CAddressManager::BookFile(dir) + "\" am ");
      ASSERT_NE(mine, std::string::npos) << text;
      ASSERT_NE(theirs, std::string::npos) << text;
      ASSERT_LT(mine, theirs) << text;
      const std::string named = row.a.kind == C::AddWithId ? row.a.contact : "Mustermann, Erika";
      EXPECT_EQ(text.rfind("Der Eintrag \"" + named + "\" wurde hier ", 0), 0u) << text;
      // Only the values at odds, each under its caption.
      EXPECT_EQ(text.substr(mine, theirs - mine), "Ihre Fassung (in diesem Programm):\n" + std::string(row.mine) + "\n")
          << text;
      const std::size_t lines = text.find("):\n", theirs) + 3;
      EXPECT_EQ(text.substr(lines, text.find("\nWelche Fassung", lines) - lines), row.theirs) << text;
    }
  }
}

// B is another process: it reads the file, changes one contact, adds one
// and saves while A holds its own change; A's save then keeps all of it.
TEST_F(BookMerge, ASaveOfAnotherProcessIsKept) {
  ASSERT_NO_FATAL_FAILURE(WriteStart());
  Server a(dir);
  ASSERT_NO_FATAL_FAILURE(Apply(a, {Change::EMail, "Mustermann, Erika", "neu@example.org"}));
  const std::string file = CAddressManager::BookFile(dir);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other program: it writes the book it read whole.
    bool saved = false;
    {
      CPersonCollection book;
      if (book.Load(file)) {
        CPerson* jan = Named(book, "Weber, Jan");
        CPerson* anna = book.NewPerson("other-1");
        if (jan && Mobile(*jan) && anna) {
          Mobile(*jan)->SetNumber("0160 9");
          anna->SetName("Berg, Anna");
          saved = book.Save("");
        }
      }
    }
    _exit(saved ? 0 : 1);
  }
  int status = -1;
  for (int waited = 0; waited < 200 && waitpid(child, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the second process did not end";
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Script s;
  ASSERT_TRUE(a.Save());
  const Contacts expected = {{kErika.name, {kErika.name, "Erika", "neu@example.org", "", kErika.mobile}},
                             {kJan.name, {kJan.name, "Jan", kJan.email, "", "0160 9"}},
                             {"Berg, Anna", {"Berg, Anna", "", "", "", ""}}};
  EXPECT_EQ(SeenInFile(dir), expected);
  EXPECT_EQ(SeenIn(a.Book()), expected);
}

// A question cancelled (both changed the e-mail): B writes nothing and
// keeps its changes; the file keeps A's.
TEST_F(BookMerge, ACancelledQuestionWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(WriteStart());
  Server a(dir), b(dir);
  ASSERT_NO_FATAL_FAILURE(Apply(a, {Change::EMail, "Mustermann, Erika", "neu@example.org"}));
  ASSERT_NO_FATAL_FAILURE(Apply(b, {Change::EMail, "Mustermann, Erika", "b@example.org"}));
  ASSERT_NO_FATAL_FAILURE(Apply(b, {Change::JobTitle, "Mustermann, Erika", "Statikerin"}));
  ASSERT_TRUE(a.Save());
  const std::string saved = testsupport::ReadFile(CAddressManager::BookFile(dir));
  Script s;
  s.answers = {QMessageBox::Cancel};
  EXPECT_FALSE(b.Save());
  EXPECT_EQ(testsupport::ReadFile(CAddressManager::BookFile(dir)), saved);
  EXPECT_EQ(Named(b.Book(), "Mustermann, Erika")->GetJobTitle(), "Statikerin");
  EXPECT_EQ(Named(b.Book(), "Mustermann, Erika")->GetEMail(), "b@example.org");
}

// The book's file cut off at 62 %, both programs opened it and could not
// read it whole. Each changes another contact and saves: the first save
// keeps the cut file as a copy and writes its book, the second merges with
// that save (it is a file that reads whole now), in either order. Before,
// the second kept the first's save as one more copy, called it "die Datei,
// wie sie vorher war", and wrote over it: the first's change was lost.
TEST_F(BookMerge, TwoProgramsOnACutBookKeepEachOnesSavedChange) {
  namespace fs = std::filesystem;
  const std::string file = CAddressManager::BookFile(dir);
  for (const bool aFirst : {true, false}) {
    SCOPED_TRACE(aFirst ? "A saves first" : "B saves first");
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    {
      CPersonCollection writer;
      const char* names[] = {"Mustermann, Erika", "Weber, Jan", "Lang, Otto", "Berg, Anna"};
      for (int i = 0; i < 4; ++i) {
        CPerson* p = writer.NewPerson("P-" + std::to_string(i + 1));
        p->SetName(names[i]);
        p->SetEMail("alt" + std::to_string(i + 1) + "@example.org");
      }
      ASSERT_TRUE(writer.Save(file));
    }
    const std::string whole = testsupport::ReadFile(file);
    const std::string cut = whole.substr(0, whole.size() * 62 / 100);
    ASSERT_TRUE(testsupport::WriteFile(file, cut));
    Server a(dir, 0), b(dir, 0);
    ASSERT_TRUE(a.Book().IsFileUnread());
    ASSERT_TRUE(b.Book().IsFileUnread());
    ASSERT_NE(Named(a.Book(), "Weber, Jan"), nullptr);  // both contacts before the cut
    Named(a.Book(), "Mustermann, Erika")->SetEMail("neu@example.org");
    Named(b.Book(), "Weber, Jan")->SetJobTitle("Polier");
    Script s;
    Server& first = aFirst ? a : b;
    Server& second = aFirst ? b : a;
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(first.Book().TakeKeptBackup(), file + ".bak");
    EXPECT_TRUE(second.Save());
    EXPECT_TRUE(s.questions.empty());
    // Both changes in the file, the cut file kept once, nothing else aside.
    const Contacts seen = SeenInFile(dir);
    ASSERT_EQ(seen.count("Mustermann, Erika"), 1u);
    ASSERT_EQ(seen.count("Weber, Jan"), 1u);
    EXPECT_EQ(seen.at("Mustermann, Erika").email, "neu@example.org");
    EXPECT_EQ(seen.at("Weber, Jan").job, "Polier");
    EXPECT_EQ(seen.at("Weber, Jan").email, "alt2@example.org");
    EXPECT_EQ(testsupport::ReadFile(file + ".bak"), cut);
    EXPECT_FALSE(fs::exists(file + ".bak.1"));
    EXPECT_EQ(second.Book().TakeKeptBackup(), "");
    EXPECT_EQ(SeenIn(second.Book()), seen);
  }
}

// The window shows the file's entries when it opens, not the program's
// copy; a deletion saved there keeps what the other program saved.
TEST_F(BookMerge, TheWindowOpensOverTheFilesEntriesAndItsSaveKeepsTheOthers) {
  ASSERT_NO_FATAL_FAILURE(WriteStart());
  Server a(dir), b(dir);
  ASSERT_NO_FATAL_FAILURE(Apply(b, {Change::MobileNumber, "Weber, Jan", "0160 9"}));
  ASSERT_NO_FATAL_FAILURE(Apply(b, {Change::Add, "Berg, Anna", "anna@example.org"}));
  ASSERT_TRUE(b.Save());
  Script s;
  s.answers = {QMessageBox::Yes};
  s.steps.push_back([&](QDialog& d) {
    CMainFormDlg& w = dynamic_cast<CMainFormDlg&>(d);
    ASSERT_EQ(w.List().GetRowCount(), 3);
    const std::string anna = Named(a.Book(), "Berg, Anna") ? Named(a.Book(), "Berg, Anna")->GetId() : "";
    ASSERT_FALSE(anna.empty());
    EXPECT_TRUE(w.List().GetRowWithId(anna));
    const std::string erika = Named(a.Book(), "Mustermann, Erika")->GetId();
    w.List().SetSelectedRow(kontakta::CTabulo::Position(w.List().GetRowWithId(erika).get()));
    w.Action(CMainFormDlg::ID_DELETE)->trigger();  // Yes
    w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger();
  });
  com::Variant result;
  ASSERT_EQ(a.object->OpenWindow(&result), S_OK);
  EXPECT_EQ(result.lVal, 1);
  const Seen janMobile{kJan.name, "Jan", kJan.email, "", "0160 9"};
  const Contacts expected = {{janMobile.name, janMobile}, {"Berg, Anna", {"Berg, Anna", "", "anna@example.org", "", ""}}};
  EXPECT_EQ(SeenInFile(dir), expected);
}

}  // namespace
