// Channel folders: the channels they refer to (repeats allowed, removal of
// all of them, deletion of the channel everywhere), their tree moves and
// refusals, the deep lookups, the attribute sync of every depth and the
// writer's escaped references; analyser sheet entries and documents.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CProject.h"
#include "GeometrySupport.h"
#include "AdminSupport.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::Id;
using qt::IsTrue;
using qt::Lines;
using qt::LogCapture;

// Each override reduces one event to a number, so a test can compare the whole sequence, order and
// repeats included, with a plain vector. The arguments are dropped: a 5 says that a channel was
// added, not which one. The expected vectors below are written in these numbers.
class FolderSink : public qt::Recorder<_IZelChannelFolderEventsSink> {
 public:
  HRESULT OnNameChange(IZelChannelFolder*) override { return note(1); }
  HRESULT OnDescriptionChange(IZelChannelFolder*) override { return note(2); }
  HRESULT OnNewChannelFolder(IZelChannelFolder*, IZelChannelFolder*) override { return note(3); }
  HRESULT OnDeleteChannelFolder(IZelChannelFolder*, IZelChannelFolder*) override { return note(4); }
  HRESULT OnAddChannelinfo(IZelChannelFolder*, IZelChannelinfo*) override { return note(5); }
  HRESULT OnRemoveChannelinfo(IZelChannelFolder*, IZelChannelinfo*) override { return note(6); }
  HRESULT OnIconChange(IZelChannelFolder*) override { return note(7); }
  HRESULT OnParentFolderChange(IZelChannelFolder*, IZelChannelFolder*) override { return note(8); }
};

using FolderWatch = qt::Watch<FolderSink>;

// Reads lVal without looking at vt, so it relies on get_Count answering a 32-bit integer. The
// check is an EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
// function that returns one.
long CountOf(IZelChannelinfoCollection* list) {
  Variant count;
  EXPECT_EQ(list->get_Count(&count), S_OK);
  return count.lVal;
}

// Asks the folder for its list anew on each call, so a count taken after a change does not depend
// on whether an older list follows it.
long ChannelsIn(IZelChannelFolder* folder) {
  ComPtr<IZelChannelinfoCollection> list;
  EXPECT_EQ(folder->get_Channelinfos(&list), S_OK);
  return CountOf(list.get());
}

// A project with a datasource D of channels C1 and C2, top-level folders
// F and K, and F > F1 > F2 > F3.
struct Folders {
  // Declared first so that it is released last: members are destroyed in reverse order, and the
  // channels and folders let go before the project does.
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelDatasourceinfo> d;
  ComPtr<IZelChannelinfo> c1, c2;
  ComPtr<IZelChannelFolder> f, k, f1, f2, f3;
  // Each object is made by its owner, so the order of the calls is the order of the tree: F before
  // F1, F1 before F2, F2 before F3. ASSERT cannot stand in a constructor, so a failed step is
  // reported and the next one still runs.
  Folders() {
    EXPECT_EQ(project->NewVirtualDatasourceinfo(Bstr("D").get(), &d), S_OK);
    EXPECT_EQ(d->NewChannelinfo(Bstr("C1").get(), &c1), S_OK);
    EXPECT_EQ(d->NewChannelinfo(Bstr("C2").get(), &c2), S_OK);
    EXPECT_EQ(project->NewChannelFolder(Bstr("F").get(), &f), S_OK);
    EXPECT_EQ(project->NewChannelFolder(Bstr("K").get(), &k), S_OK);
    EXPECT_EQ(f->NewChannelFolder(Bstr("F1").get(), &f1), S_OK);
    EXPECT_EQ(f1->NewChannelFolder(Bstr("F2").get(), &f2), S_OK);
    EXPECT_EQ(f2->NewChannelFolder(Bstr("F3").get(), &f3), S_OK);
  }
  ComPtr<IZelChannelFolderCollection> top() {
    ComPtr<IZelChannelFolderCollection> list;
    EXPECT_EQ(project->get_ChannelFolders(&list), S_OK);
    return list;
  }
};

