// The project file: the checked-in project read and written back byte for
// byte, what a save leaves out and resets, open flags, the version test,
// failing saves and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CProject.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"
#include "Children.h"
#include "testsupport/Environment.h"
#include "testsupport/Locale.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using quadrel::CProject;
using qt::LogCapture;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Drives a project through its reading and writing calls and compares the outcome as text, as
// child counts and as log lines. The input is the checked-in file or a text built in the test; it
// goes in through Open, OpenEx or OpenFromString and is then inspected through the collections or
// through the text of a save. A file that cannot be read, or a Save that fails, still gives S_OK
// and reports FALSE through the VARIANT, so both are checked. Two tests set static or global
// hooks, which outlive the test and therefore have to be put back.
std::string DataFile() { return testsupport::SourceDir() + "/quadrel/tests/data/project.vep"; }

using qt::NewProject;

using qt::IsTrue;

using qt::Saved;

// Uses EXPECT and not ASSERT because a gtest ASSERT can only stand in a function returning void.
// After a failed open the caller therefore still gets the project, and the test goes on with
// whatever was read.
ComPtr<IZelProject> Opened(const std::string& path) {
  ComPtr<IZelProject> p = NewProject();
  Variant ok;
  EXPECT_EQ(p->Open(Bstr(path).get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok)) << path;
  return p;
}

// Reads lVal without looking at the variant's type, so it relies on get_Count filling in a LONG.
// As in Opened, a failing call is recorded but does not stop the caller.
LONG Count(IZelBuildingCollection* c) {
  Variant n;
  EXPECT_EQ(c->get_Count(&n), S_OK);
  return n.lVal;
}

// Checks both ways out: the project as a string and the project as a saved file must each equal
// the bytes that were read. An ASSERT that fails in here leaves only this function, which is
// harmless because both callers do nothing after it.
void ExpectRoundTrip() {
  const std::string original = ReadFile(DataFile());
  // Without this check an original that came back empty could let two empty results compare equal
  // and pass.
  ASSERT_FALSE(original.empty());
  ComPtr<IZelProject> p = Opened(DataFile());
  EXPECT_EQ(Saved(p.get()), original);
  const std::string file = testsupport::CurrentTestDir() + "/again.vep";
  Variant saved;
  ASSERT_EQ(p->Save(Bstr(file).get(), &saved), S_OK);
  EXPECT_TRUE(IsTrue(saved));
  EXPECT_EQ(ReadFile(file), original);
}

TEST(QuadrelProjectFile, CheckedInProjectRoundTripsByteForByte) { ExpectRoundTrip(); }

// Repeats the round trip under the German locale fixture. A number conversion that followed the
// locale would write 1.5 as 1,5, and the saved bytes would no longer match the file.
class QuadrelProjectFileGerman : public testsupport::GermanLocaleTest {};
TEST_F(QuadrelProjectFileGerman, CheckedInProjectRoundTripsByteForByte) { ExpectRoundTrip(); }

TEST(QuadrelProjectFile, VirtualBuildingsStayOutAndSavingResetsBuildingMarks) {
  ComPtr<IZelProject> p = NewProject();
  ComPtr<IZelBuilding> real, virt;
  ASSERT_EQ(p->NewBuilding(Bstr("echt").get(), &real), S_OK);
  ASSERT_EQ(p->NewBuilding(Bstr("virtuell").get(), &virt), S_OK);
  // The virtual mark is set on the implementation class, hence the cast from the interface
  // pointer. It has to be set before the save, which decides by it whether the building is
  // written.
  static_cast<quadrel::CBuilding*>(virt.get())->set_IsVirtual(true);
  // The two marks are nonzero and different, so a zero read back after the save can only come from
  // a reset. The virtual building is marked as well, to show that the reset also covers a building
  // that is not written.
  ASSERT_EQ(real->put_IsModified(Variant(LONG(2))), S_OK);
  ASSERT_EQ(virt->put_IsModified(Variant(LONG(3))), S_OK);
  const std::string text = Saved(p.get());
  EXPECT_NE(text.find("<NAME>echt</NAME>"), std::string::npos);
  // Searches for the bare name and not for a NAME element, so the virtual building may not show up
  // by name anywhere in the text.
  EXPECT_EQ(text.find("virtuell"), std::string::npos);
  for (IZelBuilding* b : {real.get(), virt.get()}) {
    Variant mark;
    ASSERT_EQ(b->get_IsModified(&mark), S_OK);
    EXPECT_EQ(mark.lVal, 0);
  }
  // Nothing here sets the project's flag directly, so it was raised by way of the buildings. The
  // save takes back the buildings' marks but not this flag.
  Variant modified;
  ASSERT_EQ(p->get_IsModified(&modified), S_OK);
  EXPECT_TRUE(IsTrue(modified));  // the project's own flag stays
}

