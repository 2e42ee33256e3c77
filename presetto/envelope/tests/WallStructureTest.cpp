// The wall structure catalogue: U-value, copies, groups, the part
// collection it owns, and reading and writing its part file.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <streambuf>

#include <unistd.h>

#include <filesystem>
#include <iterator>

#include "corelet/CXmlTreeBuilder.h"
#include "corelet/EntryIdentity.h"

#include "EnvelopeTestSupport.h"

using namespace envtest;
using presetto::CWallLayer;
using presetto::CWallPartCollection;
using presetto::CWallStructure;
using presetto::CWallStructureCollection;

namespace {

// Exercises the wall structure catalogue: how a structure gets its U-value, how structures and
// parts are copied, and how the whole is written to and read from its file. The Catalogue fixture
// builds groups, structures, layers and sublayers through the interfaces; a structure refers to
// its group by name, and the U-value needs that group, so tests create the group first. Expected
// U-values are worked out by hand from thickness, lambda, share and group type. The file tests
// follow the flag that decides on shipped entries, the old file when a write fails, and the
// identities that outlast a rename.
struct LayerSpec {
  // Centimetres, as a layer stores it, so a resistance needs a division by 100: 16 cm at lambda
  // 0.04 is 0.16 / 0.04 = 4.0.
  double thicknessCm;
  double lambda;
  // Type 6 is calculated as an air layer in these tests; the other types used here count by
  // thickness and lambda.
  int displayType;
};

// A structure catalogue built through the interfaces.
class Catalogue {
 public:
  // Returns a fresh reference on every call and keeps none, so the Made holder stays the
  // catalogue's owner and destroying the fixture can end its life.
  ComPtr<IZelWallStructureCollection> itf() const {
    return structures_.as<IZelWallStructureCollection>();
  }
  CWallStructureCollection* raw() const { return structures_.raw(); }

  // Makes the group and then sets its type, which later chooses the air-layer rule. A failing
  // ASSERT leaves this helper but not the test that called it.
  void group(const std::string& name, const std::string& type) {
    ComPtr<IZelWallStructureGroupCollection> groups;
    ASSERT_EQ(itf()->get_WallStructureGroups(&groups), S_OK);
    ComPtr<IZelWallStructureGroup> group;
    ASSERT_EQ(groups->NewItem(Bstr(name), &group), S_OK);
    ASSERT_EQ(group->put_Type(Bstr(type)), S_OK);
  }
  // Uses EXPECT throughout, since ASSERT can only be used in functions that return nothing.
  ComPtr<IZelWallStructure> structure(const std::string& name, const std::string& group,
                                      const std::vector<LayerSpec>& layers) {
    ComPtr<IZelWallStructure> s;
    EXPECT_EQ(itf()->NewItem(Bstr(name), &s), S_OK);
    // Goes by name instead of through put_WallStructureGroup, which takes a group object and so
    // could not store the name of a group that does not exist.
    groupName(static_cast<CWallStructure*>(raw()->Find(name)), group);
    ComPtr<IZelWallLayerCollection> list;
    EXPECT_EQ(s->get_WallLayers(&list), S_OK);
    addLayers(list, layers);
    return s;
  }
  // Stores a group name as a file gives it (also one of no group).
  static void groupName(CWallStructure* structure, const std::string& group) {
    // The group name goes into the XML as it is, so it must not hold markup characters such as &
    // or <.
    const std::string xml = "<X><WALLSTRUCTUREGROUP>" + group + "</WALLSTRUCTUREGROUP></X>";
    ASSERT_TRUE(zel::CXmlTreeBuilder(structure, "1.0").ReadDataString(xml));
  }
  static void addLayers(const ComPtr<IZelWallLayerCollection>& list,
                        const std::vector<LayerSpec>& layers) {
    VARIANT count;
    list->get_Count(&count);
    // Numbering continues from the present count, so a second call on a list with L1 to L3 starts
    // at L4 and does not clash with names already in it.
    int n = count.lVal;
    for (const LayerSpec& l : layers) {
      ComPtr<IZelWallLayer> layer;
      ASSERT_EQ(list->NewItem(Bstr("L" + std::to_string(++n)), &layer), S_OK);
      layer->put_Thickness(Variant(l.thicknessCm));
      layer->put_Lambda(Variant(l.lambda));
      layer->put_DisplayType(Variant(static_cast<LONG>(l.displayType)));
    }
  }
  // The share is a fraction of the wall area, not a percentage. What the sublayers leave over
  // belongs to the structure's own layers: a share of 0.12 leaves 0.88.
  static void sublayer(const ComPtr<IZelWallStructure>& s, const std::string& name, double share,
                       const std::vector<LayerSpec>& layers) {
    ComPtr<IZelWallSublayerCollection> subs;
    ASSERT_EQ(s->get_WallSublayers(&subs), S_OK);
    ComPtr<IZelWallSublayer> sub;
    ASSERT_EQ(subs->NewItem(Bstr(name), &sub), S_OK);
    sub->put_SublayerPart(Variant(share));
    ComPtr<IZelWallLayerCollection> list;
    ASSERT_EQ(sub->get_WallLayers(&list), S_OK);
    addLayers(list, layers);
  }

