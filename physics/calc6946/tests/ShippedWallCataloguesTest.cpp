// Plausibility of the shipped wall catalogues of every country: the files
// read as catalogue parts, every material value lies in its physical range
// and names its source, every structure names a group of its file, its
// layers carry the values of their material, and its U-value (calculated
// as the catalogue server does) is that of a real building component.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "corelet/CXmlTreeBuilder.h"
#include "physics/CCalc6946.h"
#include "testsupport/Environment.h"
#include "testsupport/XmlTree.h"

namespace {

using Node = testsupport::XmlNode;

std::string partFile(const std::string& country, const std::string& part) {
  return testsupport::SourceDir() + "/data/system/config/" + country + "/" + part + ".cfg";
}

void read(const std::string& path, Node& root) {
  ASSERT_TRUE(zel::CXmlTreeBuilder(&root, "1.0").ReadDataFile(path)) << path;
  std::ifstream in(path);
  std::string header;
  std::getline(in, header);
  // The first double-quoted value of the header line is the version.
  EXPECT_EQ(header, "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>") << path;
}

// The layer values a structure copies from its material.
const char* const kLayerValues[] = {"LAMBDA", "MUE", "MUE2", "DISPLAYTYPE", "RO",
                                    "SPECIFICHEATCAPACITY", "SD"};

class ShippedWallCatalogues : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    read(partFile(GetParam(), "WallMaterials"), materials_);
    read(partFile(GetParam(), "WallStructures"), structures_);
  }
  Node materials_;
  Node structures_;
};

TEST_P(ShippedWallCatalogues, MaterialsArePlausibleAndSourced) {
  const auto entries = materials_.all("WALLMATERIAL");
  EXPECT_GE(entries.size(), 60u);
  EXPECT_EQ(entries.size(), materials_.children.size());  // nothing else under the root
  std::set<std::string> names;
  std::set<int> displayTypes;
  int membranes = 0;
  for (const Node* m : entries) {
    SCOPED_TRACE(m->nameAttribute);
    EXPECT_FALSE(m->nameAttribute.empty());
    EXPECT_TRUE(names.insert(m->nameAttribute).second) << "duplicate name";
    EXPECT_GT(m->num("LAMBDA"), 0.0);
    EXPECT_GE(m->num("MUE"), 1.0);
    EXPECT_GE(m->num("MUE2"), m->num("MUE"));
    EXPECT_GT(m->num("RO"), 0.0);
    EXPECT_GT(m->num("SPECIFICHEATCAPACITY"), 0.0);
    EXPECT_GE(m->num("SD"), 0.0);
    const double type = m->num("DISPLAYTYPE");
    EXPECT_EQ(type, std::floor(type));
    EXPECT_GE(type, 0.0);
    EXPECT_LE(type, 13.0);
    displayTypes.insert(static_cast<int>(type));
    EXPECT_FALSE(m->str("SOURCE").empty());
    EXPECT_FALSE(m->str("TYPE").empty());
    EXPECT_EQ(m->str("DEFAULT"), "1");
    // Air layers, and only they, are of display type 6.
    EXPECT_EQ(m->str("TYPE") == "Luftschichten", type == 6.0);
    if (m->num("SD") > 0.0) ++membranes;
    const Node* acoustic = m->child("ACOUSTICPROPERTIES");
    ASSERT_NE(acoustic, nullptr);
    EXPECT_EQ(acoustic->children.size(), 7u);
  }
  // Plasters, insulation, masonry, concrete, timber, air, plastics, gypsum
  // boards, wood-based boards, floor coverings.
  for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 10, 13}) EXPECT_TRUE(displayTypes.count(type)) << type;
  EXPECT_GE(membranes, 2);
}