// Opens the file into a project that already has one building and one team member. The building
// count goes from 1 to 2, while the team ends with 1 member, the one from the file, and not with
// 2.
TEST(QuadrelProjectFile, OpenAppendsBuildingsAndReplacesTheTeam) {
  ComPtr<IZelProject> p = NewProject();
  ComPtr<IZelBuilding> b;
  ASSERT_EQ(p->NewBuilding(Bstr("schon da").get(), &b), S_OK);
  ComPtr<IZelActor> old;
  ASSERT_EQ(p->NewTeamMember(Bstr("alt").get(), &old), S_OK);
  Variant ok;
  ASSERT_EQ(p->Open(Bstr(DataFile()).get(), &ok), S_OK);
  ASSERT_TRUE(IsTrue(ok));
  ComPtr<IZelBuildingCollection> buildings;
  ASSERT_EQ(p->get_Buildings(&buildings), S_OK);
  ASSERT_EQ(Count(buildings.get()), 2);
  ComPtr<IZelBuilding> first;
  ASSERT_EQ(buildings->GetAt(Variant(LONG(0)), &first), S_OK);
  // Compares pointers, not names: index 0 must still hold the very object made before the read, so
  // the buildings from the file are added behind the existing ones.
  EXPECT_EQ(first.get(), b.get());
  ComPtr<IZelProjectTeam> team;
  ASSERT_EQ(p->get_ProjectTeam(&team), S_OK);
  ComPtr<IZelActorCollection> members;
  ASSERT_EQ(team->get_TeamMembers(&members), S_OK);
  ComPtr<IZelActor> customer;
  ASSERT_EQ(members->GetWithRole(Bstr("Auftraggeber").get(), &customer), S_OK);
  ASSERT_NE(customer.get(), nullptr);
  Variant count;
  ASSERT_EQ(members->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  // The datasource info found its building among those read before.
  ComPtr<IZelDatasourceinfoCollection> infos;
  ASSERT_EQ(p->get_Datasourceinfos(&infos), S_OK);
  ComPtr<IZelDatasourceinfo> info;
  ASSERT_EQ(infos->GetAt(Variant(LONG(0)), &info), S_OK);
  ComPtr<IZelBuilding> owner;
  ASSERT_EQ(info->get_Building(&owner), S_OK);
  // Index 0 is taken by the building made before the read, so the building from the file is at
  // index 1. The info must point at that same object and not at one with equal contents.
  ComPtr<IZelBuilding> second;
  ASSERT_EQ(buildings->GetAt(Variant(LONG(1)), &second), S_OK);
  EXPECT_EQ(owner.get(), second.get());
}

// Writes a team member with a role and three attributes to a file and reads it into a second
// project, so the values compared at the end can come only from the file. The member has an empty
// name and is found by its position. The letters ß and ö take the values beyond ASCII, through
// UTF-8, BSTR and file and back.
TEST(QuadrelProjectFile, TheCustomerSurvivesSaveAndOpen) {
  ComPtr<IZelProject> p = NewProject();
  ComPtr<IZelActor> customer;
  ASSERT_EQ(p->NewTeamMember(Bstr("").get(), &customer), S_OK);
  ASSERT_EQ(customer->put_ActingRole(Bstr("Auftraggeber").get()), S_OK);
  const char* values[][2] = {{"STREET", "Ringstraße 5"}, {"POSTALCODE", "50667"}, {"CITY", "Köln"}};
  for (const auto& v : values) {
    ComPtr<IZelParameter> a;
    ASSERT_EQ(customer->NewAdditionalAttribute(Bstr(v[0]).get(), &a), S_OK);
    ASSERT_EQ(a->put_Type(Bstr("STRING").get()), S_OK);
    ASSERT_EQ(a->put_Value(Bstr(v[1]).get()), S_OK);
  }
  const std::string file = testsupport::CurrentTestDir() + "/kunde.vep";
  Variant saved;
  ASSERT_EQ(p->Save(Bstr(file).get(), &saved), S_OK);
  ASSERT_TRUE(IsTrue(saved));

  ComPtr<IZelProject> back = Opened(file);
  ComPtr<IZelProjectTeam> team;
  ASSERT_EQ(back->get_ProjectTeam(&team), S_OK);
  ComPtr<IZelActorCollection> members;
  ASSERT_EQ(team->get_TeamMembers(&members), S_OK);
  ComPtr<IZelActor> first;
  ASSERT_EQ(members->GetAt(Variant(LONG(0)), &first), S_OK);
  ASSERT_NE(first.get(), nullptr);
  ComPtr<IZelParameterCollection> attributes;
  ASSERT_EQ(first->get_AdditionalAttributes(&attributes), S_OK);
  for (const auto& v : values) {
    // GetValueByName hands the caller a BSTR, so it is freed in each turn after the comparison.
    BSTR value = nullptr;
    ASSERT_EQ(attributes->GetValueByName(Bstr(v[0]).get(), &value), S_OK);
    EXPECT_EQ(com::BstrToUtf8(value), v[1]);
    SysFreeString(value);
  }
}

// Each block uses a new project, so the building counts show what that one call read. The blocks
// go from a parameter of the wrong type, over flag 4 without and with an unknown storey id, to
// calls that succeed.
TEST(QuadrelProjectFile, OpenExFlagsAndTheirRefusals) {
  {
    ComPtr<IZelProject> p = NewProject();
    LogCapture log;
    Variant ok;
    // A string in place of the numeric flag makes the call itself fail with E_FAIL. The refusals
    // in the next two blocks differ: there the HRESULT is S_OK and only the VARIANT says FALSE.
    EXPECT_EQ(p->OpenEx(Bstr(DataFile()).get(), Variant("x"), com::Missing(), &ok), E_FAIL);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CProject::OpenEx - type of param 1 not supported"});
  }
  {
    ComPtr<IZelProject> p = NewProject();
    LogCapture log;
    Variant ok;
    // Flag 4 without a storey id is refused before reading, which is why the building count stays
    // 0. Two lines are logged; the test fixes the wording of the second and leaves that of the
    // first open.
    ASSERT_EQ(p->OpenEx(Bstr(DataFile()).get(), Variant(LONG(4)), com::Missing(), &ok), S_OK);
    EXPECT_FALSE(IsTrue(ok));
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "3 CProject::OpenEx - OPEN_PARAM_STOREYONLY requires an External StoreyID as second parameter");
    ComPtr<IZelBuildingCollection> buildings;
    ASSERT_EQ(p->get_Buildings(&buildings), S_OK);
    EXPECT_EQ(Count(buildings.get()), 0);  // nothing read
  }
  {
    ComPtr<IZelProject> p = NewProject();
    LogCapture log;
    Variant ok;
    // Whether the id exists is known only once the file has been read. The call reports FALSE, yet
    // the building from the file is already in the project, so the count is 1 and not 0. Only the
    // last log line is compared, because others may come before it.
    ASSERT_EQ(p->OpenEx(Bstr(DataFile()).get(), Variant(LONG(4)), Variant("fehlt"), &ok), S_OK);
    EXPECT_FALSE(IsTrue(ok));
    const std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "3 CProject::OpenEx - OPEN_PARAM_STOREYONLY no Storey with given ExternalId found");
    ComPtr<IZelBuildingCollection> buildings;
    ASSERT_EQ(p->get_Buildings(&buildings), S_OK);
    EXPECT_EQ(Count(buildings.get()), 1);  // what was read stays
  }
  {
    // Opens three times into one project to show that get_OpenParam gives the flags of the latest
    // call: 3 after OpenEx with 3, then 0 after plain Open, which does not keep the earlier value.
    ComPtr<IZelProject> p = NewProject();
    Variant ok, param;
    ASSERT_EQ(p->OpenEx(Bstr(DataFile()).get(), Variant(LONG(4)), Variant("B-1"), &ok), S_OK);
    EXPECT_TRUE(IsTrue(ok));
    ASSERT_EQ(p->OpenEx(Bstr(DataFile()).get(), Variant(LONG(3)), com::Missing(), &ok), S_OK);
    ASSERT_EQ(p->get_OpenParam(&param), S_OK);
    EXPECT_EQ(param.lVal, 3);
    ASSERT_EQ(p->Open(Bstr(DataFile()).get(), &ok), S_OK);
    ASSERT_EQ(p->get_OpenParam(&param), S_OK);
    EXPECT_EQ(param.lVal, 0);
  }
}

