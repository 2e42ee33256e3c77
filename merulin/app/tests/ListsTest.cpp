// The document's shared services: texture and template lists, the
// address book and the condensation verdict.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <functional>

#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "corelet/CSortStringArray.h"
#include "hmqt/Runners.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"
#include "guikit/AppProfile.h"

using guikit::AppProfile;

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "SOFTWARE\\Halvemark\\MerulinListsTest";
constexpr const char* kWindow = "Merulin Lists Test";

// Records the hint of each update the document sends, so a test can check both which updates came
// and how many.
struct HintView : CVokView {
  using CVokView::CVokView;
  void OnUpdate(int hint) override { hints.push_back(hint); }
  std::vector<int> hints;
};

class Lists : public ::testing::Test {
 public:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinListsTest");
    folder = testsupport::CurrentTestDir() + "/";
    com::SetProgramFolder(folder);
    // The callback reads the fixture's folder at each call, so the host must not be used after the
    // fixture is gone.
    host.programFolder = [this] { return folder; };
  }
  void TearDown() override {
    com::SetProgramFolder("");
    // Profile entries outlive a test's documents; without the removal a texture choice or address
    // book id set in one test would steer the next.
    AppProfile().RemoveSection("TextureConfig");
    AppProfile().RemoveSection("UserSettings");
  }
  std::string folder;
  CVokDoc::Host host;
};

TEST_F(Lists, TexturesGroupsFirstThenEveryBitmap) {
  fs::create_directories(folder + "system");
  fs::copy(testsupport::SourceDir() + "/data/system/texture", folder + "system/texture", fs::copy_options::recursive);
  ASSERT_TRUE(testsupport::WriteFile(folder + "system/texture/eigene/Ziegel.BMP", "x"));
  ASSERT_TRUE(testsupport::WriteFile(folder + "mine.bmp", "x"));
  hmqt::Profile profile = AppProfile();
  // One choice names a file that exists, the other one that was never written, so a single reload
  // shows both outcomes. Both must be stored before ReloadTextures runs.
  profile.SetString("TextureConfig", "BRICK", folder + "mine.bmp");
  profile.SetString("TextureConfig", "CONCRETE", folder + "deleted.bmp");
  CVokDoc doc(host);
  HintView view(doc);
  testsupport::LogCapture log(kKey, kWindow);
  // The result is 1 here and also for the two templates below, so it is no count of files.
  EXPECT_EQ(doc.ReloadTextures(), 1);
  EXPECT_EQ(view.hints, std::vector<int>{CVokDoc::kTextures});
  // The 15 are the bitmaps below system/texture, Ziegel.BMP among them; mine.bmp lies directly in
  // the program folder and is not counted.
  EXPECT_TRUE(log.Has(6, "CVokView::ReloadTextures - found 15 files."));
  const zel::CSortStringArray& list = doc.Textures();
  // The 14 group entries come first and the 15 found files after them, so a group's index in
  // TextureGroups is also its index in the list.
  ASSERT_EQ(list.GetSize(), 14 + 15);
  const auto& groups = CVokDoc::TextureGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // A group entry holds the group's key as its text and the path of the chosen bitmap as its
    // key, the same layout as a file entry.
    EXPECT_EQ(list.GetTextAt(static_cast<long>(i)), groups[i].key);
    // Every shipped default exists at its place.
    const std::string path = list.GetKeyAt(static_cast<long>(i));
    EXPECT_TRUE(fs::exists(path)) << path;
  }
  EXPECT_EQ(list.GetKeyAt(3), folder + "mine.bmp");  // the user's choice
  // A choice naming a missing file is deleted: the default again.
  EXPECT_EQ(list.GetKeyAt(4), folder + "system/texture/4_Beton/Beton_Porenleichtbeton.bmp");
  // Reloading also writes to the profile: the entry itself is gone, not just passed over for this
  // list.
  EXPECT_FALSE(profile.GetString("TextureConfig", "CONCRETE").has_value());
  EXPECT_EQ(list.GetKeyOf("Ziegel"), folder + "system/texture/eigene/Ziegel.BMP");
  // The bitmap is present only as the path of the BRICK entry, never as an entry with its own
  // name.
  EXPECT_EQ(list.Find("mine", true), -1);  // outside the texture folder
}

