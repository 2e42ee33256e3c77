// The envelope elements' implementation base: its eleven values in their
// writing order before the element base's, read back and written again
// unchanged; the copy (values and ExternalId, no links) and the release of
// a space (Space first, else OtherSpace).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBuildingElement.h"
#include "ConfigurationSupport.h"
#include "GeometrySupport.h"
#include "TestClasses.h"

namespace {

using Element = quadrel::CRecordElement<quadrel::CBuildingElementImpl>;

// Ten of the value_ fields, Type and the element base's two are set. Count is left out on purpose
// of the order check, which still expects a COUNT tag, so an unset value has to be written too.
void Fill(quadrel::CBuildingElementImpl& e) {
  e.value_AreaQuantity() = 12.5;
  e.value_LengthQuantity() = 5.0;
  e.value_HeightQuantity() = 2.5;
  // This is the next double above 3 and needs all 17 significant digits. A writer that stops at 16
  // gives 3.000000000000000, which reads back as plain 3.
  e.value_VolumeQuantity() = 3.0000000000000004;
  e.value_WeightQuantity() = 0.1;
  e.value_Azimuth() = -45;
  e.value_Inclination() = 90;
  e.value_Bu() = 0.5;
  e.value_Direction() = 2;
  // The angle brackets would break the XML if written raw, so the text must be escaped on writing
  // and restored on reading.
  e.value_SymbolType() = std::string("Dreh<Kipp>");
  e.value_Fx() = 0.6;
  e.set_Type("EXTERNAL");
  e.value_ConfigType() = std::string("AW1");
  e.set_ExternalId("ext-7");
  e.set_Name("Nordwand");
}

TEST(QuadrelBuildingElement, ElevenValuesInOrderBeforeTheElementBase) {
  Element e;
  Fill(e);
  const std::string written = qt::Written(e, "WALL");
  const std::vector<std::string> order = {"<AREAQUANTITY>", "<LENGTHQUANTITY>", "<HEIGHTQUANTITY>",
                                          "<VOLUMEQUANTITY>", "<WEIGHTQUANTITY>", "<AZIMUTH>",
                                          "<INCLINATION>", "<BU>", "<DIRECTION>", "<SYMBOLTYPE>",
                                          "<FX>", "<TYPE>", "<COUNT>", "<CONFIGTYPE>", "<NAME>"};
  // Each search starts where the last tag was found, so a tag that exists but stands too early
  // fails. The opening bracket matters: "<TYPE>" does not match inside "<SYMBOLTYPE>" or
  // "<CONFIGTYPE>".
  std::size_t at = 0;
  for (const std::string& tag : order) {
    const std::size_t found = written.find(tag, at);
    // Stops the test at the first gap, since going on from npos would make every later tag fail as
    // well.
    ASSERT_NE(found, std::string::npos) << tag << " after " << at << " in\n" << written;
    at = found;
  }
  EXPECT_NE(written.find("Dreh&lt;Kipp&gt;"), std::string::npos) << written;

  Element back;
  const std::string again = qt::ReadAndWrite(back, "WALL", written);
  EXPECT_EQ(again, written);
  // Equal texts show that nothing was lost on the way; these getters show that the values
  // themselves arrived, unrounded, signed and unescaped.
  EXPECT_EQ(back.value_VolumeQuantity().get(), 3.0000000000000004);
  EXPECT_EQ(back.value_Azimuth().get(), -45);
  EXPECT_EQ(back.value_SymbolType().get(), "Dreh<Kipp>");
}

TEST(QuadrelBuildingElement, CopyTakesValuesAndExternalIdButNoLinks) {
  Element space, host, source;
  Fill(source);
  // All three links are set on the source, so the null checks below prove that the copy dropped
  // them.
  source.set_Space(&space);
  source.set_OtherSpace(&space);
  source.set_RelatedElement(&host);
  Element copy;
  copy.copyFrom(source);
  EXPECT_EQ(copy.value_Fx().get(), 0.6);
  EXPECT_EQ(copy.value_Direction().get(), 2);
  EXPECT_EQ(copy.get_ExternalId().get(), "ext-7");
  EXPECT_EQ(copy.get_Name().get(), "Nordwand");
  EXPECT_EQ(copy.value_ConfigType().get(), "AW1");
  // The copy keeps an identity of its own. Two elements with one GlobalId would be confused by
  // removeReference, which matches by that id.
  EXPECT_NE(copy.get_GlobalId().get(), source.get_GlobalId().get());
  EXPECT_EQ(copy.get_Space(), nullptr);
  EXPECT_EQ(copy.get_OtherSpace(), nullptr);
  EXPECT_EQ(copy.get_RelatedElement(), nullptr);
}

TEST(QuadrelBuildingElement, RemoveReferenceClearsSpaceFirstThenOtherSpace) {
  Element a, b, stranger, e;
  e.set_Space(&a);
  e.set_OtherSpace(&a);
  // An element that is in neither link leaves both untouched.
  e.removeReference(&stranger);
  EXPECT_EQ(e.get_Space(), &a);
  EXPECT_EQ(e.get_OtherSpace(), &a);
  // A space that is both: only Space goes.
  e.removeReference(&a);
  EXPECT_EQ(e.get_Space(), nullptr);
  EXPECT_EQ(e.get_OtherSpace(), &a);
  // The same call again now finds Space empty and falls through to OtherSpace, so a space held
  // twice takes two calls to release.
  e.removeReference(&a);
  EXPECT_EQ(e.get_OtherSpace(), nullptr);
  // By GlobalId, not by address.
  e.set_OtherSpace(&b);
  Element twin;
  // The twin has its own address but the GlobalId of b, and that is enough to clear the link.
  twin.set_GlobalId(b.get_GlobalId().get());
  e.removeReference(&twin);
  EXPECT_EQ(e.get_OtherSpace(), nullptr);
  // A link ends with its object.
  {
    Element gone;
    // The host dies at the end of this block while e lives on; the link must read null afterwards
    // instead of pointing at a destroyed object.
    e.set_RelatedElement(&gone);
  }
  EXPECT_EQ(e.get_RelatedElement(), nullptr);
}

// An element whose class answers a kind, with a counted identity.
class KindElement : public Element, public IUnknown {
 public:
  // Keeps the pointer without copying, so the text must outlive the element; the tests pass
  // literals.
  explicit KindElement(const char* kind) : kind_(kind) {}
  const char* elementKind() const override { return kind_; }
  IUnknown* unknown() override { return this; }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  // Counts the call and deletes nothing, so the elements can live on the stack and their count can
  // be read after the release.
  ULONG Release() override { return static_cast<ULONG>(++releases); }
  int releases = 0;