// Flag 4 reaches the building's reader, and afterwards the openings that
// bound no space leave the buildings' element lists.
TEST(QuadrelProjectFile, StoreyOnlyRemovesOpeningsWithoutSpace) {
  ComPtr<IZelProject> p = NewProject();
  ComPtr<IZelBuilding> held;
  // This building exists before the file is opened and gets its elements by hand. The checks at
  // the end look at it and not at the building from the file, so the flag and the removal also
  // have to reach buildings that were already there.
  ASSERT_EQ(p->NewBuilding(Bstr("da").get(), &held), S_OK);
  auto* building = static_cast<quadrel::CBuilding*>(held.get());
  quadrel::CRoot* opening = nullptr;
  ComPtr<IZelRoot> unbound = qt::NewRoot("Fenster", &opening);
  quadrel::CRoot* wall = nullptr;
  ComPtr<IZelRoot> bound = qt::NewRoot("Wand", &wall);
  unbound->AddRef();  // the reference a space would hold
  building->buildingElements().push_back(opening);
  building->buildingElements().push_back(wall);
  // The two hooks are static members of CBuilding, so they apply to all buildings until set back
  // to null. They must be in place before OpenEx: the first picks the elements to remove, the
  // second gives up the reference held on a removed one.
  quadrel::CBuilding::s_isOpeningWithoutSpace = [](quadrel::CRootImpl* e) { return e->get_Name().get() == "Fenster"; };
  quadrel::CBuilding::s_releaseElement = [](quadrel::CRootImpl* e) {
    // The hook receives a CRootImpl, while reference counting goes through IZelRoot, so the
    // pointer is first cast to CRoot. This Release pairs with the extra AddRef on the opening
    // above; the wall got no such reference and is not picked.
    static_cast<IZelRoot*>(dynamic_cast<quadrel::CRoot*>(e))->Release();
  };
  Variant ok;
  ASSERT_EQ(p->OpenEx(Bstr(DataFile()).get(), Variant(LONG(4)), Variant("B-1"), &ok), S_OK);
  quadrel::CBuilding::s_isOpeningWithoutSpace = nullptr;
  quadrel::CBuilding::s_releaseElement = nullptr;
  EXPECT_TRUE(IsTrue(ok));
  EXPECT_EQ(building->buildingElements().items(), std::vector<quadrel::CRootImpl*>{wall});
  EXPECT_EQ(building->openFlags(), 4);
  // The wall's ComPtr was declared after the building's and is therefore released first. Emptying
  // the list now means the building does not end with a pointer to an element that is already
  // gone.
  building->buildingElements().clear();
}