 private:
  Made<CWallStructureCollection> structures_;
};

// Goes through the getter, so the result may be a stored value or a calculated one. A structure
// without a usable value also answers S_OK and gives 0.
double UValue(const ComPtr<IZelWallStructure>& s) {
  Variant u;
  EXPECT_EQ(s->get_UValue(&u), S_OK);
  return R8(u);
}

// The bays and studs of a timber-frame wall, thicknesses in centimetres.
const std::vector<LayerSpec> kBays = {{1.25, 0.25, 8}, {16, 0.04, 2}, {6, 0.05, 10}};
// Differs from the bays in the middle layer alone: 0.16 / 0.13 = 1.230769 there against 0.16 /
// 0.04 = 4.0 in the bays.
const std::vector<LayerSpec> kStuds = {{1.25, 0.25, 8}, {16, 0.13, 5}, {6, 0.05, 10}};

// With a single section the resistances simply add up. The surfaces give 0.13 + 0.04, the layers
// 0.0125 / 0.25 = 0.05, 0.16 / 0.04 = 4.0 and 0.06 / 0.05 = 1.2, together 5.42, and 1 / 5.42 =
// 0.184502.
TEST(WallStructureUValue, OneSectionWithCentimetres) {
  Catalogue c;
  c.group("Wände", "wall");
  auto s = c.structure("Rahmen", "Wände", kBays);
  EXPECT_NEAR(UValue(s), 1.0 / (0.13 + 0.04 + 0.05 + 4.0 + 1.2), 1e-9);
  // The layer part of the structure does not matter with one section.
  static_cast<CWallStructure*>(c.raw()->Find("Rahmen"))->put_LayerPart(Variant(0.3));
  EXPECT_NEAR(UValue(s), 0.184502, 1e-6);
}

// The result is the inverse of the mean of two resistances. Section by section: 1 / (0.88 / 5.42 +
// 0.12 / 2.650769) = 4.816. Slice by slice, with the middle one 1 / (0.88 / 4.0 + 0.12 / 1.230769)
// = 3.1496: 0.17 + 0.05 + 3.1496 + 1.2 = 4.5696. The mean is 4.6929, and 1 / 4.6929 = 0.213087.
TEST(WallStructureUValue, SublayersAreSectionsBesideTheMainFraction) {
  Catalogue c;
  c.group("Wände", "wall");
  auto s = c.structure("Rahmen", "Wände", kBays);
  Catalogue::sublayer(s, "Ständer", 0.12, kStuds);
  EXPECT_NEAR(UValue(s), 0.213087, 1e-6);  // bays 0.88, studs 0.12
  // One section without layers takes the value away from the whole structure; the empty section is
  // not skipped in favour of the complete ones.
  Catalogue::sublayer(s, "Leer", 0.1, {});
  EXPECT_EQ(UValue(s), 0.0);  // a sublayer without layers: no value
}

struct KindCase {
  const char* type;
  double r;  // resistance of 5 cm of unventilated air
};

// Found by GoogleTest through the argument type. Without it a parameter would be printed as raw
// bytes, including the address held in the type pointer.
void PrintTo(const KindCase& c, std::ostream* os) { *os << '"' << c.type << '"'; }

class WallStructureKind : public ::testing::TestWithParam<KindCase> {};

// The group type, in any letter case, chooses the air-layer rule.
TEST_P(WallStructureKind, GroupTypeChoosesTheElementCode) {
  Catalogue c;
  c.group("G", GetParam().type);
  // A layer of type 6 does not use its lambda: 0.05 / 0.025 would be 2.0, while the expected
  // resistances lie near 0.2. For a wall that gives 1 / (0.17 + 0.184409) = 2.8216.
  auto s = c.structure("S", "G", {{5, 0.025, 6}});
  EXPECT_NEAR(UValue(s), 1.0 / (0.17 + GetParam().r), 1e-5);
}

// The pairs "roof" and "ROOF", "Ceiling" and "ceiling" pin that letter case does not matter. An
// empty type is calculated like "wall".
INSTANTIATE_TEST_SUITE_P(Table, WallStructureKind,
                         ::testing::Values(KindCase{"roof", 0.163326}, KindCase{"ROOF", 0.163326},
                                           KindCase{"Ceiling", 0.214008},
                                           KindCase{"ceiling", 0.214008},
                                           KindCase{"wall", 0.184409}, KindCase{"", 0.184409}));

// IsInsideFlat decides which face the sections lie flush on: sections of
// different thickness give other slices when the layer order is reversed.
TEST(WallStructureUValue, InsideFlatDecidesTheLayerOrder) {
  // The main section is 20 cm thick with share 0.6, the sublayer 25 cm with share 0.4, so where
  // the missing 5 cm lie depends on the face they share.
  Catalogue c;
  c.group("Wände", "wall");
  auto s = c.structure("Stufe", "Wände", {{10, 0.5, 4}, {10, 0.04, 2}});
  Catalogue::sublayer(s, "Dicker", 0.4, {{10, 0.5, 4}, {15, 0.04, 2}});
  ASSERT_EQ(s->put_IsInsideFlat(Flag(true)), S_OK);
  // Flush at the first layer, both sections change material at 10 cm, and the last 5 cm, which the
  // main section lacks, add nothing to the slice sum: 0.17 + 0.2 + 2.5 = 2.87. The section sum is
  // 1 / (0.6 / 2.87 + 0.4 / 4.12) = 3.2664. The mean of the two is 3.0682, and its inverse
  // 0.325924.
  EXPECT_NEAR(UValue(s), 0.325924, 1e-6);
  ASSERT_EQ(s->put_IsInsideFlat(Flag(false)), S_OK);
  // Reversed, the slices start at the insulation. From 10 to 15 cm the materials differ: 1 / (0.6
  // / 0.1 + 0.4 / 1.25) = 0.158228. The slice sum becomes 0.17 + 2.5 + 0.158228 + 0.1 = 2.928228,
  // while the section sum stays 3.2664, which gives 0.322860.
  EXPECT_NEAR(UValue(s), 0.322860, 1e-6);
}

TEST(WallStructureUValue, StoredValueWinsUntilReset) {
  Catalogue c;
  c.group("Wände", "wall");
  auto s = c.structure("Rahmen", "Wände", kBays);
  // A stored value other than 0 is returned as it is, whatever the layers would give.
  ASSERT_EQ(s->put_UValue(Variant(0.35)), S_OK);
  EXPECT_EQ(UValue(s), 0.35);
  // 0 stands for "nothing stored" and brings the calculated value back, so a U-value of 0 cannot
  // be stored as a result.
  ASSERT_EQ(s->put_UValue(Variant(0.0)), S_OK);
  EXPECT_NEAR(UValue(s), 0.184502, 1e-6);
}

TEST(WallStructureUValue, NoValueWithoutLayersOrWithAZeroThickness) {
  Catalogue c;
  c.group("Wände", "wall");
  auto empty = c.structure("Leer", "Wände", {});
  EXPECT_EQ(UValue(empty), 0.0);
  // The second layer alone would give a resistance of 0.1 / 0.04 = 2.5. The layer of thickness 0
  // is still not passed over; it takes the value away.
  auto zero = c.structure("Null", "Wände", {{0, 0.5, 4}, {10, 0.04, 2}});
  EXPECT_EQ(UValue(zero), 0.0);
}

// The structure names a group the catalogue does not hold. get_UValue then answers S_OK with 0 and
// logs an error, while the getters for the group and the image return E_FAIL, so callers have to
// handle both forms.
TEST(WallStructureUValue, MissingGroupIsLogged) {
  LogCapture log;
  Catalogue c;
  auto s = c.structure("Waise", "Fehlt", kBays);
  EXPECT_EQ(UValue(s), 0.0);
  EXPECT_EQ(log.lines("ERROR"),
            std::vector<std::string>{"CWallStructure::get_UValue - failed to get group"});
  ComPtr<IZelWallStructureGroup> group;
  EXPECT_EQ(s->get_WallStructureGroup(&group), E_FAIL);
  BSTR image = nullptr;
  EXPECT_EQ(s->get_Image(&image), E_FAIL);
}

// A structure made outside a catalogue has no place to look for its group. The log text differs
// from the one for a missing group, which tells the two cases apart.
TEST(WallStructureUValue, StandaloneStructureHasNoValue) {
  LogCapture log;
  Made<CWallStructure> s;
  ComPtr<IZelWallLayerCollection> list;
  ASSERT_EQ(s->get_WallLayers(&list), S_OK);
  Catalogue::addLayers(list, kBays);
  Variant u;
  ASSERT_EQ(s->get_UValue(&u), S_OK);
  EXPECT_EQ(R8(u), 0.0);
  EXPECT_EQ(log.lines("ERROR"),
            std::vector<std::string>{"CWallStructure::get_UValue - unexpected error"});
}

TEST(WallStructure, GroupAndImageThroughTheGroupCollection) {
  Catalogue c;
  c.group("Dächer", "roof");
  ComPtr<IZelWallStructureGroupCollection> groups;
  c.itf()->get_WallStructureGroups(&groups);
  ComPtr<IZelWallStructureGroup> roof;
  ASSERT_EQ(groups->GetWithName(Bstr("Dächer"), &roof), S_OK);
  roof->put_Image(Bstr("dach.bmp"));

  ComPtr<IZelWallStructure> s;
  ASSERT_EQ(c.itf()->NewItem(Bstr("Steildach"), &s), S_OK);
  ASSERT_EQ(s->put_WallStructureGroup(roof.get()), S_OK);
  // A null group is refused, and the group set before stays in place, as the next getter shows.
  EXPECT_EQ(s->put_WallStructureGroup(nullptr), E_POINTER);
  ComPtr<IZelWallStructureGroup> back;
  ASSERT_EQ(s->get_WallStructureGroup(&back), S_OK);
  EXPECT_EQ(back.get(), roof.get());
  BSTR image = nullptr;
  ASSERT_EQ(s->get_Image(&image), S_OK);
  // The structure has no image of its own yet, so it shows that of its group. As soon as it gets
  // one, its own wins.
  EXPECT_EQ(Str(image), "dach.bmp");
  s->put_Image(Bstr("eigen.bmp"));
  ASSERT_EQ(s->get_Image(&image), S_OK);
  EXPECT_EQ(Str(image), "eigen.bmp");

  Variant count;
  ASSERT_EQ(c.itf()->CountForGroup(Bstr("Dächer"), &count), S_OK);
  EXPECT_EQ(I4(count), 1);
  // Group names are compared with regard to case, unlike group types: the lower-case name finds no
  // structure.
  ASSERT_EQ(c.itf()->CountForGroup(Bstr("dächer"), &count), S_OK);
  EXPECT_EQ(I4(count), 0);
}

// ------------------------------------------------------------ copies
TEST(WallStructureCopy, NamesCountUpFromTheBaseName) {
  Catalogue c;
  c.group("Wände", "wall");
  auto brick = c.structure("Brick", "Wände", kBays);
  Catalogue::sublayer(brick, "Ständer", 0.12, kStuds);
  brick->put_Default(Flag(true));
  brick->put_Image(Bstr("brick.bmp"));
  brick->put_ReportText(Bstr("Bericht"));
  c.structure("Stone", "Wände", {});

  // An empty and a missing argument both mean "start from the source's own name", and a given text
  // becomes the base instead. A number is added because the base is already taken, so the copies
  // become "Brick (1)", "Brick (2)" and "Stone (1)".
  ComPtr<IZelWallStructure> first, second, stone;
  ASSERT_EQ(brick->Copy(Variant(), &first), S_OK);
  ASSERT_EQ(brick->Copy(com::Missing(), &second), S_OK);
  ASSERT_EQ(brick->Copy(Variant("Stone"), &stone), S_OK);
  BSTR name = nullptr;
  first->get_Name(&name);
  EXPECT_EQ(Str(name), "Brick (1)");
  second->get_Name(&name);
  EXPECT_EQ(Str(name), "Brick (2)");
  stone->get_Name(&name);
  EXPECT_EQ(Str(name), "Stone (1)");

  Variant flag;
  // A copy belongs to the user even when its source is shipped. Had it kept the mark, a plain Save
  // would leave it out of the file.
  first->get_Default(&flag);
  EXPECT_TRUE(IsFalse(flag));
  first->get_ReportText(&name);
  EXPECT_EQ(Str(name), "Bericht");
  EXPECT_EQ(static_cast<CWallStructure*>(c.raw()->Find("Brick (1)"))->groupName(), "Wände");
  // Equal values mean that layers, sublayer and group all arrived, since each of them enters the
  // calculation.
  EXPECT_NEAR(UValue(first), UValue(brick), 1e-12);
  ComPtr<IZelWallSublayerCollection> subs;
  first->get_WallSublayers(&subs);
  Variant count;
  subs->get_Count(&count);
  EXPECT_EQ(I4(count), 1);
  // The copy shows its group's image (here none), not the source's own.
  ASSERT_EQ(first->get_Image(&name), S_OK);
  EXPECT_EQ(Str(name), "");
}

// A copy is built up inside the catalogue, so a failure halfway has to take the new entry out
// again. Otherwise an incomplete "Brick (1)" would stay and occupy the name.
TEST(WallStructureCopy, FailedCopyLeavesNothingBehind) {
  LogCapture log;
  Catalogue c;
  c.group("Wände", "wall");
  auto brick = c.structure("Brick", "Wände", kBays);
  // The copy itself and its two lists are made; its second layer is not.
  presetto::FailCreationAfter(4);
  ComPtr<IZelWallStructure> copy;
  EXPECT_EQ(brick->Copy(Variant(), &copy), E_FAIL);
  // Switches the failure off again. The setting is not tied to this catalogue, so later creations,
  // here and in other tests, depend on this line.
  presetto::FailCreationAfter(-1);
  EXPECT_EQ(copy.get(), nullptr);
  Variant has;
  EXPECT_EQ(c.raw()->HasItem(Bstr("Brick (1)"), &has), S_OK);
  EXPECT_TRUE(IsFalse(has));
  Variant count;
  c.itf()->get_Count(&count);
  EXPECT_EQ(I4(count), 1);
  EXPECT_EQ(log.lines("ERROR"), std::vector<std::string>{"CWallStructure::Copy - unexpected error"});
  // The next copy takes the name the failed one would have had.
  ASSERT_EQ(brick->Copy(Variant(), &copy), S_OK);
  BSTR name = nullptr;
  copy->get_Name(&name);
  EXPECT_EQ(Str(name), "Brick (1)");
}

// Without a catalogue there is nothing to hold the copy: the call fails, and the output pointer
// stays null.
TEST(WallStructureCopy, StandaloneStructureCannotBeCopied) {
  LogCapture log;
  Made<CWallStructure> s;
  ComPtr<IZelWallStructure> copy;
  EXPECT_EQ(s->Copy(Variant(), &copy), E_FAIL);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_EQ(log.lines("ERROR"), std::vector<std::string>{"CWallStructure::Copy - unexpected error"});
}

// ------------------------------------------------------------ parts
TEST(WallPart, CopyNamesAndValues) {
  Catalogue c;
  ComPtr<IZelWallPartCollection> parts;
  ASSERT_EQ(c.itf()->get_WallParts(&parts), S_OK);
  ComPtr<IZelWallPart> frame;
  ASSERT_EQ(parts->NewItem(Bstr("Frame"), &frame), S_OK);
  frame->put_Group(Bstr("Holzbau"));
  frame->put_Manufactor(Bstr("Hersteller"));
  frame->put_ReportText(Bstr("Text"));
  frame->put_Default(Flag(true));
  ComPtr<IZelWallLayerCollection> layers;
  frame->get_WallLayers(&layers);
  // Three layers, L1 to L3. L2 is the stud with lambda 0.13, which is looked up in the copy below.
  Catalogue::addLayers(layers, kStuds);

  ComPtr<IZelWallPart> one, two;
  ASSERT_EQ(frame->Copy(Variant(), &one), S_OK);
  ASSERT_EQ(frame->Copy(Variant(), &two), S_OK);
  BSTR text = nullptr;
  one->get_Name(&text);
  EXPECT_EQ(Str(text), "Frame (1)");
  two->get_Name(&text);
  EXPECT_EQ(Str(text), "Frame (2)");
  two->get_Group(&text);
  EXPECT_EQ(Str(text), "Holzbau");
  two->get_Manufactor(&text);
  EXPECT_EQ(Str(text), "Hersteller");
  two->get_ReportText(&text);
  EXPECT_EQ(Str(text), "Text");
  Variant flag;
  two->get_Default(&flag);
  EXPECT_TRUE(IsFalse(flag));
  ComPtr<IZelWallLayerCollection> copied;
  two->get_WallLayers(&copied);
  Variant count;
  copied->get_Count(&count);
  EXPECT_EQ(I4(count), 3);
  ComPtr<IZelWallLayer> stud;
  // Checked in the second copy: the layers are found there under their old names and with their
  // values.
  ASSERT_EQ(copied->GetWithName(Bstr("L2"), &stud), S_OK);
  Variant lambda;
  stud->get_Lambda(&lambda);
  EXPECT_EQ(R8(lambda), 0.13);
}

// Allows three creations, so the second of the three layers fails. The half-filled part must leave
// the collection, and the count returns to the one source part.
TEST(WallPart, FailedCopyLeavesNothingBehind) {
  LogCapture log;
  Catalogue c;
  ComPtr<IZelWallPartCollection> parts;
  c.itf()->get_WallParts(&parts);
  ComPtr<IZelWallPart> frame;
  parts->NewItem(Bstr("Frame"), &frame);
  ComPtr<IZelWallLayerCollection> layers;
  frame->get_WallLayers(&layers);
  Catalogue::addLayers(layers, kStuds);
  presetto::FailCreationAfter(3);  // the part, its list and one layer
  ComPtr<IZelWallPart> copy;
  EXPECT_EQ(frame->Copy(Variant(), &copy), E_FAIL);
  presetto::FailCreationAfter(-1);
  EXPECT_EQ(copy.get(), nullptr);
  Variant count;
  parts->get_Count(&count);
  EXPECT_EQ(I4(count), 1);
  EXPECT_EQ(log.lines("ERROR"), std::vector<std::string>{"CWallPart::Copy - unexpected error"});
}

// Parts are stored within the catalogue's file, so the collection has no file work of its own.
// Each of these calls fails, logs its name and leaves the result flag as it was.
TEST(WallPartCollection, FileOperationsAreRefused) {
  LogCapture log;
  Made<CWallPartCollection> parts;
  // Preset to TRUE, so that a call which wrote FALSE despite its error would show.
  Variant flag = Flag(true);
  Variant none;
  EXPECT_EQ(parts->Open(Bstr("x.cfg"), none, &flag), E_FAIL);
  EXPECT_EQ(parts->OpenEx(Bstr("x.cfg"), none, none, &flag), E_FAIL);
  EXPECT_EQ(parts->Save(Bstr("x.cfg"), &flag), E_FAIL);
  EXPECT_EQ(parts->SaveEx(Bstr("x.cfg"), none, &flag), E_FAIL);
  EXPECT_EQ(parts->Restore(&flag), E_FAIL);
  EXPECT_EQ(parts->Flush(&flag), E_FAIL);
  EXPECT_EQ(parts->Import(Bstr("x.cfg"), &flag), E_FAIL);
  EXPECT_TRUE(IsTrue(flag));  // untouched
  EXPECT_EQ(log.lines("ERROR"),
            (std::vector<std::string>{"CWallPartCollection::Open - not implemented",
                                      "CWallPartCollection::OpenEx - not implemented",
                                      "CWallPartCollection::Save - not implemented",
                                      "CWallPartCollection::SaveEx - not implemented",
                                      "CWallPartCollection::Restore - not implemented",
                                      "CWallPartCollection::Flush - not implemented",
                                      "CWallPartCollection::Import - not implemented"}));
  EXPECT_FALSE(std::filesystem::exists("x.cfg"));
}

TEST(WallPartCollection, WallStructuresIsTheOwningCatalogue) {
  LogCapture log;
  Made<CWallPartCollection> standalone;
  ComPtr<IZelWallStructureCollection> owner;
  // Having no owner is not an error for the caller, who gets S_OK and a null pointer; the log
  // alone reports it. Code that uses the owner must therefore test the pointer.
  EXPECT_EQ(standalone->get_WallStructures(&owner), S_OK);
  EXPECT_EQ(owner.get(), nullptr);
  EXPECT_EQ(log.lines("ERROR"),
            std::vector<std::string>{"CWallPartCollection::get_WallStructures - pointer not set"});

  // Held by pointer so that the catalogue can be destroyed while a reference to its part
  // collection is still out.
  auto c = std::make_unique<Catalogue>();
  ComPtr<IZelWallPartCollection> parts;
  ASSERT_EQ(c->itf()->get_WallParts(&parts), S_OK);
  ASSERT_EQ(parts->get_WallStructures(&owner), S_OK);
  EXPECT_EQ(owner.get(), c->itf().get());
  // Must be released first. This reference would keep the catalogue alive, and the reset below
  // would then not leave the parts without an owner.
  owner = nullptr;

  // The part collection outlives its catalogue: it then has no owner.
  c.reset();
  ASSERT_EQ(parts->get_WallStructures(&owner), S_OK);
  EXPECT_EQ(owner.get(), nullptr);
  // One line from the standalone collection and one from the call after the catalogue is gone; the
  // successful call in between logged nothing.
  EXPECT_EQ(log.lines("ERROR").size(), 2u);
}

// ------------------------------------------------------------ files
TEST(WallStructureFile, WriterOrderAndFilters) {
  const std::string dir = TestDir();
  Catalogue c;
  c.group("Wände", "wall");
  ComPtr<IZelWallUsageCollection> usages;
  c.itf()->get_WallUsages(&usages);
  ComPtr<IZelWallUsage> usage;
  usages->NewItem(Bstr("Außenwand"), &usage);
  usage->put_Prefix(Bstr("AW"));
  auto own = c.structure("Eigen", "Wände", {{24, 0.5, 3}});
  auto shipped = c.structure("Mitgeliefert", "Wände", {{24, 0.5, 3}});
  shipped->put_Default(Flag(true));

  Variant saved;
  ASSERT_EQ(c.itf()->Save(Bstr(dir + "/plain.cfg"), &saved), S_OK);
  ASSERT_TRUE(IsTrue(saved));
  const std::string plain = ReadFile(dir + "/plain.cfg");
  EXPECT_EQ(plain.find("<WALLUSAGES>"), std::string::npos);
  EXPECT_EQ(plain.find("Mitgeliefert"), std::string::npos);
  EXPECT_NE(plain.find("\t<WALLSTRUCTUREGROUPS>\n\t\t<WALLSTRUCTUREGROUP NAME=\"Wände\">"),
            std::string::npos);
  EXPECT_LT(plain.find("<WALLSTRUCTUREGROUPS>"), plain.find("<WALLPARTS>"));
  EXPECT_LT(plain.find("<WALLPARTS>"), plain.find("<WALLSTRUCTURE NAME=\"Eigen\">"));

  ASSERT_EQ(c.itf()->SaveWithDefault(Bstr(dir + "/all.cfg"), &saved), S_OK);
  ASSERT_TRUE(IsTrue(saved));
  const std::string all = ReadFile(dir + "/all.cfg");
  EXPECT_NE(all.find("Mitgeliefert"), std::string::npos);
  EXPECT_LT(all.find("<WALLSTRUCTUREGROUPS>"), all.find("<WALLUSAGES>"));
  EXPECT_LT(all.find("<WALLUSAGES>"), all.find("<WALLPARTS>"));
  EXPECT_NE(all.find("\t\t<WALLUSAGE NAME=\"Außenwand\">\n"
                     "\t\t\t<WALLSTRUCTUREGROUPTYPE></WALLSTRUCTUREGROUPTYPE>\n"
                     "\t\t\t<TEXT></TEXT>\n\t\t\t<RI>0</RI>\n\t\t\t<RA>0</RA>\n"
                     "\t\t\t<PREFIX>AW</PREFIX>\n\t\t\t<KMAX>0</KMAX>\n\t\t\t<KMAXPLAN>0</KMAXPLAN>\n"
                     "\t\t</WALLUSAGE>\n"),
            std::string::npos)
      << all;

  // The flag is down again: a plain save leaves the shipped entries out.
  ASSERT_EQ(c.itf()->Save(Bstr(dir + "/again.cfg"), &saved), S_OK);
  // Compares the whole file with the first plain save, so anything SaveWithDefault left behind in
  // the catalogue's output would show.
  EXPECT_EQ(ReadFile(dir + "/again.cfg"), plain);
}

// Groups and parts follow the catalogue's with-default flag as the
// structures do; the flag stays in them after the write. A fresh
// catalogue still writes both (empty) lists.
TEST(WallStructureFile, GroupsAndPartsFollowTheCataloguesFlag) {
  const std::string dir = TestDir();
  // A catalogue nobody has touched: the empty group and part lists must appear with their opening
  // and closing tags, and the usages are left out.
  Catalogue fresh;
  Variant saved;
  ASSERT_EQ(fresh.itf()->Save(Bstr(dir + "/fresh.cfg"), &saved), S_OK);
  ASSERT_TRUE(IsTrue(saved));
  const std::string empty = ReadFile(dir + "/fresh.cfg");
  EXPECT_NE(empty.find("<WALLSTRUCTURES>\n\t<WALLSTRUCTUREGROUPS>\n\t</WALLSTRUCTUREGROUPS>\n"
                       "\t<WALLPARTS>\n\t</WALLPARTS>\n</WALLSTRUCTURES>\n"),
            std::string::npos)
      << empty;

  Catalogue c;
  c.group("Eigene", "wall");
  c.group("Mitgelieferte", "roof");
  ComPtr<IZelWallStructureGroupCollection> groups;
  c.itf()->get_WallStructureGroups(&groups);
  ComPtr<IZelWallStructureGroup> shippedGroup;
  ASSERT_EQ(groups->GetWithName(Bstr("Mitgelieferte"), &shippedGroup), S_OK);
  shippedGroup->put_Default(Flag(true));
  ComPtr<IZelWallPartCollection> parts;
  c.itf()->get_WallParts(&parts);
  ComPtr<IZelWallPart> ownPart, shippedPart;
  ASSERT_EQ(parts->NewItem(Bstr("Eigenes Teil"), &ownPart), S_OK);
  ASSERT_EQ(parts->NewItem(Bstr("Mitgeliefertes Teil"), &shippedPart), S_OK);
  shippedPart->put_Default(Flag(true));

  ASSERT_EQ(c.itf()->Save(Bstr(dir + "/plain.cfg"), &saved), S_OK);
  ASSERT_TRUE(IsTrue(saved));
  const std::string plain = ReadFile(dir + "/plain.cfg");
  EXPECT_NE(plain.find("<WALLSTRUCTUREGROUP NAME=\"Eigene\">"), std::string::npos);
  EXPECT_EQ(plain.find("Mitgelieferte"), std::string::npos);
  EXPECT_NE(plain.find("<WALLPART NAME=\"Eigenes Teil\">"), std::string::npos);
  // The plain save has written its own "no" into both lists. This matters because the lists keep
  // the last flag they were given.
  EXPECT_FALSE(c.raw()->groups()->withDefault());
  EXPECT_FALSE(c.raw()->parts()->withDefault());

  ASSERT_EQ(c.itf()->SaveWithDefault(Bstr(dir + "/all.cfg"), &saved), S_OK);
  ASSERT_TRUE(IsTrue(saved));
  const std::string all = ReadFile(dir + "/all.cfg");
  // Shipped entries keep their place in the list instead of being gathered at the front or the
  // end.
  EXPECT_LT(all.find("<WALLSTRUCTUREGROUP NAME=\"Eigene\">"),
            all.find("<WALLSTRUCTUREGROUP NAME=\"Mitgelieferte\">"));
  EXPECT_LT(all.find("<WALLPART NAME=\"Eigenes Teil\">"),
            all.find("<WALLPART NAME=\"Mitgeliefertes Teil\">"));
  // Needed beside the order check: find returns the largest possible position for a missing text,
  // which would count as "after" the other one.
  EXPECT_NE(all.find("<WALLPART NAME=\"Mitgeliefertes Teil\">"), std::string::npos);
  // The catalogue's flag is down again; the one copied into the lists stays.
  EXPECT_FALSE(c.raw()->withDefault());
  EXPECT_TRUE(c.raw()->groups()->withDefault());
  EXPECT_TRUE(c.raw()->parts()->withDefault());
}

// Pins the text of a whole structure, nested lists included. LAYERPART starts at 1 where other
// numbers start at 0, the empty sublayer list is still written, and UVALUE holds the stored value,
// 0 here, although the layer would allow a calculated one.
TEST(WallStructureFile, StructureElementInFileOrder) {
  Catalogue c;
  c.group("G", "wall");
  auto s = c.structure("S", "G", {{24, 0.5, 3}});
  std::ostringstream out;
  ASSERT_TRUE(c.raw()->Find("S")->streamElement(out, "WALLSTRUCTURE", 1));
  EXPECT_EQ(out.str(),
            "\t<WALLSTRUCTURE NAME=\"S\" ID=\"" + zel::EntryIdentityOf("S") + "\">\n"
            "\t\t<WALLSTRUCTUREGROUP>G</WALLSTRUCTUREGROUP>\n"
            "\t\t<DEFAULT>0</DEFAULT>\n"
            "\t\t<IMAGE></IMAGE>\n"
            "\t\t<LAYERNAME></LAYERNAME>\n"
            "\t\t<LAYERPART>1</LAYERPART>\n"
            "\t\t<REPORTTEXT></REPORTTEXT>\n"
            "\t\t<UVALUE>0</UVALUE>\n"
            "\t\t<ISINSIDEFLAT>0</ISINSIDEFLAT>\n"
            "\t\t<FIRERESISTANCECLASS></FIRERESISTANCECLASS>\n"
            "\t\t<SOUNDREDUCTIONINDEX>0</SOUNDREDUCTIONINDEX>\n"
            "\t\t<INTERNALCONVECTIVESURFACECOEFFICIENT>0</INTERNALCONVECTIVESURFACECOEFFICIENT>\n"
            "\t\t<INTERNALTOTALSURFACECOEFFICIENT>0</INTERNALTOTALSURFACECOEFFICIENT>\n"
            "\t\t<EXTERNALTOTALSURFACECOEFFICIENT>0</EXTERNALTOTALSURFACECOEFFICIENT>\n"
            "\t\t<INTERNALEMISSIVITY>0</INTERNALEMISSIVITY>\n"
            "\t\t<EXTERNALEMISSIVITY>0</EXTERNALEMISSIVITY>\n"
            "\t\t<ABSORPTIONCOEFFICIENT>0</ABSORPTIONCOEFFICIENT>\n"
            "\t\t<WALLLAYERS>\n"
            "\t\t\t<WALLLAYER NAME=\"L1\">\n"
            "\t\t\t\t<MATERIAL></MATERIAL>\n"
            "\t\t\t\t<TYPE></TYPE>\n"
            "\t\t\t\t<TEXTURE></TEXTURE>\n"
            "\t\t\t\t<THICKNESS>24</THICKNESS>\n"
            "\t\t\t\t<LAMBDA>0.5</LAMBDA>\n"
            "\t\t\t\t<MUE>0</MUE>\n"
            "\t\t\t\t<MUE2>0</MUE2>\n"
            "\t\t\t\t<DISPLAYTYPE>3</DISPLAYTYPE>\n"
            "\t\t\t\t<RO>0</RO>\n"
            "\t\t\t\t<SPECIFICHEATCAPACITY>0</SPECIFICHEATCAPACITY>\n"
            "\t\t\t\t<SD>0</SD>\n"
            "\t\t\t\t<ACOUSTICPROPERTIES>\n"
            "\t\t\t\t\t<A125HZ>0</A125HZ>\n"
            "\t\t\t\t\t<A250HZ>0</A250HZ>\n"
            "\t\t\t\t\t<A500HZ>0</A500HZ>\n"
            "\t\t\t\t\t<A1000HZ>0</A1000HZ>\n"
            "\t\t\t\t\t<A2000HZ>0</A2000HZ>\n"
            "\t\t\t\t\t<A4000HZ>0</A4000HZ>\n"
            "\t\t\t\t\t<AW>0</AW>\n"
            "\t\t\t\t</ACOUSTICPROPERTIES>\n"
            "\t\t\t</WALLLAYER>\n"
            "\t\t</WALLLAYERS>\n"
            "\t\t<WALLSUBLAYERS>\n"
            "\t\t</WALLSUBLAYERS>\n"
            "\t</WALLSTRUCTURE>\n");
}

// A stream that takes only so many characters and then fails.
class LimitedBuffer : public std::streambuf {
 public:
  // The limit is the number of characters accepted: with 5, the sixth is refused.
  explicit LimitedBuffer(std::size_t limit) : limit_(limit) {}

