// The structure master data over the shipped German catalogue: the grid's
// rows, the search, copying, moving a structure to another group, and OK
// with only check boxes changed.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "CatalogueTestSupport.h"
#include "layers/CConfigWallstructureDlg.h"
#include "layers/CWallStructureConfigDlg.h"
#include "layers/StructureCheck.h"

using guikit::CTreeListNode;

namespace {

using layerstest::Click;

// Tests add their own structures first and construct the dialog afterwards, so the grid is built
// from a catalogue that already holds them.
class StructureList : public layerstest::WithCatalogue {
 protected:
  // A user structure in a group (made when missing) of the type.
  com::ComPtr<IZelWallStructure> AddStructure(const char* name, const char* group, const char* type,
                                              double u = 0.0, const char* report = "") {
    com::ComPtr<IZelWallStructureGroupCollection> groups;
    EXPECT_EQ(Structures()->get_WallStructureGroups(&groups), S_OK);
    com::ComPtr<IZelWallStructureGroup> g;
    // The type counts only when the group is made here. A later call with the same group name
    // reuses the group as it stands and ignores its type argument.
    if (merulin::IndexOf(groups.get(), group) >= 0) {
      groups->GetWithName(com::Bstr(group), &g);
    } else {
      EXPECT_EQ(groups->NewItem(com::Bstr(group), &g), S_OK);
      g->put_Type(com::Bstr(type));
      g->put_Default(com::Variant(false));
    }
    com::ComPtr<IZelWallStructure> s;
    EXPECT_EQ(Structures()->NewItem(com::Bstr(name), &s), S_OK);
    s->put_WallStructureGroup(g.get());
    // The flag tells a user structure from a shipped one; the count of shipped structures in the
    // last test skips whatever has it false.
    s->put_Default(com::Variant(false));
    // Stored as given, without any layer to back it, so a test can tell a stored U-value from one
    // the grid works out.
    s->put_UValue(com::Variant(u));
    s->put_ReportText(com::Bstr(report));
    return s;
  }
  // Uses show() and not exec(), so control returns to the test while the dialog stays open. The
  // second pass gives events queued during the first a chance to arrive before the grid is read.
  static void Open(CConfigWallstructureDlg& dlg) {
    dlg.show();
    QApplication::processEvents();
    QApplication::processEvents();
  }
  // Asks the catalogue itself and not the grid; a negative result means the group is not there.
  LONG GroupIndex(const char* name) {
    com::ComPtr<IZelWallStructureGroupCollection> groups;
    Structures()->get_WallStructureGroups(&groups);
    return merulin::IndexOf(groups.get(), name);
  }
};

// Looking is no change: structures selected and searched, the search's
// buttons pressed; Cancel closes without a question.
TEST_F(StructureList, LookingIsNoChange) {
  com::ComPtr<IZelWallStructure> own = AddStructure("Eigene Wand", "Eigene", "wall");
  com::ComPtr<IZelWallStructure> shipped;
  // The cast makes the argument a LONG, as the loop index in the last test is; a bare 0 is an int
  // that could also convert to a null pointer.
  ASSERT_EQ(Structures()->GetAt(com::Variant(static_cast<LONG>(0)), &shipped), S_OK);
  CConfigWallstructureDlg dlg(Structures().get());
  Open(dlg);
  ASSERT_TRUE(dlg.Grid()->SelectStructure(own.get()));
  ASSERT_TRUE(dlg.Grid()->SelectStructure(shipped.get()));
  dlg.findChild<QLineEdit*>("1254")->setText("wand");
  Click(dlg, "1255");
  Click(dlg, "1256");
  EXPECT_FALSE(dlg.IsModified());
  Click(dlg, "2");
  EXPECT_FALSE(AskedFor(61476));
  EXPECT_FALSE(dlg.isVisible());
}

// Covers how types map to root rows, what a structure's row shows, and which buttons each kind of
// row enables.
TEST_F(StructureList, TypeGroupAndStructureRows) {
  // The stored 0.3456 and the second report line are there to be left out: the row must show the
  // dash, 0.00 and only "Erste Zeile".
  AddStructure("Boden 1", "Böden", "floor", 0.3456, "Erste Zeile\nzweite Zeile");
  AddStructure("Wand groß", "Wände groß", "Wall");
  // A group named like a structure of another group is a group of its own.
  AddStructure("Beta", "G1", "wall");
  AddStructure("In Beta", "Beta", "wall");
  CConfigWallstructureDlg dlg(Structures().get());
  Open(dlg);
  CConfigWallstructureGrid& grid = *dlg.Grid();
  // The first three roots have German captions, while "floor" and "Wall" appear under their raw
  // type text. Case matters: "wall" belongs to "Wandaufbau", but "Wall" gets a root of its own.
  for (const char* type : {"Wandaufbau", "Deckenaufbau", "Dachaufbau", "floor", "Wall"})
    EXPECT_NE(grid.FindRoot(type), nullptr) << type;
  CTreeListNode* group = merulin::CCatalogueGrid::FindItem(grid.FindRoot("floor"), "Böden");
  ASSERT_NE(group, nullptr);
  CTreeListNode* row = merulin::CCatalogueGrid::FindItem(group, "Boden 1");
  // ASSERT and not EXPECT, because the next checks dereference the row.
  ASSERT_NE(row, nullptr);
  // A structure without layers has no U-value, whatever the catalogue
  // stored for it.
  EXPECT_EQ(row->Data()->columns, (std::vector<std::string>{"– keine Schichten", "0.00", "", "Erste Zeile"}));
  EXPECT_EQ(grid.GetItemImage(row), 3);
  CTreeListNode* beta = merulin::CCatalogueGrid::FindItem(grid.FindRoot("Wandaufbau"), "Beta");
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(beta->Data()->image, -1);
  // The child shows that the row found is the group "Beta" and not the structure of that name in
  // "G1".
  EXPECT_NE(merulin::CCatalogueGrid::FindItem(beta, "In Beta"), nullptr);
  // The type row stays ticked; a group's state goes to its structures.
  CTreeListNode* type = grid.FindRoot("floor");
  // Does what a click on the box would do: the state is changed first, then the grid is told the
  // row. OnCheckChanged has to put the 1 back.
  type->Data()->checked = 0;
  grid.OnCheckChanged(grid.FindItemRow(type));
  EXPECT_EQ(type->Data()->checked, 1);
  // A shipped structure can be copied and opened, not deleted.
  com::ComPtr<IZelWallStructure> shipped;
  Structures()->GetWithName(com::Bstr("Holzrahmenwand 16 cm, Holzfaser 6 cm"), &shipped);
  ASSERT_TRUE(grid.SelectStructure(shipped.get()));
  EXPECT_EQ(dlg.CurrentStructure(), shipped.get());
  layerstest::Screenshot(dlg, "structure-list.png");
  EXPECT_FALSE(dlg.findChild<QPushButton*>("1292")->isEnabled());
  EXPECT_TRUE(dlg.findChild<QPushButton*>("7")->isEnabled());
  // A group row gives no current structure, so button 6, which opens the editor for one, has to be
  // disabled.
  grid.SelectNode(group);
  EXPECT_EQ(dlg.CurrentStructure(), nullptr);
  EXPECT_FALSE(dlg.findChild<QPushButton*>("6")->isEnabled());
}

TEST_F(StructureList, SearchAndNext) {
  CConfigWallstructureDlg dlg(Structures().get());
  Open(dlg);
  auto* keyword = dlg.findChild<QLineEdit*>("1254");
  // Lower case on purpose: the hits begin with "Innenwand", so the search must ignore case. The
  // test counts on exactly two hits in the shipped catalogue, in this order; a further matching
  // name there would change it.
  keyword->setText("innenwand");
  dlg.OnSearch();
  ASSERT_NE(dlg.CurrentStructure(), nullptr);
  EXPECT_EQ(merulin::GetText(dlg.CurrentStructure(), &IZelWallStructure::get_Name), "Innenwand Kalksandstein 11,5 cm");
  dlg.OnNext();
  EXPECT_EQ(merulin::GetText(dlg.CurrentStructure(), &IZelWallStructure::get_Name), "Innenwand Ziegel 24 cm");
  // There is no third hit. The search does not wrap round to the first one but reports its end and
  // disables the button.
  dlg.OnNext();
  EXPECT_TRUE(AskedFor(61472));
  EXPECT_FALSE(dlg.findChild<QPushButton*>("1256")->isEnabled());
  // A keyword without any hit gives a different message from running out of hits.
  keyword->setText("nichts");
  dlg.OnSearch();
  EXPECT_TRUE(AskedFor(61471));
}

TEST_F(StructureList, CopyCancelledIsRemovedConfirmedIsListed) {
  com::ComPtr<IZelWallStructure> original = AddStructure("Außenwand 1", "Eigene Wände", "wall", 0.2);
  CConfigWallstructureDlg dlg(Structures().get());
  Open(dlg);
  ASSERT_TRUE(dlg.Grid()->SelectStructure(original.get()));
  // Captured by reference, so one runner plays both the cancelled and the confirmed editor.
  int result = QDialog::Rejected;
  std::string edited;
  runners.execDialog = [&](QDialog& d) {
    // A cast to a reference throws std::bad_cast on a mismatch, so the test fails if another
    // dialog is opened.
    auto& single = dynamic_cast<CWallStructureConfigDlg&>(d);
    com::ComPtr<IZelWallStructure> s;
    // Attach takes over the reference the getter hands out instead of adding another, which would
    // leak.
    s.Attach(single.GetWallStructure());
    edited = merulin::GetText(s.get(), &IZelWallStructure::get_Name);
    return result;
  };
  hmqt::ScopedRunners scopedDialog(runners);
  const LONG before = merulin::CountOf(Structures().get());
  Click(dlg, "7");
  EXPECT_EQ(edited, "Außenwand 1 (1)");
  // The copy already had its name while the editor was open, so Cancel has to take it out of the
  // catalogue again.
  EXPECT_EQ(merulin::CountOf(Structures().get()), before);
  result = QDialog::Accepted;
  Click(dlg, "7");
  EXPECT_EQ(merulin::CountOf(Structures().get()), before + 1);
  ASSERT_NE(dlg.CurrentStructure(), nullptr);
  // The same "(1)" as the first time: the cancelled copy has left its name free.
  EXPECT_EQ(merulin::GetText(dlg.CurrentStructure(), &IZelWallStructure::get_Name), "Außenwand 1 (1)");
}

TEST_F(StructureList, MovingTheLastStructureRemovesItsGroup) {
  // Each group holds one structure, so moving "Wand A" leaves "Alte Gruppe" empty.
  com::ComPtr<IZelWallStructure> moved = AddStructure("Wand A", "Alte Gruppe", "wall", 0.2);
  AddStructure("Wand B", "Neue Gruppe", "wall", 0.2);
  CConfigWallstructureDlg dlg(Structures().get());
  Open(dlg);
  ASSERT_TRUE(dlg.Grid()->SelectStructure(moved.get()));
  // Stands in for the user choosing another group in the editor; the structure is changed before
  // Accepted is returned, so the list sees the move when the editor closes.
  runners.execDialog = [&](QDialog&) {
    com::ComPtr<IZelWallStructureGroupCollection> groups;
    Structures()->get_WallStructureGroups(&groups);
    com::ComPtr<IZelWallStructureGroup> target;
    groups->GetWithName(com::Bstr("Neue Gruppe"), &target);
    moved->put_WallStructureGroup(target.get());
    return QDialog::Accepted;
  };
  hmqt::ScopedRunners scopedDialog(runners);
  Click(dlg, "6");
  // Looked up only after the click, so that no node from before the move is used.
  CTreeListNode* walls = dlg.Grid()->FindRoot("Wandaufbau");
  EXPECT_EQ(merulin::CCatalogueGrid::FindItem(walls, "Alte Gruppe"), nullptr);
  EXPECT_NE(merulin::CCatalogueGrid::FindItem(merulin::CCatalogueGrid::FindItem(walls, "Neue Gruppe"), "Wand A"),
            nullptr);
  // The emptied group must be gone from the catalogue too, not just from the grid.
  EXPECT_LT(GroupIndex("Alte Gruppe"), 0);
  EXPECT_GE(GroupIndex("Neue Gruppe"), 0);
}

TEST_F(StructureList, OkWithOnlyCheckBoxesChangedWritesTheListNotThePart) {
  CConfigWallstructureDlg dlg(Structures().get());
  Open(dlg);
  CTreeListNode* type = dlg.Grid()->FindRoot("Wandaufbau");
  CTreeListNode* group = merulin::CCatalogueGrid::FindItem(type, "Innenwände");
  ASSERT_NE(group, nullptr);
  dlg.Grid()->SelectNode(group);  // its row shown
  group->Data()->checked = 0;
  dlg.Grid()->OnCheckChanged(dlg.Grid()->FindItemRow(group));
  // Check boxes do not count as a change to the catalogue, which is why OK writes no user file
  // below.
  EXPECT_FALSE(dlg.IsModified());
  Click(dlg, "1");
  std::vector<std::string> hidden;
  profile.GetProfileStringArray("ConfigManager", "ConfigWallstructure", hidden);
  EXPECT_NE(std::find(hidden.begin(), hidden.end(), "Innenwände"), hidden.end());
  // This structure was never unticked itself; it is in the list because its group's state was
  // passed down. Groups and structures share the one list.
  EXPECT_NE(std::find(hidden.begin(), hidden.end(), "Innenwand Ziegel 24 cm"), hidden.end());
  EXPECT_FALSE(UserFileExists("WallStructures"));
}

}  // namespace

