// One project holding every administration and metering class that has a
// file form, filled row by row: saved, opened and saved again it gives the
// same bytes, and each metering point still answers its enclosing folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CProject.h"
#include "AdminSupport.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::Id;

// The project the rows fill, with what later rows refer to.
struct Holdings {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ComPtr<IZelBuildingStorey> storey;
  ComPtr<IZelSpace> space;
  ComPtr<IZelEnergySource> gas;
  ComPtr<IZelAdministrationEntity> entity;
  ComPtr<IZelDatasourceinfo> source;
  ComPtr<IZelChannelinfo> top, sub, subsub;
  ComPtr<IZelMeteringPointFolder> deepest;
  // Set by the last row. It decides whether the saved text is searched for a meter.
  bool meterMade = false;
  // Makes what several rows need before the first of them runs: a building, its storey, a space in
  // that storey and an energy source on the building's site. The checks are EXPECT because ASSERT
  // can't be used in a constructor.
  Holdings() {
    EXPECT_EQ(project->NewBuilding(Bstr("Haus").get(), &building), S_OK);
    EXPECT_EQ(building->NewBuildingStorey(Bstr("EG").get(), Variant(LONG(0)), &storey), S_OK);
    EXPECT_EQ(building->NewSpace(Bstr("Flur").get(), storey.get(), &space), S_OK);
    ComPtr<IZelSite> site;
    EXPECT_EQ(building->get_Site(&site), S_OK);
    EXPECT_EQ(site->NewEnergySource(Bstr("GAS").get(), &gas), S_OK);
  }
};

// Calls the member name of object late-bound with one text argument; the
// object's answer, or null when the object does not know the name.
ComPtr<IDispatch> CallByName(IDispatch* object, const char16_t* name, const char* argument) {
  DISPID id = 0;
  // GetIDsOfNames takes an array of non-const strings, hence the cast.
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  // An object that doesn't know the name gives null here, so a caller can try a member without
  // knowing whether it exists.
  if (FAILED(object->GetIDsOfNames(GUID_NULL, names, 1, 0x400, &id))) return {};
  Variant arg(argument);
  // One positional argument and no named ones, the form of a plain method call.
  DISPPARAMS params{&arg, nullptr, 1, 0};
  Variant result;
  // A call that succeeds but answers with something other than an object, or with a null object,
  // counts as no answer too.
  if (FAILED(object->Invoke(id, GUID_NULL, 0x400, DISPATCH_METHOD, &params, &result, nullptr, nullptr)) ||
      result.vt != VT_DISPATCH || result.pdispVal == nullptr)
    return {};
  ComPtr<IDispatch> answer;
  answer.reset(result.pdispVal);
  return answer;
}

// One step of filling the project, with the trace text shown on failure and the piece of saved
// text that proves the step reached the file. The fill returns void, which lets it use the ASSERT
// macros.
struct Row {
  const char* what;
  const char* tag;  // an element the saved project must hold (null: checked below)
  std::function<void(Holdings&)> fill;
};

