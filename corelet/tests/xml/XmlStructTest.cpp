// The read-only XML tree on a menu-like file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "corelet/CXmlStruct.h"
#include "testsupport/Environment.h"

using namespace zel;

namespace {

// The irregularities are needed by the tests: umlauts as single windows-1252 bytes, a lower-case
// popup element and type attribute, an item without children, string items without an ID, and two
// sections of the same name.
const char* const kMenu =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
    "<MENUS>\r\n"
    "  <POPUP NAME=\"WALLSTRUCTURELAYER\">\r\n"
    "    <ITEM TYPE=\"STRING\" ID=\"5\" DEFAULT=\"true\"><STRING>Schicht einf\xFCgen</STRING>"
    "<METHOD>InsertLayer</METHOD></ITEM>\r\n"
    "    <ITEM TYPE=\"SEPARATOR\"/>\r\n"
    "    <popup NAME=\"Mehr\">\r\n"
    "      <ITEM TYPE=\"STRING\" ADMIN=\"TRUE\"><STRING>Geheim</STRING><METHOD>Secret</METHOD></ITEM>\r\n"
    "    </popup>\r\n"
    "    <ITEM type=\"STRING\" ID=\"7\"><STRING>L\xF6schen &amp; weg</STRING><METHOD>DeleteLayer</METHOD></ITEM>\r\n"
    "  </POPUP>\r\n"
    "  <POPUP NAME=\"OTHER\"><ITEM TYPE=\"STRING\" ID=\"1\"><METHOD>Other</METHOD></ITEM></POPUP>\r\n"
    "  <POPUP NAME=\"WALLSTRUCTURELAYER\"><ITEM TYPE=\"STRING\"/></POPUP>\r\n"
    "</MENUS>\r\n";

// Every test gets a file and a tree of its own, so the test that changes attributes cannot disturb
// the others. The file is written in binary mode to keep its bytes exact for the later comparison.
class XmlStructMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    path = testsupport::MakeTestDir("menu") + "/buildingelementsmenu.cfg";
    std::ofstream(path, std::ios::binary) << kMenu;
    // A read returns 0 on success. ASSERT is used since a fatal failure here keeps the test body
    // from running on an empty tree.
    ASSERT_EQ(tree.ReadDataFile(path, 0), 0);
  }
  std::string path;
  CXmlStruct tree;
};

}  // namespace

TEST_F(XmlStructMenu, WalksTheTree) {
  const CXmlItemHandle root = tree.GetRootItem();
  ASSERT_TRUE(root);
  EXPECT_EQ(tree.GetElementName(root), "MENUS");
  EXPECT_TRUE(tree.ItemHasChildren(root));

  const CXmlItemHandle section = tree.GetChildItem(root);
  EXPECT_EQ(tree.GetAttributValue(section, "NAME"), "WALLSTRUCTURELAYER");
  std::vector<std::string> names;
  // Without a name, GetChildItem gives the first child of any name, and a null handle ends the row
  // of siblings. The white space between the elements yields no items, and names keep the case of
  // the file.
  for (CXmlItemHandle c = tree.GetChildItem(section); c; c = tree.GetNextSiblingItem(c))
    names.push_back(tree.GetElementName(c));
  EXPECT_EQ(names, (std::vector<std::string>{"ITEM", "ITEM", "popup", "ITEM"}));

  const CXmlItemHandle first = tree.GetChildItem(section, "ITEM");
  // Values come out as UTF-8 whatever the file's encoding: the byte FC becomes C3 BC.
  EXPECT_EQ(tree.GetElementValue(tree.GetChildItem(first, "STRING")), "Schicht einf\xC3\xBCgen");
  EXPECT_EQ(tree.GetElementValue(tree.GetChildItem(first, "method")), "InsertLayer");
  EXPECT_TRUE(tree.IsAttribut(first, "default"));
  EXPECT_FALSE(tree.IsAttribut(first, "ADMIN"));
  // A missing attribute reads as an empty string, so only IsAttribut tells it from an empty one.
  EXPECT_EQ(tree.GetAttributValue(first, "ADMIN"), "");

  // Element names compare without regard to case.
  const CXmlItemHandle sub = tree.GetChildItem(section, "POPUP");
  EXPECT_EQ(tree.GetAttributValue(sub, "NAME"), "Mehr");
  EXPECT_EQ(tree.GetParentItem(sub), section);
  EXPECT_TRUE(tree.ItemHasChildren(sub));
  EXPECT_FALSE(tree.ItemHasChildren(tree.GetNextSiblingItem(first)));
  const CXmlItemHandle last = tree.GetNextSiblingItem(sub);
  EXPECT_EQ(tree.GetElementValue(tree.GetChildItem(last, "STRING")), "L\xC3\xB6schen & weg");
  EXPECT_FALSE(tree.GetNextSiblingItem(last));
}