 protected:
  // The class sets up no buffer area, so every character arrives here and can be counted one by
  // one. Returning end-of-file makes the ostream go into its failed state, which is what the
  // writer has to notice.
  int_type overflow(int_type c) override {
    if (taken_ >= limit_) return traits_type::eof();
    ++taken_;
    return c;
  }

 private:
  std::size_t limit_;
  std::size_t taken_ = 0;
};

// Whatever part of the file cannot be written (groups, usages, parts or a
// structure), the writer says so, so that the old file stays.
TEST(WallStructureFile, AFailingPartFailsTheWrite) {
  Catalogue c;
  c.group("Wände", "wall");
  ComPtr<IZelWallUsageCollection> usages;
  c.itf()->get_WallUsages(&usages);
  ComPtr<IZelWallUsage> usage;
  usages->NewItem(Bstr("Außenwand"), &usage);
  ComPtr<IZelWallPartCollection> parts;
  c.itf()->get_WallParts(&parts);
  ComPtr<IZelWallPart> part;
  parts->NewItem(Bstr("Teil"), &part);
  c.structure("Eigen", "Wände", {{24, 0.5, 3}});
  // Without the flag the usages would not be written, and the loop below would not find
  // "<WALLUSAGE NAME" in the text.
  c.raw()->setWithDefault(true);

  std::ostringstream whole;
  // A complete write into memory shows where each part begins. The limited writes below produce
  // the same text up to the point where they are cut off.
  ASSERT_TRUE(c.raw()->streamElement(whole, "WALLSTRUCTURES", 0));
  const std::string text = whole.str();
  for (const char* inside : {"<WALLSTRUCTUREGROUP NAME", "<WALLUSAGE NAME", "<WALLPART NAME",
                             "<WALLSTRUCTURE NAME", "</WALLSTRUCTURES>"}) {
    const std::size_t at = text.find(inside);
    ASSERT_NE(at, std::string::npos) << inside;
    // Everything ahead of the searched tag fits, and the write breaks off three characters into
    // the tag. So the failure falls in the part under test, down to the closing tag of the file.
    LimitedBuffer buffer(at + 3);
    std::ostream out(&buffer);
    EXPECT_FALSE(c.raw()->streamElement(out, "WALLSTRUCTURES", 0)) << inside;
  }

  // Through Save: a file that cannot be written leaves the old one.
  const std::string dir = TestDir();
  WriteFile(dir + "/WallStructures.cfg", "old");
  // Takes the write right from the folder, which prevents new files in it. The old file keeps its
  // own rights, so the result depends on Save creating a new file instead of overwriting the old
  // one in place.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read |
                                        std::filesystem::perms::owner_exec);
  Variant saved;
  EXPECT_EQ(c.itf()->Save(Bstr(dir + "/WallStructures.cfg"), &saved), S_OK);
  // Given back before any check, so that the folder can be used and removed again whatever the
  // outcome.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  // The superuser may write in spite of the folder's rights. The save can then succeed, and the
  // checks would not hold.
  if (::geteuid() != 0) {
    EXPECT_TRUE(IsFalse(saved));
    EXPECT_EQ(ReadFile(dir + "/WallStructures.cfg"), "old");
  }
}