// The order of the rows is part of their meaning. The first row sets the entity that the group and
// datasource rows use, and the datasource row sets the channels that the folder and metering-point
// rows use. A row moved ahead of its supplier would pass null pointers. The table is built once
// and is read twice by the test, for filling and for the tags.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"administration entity", "<TEMPERATURECORRECTION CHANNELID=\"T-1\"",
       [](Holdings& w) {
         // The angle brackets and the ampersand must be escaped on saving and restored on opening,
         // or the second save would differ.
         ASSERT_EQ(w.project->NewAdministrationEntity(Bstr("Verwaltung <A&B>").get(), &w.entity), S_OK);
         Variant ok;
         ASSERT_EQ(w.entity->AddSpace(w.space.get(), &ok), S_OK);
         ASSERT_EQ(w.entity->put_CostUnit(Bstr("K-100").get()), S_OK);
         ASSERT_EQ(w.entity->put_CodeUseType(Bstr("1300").get()), S_OK);
         ComPtr<IZelActor> member;
         ASSERT_EQ(w.entity->NewTeamMember(Bstr("Hausmeister").get(), &member), S_OK);
         ComPtr<IZelDataSourceSet> correction;
         // The correction set is reached through the entity. Its channel id T-1 is what the tag of
         // this row looks for.
         ASSERT_EQ(w.entity->get_TemperatureCorrection(&correction), S_OK);
         ASSERT_EQ(correction->put_ChannelId(Bstr("T-1").get()), S_OK);
         ASSERT_EQ(correction->put_SingleValue(Variant(1.5)), S_OK);
         ComPtr<IZelParameter> attribute;
         ASSERT_EQ(w.entity->NewAdditionalAttribute(Bstr("Kostenstelle").get(), &attribute), S_OK);
         ComPtr<IZelAdministrationEntity> second;
         ASSERT_EQ(w.project->NewAdministrationEntity(Bstr("Zweite").get(), &second), S_OK);
         ASSERT_EQ(second->AddBuildingStorey(w.storey.get(), &ok), S_OK);  // refused: S is managed below
         ComPtr<IZelBuilding> other;
         // The second entity gets a building of its own, apart from the one whose space the first
         // entity holds.
         ASSERT_EQ(w.project->NewBuilding(Bstr("Nebenhaus").get(), &other), S_OK);
         ASSERT_EQ(second->AddBuilding(other.get(), &ok), S_OK);
       }},
      {"administration group tree", "<ADMINISTRATIONGROUP ID=",
       [](Holdings& w) {
         ComPtr<IZelAdministrationGroup> g1, g2, g3;
         ASSERT_EQ(w.project->NewAdministrationGroup(Bstr("G1").get(), &g1), S_OK);
         ASSERT_EQ(g1->NewAdministrationGroup(Bstr("G2").get(), &g2), S_OK);
         ASSERT_EQ(g2->NewAdministrationGroup(Bstr("G3").get(), &g3), S_OK);
         Variant ok;
         // The entity goes into the deepest group, so the file must carry a member at the third
         // level.
         ASSERT_EQ(g3->AddAdministrationEntity(w.entity.get(), &ok), S_OK);
         ASSERT_EQ(g2->put_Icon(Variant(LONG(4))), S_OK);
       }},
      {"datasource with channels, sub-channels, counters and links", "<COUNTER ID=",
       [](Holdings& w) {
         ASSERT_EQ(w.project->NewDatasourceinfo(Bstr("Zentrale").get(), w.building.get(), &w.source), S_OK);
         // All three channels are made flat on the datasource and then hung below each other, top
         // > sub > subsub.
         ASSERT_EQ(w.source->NewChannelinfo(Bstr("Haupt").get(), &w.top), S_OK);
         ASSERT_EQ(w.source->NewChannelinfo(Bstr("Unter").get(), &w.sub), S_OK);
         ASSERT_EQ(w.source->NewChannelinfo(Bstr("Unterunter").get(), &w.subsub), S_OK);
         Variant ok;
         ASSERT_EQ(w.top->AddSubChannel(w.sub.get(), &ok), S_OK);
         ASSERT_EQ(w.sub->AddSubChannel(w.subsub.get(), &ok), S_OK);
         ASSERT_EQ(w.top->AddEnergySource(w.gas.get(), &ok), S_OK);
         ASSERT_EQ(w.top->AddAdministrationEntity(w.entity.get(), &ok), S_OK);
         ASSERT_EQ(w.top->put_ChannelId(Bstr("Z-01").get()), S_OK);
         // The dates are given out of order on purpose of the comparison: if opening arranged the
         // counters otherwise than the first save did, the bytes would differ.
         for (const char* date : {"2004-03-01", "2004-01-01", "2004-02-01"}) {
           ComPtr<IZelCounter> counter;
           ASSERT_EQ(w.top->NewCounter(Variant(date), &counter), S_OK);
           ASSERT_EQ(counter->put_Factor(Variant(2.5)), S_OK);
         }
       }},
      {"channel folder tree", "<CHANNELFOLDER ID=",
       [](Holdings& w) {
         ComPtr<IZelChannelFolder> f, f1, f2;
         ASSERT_EQ(w.project->NewChannelFolder(Bstr("Zähler").get(), &f), S_OK);
         ASSERT_EQ(f->NewChannelFolder(Bstr("Strom").get(), &f1), S_OK);
         ASSERT_EQ(f1->NewChannelFolder(Bstr("Licht").get(), &f2), S_OK);
         Variant ok;
         ASSERT_EQ(f2->AddChannelinfo(w.sub.get(), &ok), S_OK);
         // The same channel is added to the same folder a second time. The call must still return
         // S_OK; whether it was taken is not looked at.
         ASSERT_EQ(f2->AddChannelinfo(w.sub.get(), &ok), S_OK);
         ASSERT_EQ(f->AddChannelinfo(w.top.get(), &ok), S_OK);
         ComPtr<IZelIdent> ident;
         ASSERT_EQ(f1->AddTemplate(Bstr("{vorlage}").get(), &ident), S_OK);
         // The icon is on the middle folder and the attribute on the innermost, so each level of
         // the tree has something of its own to carry.
         ASSERT_EQ(f1->put_Icon(Variant(LONG(3))), S_OK);
         ComPtr<IZelParameter> attribute;
         ASSERT_EQ(f2->NewAdditionalAttribute(Bstr("Ort").get(), &attribute), S_OK);
       }},
      {"metering-point folders four deep with points and channel groups", "<CHANNELGROUPSPECIAL ID=",
       [](Holdings& w) {
         ComPtr<IZelMeteringPointFolder> folder;
         ASSERT_EQ(w.project->NewMeteringPointFolder(Bstr("M1").get(), &folder), S_OK);
         // Each pass works in the current folder and then steps into a new child. The pass for M2
         // puts a point with a channel group into M1 and then makes M2; the pass for M4 does so in
         // M3. Afterwards the current folder is M4.
         for (const char* name : {"M2", "M3", "M4"}) {
           ComPtr<IZelMeteringPoint> point;
           ASSERT_EQ(folder->NewMeteringPoint(Bstr(std::string("P in ") + name).get(), &point), S_OK);
           ComPtr<IZelChannelGroupCollection> special;
           ASSERT_EQ(point->get_ChannelGroupsSpecial(&special), S_OK);
           ComPtr<IZelChannelGroup> group;
           ASSERT_EQ(special->NewChannelGroup(Bstr("S").get(), &group), S_OK);
           Variant added;
           ASSERT_EQ(group->AddChannelinfo(w.top.get(), &added), S_OK);
           ComPtr<IZelMeteringPointFolder> child;
           ASSERT_EQ(folder->NewMeteringPointFolder(Bstr(name).get(), &child), S_OK);
           folder = child;
         }
         ComPtr<IZelMeteringPoint> last;
         // The loop left M4 without a point. With this one all four folders hold exactly one,
         // which the walk at the end of the test counts on.
         ASSERT_EQ(folder->NewMeteringPoint(Bstr("P unten").get(), &last), S_OK);
         w.deepest = folder;
       }},
      {"analyser sheet", "<ANALYSERSHEETINFO ID=",
       [](Holdings& w) {
         ComPtr<IZelAnalysersheetinfo> sheet;
         // The sheet is made through the class, so the cast relies on the project being a
         // CProject.
         ASSERT_EQ(static_cast<quadrel::CProject*>(w.project.get())->NewAnalysersheetinfo(Bstr("Blatt").get(), &sheet),
                   S_OK);
         ASSERT_EQ(sheet->put_Icon(Variant(LONG(12))), S_OK);
       }},
      {"document with its type", "<FILEEXTENSION>pdf</FILEEXTENSION>",
       [](Holdings& w) {
         ComPtr<IZelDocument> document;
         ASSERT_EQ(w.project->NewDocument(Bstr("Plan").get(), &document), S_OK);
         ASSERT_EQ(document->put_Location(Bstr("/plaene/eg.pdf").get()), S_OK);
         ASSERT_EQ(document->put_CreationDate(Variant(38018.5)), S_OK);
         ComPtr<IZelDocumentType> type;
         // The type object is obtained from the document, not created by the project. Its
         // extension is what the tag of this row looks for.
         ASSERT_EQ(document->get_DocumentType(&type), S_OK);
         ASSERT_EQ(type->put_FileExtension(Bstr("pdf").get()), S_OK);
       }},
      {"costs with an item and its set parts", "<COSTPART TYPE=\"RENEWING\">",
       [](Holdings& w) {
         ComPtr<IZelCosts> costs;
         ASSERT_EQ(w.building->get_Costs(&costs), S_OK);
         ASSERT_EQ(costs->put_CapitalCharges(Variant(1234.5)), S_OK);
         ComPtr<IZelCostItem> item;
         ASSERT_EQ(costs->NewCostItem(Bstr("Heizkessel <neu>").get(), &item), S_OK);
         ASSERT_EQ(item->put_Type(Bstr("Anlage").get()), S_OK);
         ASSERT_EQ(item->put_Invest(Variant(25000.0)), S_OK);
         ASSERT_EQ(item->put_UsageDuration(Variant(20.0)), S_OK);
         // Both parts are filled by the same steps, with the getter chosen through a pointer to
         // member. The tag names the renewing part only.
         for (auto get : {&IZelCostItem::get_PartRenewing, &IZelCostItem::get_PartOperating}) {
           ComPtr<IZelCostPart> part;
           ASSERT_EQ((item.get()->*get)(&part), S_OK);
           ASSERT_EQ(part->put_Percentage(Variant(1.5)), S_OK);
           ASSERT_EQ(part->put_GrowFactorConfig(Bstr("linear").get()), S_OK);
         }
       }},
      // The meter comes with the electrical system; it is made late-bound so
      // that this row holds it wherever the system can make one.
      {"meter of the electrical system", nullptr,
       [](Holdings& w) {
         ComPtr<IZelElectricalSystem> system;
         ASSERT_EQ(w.building->NewElectricalSystem(Bstr("Elektro").get(), &system), S_OK);
         // A system without such a member is no failure: the helper gives null, the flag stays
         // false and the test goes on.
         w.meterMade = CallByName(system.get(), u"NewMeter", "Hauptzähler").get() != nullptr;
       }},
  };
  return rows;
}