TEST(QuadrelProjectFile, FileVersionAndCompatibility) {
  const std::string dir = testsupport::CurrentTestDir();
  // Writes a tiny project whose first line is the one under test and returns its path, so the
  // cases differ in nothing but the version.
  auto file = [&](const std::string& name, const std::string& firstLine) {
    const std::string path = dir + "/" + name;
    WriteFile(path, firstLine + "\n<PROJECT>\n</PROJECT>\n");
    return path;
  };
  ComPtr<IZelProject> p = NewProject();
  // The number before the separator decides. Both 2.1 and 2-1 are compatible, and so is 2.0, so
  // the minor part does not count. 02.5 is compatible as well, so the major part is compared as a
  // number, not as text. 12.1 must not pass on its last digit, and the twenty-digit version does
  // not fit into 64 bits and must not wrap round to a match.
  const struct {
    std::string line;
    const char* version;  // null: no version found
    bool compatible;
  } cases[] = {
      {"<?xml version='1.0'?><?halvemark version=\"2.1\"?>", "2.1", true},
      {"<?xml version='1.0'?><?halvemark version=\"2-1\"?>", "2-1", true},
      {"<?xml version='1.0'?><?halvemark version=\"2.0\"?>", "2.0", true},
      {"<?xml version='1.0'?><?halvemark version=\"3.1\"?>", "3.1", false},
      {"<?xml version='1.0'?><?halvemark version=\"12.1\"?>", "12.1", false},
      {"<?xml version='1.0'?><?halvemark version=\"99999999999999999999.1\"?>", "99999999999999999999.1", false},
      {"<?xml version='1.0'?><?halvemark version=\"02.5\"?>", "02.5", true},
      {"<?xml version='1.0'?>", nullptr, false},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string path = file("v" + std::to_string(i++) + ".vep", c.line);
    LogCapture log;
    BSTR version = nullptr;
    const HRESULT h = p->GetFileVersion(Bstr(path).get(), &version);
    if (c.version) {
      EXPECT_EQ(h, S_OK) << c.line;
      EXPECT_EQ(com::BstrToUtf8(version), c.version);
    } else {
      EXPECT_EQ(h, E_FAIL);
      EXPECT_EQ(version, nullptr);
      // The lines are compared before IsCompatible runs, because that call logs under the name of
      // GetFileVersion too, as the case of the file that does not exist shows below.
      EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CProject::GetFileVersion - version pattern not found"});
    }
    // Also reached when no version was found; SysFreeString does nothing for a null pointer.
    SysFreeString(version);
    Variant compatible;
    ASSERT_EQ(p->IsCompatible(Bstr(path).get(), &compatible), S_OK);
    EXPECT_EQ(IsTrue(compatible), c.compatible) << c.line;
  }
  LogCapture log;
  BSTR version = nullptr;
  // For a file that does not exist GetFileVersion fails with E_FAIL, but IsCompatible returns S_OK
  // with FALSE. The same line is logged twice, once for each of the two calls.
  EXPECT_EQ(p->GetFileVersion(Bstr(dir + "/fehlt.vep").get(), &version), E_FAIL);
  Variant compatible;
  ASSERT_EQ(p->IsCompatible(Bstr(dir + "/fehlt.vep").get(), &compatible), S_OK);
  EXPECT_FALSE(IsTrue(compatible));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CProject::GetFileVersion - file does not exist",
                                                   "3 CProject::GetFileVersion - file does not exist"}));
  // Open reads a file of another major version.
  const std::string three = dir + "/drei.vep";
  std::string text = ReadFile(DataFile());
  // The search includes the quotes, so the five characters replaced are the quoted version and not
  // a 2.1 inside some other number. Should the data file stop containing it, find returns npos and
  // replace throws out_of_range.
  text.replace(text.find("\"2.1\""), 5, "\"3.1\"");
  WriteFile(three, text);
  ComPtr<IZelProject> q = Opened(three);
  BSTR name = nullptr;
  ASSERT_EQ(q->get_Name(&name), S_OK);
  EXPECT_EQ(com::BstrToUtf8(name), "Wohnhaus Müller & Söhne");
  SysFreeString(name);
}