 private:
  const char* kind_;
};

TEST(QuadrelBuildingElement, TwelveKindsInTheirOrder) {
  const auto kinds = quadrel::ElementKinds();
  ASSERT_EQ(kinds.size(), 12u);
  EXPECT_STREQ(kinds.front(), "Wall");
  EXPECT_STREQ(kinds[6], "ThermalBridge");
  EXPECT_STREQ(kinds.back(), "Meter");
  // The index is the position from 0, and the name must match in case: "SlabFloor" is 4, "wall" is
  // none.
  EXPECT_EQ(quadrel::ElementKindIndex("SlabFloor"), 4);
  EXPECT_EQ(quadrel::ElementKindIndex("wall"), -1);
  EXPECT_EQ(quadrel::ElementKindIndex("Building"), -1);

  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  KindElement window("Window"), stranger("Space");
  Element plain;
  EXPECT_EQ(quadrel::ElementKindOf(&window), 1);
  EXPECT_EQ(quadrel::ElementKindOf(&stranger), -1);
  // An element that does not override its kind gets the same -1 as an unknown name or null.
  EXPECT_EQ(quadrel::ElementKindOf(&plain), -1);
  EXPECT_EQ(quadrel::ElementKindOf(nullptr), -1);
  EXPECT_TRUE(quadrel::ReleaseElementOfKind(&window));
  EXPECT_EQ(window.releases, 1);
  EXPECT_FALSE(quadrel::ReleaseElementOfKind(&stranger));
  EXPECT_EQ(stranger.releases, 0);
  // One line for the whole test: the failed release logs, while the -1 answers before it do not.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "4 CSpatialElementElementRelationship::~CSpatialElementElementRelationship - "
                             "unknown element type"}));
}

// A relationship gives its element back once, at its end or when it takes
// another; an element of no kind is logged and kept.
TEST(QuadrelBuildingElement, RelationshipReleasesItsElementOnce) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  KindElement wall("Wall"), door("Door"), sofa("Sofa");
  {
    quadrel::CElementRelationshipImpl r;
    r.set_SpatialElement(&wall);
    r.adoptElement(&door);
    EXPECT_EQ(r.get_Element(), &door);
    EXPECT_EQ(r.get_SpatialElement(), &wall);
    // Adopting does not release; the reference is held until the relationship ends.
    EXPECT_EQ(door.releases, 0);
  }
  EXPECT_EQ(door.releases, 1);
  {
    quadrel::CElementRelationshipImpl r;
    r.adoptElement(&door);
    r.adoptElement(&sofa);
    // The count goes on from the 1 of the block above: taking the sofa gives the door back at
    // once, before the relationship ends.
    EXPECT_EQ(door.releases, 2);
  }
  EXPECT_EQ(sofa.releases, 0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "4 CSpatialElementElementRelationship::~CSpatialElementElementRelationship - "
                             "unknown element type"}));
}

}  // namespace