// A write that fails part way (here in the part list, as on a full disk)
// reports FALSE and leaves the old file and no temporary behind, also for
// a process whose rights ignore folder permissions.
TEST(WallStructureFile, AWriteFailingPartWayKeepsTheOldFile) {
  const std::string dir = TestDir();
  const std::string file = dir + "/WallStructures.cfg";
  WriteFile(file, "old");
  Catalogue c;
  c.group("Wände", "wall");
  ComPtr<IZelWallPartCollection> parts;
  c.itf()->get_WallParts(&parts);
  ComPtr<IZelWallPart> part;
  ASSERT_EQ(parts->NewItem(Bstr("Teil"), &part), S_OK);
  // 400 * 1024 = 409600 characters, which make up nearly the whole file. They stand in the part
  // list, ahead of the structures.
  ASSERT_EQ(part->put_ReportText(Bstr(std::string(400 * 1024, 'x'))), S_OK);
  c.structure("Eigen", "Wände", {{24, 0.5, 3}});

  Variant saved;
  // Starts with a value Save is not expected to give, so the check for S_OK also proves that the
  // call inside the limit really ran.
  HRESULT h = E_UNEXPECTED;
  ASSERT_TRUE(testsupport::WithFileSizeLimit(512, [&] { h = c.itf()->Save(Bstr(file), &saved); }));
  EXPECT_EQ(h, S_OK);
  EXPECT_TRUE(IsFalse(saved));
  EXPECT_EQ(ReadFile(file), "old");
  // Counts the folder's entries: the old file and nothing else, so no temporary file is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  // The file name is remembered all the same.
  EXPECT_EQ(c.raw()->fileName(), file);
}