// A save that fails midway answers FALSE and leaves the old file as it was.
TEST(QuadrelProjectFile, AFailedSaveKeepsTheOldFile) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string file = dir + "/projekt.vep";
  ASSERT_TRUE(WriteFile(file, "old"));
  ComPtr<IZelProject> p = Opened(DataFile());

  // Makes project writes fail until the hook is set back to -1, so both the Save and the
  // SaveToString below run under it.
  quadrel::detail::g_failProjectWriteAfter = 3;
  Variant saved;
  EXPECT_EQ(p->Save(Bstr(file).get(), &saved), S_OK);
  EXPECT_FALSE(IsTrue(saved));
  {
    LogCapture log;
    // Starts with a value that is not null, so the check for null proves that the failing call
    // cleared the output itself. Here the failure is E_FAIL with a log line, while Save reports it
    // as S_OK with FALSE.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(p->SaveToString(&text), E_FAIL);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CProject::SaveToString - error write DataString"});
  }
  quadrel::detail::g_failProjectWriteAfter = -1;
  EXPECT_EQ(ReadFile(file), "old");

  // Now the file system refuses the write and not the hook: the project does not fit into a file
  // of 512 bytes. Starting h at E_UNEXPECTED means that the S_OK below can only come from the call
  // inside the lambda.
  HRESULT h = E_UNEXPECTED;
  ASSERT_TRUE(testsupport::WithFileSizeLimit(512, [&] { h = p->Save(Bstr(file).get(), &saved); }));
  EXPECT_EQ(h, S_OK);
  EXPECT_FALSE(IsTrue(saved));
  EXPECT_EQ(ReadFile(file), "old");
  // Counts the entries of the directory; the empty braces are the end iterator. One entry means
  // that just projekt.vep is there and neither failed save left a partly written file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// Objects read get the element's ID without a new id made first; an