namespace {

// A layer of a catalogue structure with values of its own.
void AddWallLayer(IZelWallLayerCollection* layers, const char* material, double cm, double lambda) {
  com::ComPtr<IZelWallLayer> layer;
  // ASSERT leaves only this helper, not the calling test, and needs a function returning void.
  ASSERT_EQ(layers->NewItem(com::Bstr(material), &layer), S_OK);
  layer->put_Material(com::Bstr(material));
  layer->put_Thickness(com::Variant(cm));
  layer->put_Lambda(com::Variant(lambda));
  layer->put_Mue(com::Variant(1.0));
}

}  // namespace

// The U column shows the dash and the defect for a structure whose layers
// allow no U-value (never the U-value the catalogue holds for it, which
// was worked out with the bad layer left out); every shipped structure
// allows one.
TEST_F(StructureList, StructuresWithoutAUValueShowTheDash) {
  struct Case {
    const char* name;
    double cm, lambda, partShare;  // partShare < 0: no further section
    const char* shown;
  };
  // Each later case spoils one thing in "Gut". There, 20 cm at 0.04 give a resistance of 0.20 /
  // 0.04 = 5, so a U-value of 0.20 at most; surface resistances bring it down to 0.19.
  const Case cases[] = {
      {"Gut", 20, 0.04, -1, "0.19"},
      {"Dicke 0", 0, 0.04, -1, "– Dicke ≤ 0"},
      {"Lambda 0", 20, 0, -1, "– λ ≤ 0"},
      {"Leerer Bereich", 20, 0.04, 0, "– Anteil ≤ 0"},
      {"Bereich ohne Schichten", 20, 0.04, 0.1, "– keine Schichten"},
  };
  for (const Case& c : cases) {
    // Every case stores the plausible 0.19, so a defective row that fell back on the stored value
    // would be caught.
    com::ComPtr<IZelWallStructure> s = AddStructure(c.name, "Prüfung", "wall", 0.19);
    com::ComPtr<IZelWallLayerCollection> layers;
    ASSERT_EQ(s->get_WallLayers(&layers), S_OK);
    AddWallLayer(layers.get(), "Mineralwolle", c.cm, c.lambda);
    // A share of 0 still makes a section; only a negative one makes none. Neither section gets
    // layers, yet the one with share 0 is reported for its share, so that defect takes precedence
    // over the missing layers.
    if (c.partShare >= 0) {
      com::ComPtr<IZelWallSublayerCollection> parts;
      ASSERT_EQ(s->get_WallSublayers(&parts), S_OK);
      com::ComPtr<IZelWallSublayer> part;
      ASSERT_EQ(parts->NewItem(com::Bstr("Gefach"), &part), S_OK);
      part->put_SublayerPart(com::Variant(c.partShare));
    }
  }
  CConfigWallstructureDlg dlg(Structures().get());
  Open(dlg);
  CTreeListNode* group = merulin::CCatalogueGrid::FindItem(dlg.Grid()->FindRoot("Wandaufbau"), "Prüfung");
  ASSERT_NE(group, nullptr);
  for (const Case& c : cases) {
    CTreeListNode* row = merulin::CCatalogueGrid::FindItem(group, c.name);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->Data()->columns.at(0), c.shown) << c.name;
  }
  // The shipped structures (some of whose layers name a catalogue material
  // without values of their own) all allow a U-value.
  const LONG count = merulin::CountOf(Structures().get());
  int shipped = 0;
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<IZelWallStructure> s;
    ASSERT_EQ(Structures()->GetAt(com::Variant(i), &s), S_OK);
    // The count includes the five structures added above, four of them defective on purpose; they
    // are passed over here.
    if (!merulin::ToFlag(merulin::GetValue(s.get(), &IZelWallStructure::get_Default))) continue;
    ++shipped;
    const merulin::UValueCheck check = merulin::CheckStructure(s.get());
    EXPECT_TRUE(check.Computable()) << merulin::GetText(s.get(), &IZelWallStructure::get_Name) << ": "
                                    << check.Reason();
  }
  // Keeps the loop from passing without having checked anything, for instance if no structure
  // carried the flag.
  EXPECT_GT(shipped, 10);
}