TEST_F(XmlStructMenu, FindsTheFirstElementWithAnAttributeValue) {
  const CXmlItemHandle section = tree.FindItemByAttribute("POPUP", "NAME", "WALLSTRUCTURELAYER");
  ASSERT_TRUE(section);
  // A later section has the same name; the equal first child shows that the first one in document
  // order was found.
  EXPECT_EQ(tree.GetChildItem(section), tree.GetChildItem(tree.GetChildItem(tree.GetRootItem())));
  EXPECT_EQ(tree.GetAttributValue(tree.FindItemByAttribute("item", "ID", "7"), "TYPE"), "STRING");
  EXPECT_FALSE(tree.FindItemByAttribute("POPUP", "NAME", "wallstructurelayer"));  // values are exact
  EXPECT_FALSE(tree.FindItemByAttribute("POPUP", "NAME", "NONE"));
}

TEST_F(XmlStructMenu, NumbersItemsInMemory) {
  // Numbering as the menu does it: every string item in document order.
  int next = 22000;
  // The lambda calls itself for the children, which needs a named std::function captured by
  // reference. Each item is handled before its children and those before its next sibling, which
  // gives document order.
  std::function<void(CXmlItemHandle)> visit = [&](CXmlItemHandle item) {
    for (; item; item = tree.GetNextSiblingItem(item)) {
      if (tree.GetElementName(item) == "ITEM" && tree.GetAttributValue(item, "TYPE") == "STRING") {
        // SetAttributValue changes existing attributes only, as the MISSING check below shows, so
        // the attribute is added first.
        if (!tree.IsAttribut(item, "ID")) {
          EXPECT_TRUE(tree.AddAttribut(item, "ID", ""));
        }
        EXPECT_TRUE(tree.SetAttributValue(item, "ID", next++));
      }
      visit(tree.GetChildItem(item));
    }
  };
  visit(tree.GetRootItem());
  // Five string items are numbered: InsertLayer gets 22000, Secret 22001, DeleteLayer 22002, Other
  // 22003 and the bare last one 22004. The separator gets none.
  EXPECT_EQ(next, 22005);
  EXPECT_EQ(tree.GetElementValue(tree.GetChildItem(tree.FindItemByAttribute("ITEM", "ID", "22002"), "METHOD")),
            "DeleteLayer");
  // Names that differ only in case are the same attribute, so the two additions must not both
  // succeed.
  EXPECT_FALSE(tree.AddAttribut(tree.GetRootItem(), "X", "1") && tree.AddAttribut(tree.GetRootItem(), "x", "2"));
  EXPECT_FALSE(tree.SetAttributValue(tree.GetRootItem(), "MISSING", 1));
  // The file itself is unchanged.
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kMenu);
}

TEST(XmlStruct, NullHandlesAndFailedReads) {
  CXmlStruct tree;
  EXPECT_FALSE(tree.GetRootItem());
  // Lookups on a null handle give a null handle or an empty text, so calls can be chained without
  // a check at each step.
  const CXmlItemHandle none;
  EXPECT_FALSE(tree.GetChildItem(none));
  EXPECT_FALSE(tree.GetChildItem(none, "X"));
  EXPECT_FALSE(tree.GetNextSiblingItem(none));
  EXPECT_FALSE(tree.ItemHasChildren(none));
  EXPECT_EQ(tree.GetElementName(none), "");
  EXPECT_EQ(tree.GetAttributValue(none, "X"), "");
  EXPECT_FALSE(tree.AddAttribut(none, "X", "1"));
  EXPECT_EQ(none, nullptr);

  EXPECT_EQ(tree.ReadDataString("<A><B/></A>"), 0);
  EXPECT_TRUE(tree.GetRootItem());
  // The codes tell the failures apart: 2 for text that is not well formed, 1 for a file that
  // cannot be read.
  EXPECT_EQ(tree.ReadDataString("<A><B></A>"), 2);
  EXPECT_FALSE(tree.GetRootItem());  // a failed read leaves no tree
  EXPECT_EQ(tree.ReadDataFile("/nonexistent/menu.cfg"), 1);
}

// With 100000 levels, a parser or destructor that recursed once per level could exhaust the stack.
// The tree is freed when the test ends, so that is covered too.
TEST(XmlStruct, DeepDocumentIsReadAndFreed) {
  std::string doc;
  for (int i = 0; i < 100000; ++i) doc += "<a>";
  for (int i = 0; i < 100000; ++i) doc += "</a>";
  CXmlStruct tree;
  ASSERT_EQ(tree.ReadDataString(doc), 0);
  // Every level is there: a chain of 100000 "a" elements, the last one bare.
  int depth = 0;
  CXmlItemHandle last = nullptr;
  // Goes down by first children in a loop, and keeps the last element since the handle itself is
  // null at the end.
  for (CXmlItemHandle item = tree.GetRootItem(); item; item = tree.GetChildItem(item)) {
    if (tree.GetElementName(item) != "a") break;
    last = item;
    ++depth;
  }
  EXPECT_EQ(depth, 100000);
  ASSERT_TRUE(last);
  EXPECT_FALSE(tree.ItemHasChildren(last));
  EXPECT_FALSE(tree.GetParentItem(tree.GetRootItem()));
}