// Adding keeps repeats, while one removal takes out all entries of the channel and fires once for
// each. C1, C1, C2 count 3; removing C1 leaves 1 and adds two 6s after the three 5s.
TEST(QuadrelChannelFolder, AChannelAddedTwiceIsRemovedTwiceByOneRemoval) {
  Folders t;
  FolderWatch w(t.f1.get());
  Variant ok;
  ASSERT_EQ(t.f1->AddChannelinfo(t.c1.get(), &ok), S_OK);
  ASSERT_EQ(t.f1->AddChannelinfo(t.c1.get(), &ok), S_OK);
  ASSERT_EQ(t.f1->AddChannelinfo(t.c2.get(), &ok), S_OK);
  EXPECT_EQ(ChannelsIn(t.f1.get()), 3);
  ASSERT_EQ(t.f1->RemoveChannelinfo(t.c1.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  EXPECT_EQ(ChannelsIn(t.f1.get()), 1);
  EXPECT_EQ(w.sink->seen, (std::vector<int>{5, 5, 5, 6, 6}));
  // Removing a channel that is no longer there is not an error: the call still answers S_OK and
  // only the answer turns false.
  ASSERT_EQ(t.f1->RemoveChannelinfo(t.c1.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));

  // A channel of no datasource of the project cannot be added.
  ComPtr<IZelProject> other = qt::NewProject();
  ComPtr<IZelDatasourceinfo> foreignSource;
  ComPtr<IZelChannelinfo> foreign;
  ASSERT_EQ(other->NewVirtualDatasourceinfo(Bstr("X").get(), &foreignSource), S_OK);
  ASSERT_EQ(foreignSource->NewChannelinfo(Bstr("CX").get(), &foreign), S_OK);
  // The refusal is a failed HRESULT, the same one a null pointer gets, and not S_OK with a false
  // answer. A caller cannot tell the two cases apart by the code.
  EXPECT_EQ(t.f1->AddChannelinfo(foreign.get(), &ok), E_POINTER);
  EXPECT_EQ(t.f1->AddChannelinfo(nullptr, &ok), E_POINTER);
}

// The deletion goes through the datasource info and no folder is told directly. C2 sits at the top
// level, three levels below F and in a second branch; C1 beside it in F3 shows that only the
// deleted channel goes, as F3 drops from 2 to 1.
TEST(QuadrelChannelFolder, DeletingAChannelTakesItOutOfEveryFolderAtEveryDepth) {
  Folders t;
  Variant ok;
  for (IZelChannelFolder* folder : {t.f.get(), t.f3.get(), t.k.get()})
    ASSERT_EQ(folder->AddChannelinfo(t.c2.get(), &ok), S_OK);
  ASSERT_EQ(t.f3->AddChannelinfo(t.c1.get(), &ok), S_OK);
  Variant deleted;
  ASSERT_EQ(t.d->DeleteChannelinfo(t.c2.get(), &deleted), S_OK);
  EXPECT_EQ(ChannelsIn(t.f.get()), 0);
  EXPECT_EQ(ChannelsIn(t.f3.get()), 1);
  EXPECT_EQ(ChannelsIn(t.k.get()), 0);
  // Deleting the datasource takes its remaining channels out too.
  ASSERT_EQ(t.project->DeleteDatasourceinfo(t.d.get(), &deleted), S_OK);
  // The fixture still holds references to the datasource and to C1 here, so the entry goes because
  // of the deletion and not because the channel object died.
  EXPECT_EQ(ChannelsIn(t.f3.get()), 0);
}

// A refused move answers S_OK with false, logs one line and fires nothing. F under F2 would close
// the loop F > F1 > F2 > F; F under itself is the shortest loop and is refused with the same line.
TEST(QuadrelChannelFolder, MovesNeverMakeAFolderItsOwnAncestor) {
  Folders t;
  FolderWatch w(t.f.get());
  Variant ok;
  LogCapture log;
  ASSERT_EQ(t.f->SetParentFolder(t.f2.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  ASSERT_EQ(t.f->SetParentFolder(t.f.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(Lines(log), (std::vector<std::string>{"4 CChannelFolder::SetParentFolder - moving to child not allowed",
                                                  "4 CChannelFolder::SetParentFolder - moving to child not allowed"}));
  EXPECT_TRUE(w.sink->seen.empty());

  // Under a folder of another branch, then back to the top level (once).
  ASSERT_EQ(t.f->SetParentFolder(t.k.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  Variant count;
  // Moving F under K takes it out of the top-level list, which held F and K and now holds K alone.
  ASSERT_EQ(t.top()->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  ComPtr<IUnknown> parent, kUnknown;
  ASSERT_EQ(t.f->get_ParentFolder(&parent), S_OK);
  // get_ParentFolder answers an IUnknown, so K is asked for its IUnknown as well. COM guarantees
  // equal pointers for one object only for IUnknown; comparing with the folder interface pointer
  // would prove nothing.
  ASSERT_EQ(t.k->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&kUnknown)), S_OK);
  EXPECT_EQ(parent.get(), kUnknown.get());
  // A null parent means the top level. The second call must not enter F again, so the count is 2
  // (K and F) and not 3.
  ASSERT_EQ(t.f->SetParentFolder(nullptr, &ok), S_OK);
  ASSERT_EQ(t.f->SetParentFolder(nullptr, &ok), S_OK);
  ASSERT_EQ(t.top()->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 2);
  // Three accepted moves give three 8s. The repeated move to the top level fires too although F
  // was already there; the two refused moves add nothing.
  EXPECT_EQ(w.sink->seen, (std::vector<int>{8, 8, 8}));

  // A folder of no project is in no tree.
  ComPtr<IZelChannelFolder> alone;
  // CreateInstance makes the folder without a project. Both calls then answer S_OK with false,
  // unlike the foreign channel above, which gets E_POINTER.
  ASSERT_EQ(quadrel::CChannelFolder::CreateInstance(&alone), S_OK);
  ASSERT_EQ(alone->SetParentFolder(t.k.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  ASSERT_EQ(alone->AddChannelinfo(t.c1.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
}

TEST(QuadrelChannelFolder, DeepLookupsAndDeletionOfDirectChildren) {
  Folders t;
  // Two folders share the external id so that the search order shows. F2 lies two levels below F
  // and K is at the top; a search level by level would answer K, while going down each branch
  // first answers F2.
  ASSERT_EQ(t.f2->put_ExternalId(Bstr("X").get()), S_OK);
  ASSERT_EQ(t.k->put_ExternalId(Bstr("X").get()), S_OK);
  ComPtr<IZelChannelFolder> found;
  ASSERT_EQ(t.top()->GetDeepWithExternalId(Bstr("X").get(), &found), S_OK);
  EXPECT_EQ(Id(found.get()), Id(t.f2.get()));  // the grandchild before the later top-level folder
  ASSERT_EQ(t.top()->GetDeepWithGlobalId(Bstr(Id(t.f3.get())).get(), &found), S_OK);
  EXPECT_EQ(Id(found.get()), Id(t.f3.get()));
  // The lookup that is not deep sees only the list's own members, and F3 is not one of them. A
  // miss is S_OK with a null pointer; the F3 found just before must not remain in the variable.
  ASSERT_EQ(t.top()->GetWithGlobalId(Bstr(Id(t.f3.get())).get(), &found), S_OK);
  EXPECT_EQ(found.get(), nullptr);

  Variant deleted;
  // F2 is a grandchild of F, and a folder deletes only its direct children. The same folder is
  // accepted below when its parent F1 is asked.
  EXPECT_EQ(t.f->DeleteChannelFolder(t.f2.get(), &deleted), E_INVALIDARG);
  EXPECT_EQ(t.f->DeleteChannelFolder(nullptr, &deleted), E_POINTER);
  // The watch sits on F1 because the event comes from the parent that deletes, not from the
  // deleted folder.
  FolderWatch w(t.f1.get());
  ASSERT_EQ(t.f1->DeleteChannelFolder(t.f2.get(), &deleted), S_OK);
  EXPECT_TRUE(IsTrue(deleted));
  EXPECT_EQ(w.sink->seen, std::vector<int>{4});
}

// A configuration is made for a class name and reaches folders that already exist through the sync
// call. F, K and F3 stand for the top level and the deepest one.
TEST(QuadrelChannelFolder, AttributeConfigurationsReachFoldersAtEveryDepth) {
  Folders t;
  ComPtr<IZelParameter> config;
  ASSERT_EQ(t.project->NewAdditionalAttributeConfig(Bstr("ZelChannelFolder").get(), Bstr("Zone").get(), &config),
            S_OK);
  Variant ok;
  ASSERT_EQ(t.project->SyncAdditionalAttributeConfigs(Bstr("ZelChannelFolder").get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  for (IZelChannelFolder* folder : {t.f.get(), t.f3.get(), t.k.get()}) {
    ComPtr<IZelParameterCollection> attributes;
    ASSERT_EQ(folder->get_AdditionalAttributes(&attributes), S_OK);
    ComPtr<IZelParameter> made;
    ASSERT_EQ(attributes->GetFirst(Bstr("Zone").get(), &made), S_OK);
    EXPECT_NE(made.get(), nullptr);
  }
  // A new child folder gets the configured attribute at once.
  ComPtr<IZelChannelFolder> fresh;
  // F4 is made after the sync and no second sync follows, so its attribute comes from its
  // creation. The count of exactly 1 also rules out a double entry.
  ASSERT_EQ(t.f3->NewChannelFolder(Bstr("F4").get(), &fresh), S_OK);
  ComPtr<IZelParameterCollection> attributes;
  ASSERT_EQ(fresh->get_AdditionalAttributes(&attributes), S_OK);
  Variant count;
  ASSERT_EQ(attributes->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
}

TEST(QuadrelChannelFolder, ReferencesAreEscapedAndAFailedLineEndsTheWriter) {
  Folders t;
  // The id is set through the implementation class, to a text with all four characters that the
  // writer must replace. The cast holds only because the object behind the interface is of that
  // class.
  static_cast<quadrel::CChannelinfo*>(t.c1.get())->set_GlobalId("a\"<b>&");
  Variant ok;
  ASSERT_EQ(t.f3->AddChannelinfo(t.c1.get(), &ok), S_OK);
  auto* folder = static_cast<quadrel::CChannelFolder*>(t.f3.get());
  const std::string written = qt::Written(*folder, "CHANNELFOLDER");
  // The whole line is searched for, tab and newline included, so the layout is fixed along with
  // the escapes. An unescaped quote would end the attribute after the first letter.
  EXPECT_NE(written.find("\t<CHANNELINFO REFERENCE=\"a&quot;&lt;b&gt;&amp;\"></CHANNELINFO>\n"), std::string::npos)
      << written;
  // A stream that fails at once: false, no end tag.
  std::ostringstream broken;
  // The bad bit is set before the first write, so even the start tag fails and the false result
  // has to come back through streamElement.
  broken.setstate(std::ios::badbit);
  EXPECT_FALSE(folder->streamElement(broken, "CHANNELFOLDER", 0));

  // A reference that names no channel is dropped when read.
  auto* k = static_cast<quadrel::CChannelFolder*>(t.k.get());
  // K is empty before. Of the two references only the one to C2 resolves, so the count is 1, and
  // the unknown one does not make the read fail.
  ASSERT_TRUE(qt::ReadInto(k, "<CHANNELINFO REFERENCE=\"{fehlt}\"></CHANNELINFO><CHANNELINFO REFERENCE=\"" +
                                  Id(t.c2.get()) + "\"></CHANNELINFO>"));
  EXPECT_EQ(ChannelsIn(t.k.get()), 1);
}

TEST(QuadrelChannelFolder, IconMarksThenFiresNameFiresOnly) {
  Folders t;
  FolderWatch w(t.k.get());
  // Building the fixture may have marked the project, so the flag is cleared first; what is read
  // later then comes from the steps below.
  ASSERT_EQ(t.project->put_IsModified(Variant(LONG(0))), S_OK);
  ASSERT_EQ(t.k->put_Name(Bstr("K2").get()), S_OK);
  Variant modified;
  ASSERT_EQ(t.project->get_IsModified(&modified), S_OK);
  EXPECT_FALSE(IsTrue(modified));
  ASSERT_EQ(t.k->put_Icon(Variant("7")), S_OK);
  // The text "7" was stored as the number 7, so this call brings the same value and fires nothing.
  // The 7 in the expected vector is the number of the icon event, not the icon.
  ASSERT_EQ(t.k->put_Icon(Variant(LONG(7))), S_OK);
  ASSERT_EQ(t.project->get_IsModified(&modified), S_OK);
  EXPECT_TRUE(IsTrue(modified));
  // Text that is no number is refused and the stored 7 stays, as the checks below show.
  EXPECT_EQ(t.k->put_Icon(Variant("sieben")), DISP_E_TYPEMISMATCH);
  Variant icon;
  ASSERT_EQ(t.k->get_Icon(&icon), S_OK);
  EXPECT_EQ(icon.vt, VT_I4);
  EXPECT_EQ(icon.lVal, 7);
  EXPECT_EQ(w.sink->seen, (std::vector<int>{1, 7}));
}

// ------------------------------------------------------------ analyser sheets
TEST(QuadrelAnalysersheetinfo, NameMarksIconStoresOnlyAndTheEntryStaysWithItsBuilding) {
  ComPtr<IZelProject> project = qt::NewProject();
  auto* p = static_cast<quadrel::CProject*>(project.get());
  ComPtr<IZelAnalysersheetinfo> sheet;
  ASSERT_EQ(p->NewAnalysersheetinfo(Bstr("Blatt").get(), &sheet), S_OK);
  ASSERT_EQ(project->put_IsModified(Variant(LONG(0))), S_OK);
  // The text is converted to a number and stored, but the project stays unmarked, unlike after the
  // icon change of a folder.
  ASSERT_EQ(sheet->put_Icon(Variant("12")), S_OK);
  Variant value;
  ASSERT_EQ(project->get_IsModified(&value), S_OK);
  EXPECT_FALSE(IsTrue(value));
  ASSERT_EQ(sheet->get_Icon(&value), S_OK);
  EXPECT_EQ(value.lVal, 12);
  EXPECT_NE(sheet->put_Icon(Variant("zwölf")), S_OK);
  ASSERT_EQ(sheet->get_Icon(&value), S_OK);
  EXPECT_EQ(value.lVal, 12);
  // Putting the name the sheet already has leaves the project unmarked; the new description
  // further down marks it.
  ASSERT_EQ(sheet->put_Name(Bstr("Blatt").get()), S_OK);
  ASSERT_EQ(project->get_IsModified(&value), S_OK);
  EXPECT_FALSE(IsTrue(value));
  ASSERT_EQ(sheet->put_Description(Bstr("Wärme").get()), S_OK);
  ASSERT_EQ(project->get_IsModified(&value), S_OK);
  EXPECT_TRUE(IsTrue(value));
  auto* impl = static_cast<quadrel::CAnalysersheetinfo*>(sheet.get());
  // The written text is kept so that a change of any written value by reconnectBuilding would
  // show. With two null arguments it answers true and the text stays the same.
  const std::string before = qt::Written(*impl, "ANALYSERSHEETINFO");
  EXPECT_TRUE(impl->reconnectBuilding(nullptr, nullptr));
  EXPECT_EQ(qt::Written(*impl, "ANALYSERSHEETINFO"), before);
  EXPECT_NE(before.find("\t<ICON>12</ICON>\n\t<NAME>Blatt</NAME>"), std::string::npos) << before;

  ComPtr<IZelAnalysersheetinfo> alone;
  // A sheet made without a project has none to hand out, which is E_POINTER, but it must still
  // take a name.
  ASSERT_EQ(quadrel::CAnalysersheetinfo::CreateInstance(&alone), S_OK);
  ComPtr<IZelProject> none;
  EXPECT_EQ(alone->get_Project(&none), E_POINTER);
  ASSERT_EQ(alone->put_Name(Bstr("ohne").get()), S_OK);
}

// ------------------------------------------------------------ documents
TEST(QuadrelDocument, CreationDateTakesADateAndAnswersTheSameNumber) {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelDocument> document;
  ASSERT_EQ(project->NewDocument(Bstr("Plan").get(), &document), S_OK);
  VARIANT date;
  VariantInit(&date);
  date.vt = VT_DATE;
  // A VT_DATE counts days from 30 December 1899, with the time of day as the fraction: 38018.25 is
  // 1 February 2004, 06:00. The quarter is exact in binary, so the comparison below can be exact.
  date.date = 38018.25;
  ASSERT_EQ(document->put_CreationDate(date), S_OK);
  Variant back;
  ASSERT_EQ(document->get_CreationDate(&back), S_OK);
  // The value goes in as VT_DATE and comes back as VT_R8 with the same number; a caller who wants
  // a date must set the type again.
  EXPECT_EQ(back.vt, VT_R8);
  EXPECT_EQ(back.dblVal, 38018.25);
  // Text that is no date is refused and the former date stays.
  EXPECT_NE(document->put_CreationDate(Variant("kein Datum")), S_OK);
  ASSERT_EQ(document->get_CreationDate(&back), S_OK);
  EXPECT_EQ(back.dblVal, 38018.25);
  ASSERT_EQ(document->put_Location(Bstr("/plaene/a.pdf").get()), S_OK);
  ComPtr<IZelProject> owner;
  ASSERT_EQ(document->get_Project(&owner), S_OK);
  EXPECT_EQ(owner.get(), project.get());
  ComPtr<IZelDocument> alone;
  ASSERT_EQ(quadrel::CZelDocument::CreateInstance(&alone), S_OK);
  // As with the sheets, a document without a project answers E_POINTER.
  EXPECT_EQ(alone->get_Project(&owner), E_POINTER);
}

}  // namespace