// element without one gives its object a new id.
TEST(QuadrelProjectFile, ElementsWithoutIdGetNewIds) {
  ComPtr<IZelProject> p = NewProject();
  Variant ok;
  // The element with an id stands between two without one, so an id that carried over to the next
  // element would show up in the third document.
  ASSERT_EQ(p->OpenFromString(Bstr("<PROJECT><DOCUMENT/><DOCUMENT ID=\"d\"/><DOCUMENT/>"
                                   "<PARAMETER/></PROJECT>").get(), &ok), S_OK);
  ASSERT_TRUE(IsTrue(ok));
  ComPtr<IZelDocumentCollection> docs;
  ASSERT_EQ(p->get_Documents(&docs), S_OK);
  std::vector<std::string> ids;
  for (LONG i = 0; i < 3; ++i) {
    ComPtr<IZelDocument> d;
    ASSERT_EQ(docs->GetAt(Variant(i), &d), S_OK);
    BSTR id = nullptr;
    ASSERT_EQ(d->get_GlobalId(&id), S_OK);
    ids.push_back(qt::TakeText(id));
  }
  EXPECT_EQ(ids[1], "d");
  // New ids differ from run to run, so only their length is checked, and below that the two are
  // not the same.
  EXPECT_EQ(ids[0].size(), 38u);
  EXPECT_EQ(ids[2].size(), 38u);
  EXPECT_NE(ids[0], ids[2]);
  ComPtr<IZelParameterCollection> parameters;
  ASSERT_EQ(p->get_ConfigParameters(&parameters), S_OK);
  ComPtr<IZelParameter> parameter;
  ASSERT_EQ(parameters->GetAt(Variant(LONG(0)), &parameter), S_OK);
  BSTR id = nullptr;
  ASSERT_EQ(parameter->get_GlobalId(&id), S_OK);
  EXPECT_EQ(qt::TakeText(id).size(), 38u);
  // The next object made outside a read has an id of its own.
  ComPtr<IZelDocument> made;
  ASSERT_EQ(p->NewDocument(Bstr("neu").get(), &made), S_OK);
  ASSERT_EQ(made->get_GlobalId(&id), S_OK);
  EXPECT_EQ(qt::TakeText(id).size(), 38u);
}

// Damaged and odd files: no crash, no leak; a document that is not
// well-formed is not opened.
TEST(QuadrelProjectFile, DamagedAndOddFiles) {
  const std::string good = ReadFile(DataFile());
  // Twenty thousand start tags of an unknown element, none of them closed. The text is not
  // well-formed and must be refused, and a reader that recursed for each level must not run out of
  // stack on it.
  std::string deep = "<PROJECT>";
  for (int i = 0; i < 20000; ++i) deep += "<X>";
  // What matters is the form of the text, not its contents: a date or number that does not parse,
  // unknown elements, a reference that finds nothing and a repeated team still open. Indexes 5 and
  // 6 are used again below, so new cases belong at the end.
  const struct {
    const char* what;
    std::string text;
    bool opened;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), false},
      {"malformed", "<PROJECT><NAME>a</NAME></PROJEKT>", false},
      {"deep", deep, false},
      {"wrong types", "<PROJECT><PROJECTPHASE ID=\"p\"><STARTDATE>gestern</STARTDATE></PROJECTPHASE>"
                      "<PROJECTTEAM><ACTOR><POSITION>erste</POSITION></ACTOR></PROJECTTEAM></PROJECT>",
       true},
      {"unknown children", "<PROJECT><FOO><BUILDING ID=\"x\"/></FOO><NAME>n</NAME></PROJECT>", true},
      {"datasource before its building",
       "<PROJECT><DATASOURCEINFO ID=\"d\" REFERENCE=\"b\"/><BUILDING ID=\"b\"/></PROJECT>", true},
      {"two teams", "<PROJECT><PROJECTTEAM ID=\"t1\"><ACTOR/></PROJECTTEAM><PROJECTTEAM ID=\"t2\"/></PROJECT>",
       true},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    ComPtr<IZelProject> p = NewProject();
    Variant ok;
    ASSERT_EQ(p->OpenFromString(Bstr(c.text).get(), &ok), S_OK) << c.what;
    EXPECT_EQ(IsTrue(ok), c.opened) << c.what;
    // The text is not needed, but Saved expects S_OK. The call thus checks that a project can
    // still be written after a read that broke off.
    Saved(p.get());
  }
  // Specific outcomes.
  ComPtr<IZelProject> p = NewProject();
  Variant ok;
  ASSERT_EQ(p->OpenFromString(Bstr(cases[5].text).get(), &ok), S_OK);
  ComPtr<IZelDatasourceinfoCollection> infos;
  ASSERT_EQ(p->get_Datasourceinfos(&infos), S_OK);
  ComPtr<IZelDatasourceinfo> info;
  ASSERT_EQ(infos->GetAt(Variant(LONG(0)), &info), S_OK);
  ComPtr<IZelBuilding> owner;
  ASSERT_EQ(info->get_Building(&owner), S_OK);
  // The reference is looked up when the info is read, and building b comes after it in the text.
  // The info is kept, without a building, and the read still succeeds.
  EXPECT_EQ(owner.get(), nullptr);
  ASSERT_EQ(p->OpenFromString(Bstr(cases[6].text).get(), &ok), S_OK);
  ComPtr<IZelProjectTeam> team;
  ASSERT_EQ(p->get_ProjectTeam(&team), S_OK);
  BSTR id = nullptr;
  ASSERT_EQ(team->get_GlobalId(&id), S_OK);
  // The later team element wins, although the first one had a member and the second is empty.
  EXPECT_EQ(com::BstrToUtf8(id), "t2");
  SysFreeString(id);
}