TEST_P(ShippedWallCatalogues, StructuresAreComponentsOfRealBuildings) {
  // Groups and their types.
  const Node* groups = structures_.child("WALLSTRUCTUREGROUPS");
  ASSERT_NE(groups, nullptr);
  std::map<std::string, std::string> groupType;
  for (const Node* g : groups->all("WALLSTRUCTUREGROUP")) groupType[g->nameAttribute] = g->str("TYPE");
  std::set<std::string> types;
  for (const auto& [name, type] : groupType) types.insert(type);
  EXPECT_EQ(types, (std::set<std::string>{"wall", "roof", "ceiling"}));

  // Usages for each kind, with their surface resistances and code stems.
  const Node* usages = structures_.child("WALLUSAGES");
  ASSERT_NE(usages, nullptr);
  std::set<std::string> usageTypes;
  for (const Node* u : usages->all("WALLUSAGE")) {
    SCOPED_TRACE(u->nameAttribute);
    usageTypes.insert(u->str("WALLSTRUCTUREGROUPTYPE"));
    EXPECT_GT(u->num("RI"), 0.0);
    EXPECT_GE(u->num("RA"), 0.0);
    EXPECT_EQ(u->str("PREFIX").size(), 2u);
    EXPECT_FALSE(u->str("TEXT").empty());
  }
  EXPECT_EQ(usageTypes, types);
  ASSERT_NE(structures_.child("WALLPARTS"), nullptr);

  // Materials by name, to compare the layers with.
  std::map<std::string, const Node*> material;
  for (const Node* m : materials_.all("WALLMATERIAL")) material[m->nameAttribute] = m;

  const auto entries = structures_.all("WALLSTRUCTURE");
  EXPECT_GE(entries.size(), 15u);
  int withSublayers = 0;
  std::set<std::string> names;
  for (const Node* s : entries) {
    SCOPED_TRACE(s->nameAttribute);
    EXPECT_TRUE(names.insert(s->nameAttribute).second) << "duplicate name";
    const auto group = groupType.find(s->str("WALLSTRUCTUREGROUP"));
    ASSERT_NE(group, groupType.end()) << "group missing";
    EXPECT_EQ(s->num("UVALUE"), 0.0);  // calculated, never stored

    using Flow = physics::CCalc6946::HeatFlow;
    const Flow flow = group->second == "roof"      ? Flow::Upward
                      : group->second == "ceiling" ? Flow::Downward
                                                   : Flow::Horizontal;
    physics::CCalc6946 calc(flow, 0.13, 0.04, s->num("ISINSIDEFLAT") != 0.0);
    auto addSection = [&](const Node* owner, double share) {
      const Node* layers = owner->child("WALLLAYERS");
      ASSERT_NE(layers, nullptr);
      ASSERT_FALSE(layers->children.empty());
      physics::CCalc6946Item* item = calc.addItem(share);
      for (const Node* l : layers->all("WALLLAYER")) {
        SCOPED_TRACE(l->nameAttribute);
        const auto m = material.find(l->str("MATERIAL"));
        ASSERT_NE(m, material.end()) << "material missing";
        for (const char* tag : kLayerValues) EXPECT_EQ(l->num(tag), m->second->num(tag)) << tag;
        EXPECT_GT(l->num("THICKNESS"), 0.0);
        item->addLayer(l->num("THICKNESS") * 0.01, l->num("LAMBDA"),
                       static_cast<int>(l->num("DISPLAYTYPE")));
      }
    };
    const Node* sublayers = s->child("WALLSUBLAYERS");
    ASSERT_NE(sublayers, nullptr);
    double sublayerSum = 0.0;
    for (const Node* sub : sublayers->all("WALLSUBLAYER")) sublayerSum += sub->num("SUBLAYERPART");
    addSection(s, 1.0 - sublayerSum);
    for (const Node* sub : sublayers->all("WALLSUBLAYER")) addSection(sub, sub->num("SUBLAYERPART"));
    if (sublayerSum > 0.0) ++withSublayers;
    EXPECT_NEAR(s->num("LAYERPART"), 1.0 - sublayerSum, 1e-12);

    const double u = calc.calcUValue();
    EXPECT_GE(u, 0.1);
    EXPECT_LE(u, 3.5);
  }
  EXPECT_GE(withSublayers, 2);  // the timber frame wall and the rafter roof at least
}

INSTANTIATE_TEST_SUITE_P(Countries, ShippedWallCatalogues, ::testing::Values("D", "A"));

}  // namespace