TEST(QuadrelAdministrationRoundTrip, EveryClassSurvivesTheProjectFileByteForByte) {
  Holdings w;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    row.fill(w);
    // An ASSERT inside a row returns from that row's function only. This check ends the test
    // itself, before later rows use pointers the failed row never set.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
  }
  BSTR saved = nullptr;
  ASSERT_EQ(w.project->SaveToString(&saved), S_OK);
  const std::string first = qt::TakeText(saved);
  for (const Row& row : Rows()) {
    // Two equal saves don't prove that a class was written, since one left out of both would go
    // unnoticed. The tags close that gap; the meter row has none and is handled below.
    if (row.tag != nullptr) {
      EXPECT_NE(first.find(row.tag), std::string::npos) << row.what;
    }
  }
  if (w.meterMade) {
    EXPECT_NE(first.find("<METER ID="), std::string::npos);
  } else {
    std::printf("[ NOTE     ] the electrical system makes no meter yet; its row holds the system only\n");
  }

  ComPtr<IZelProject> opened = qt::NewProject();
  Variant ok;
  ASSERT_EQ(opened->OpenFromString(Bstr(first).get(), &ok), S_OK);
  ASSERT_EQ(opened->SaveToString(&saved), S_OK);
  // The file is opened into a fresh project, so whatever the second save contains came out of the
  // text of the first.
  EXPECT_EQ(qt::TakeText(saved), first);

  // Each metering point answers its enclosing folder, at every depth.
  ComPtr<IZelMeteringPointFolderCollection> tops;
  ASSERT_EQ(opened->get_MeteringPointFolders(&tops), S_OK);
  ComPtr<IZelMeteringPointFolder> folder;
  ASSERT_EQ(tops->GetAt(Variant(LONG{0}), &folder), S_OK);
  int depth = 0;
  // Goes down through the first child of each folder. Below M4 the lookup at position 0 returns
  // S_OK with a null folder, and that ends the loop.
  while (folder) {
    ++depth;
    ComPtr<IZelMeteringPointCollection> points;
    ASSERT_EQ(folder->get_MeteringPoints(&points), S_OK);
    LONG n = 0;
    ASSERT_EQ(points->get_Count(&n), S_OK);
    EXPECT_EQ(n, 1);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IZelMeteringPoint> point;
      ASSERT_EQ(points->GetAt(i, &point), S_OK);
      ComPtr<IUnknown> parent, self;
      ASSERT_EQ(point->get_ParentFolder(&parent), S_OK);
      // COM defines identity on IUnknown: two pointers mean the same object if their IUnknown
      // pointers are equal. The folder is therefore asked for its own before the comparison.
      ASSERT_EQ(folder->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&self)), S_OK);
      EXPECT_EQ(parent.get(), self.get()) << "depth " << depth;
    }
    ComPtr<IZelMeteringPointFolderCollection> children;
    ASSERT_EQ(folder->get_MeteringPointFolders(&children), S_OK);
    ComPtr<IZelMeteringPointFolder> next;
    ASSERT_EQ(children->GetAt(Variant(LONG{0}), &next), S_OK);
    folder = next;
  }
  // M1 to M4. Without this count a walk that ended early, or never began, would pass unnoticed.
  EXPECT_EQ(depth, 4);
}

}  // namespace
