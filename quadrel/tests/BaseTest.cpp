// CBase, the root base of the metering-point family.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CBase.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using quadrel::CBase;

TEST(QuadrelBase, ReadsItsThreeValuesAndSkipsEverythingElse) {
  CBase a, b;
  // Two new objects must not share an id.
  EXPECT_NE(a.getGlobalId(), b.getGlobalId());
  EXPECT_EQ(a.getIcon(), 0);

  zel::CXmlTreeBuilder builder(&a, "1.0");
  // The second NAME sits inside an unknown element X and must be passed over with it, or "inner"
  // would replace "Zähler". The DESCRIPTION after X shows that reading resumes.
  ASSERT_TRUE(builder.ReadDataString(
      "<FOLDER><EXTERNALID>ext</EXTERNALID><NAME>Zähler</NAME><ICON>3</ICON>"
      "<X><NAME>inner</NAME></X><DESCRIPTION>d</DESCRIPTION></FOLDER>"));
  EXPECT_EQ(a.getName(), "Zähler");
  EXPECT_EQ(a.getDescription(), "d");
  EXPECT_EQ(a.getIcon(), 3);
}

TEST(QuadrelBase, WritesNameDescriptionIconOneLevelDeeper) {
  CBase base;
  base.setName(zel::CXmlString("a&b"));
  base.setIcon(zel::CXmlInteger(2));
  std::ostringstream out;
  // Level 1 gives two tabs, since the values stand one deeper than their element. The
  // METERINGPOINT tag itself is not written here.
  ASSERT_TRUE(base.streamElement(out, "METERINGPOINT", 1));
  EXPECT_EQ(out.str(),
            "\t\t<NAME>a&amp;b</NAME>\n"
            "\t\t<DESCRIPTION></DESCRIPTION>\n"
            "\t\t<ICON>2</ICON>\n");
}

TEST(QuadrelBase, SettersStoreAndIdAttributeReplacesTheId) {
  CBase base;
  base.setGlobalId(zel::CXmlString("{G}"));
  EXPECT_EQ(base.getGlobalId(), "{G}");
  EXPECT_EQ(base.getParent(), nullptr);
  zel::StartElementEvent event;
  // Names and values alternate, and a null pointer ends the list.
  const char* attrs[] = {"ID", "{FROM-FILE}", nullptr};
  event.name = "METERINGPOINT";
  event.attributes = attrs;
  base.readIdAttribute(event);
  EXPECT_EQ(base.getGlobalId(), "{FROM-FILE}");
}

}  // namespace