// A read that fails says why in one line: the file (or "the text"), line
// and column and the parser's message; a file that cannot be opened has
// no place to name.
TEST(QuadrelProjectFile, AFailedReadLogsWhereAndWhy) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string truncated = dir + "/truncated.vep";
  WriteFile(truncated, "<PROJECT>\n<NAME>a</NAME>\n<BUILDING ID=\"b\">\n");
  const std::string malformed = dir + "/malformed.vep";
  WriteFile(malformed, "<PROJECT>\n<NAME>a</NAMe>\n</PROJECT>\n");
  const std::string missing = dir + "/missing.vep";
  const std::string text = ReadFile(truncated);
  const struct {
    const char* what;
    // Wraps the entry point, so one loop covers Open, OpenEx and OpenFromString. The log line
    // begins with the name of the method that was called, and the reason behind it is the same for
    // the same text.
    std::function<HRESULT(IZelProject*, VARIANT*)> open;
    std::string line;
  } cases[] = {
      {"Open truncated", [&](IZelProject* p, VARIANT* ok) { return p->Open(Bstr(truncated).get(), ok); },
       "3 CProject::Open - cannot read " + truncated + ": line 4, column 1: no element found"},
      {"OpenEx truncated",
       [&](IZelProject* p, VARIANT* ok) {
         return p->OpenEx(Bstr(truncated).get(), Variant(LONG(0)), com::Missing(), ok);
       },
       "3 CProject::OpenEx - cannot read " + truncated + ": line 4, column 1: no element found"},
      {"OpenFromString truncated",
       [&](IZelProject* p, VARIANT* ok) { return p->OpenFromString(Bstr(text).get(), ok); },
       "3 CProject::OpenFromString - cannot read the text: line 4, column 1: no element found"},
      {"Open malformed", [&](IZelProject* p, VARIANT* ok) { return p->Open(Bstr(malformed).get(), ok); },
       "3 CProject::Open - cannot read " + malformed + ": line 2, column 10: mismatched tag"},
      {"Open missing", [&](IZelProject* p, VARIANT* ok) { return p->Open(Bstr(missing).get(), ok); },
       "3 CProject::Open - cannot read " + missing + ": missing, unreadable or not a regular file"},
  };
  // One capture serves all cases, and each expects exactly its own line, so lines() has to hand
  // out only what was logged since the call before.
  LogCapture log;
  ASSERT_TRUE(log.isOpen());
  for (const auto& c : cases) {
    ComPtr<IZelProject> p = NewProject();
    Variant ok;
    ASSERT_EQ(c.open(p.get(), &ok), S_OK) << c.what;
    EXPECT_FALSE(IsTrue(ok)) << c.what;
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << c.what;
  }
  ComPtr<IZelProject> p = NewProject();
  Variant ok;
  ASSERT_EQ(p->Open(Bstr(DataFile()).get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  EXPECT_EQ(log.lines(), std::vector<std::string>{});  // a whole file logs nothing
}

// Every nested structure of a project file has one bound: a file whose
// structure has as many levels as the bound opens, saves, reads back,
// copies (where the model copies) and is released, each of which walks the
// structure recursively; one level more fails to open with the reason in
// the log.
struct Nesting {
  const char* what;
  std::vector<std::pair<std::string, std::string>> outer;  // start line, end tag
  std::string tag;                                         // the nested element
  // Must begin with a blank, because it is appended directly behind the closing quote of the ID.
  std::string attributes;
};

// PROJECT, the outer elements, then levels nested elements; each start tag
// stands on its own line.
std::string NestedProject(const Nesting& n, int levels) {
  std::string text = "<PROJECT>\n";
  std::vector<std::string> ends{"</PROJECT>"};
  for (const auto& [start, end] : n.outer) {
    text += start + "\n";
    ends.push_back(end);
  }
  for (int level = 1; level <= levels; ++level) {
    text += "<" + n.tag + " ID=\"n" + std::to_string(level) + "\"" + n.attributes + ">\n";
    ends.push_back("</" + n.tag + ">");
  }
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) text += *it;
  return text + "\n";
}

// The log line of a file whose element of level bound + 1 is refused.
std::string TooDeepLine(const Nesting& n, const std::string& file) {
  const std::size_t line = 1 + n.outer.size() + quadrel::kMaxNesting + 1;
  return "3 CProject::Open - cannot read " + file + ": line " + std::to_string(line) + ", column 1: " + n.tag +
         " nested deeper than 256 levels";
}

using qt::Occurrences;