// Every structure has an identity a rename does not change: the one its
// file gives, else (an older file, a new structure, a copy) the one made
// of its name, past identities other structures hold. Saved, it is read
// back as it was.
TEST(WallStructureFile, EachStructureKeepsItsIdentityThroughARenameAndASave) {
  const std::string dir = TestDir();
  const std::string file = dir + "/WallStructures.cfg";
  WriteFile(file, kHeader +
                      "<WALLSTRUCTURES>\n"
                      "<WALLSTRUCTURE NAME=\"Mit\" ID=\"{eigen}\"><UVALUE>1</UVALUE></WALLSTRUCTURE>\n"
                      "<WALLSTRUCTURE NAME=\"Alt\"><UVALUE>2</UVALUE></WALLSTRUCTURE>\n"
                      "<WALLSTRUCTURE NAME=\"Zweiter\" ID=\"{eigen}\"><UVALUE>3</UVALUE></WALLSTRUCTURE>\n"
                      "</WALLSTRUCTURES>\n");
  Catalogue c;
  Variant opened;
  ASSERT_EQ(c.itf()->Open(Bstr(file), Variant(), &opened), S_OK);
  ASSERT_TRUE(IsTrue(opened));
  // Gives "(none)" for a missing entry, so a failed lookup shows up as a readable mismatch instead
  // of a null access.
  const auto identity = [&](const char* name) {
    const presetto::CZelElementImpl* entry = c.raw()->Find(name);
    return entry ? entry->identity() : std::string("(none)");
  };
  // The first entry in the file keeps the identity written there. "Zweiter" comes later with the
  // same one and has to take another, since two structures must not share an identity.
  EXPECT_EQ(identity("Mit"), "{eigen}");
  EXPECT_EQ(identity("Alt"), zel::EntryIdentityOf("Alt"));
  EXPECT_EQ(identity("Zweiter"), zel::EntryIdentityOf("Zweiter"));  // "{eigen}" is held
  // Renamed, "Alt" keeps its identity; a new "Alt" gets the next one made
  // of the name, a copy one made of its own.
  ComPtr<IZelWallStructure> old, made, copy;
  ASSERT_EQ(c.itf()->GetWithName(Bstr("Alt"), &old), S_OK);
  // The rename changes the name alone. The entry keeps the identity made of "Alt", which is
  // thereby still held when a new "Alt" is created.
  ASSERT_EQ(old->put_Name(Bstr("Neu")), S_OK);
  EXPECT_EQ(identity("Neu"), zel::EntryIdentityOf("Alt"));
  ASSERT_EQ(c.itf()->NewItem(Bstr("Alt"), &made), S_OK);
  // The plain identity for "Alt" belongs to "Neu" now, so the new entry gets the next one, made
  // with the number 1.
  EXPECT_EQ(identity("Alt"), zel::EntryIdentityOf("Alt", 1));
  // "Kopie" is still free and is used as it is, with no number added.
  ASSERT_EQ(old->Copy(Variant("Kopie"), &copy), S_OK);
  EXPECT_EQ(identity("Kopie"), zel::EntryIdentityOf("Kopie"));
  // Saved and read again: every identity as it was.
  Variant saved;
  ASSERT_EQ(c.itf()->Save(Bstr(file), &saved), S_OK);
  ASSERT_TRUE(IsTrue(saved));
  Catalogue again;
  ASSERT_EQ(again.itf()->Open(Bstr(file), Variant(), &opened), S_OK);
  ASSERT_TRUE(IsTrue(opened));
  // "Neu" and the second "Alt" are the telling cases: made afresh from their names, their
  // identities would differ from these, so they must come from the ID in the file.
  for (const char* name : {"Mit", "Neu", "Zweiter", "Alt", "Kopie"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(again.raw()->Find(name), nullptr);
    EXPECT_EQ(again.raw()->Find(name)->identity(), identity(name));
  }
}

// When a name occurs twice in one list, the first definition stands and the later one is dropped
// whole, without failing the read. The file holds such pairs among the groups, the parts and the
// layers.
TEST(WallStructureFile, ReadingKeepsGroupsAndFirstDefinitions) {
  const std::string dir = TestDir();
  const std::string file = dir + "/WallStructures.cfg";
  WriteFile(file, kHeader +
                      "<WALLSTRUCTURES>\n"
                      "<WALLSTRUCTUREGROUPS>\n"
                      "<WALLSTRUCTUREGROUP NAME=\"Dach\"><TYPE>roof</TYPE></WALLSTRUCTUREGROUP>\n"
                      "<WALLSTRUCTUREGROUP NAME=\"Dach\"><TYPE>wall</TYPE></WALLSTRUCTUREGROUP>\n"
                      "<WALLSTRUCTUREGROUP NAME=\"Ohne\"></WALLSTRUCTUREGROUP>\n"
                      "</WALLSTRUCTUREGROUPS>\n"
                      "<WALLUSAGES><WALLUSAGE NAME=\"U\"><KMAX>0.24</KMAX></WALLUSAGE></WALLUSAGES>\n"
                      "<WALLPARTS>\n"
                      "<WALLPART NAME=\"P\"><GROUP>eins</GROUP></WALLPART>\n"
                      "<WALLPART NAME=\"P\"><GROUP>zwei</GROUP></WALLPART>\n"
                      "</WALLPARTS>\n"
                      "<UNKNOWN><WALLSTRUCTURE NAME=\"Versteckt\"/></UNKNOWN>\n"
                      "<WALLSTRUCTURE NAME=\"S\"><WALLSTRUCTUREGROUP>Dach</WALLSTRUCTUREGROUP>"
                      "<WALLLAYERS><WALLLAYER NAME=\"a\"><THICKNESS>10</THICKNESS>"
                      "<LAMBDA>0.5</LAMBDA></WALLLAYER>"
                      "<WALLLAYER NAME=\"a\"><THICKNESS>99</THICKNESS></WALLLAYER></WALLLAYERS>"
                      "<WALLSUBLAYERS><WALLSUBLAYER NAME=\"x\"><WALLLAYERS/></WALLSUBLAYER>"
                      "</WALLSUBLAYERS></WALLSTRUCTURE>\n"
                      "</WALLSTRUCTURES>\n");
  Catalogue c;
  Variant opened;
  ASSERT_EQ(c.itf()->Open(Bstr(file), Variant(), &opened), S_OK);
  ASSERT_TRUE(IsTrue(opened));
  // "Versteckt" is not counted: what lies inside an unknown element is skipped along with it, even
  // when the inner element would be known.
  EXPECT_EQ(c.raw()->Count(), 1);
  EXPECT_EQ(c.raw()->groups()->Count(), 2);
  auto* dach = static_cast<presetto::CWallStructureGroup*>(c.raw()->groups()->Find("Dach"));
  // The second "Dach" says "wall". Taking it over would change the rule by which the group's
  // structures are calculated.
  EXPECT_EQ(dach->type(), "roof");
  EXPECT_EQ(static_cast<presetto::CWallStructureGroup*>(c.raw()->groups()->Find("Ohne"))->type(),
            "");
  EXPECT_EQ(c.raw()->usages()->Count(), 1);
  ASSERT_EQ(c.raw()->parts()->Count(), 1);
  BSTR text = nullptr;
  ComPtr<IZelWallPart> part;
  ComPtr<IZelWallPartCollection> parts;
  c.itf()->get_WallParts(&parts);
  parts->GetAt(Variant(static_cast<LONG>(0)), &part);
  part->get_Group(&text);
  EXPECT_EQ(Str(text), "eins");
  auto* s = static_cast<CWallStructure*>(c.raw()->Find("S"));
  ASSERT_EQ(s->wallLayers()->Count(), 1);
  // Thickness 10 from the first layer "a", not 99 from the second.
  EXPECT_EQ(static_cast<CWallLayer*>(s->wallLayers()->ItemAt(0))->thickness(), 10.0);
  EXPECT_EQ(s->wallSublayers()->Count(), 1);

  // Emptying or re-reading the structures leaves groups, usages and parts.
  ASSERT_EQ(c.itf()->RemoveAll(), S_OK);
  EXPECT_EQ(c.raw()->Count(), 0);
  EXPECT_EQ(c.raw()->groups()->Count(), 2);
  // Reads the remembered file again. The groups and parts in it meet entries of the same name, so
  // their counts stay at 2 and 1 instead of doubling.
  ASSERT_EQ(c.itf()->Restore(&opened), S_OK);
  EXPECT_TRUE(IsTrue(opened));
  EXPECT_EQ(c.raw()->Count(), 1);
  EXPECT_EQ(c.raw()->groups()->Count(), 2);
  EXPECT_EQ(c.raw()->parts()->Count(), 1);
}

TEST(WallStructureFile, RestoreAndFlushWithoutFileAreLogged) {
  LogCapture log;
  Catalogue c;
  // Set to TRUE before each call, so that every FALSE is the work of the call just made.
  Variant flag = Flag(true);
  EXPECT_EQ(c.itf()->Restore(&flag), S_OK);
  EXPECT_TRUE(IsFalse(flag));
  flag = Flag(true);
  EXPECT_EQ(c.itf()->Flush(&flag), S_OK);
  EXPECT_TRUE(IsFalse(flag));
  flag = Flag(true);
  // An empty name means the remembered file, and there is none. The call ends in the same warning
  // as Flush, which is why that line is expected twice.
  EXPECT_EQ(c.itf()->SaveWithDefault(Bstr(""), &flag), S_OK);
  EXPECT_TRUE(IsFalse(flag));
  EXPECT_EQ(log.lines("WARNING"),
            (std::vector<std::string>{"CWallStructureCollection::Restore - no filename set",
                                      "CWallStructureCollection::Flush - no filename set",
                                      "CWallStructureCollection::Flush - no filename set"}));
}

}  // namespace