TEST_F(Lists, TemplatesAreHtmFilesOnly) {
  // c.html must stay out although its extension begins with htm, and sub/B.HTM must be found
  // despite its capitals and its sub folder.
  for (const char* f : {"a.htm", "sub/B.HTM", "c.html", "d.txt"})
    ASSERT_TRUE(testsupport::WriteFile(folder + "system/template/" + f, "<html/>"));
  CVokDoc doc(host);
  HintView view(doc);
  EXPECT_EQ(doc.ReloadTemplates(), 1);
  EXPECT_EQ(view.hints, std::vector<int>{CVokDoc::kTemplates});
  const zel::CSortStringArray& list = doc.Templates();
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list.GetKeyOf("a"), folder + "system/template/a.htm");
  EXPECT_EQ(list.GetKeyOf("B"), folder + "system/template/sub/B.HTM");
  // Without the folder the list is empty.
  fs::remove_all(folder + "system/template");
  // A reload replaces the list: the two entries of the first call must not remain when nothing is
  // found.
  doc.ReloadTemplates();
  EXPECT_EQ(doc.Templates().GetSize(), 0);
}

// The order of the rules matters where several fit. Dew 0 gives 1 whatever the evaporation. Dew
// 1.2 gives 3 even with evaporation 0, though the dew also exceeds the evaporation as in rule 5.
// Equal amounts, such as 0.7 and 0.7, give 5. With more evaporation than dew, 0.3 gives 2, while
// 0.5 and 1.0 already give 4.
TEST(Verdict, FirstRuleThatHolds) {
  struct Case {
    double dew, evaporation;
    int rule;
  } cases[] = {
      {0, 0, 1},     {0, 5, 1},      {0.3, 0.5, 2}, {0.3, 0.2, 5}, {1.2, 0, 3}, {1.2, 9, 3},
      {0.7, 0.9, 4}, {0.7, 0.7, 5},  {0.7, 0.1, 5}, {1.0, 1.0, 5}, {0.5, 0.6, 4},
      {1.0, 1.5, 4}, {0.001, 0.057, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(CVokDoc::VerdictRule(c.dew, c.evaporation), c.rule) << c.dew << " " << c.evaporation;
  // A number past the last rule gives an empty text, not an error.
  EXPECT_EQ(CVokDoc::VerdictText(6), "");
  // rfind with position 0 finds the text only at the very start, so what follows the first
  // sentence may change freely.
  EXPECT_EQ(CVokDoc::VerdictText(5).rfind("Der Tauwasserausfall ist grösser als die Verdunstung.", 0), 0u);
  EXPECT_EQ(CVokDoc::VerdictText(3).rfind("Der Tauwasserausfall ist grösser als 1,0 kg/m².", 0), 0u);
  CVokDoc doc;
  testsupport::LogCapture log(kKey, kWindow);
  // Without an object to analyse the text is empty and the failure shows only in the log, so the
  // capture has to exist before the call.
  EXPECT_EQ(doc.GetAnalyseText(nullptr), "");
  EXPECT_TRUE(log.Has(3, "CVokDoc::GetAnalyseText - unexpected error."));
}

// Reads Persons and then its Count by name through IDispatch, so the test needs no header of the
// address book. A failed lookup or call gives -1, which no expected count equals.
LONG PersonCount(IDispatch* book) {
  com::Bstr member("Persons");
  LPOLESTR names[] = {member.get()};
  DISPID id = 0;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  com::Variant persons, count;
  if (FAILED(book->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) ||
      FAILED(book->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &persons, nullptr, nullptr)))
    return -1;
  com::Bstr countName("Count");
  LPOLESTR countNames[] = {countName.get()};
  if (FAILED(persons.pdispVal->GetIDsOfNames(IID_NULL, countNames, 1, 0, &id)) ||
      FAILED(persons.pdispVal->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &count, nullptr, nullptr)))
    return -1;
  // Count may arrive in another number type; converting it in place makes lVal the valid member to
  // read.
  VariantChangeType(&count, &count, 0, VT_I4);
  return count.lVal;
}