TEST(QuadrelProjectFile, NestedStructuresShareOneBound) {
  const Nesting nestings[] = {
      {"real estates", {}, "REALESTATE", ""},
      {"administration groups", {}, "ADMINISTRATIONGROUP", ""},
      {"channel folders", {}, "CHANNELFOLDER", ""},
      {"metering-point folders", {}, "METERINGPOINTFOLDER", ""},
      {"sub-representations",
       {{"<BUILDING ID=\"b\">", "</BUILDING>"},
        {"<GEOMETRICREPRESENTATION ID=\"g\" TYPE=\"POLYLINE\">", "</GEOMETRICREPRESENTATION>"}},
       "GEOMETRICSUBREPRESENTATION",
       " TYPE=\"POLYLINE\""},
  };
  const std::size_t bound = quadrel::kMaxNesting;
  const std::string dir = testsupport::CurrentTestDir();
  LogCapture log;
  ASSERT_TRUE(log.isOpen());
  for (const Nesting& n : nestings) {
    // The blank after the tag name keeps the count to start tags: an end tag has ">" there, and a
    // longer element name has another letter.
    const std::string start = "<" + n.tag + " ";
    {
      const std::string file = dir + "/at-bound.vep";
      WriteFile(file, NestedProject(n, quadrel::kMaxNesting));
      ComPtr<IZelProject> p = NewProject();
      Variant ok;
      ASSERT_EQ(p->Open(Bstr(file).get(), &ok), S_OK) << n.what;
      EXPECT_TRUE(IsTrue(ok)) << n.what;
      EXPECT_EQ(Occurrences(Saved(p.get()), start), bound) << n.what;
      const std::string saved = dir + "/saved.vep";
      Variant isSaved;
      ASSERT_EQ(p->Save(Bstr(saved).get(), &isSaved), S_OK) << n.what;
      EXPECT_TRUE(IsTrue(isSaved)) << n.what;
      ComPtr<IZelProject> again = Opened(saved);
      EXPECT_EQ(Occurrences(Saved(again.get()), start), bound) << n.what;
      ComPtr<IZelBuildingCollection> buildings;
      ASSERT_EQ(p->get_Buildings(&buildings), S_OK);
      // Holds only for the sub-representations, whose outer elements include a building. The copy
      // joins the same project, so its text then has 256 + 256 = 512 start tags.
      if (Count(buildings.get()) > 0) {
        ComPtr<IZelBuilding> building, copy;
        ASSERT_EQ(buildings->GetAt(Variant(LONG(0)), &building), S_OK);
        ASSERT_EQ(building->Copy(&copy), S_OK) << n.what;
        EXPECT_EQ(Occurrences(Saved(p.get()), start), 2 * bound) << n.what;
      }
      EXPECT_EQ(log.lines(), std::vector<std::string>{}) << n.what;
    }  // the projects and everything below them are released
    const std::string file = dir + "/too-deep.vep";
    // The same structure with one level more, read into a new project. The 256 levels before the
    // refused one stay in the project, which is why the count below is again the bound.
    WriteFile(file, NestedProject(n, quadrel::kMaxNesting + 1));
    ComPtr<IZelProject> p = NewProject();
    Variant ok;
    ASSERT_EQ(p->Open(Bstr(file).get(), &ok), S_OK) << n.what;
    EXPECT_FALSE(IsTrue(ok)) << n.what;
    EXPECT_EQ(log.lines(), std::vector<std::string>{TooDeepLine(n, file)}) << n.what;
    // What was read until then is whole and can be saved.
    EXPECT_EQ(Occurrences(Saved(p.get()), start), bound) << n.what;
  }
}

// Ten thousand nested real estates: the file is refused at the bound
// instead of being read whole, and what stays in the project is saved and
// released.
TEST(QuadrelProjectFile, TenThousandNestedRealEstatesAreRefused) {
  const Nesting estates{"real estates", {}, "REALESTATE", ""};
  const std::string file = testsupport::CurrentTestDir() + "/deep.vep";
  WriteFile(file, NestedProject(estates, 10000));
  LogCapture log;
  ASSERT_TRUE(log.isOpen());
  ComPtr<IZelProject> p = NewProject();
  Variant ok;
  ASSERT_EQ(p->Open(Bstr(file).get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(log.lines(), std::vector<std::string>{TooDeepLine(estates, file)});
  Variant saved;
  ASSERT_EQ(p->Save(Bstr(testsupport::CurrentTestDir() + "/saved.vep").get(), &saved), S_OK);
  EXPECT_TRUE(IsTrue(saved));
}

}  // namespace