TEST_F(Lists, AddressBookKontaktaWithOneSamplePerson) {
  fs::copy_file(KONTAKTA_PATH, folder + "Kontakta.so");
  CVokApp app(folder);
  ASSERT_TRUE(app.RegisterComponent("Kontakta.so"));
  fs::create_directories(folder + "userdata/config");  // made by the catalogues' overlay at start
  CVokDoc doc(host);
  IDispatch* book = doc.GetAdressManager();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(PersonCount(book), 1);
  EXPECT_TRUE(fs::exists(folder + "userdata/config/addressbook.cfg"));
  // The file is read while the book is still open, which shows that the sample person is saved
  // during opening and not at release.
  const std::string saved = testsupport::ReadFile(folder + "userdata/config/addressbook.cfg");
  EXPECT_NE(saved.find("Mustermann"), std::string::npos);
  // The same book again: no second sample person.
  IDispatch* again = doc.GetAdressManager();
  // The document hands out the same object while it is in use, but each call gives the caller a
  // reference of its own, hence the two releases below.
  EXPECT_EQ(again, book);
  EXPECT_EQ(PersonCount(again), 1);
  again->Release();
  book->Release();
  // Postelle's id with "4C26" in capitals is no Postelle: Kontakta again,
  // opened anew (the saved sample person is read back, none added).
  AppProfile().SetString("UserSettings", "Adressbook", "24B62CD4-E885-4C26-B90B-E32C7B8FB344");
  // The setting is read at this call, not when the document was made: the same document follows
  // the changed id.
  IDispatch* other = doc.GetAdressManager();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(PersonCount(other), 1);
  other->Release();
  // Postelle itself cannot be made here: no book, a level-3 line.
  AppProfile().SetString("UserSettings", "Adressbook", "24B62CD4-E885-4c26-B90B-E32C7B8FB344");
  testsupport::LogCapture log(kKey, kWindow);
  EXPECT_EQ(doc.GetAdressManager(), nullptr);
  EXPECT_TRUE(log.Has(3, "CVokDoc::GetAdressManager - can not create the address book "
                         "24B62CD4-E885-4c26-B90B-E32C7B8FB344"));
}

// An address book that cannot be read or made is told with its file and
// the reason, and the sample person is not saved over it: the user's
// addresses stay in the file.
TEST_F(Lists, AnAddressBookThatCannotBeReadIsToldAndNotReplaced) {
  fs::copy_file(KONTAKTA_PATH, folder + "Kontakta.so");
  CVokApp app(folder);
  ASSERT_TRUE(app.RegisterComponent("Kontakta.so"));
  const std::string config = folder + "userdata/config", book = config + "/addressbook.cfg";
  // The text breaks off inside a tag, so no parser can take it for a complete document.
  const std::string damaged = "<?xml version=\"1.0\"?>\n<PERSONS>\n  <PERSON ID=\"1";
  std::vector<std::string> messages;
  hmqt::Runners runners;
  // Collects the message texts instead of showing a box, which would wait for a click and stop the
  // test run.
  runners.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    messages.push_back(text);
  };
  hmqt::ScopedRunners scoped(runners);
  const struct Row {
    const char* what;
    // Runs after userdata has been made anew, so each row starts from an empty folder and puts its
    // own obstacle there.
    std::function<void()> make;
    std::vector<std::string> said;
    std::string kept, keptText;  // a file that stays as it was
  } rows[] = {
      {"a damaged book", [&] { ASSERT_TRUE(testsupport::WriteFile(book, damaged)); },
       {"Das Adressbuch \"" + book + "\" konnte nicht geöffnet werden:\n\n", "abgeschnitten"}, book, damaged},
      {"no folder for a new book", [&] { ASSERT_TRUE(testsupport::WriteFile(folder + "userdata/config", "x")); },
       {"Das Adressbuch konnte nicht gespeichert werden:\n\"" + book + "\"\n\n"}, config, "x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The second row needs a plain file where the first left the folder config. With a file of
    // that name, no addressbook.cfg can be created below it.
    fs::remove_all(folder + "userdata");
    fs::create_directories(folder + "userdata");
    // An ASSERT inside the lambda leaves only the lambda; this wrapper ends the test as well if
    // the obstacle could not be made.
    ASSERT_NO_FATAL_FAILURE(row.make());
    messages.clear();
    // A fresh document for each row, because a document that already has its book open would not
    // try the file again.
    CVokDoc doc(host);
    IDispatch* opened = doc.GetAdressManager();
    // Even when reading or saving fails the caller gets a book object, so the failure is told by
    // the message and not by a null pointer.
    ASSERT_NE(opened, nullptr);
    // Asked again: the same book, nothing said again.
    IDispatch* again = doc.GetAdressManager();
    // Exactly one message after two calls: the second call neither repeats the attempt's message
    // nor adds another.
    ASSERT_EQ(messages.size(), 1u);
    for (const std::string& text : row.said) EXPECT_NE(messages[0].find(text), std::string::npos) << messages[0];
    // Checked after both calls and before the releases: the damaged text, or the "x" in place of
    // the folder, must still be there byte for byte.
    EXPECT_EQ(testsupport::ReadFile(row.kept), row.keptText);
    again->Release();
    opened->Release();
  }
}

}  // namespace
