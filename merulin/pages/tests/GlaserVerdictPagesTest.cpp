// Every page reads one Glaser verdict of a section (JudgeSections, from
// JudgeGlaser): its state, its text and its amount come from one rule; the
// check runs under the surface resistances of DIN 4108-3:2001 (Rsi 0.25,
// Rse 0.04) whatever the element's for its U-value; a plane on a wood or
// wood-based layer (by the material's group) is judged by its moisture
// increase; an inside surface below the dew point gives no amount. Hand
// values: lamello/tests/glaser_verdict_hand_values.py.
#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PagesTestSupport.h"
#include "lamello/CDIN4108.h"
#include "layers/DiffusionSettings.h"
#include "layers/WallDiagram.h"
#include "pages/ElementView.h"
#include "pages/LayerPages.h"

namespace {

using namespace pagestest;
using lamello::CDIN4108;
using merulin::DiagramLayer;
using merulin::ElementVerdicts;
using merulin::JudgedSection;

// Thickness in millimetres. No Sd is filled in, hence putSd false: the layer is described by its
// thickness and its two µ values.
DiagramLayer Layer(const char* name, double mm, double lambda, double mue1, double mue2, const char* group = "",
                   double density = 0) {
  DiagramLayer d;
  d.name = name;
  d.thicknessMm = mm;
  d.lambda = lambda;
  d.mue = mue1;
  d.mue2 = mue2;
  d.putSd = false;
  d.group = group;
  d.density = density;
  return d;
}

// " holz " shows that case and surrounding blanks don't matter, "Holzfaserdämmstoffe" that
// beginning with "Holz" isn't enough. A group naming both kinds counts as wood-based, the class
// with the lower limit (3 % against 5 %).
TEST(GlaserVerdictPages, TheMaterialGroupSaysWhetherALayerIsWood) {
  const struct {
    const char* group;
    int wood;
  } cases[] = {
      {"Holz", lamello::WOOD_SOLID},         {" holz ", lamello::WOOD_SOLID},
      {"Holzwerkstoffe", lamello::WOOD_BASED}, {"Holz und Holzwerkstoffe", lamello::WOOD_BASED},
      {"Dämmstoffe", lamello::WOOD_UNKNOWN},  {"Holzfaserdämmstoffe", lamello::WOOD_UNKNOWN},
      {"", lamello::WOOD_UNKNOWN},            {"Mauerwerk", lamello::WOOD_UNKNOWN},
  };
  for (const auto& c : cases) EXPECT_EQ(merulin::WoodClassOfGroup(c.group), c.wood) << c.group;
}

class GlaserVerdictSections : public WithDocument {};

TEST_F(GlaserVerdictSections, EveryPageReadsTheSectionsOneVerdict) {
  Register(HM_LAMELLO_PATH);
  struct Case {
    const char* what;
    std::vector<DiagramLayer> layers;
    double condensate;  // by hand, under Rsi 0.25 / Rse 0.04
    short state;
    int rule;
    const char* field;  // the moisture field's text
    const char* says;   // a part of the verdict text
  };
  // Second row: the OSB weighs 600 kg/m³ · 0.015 m = 9 kg/m², so 0.36451 kg/m² is 4.05 % of it,
  // above the 3 % for wood-based layers, hence state 3. Last row: the layers' resistance is 0.1414
  // m²K/W, with Rsi and Rse 0.4314; between 20 °C and −10 °C, θsi = 20 − 30 · 0.25 / 0.4314 = 2.62
  // °C.
  const Case cases[] = {
      {"OSB, foil, wool, masonry: a few grams that evaporate",
       {Layer("OSB", 22, 0.13, 4, 10), Layer("Folie", 1, 0.2, 75000, 75000), Layer("Mineralwolle", 60, 0.04, 2, 5),
        Layer("Mauerwerk", 115, 0.99, 50, 100)},
       0.0023506, 2, CDIN4108::RULE_ACCEPTABLE, "0.002 kg/m²", "Der Tauwasserausfall ist unbedenklich."},
      {"wool against OSB of the group Holzwerkstoffe: 4.05 %",
       {Layer("Gipsplatte", 12.5, 0.25, 4, 10), Layer("Dampfbremse", 0.2, 0.17, 10000, 10000),
        Layer("Mineralwolle", 160, 0.035, 1, 1), Layer("OSB", 15, 0.13, 200, 200, "Holzwerkstoffe", 600)},
       0.36451, 3, CDIN4108::RULE_WOOD, "0.365 kg/m²", "Schicht „OSB“ (Holzwerkstoff)"},
      {"inside EPS on brick: 0.676 under Rsi 0.25 (0.657 under the element's 0.13)",
       {Layer("Gipsplatte", 12.5, 0.25, 10, 10), Layer("EPS", 40, 0.035, 20, 100), Layer("Vollziegel", 240, 0.81, 10, 10),
        Layer("Kalkzementputz", 20, 1.0, 15, 35)},
       0.67570, 2, CDIN4108::RULE_ABSORBING_LAYERS, "0.676 kg/m²", "wasseraufnahmefähigen Schichten"},
      {"uninsulated concrete 200 mm",
       {Layer("Gipsputz", 15, 0.70, 10, 10), Layer("Beton", 200, 2.0, 80, 130), Layer("Kalkzementputz", 20, 1.0, 15, 35)},
       0, 3, CDIN4108::RULE_SURFACE, "Tauwasser an der Oberfläche", "θsi = 2.62 °C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The element's own surface resistances of its U-value.
    const merulin::JudgeInput input{0.13, 0.04, nullptr, "", false};
    const ElementVerdicts verdicts = merulin::JudgeSections({{"Gefach", c.layers}}, input, false);
    ASSERT_NE(verdicts.Moisture(), nullptr);
    const merulin::SectionVerdict& v = *verdicts.Moisture();
    // Half a percent of the amount, about 0.0034 for the EPS wall: narrow enough to reject the
    // 0.657 that the element's Rsi of 0.13 would give. The added 1e-5 leaves the row with amount 0
    // a tolerance.
    EXPECT_NEAR(v.condensate, c.condensate, 0.005 * c.condensate + 1e-5);
    EXPECT_EQ(v.moistureState, c.state);
    EXPECT_EQ(v.surface, c.rule == CDIN4108::RULE_SURFACE);
    // rfind from position 0 matches only at the start, so the verdict has to open with its rule's
    // sentence; details such as the layer or θsi may follow.
    EXPECT_EQ(v.moistureText.rfind(CDIN4108::RuleText(c.rule), 0), 0u) << v.moistureText;
    EXPECT_NE(v.moistureText.find(c.says), std::string::npos) << v.moistureText;
    EXPECT_EQ(merulin::MoistureFieldText(v), QString::fromUtf8(c.field));
    // The planes the report lists sum to the amount.
    double planes = 0;
    for (const merulin::GlaserLayerUse& u : v.layers) {
      EXPECT_GE(u.condensate, 0);
      planes += u.condensate;
    }
    EXPECT_NEAR(planes, v.condensate, 1e-9);
  }
  EXPECT_NE(merulin::GlaserConditionsText().find("DIN 4108-3:2001"), std::string::npos);
  EXPECT_NE(merulin::GlaserConditionsText().find("Rsi = 0.25 m²K/W, Rse = 0.04 m²K/W"), std::string::npos);
}

// The sections of every structure of a shipped catalogue, each layer with
// its group and density.
struct ShippedSection {
  std::string structure;
  bool roof = false;
  std::vector<DiagramLayer> layers;
};
// Reads the catalogue as a stream, carrying the current structure, its roof flag and the open
// layer from element to element. Returns one entry per WALLLAYERS that has layers, so a structure
// may appear more than once.
std::vector<ShippedSection> ShippedSections(const std::string& file, const std::vector<std::string>& roofGroups) {
  QFile in(QString::fromStdString(file));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file;
  QXmlStreamReader xml(&in);
  std::vector<ShippedSection> sections;
  std::string structure, group;
  bool roof = false;
  DiagramLayer layer;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QString name = xml.name().toString();
      if (name == "WALLSTRUCTURE") {
        structure = xml.attributes().value("NAME").toString().toStdString();
      } else if (name == "WALLSTRUCTUREGROUP" && !structure.empty() && xml.attributes().isEmpty()) {
        // Only a group element without attributes inside a structure names that structure's group.
        // It has to come before WALLLAYERS, because roof is copied when a section opens and isn't
        // reset by the next structure.
        group = xml.readElementText().toStdString();
        roof = std::find(roofGroups.begin(), roofGroups.end(), group) != roofGroups.end();
      } else if (name == "WALLLAYERS" && !structure.empty()) {
        sections.push_back({structure, roof, {}});
      } else if (name == "WALLLAYER" && !structure.empty()) {
        // Starts from defaults, so a field absent from this layer doesn't keep the previous
        // layer's value.
        layer = DiagramLayer{};
        layer.name = xml.attributes().value("NAME").toString().toStdString();
      } else if (!structure.empty() && !sections.empty()) {
        const QStringList fields{"TYPE", "THICKNESS", "LAMBDA", "MUE", "MUE2", "DISPLAYTYPE", "RO", "SD"};
        // Must come before readElementText, which raises a reader error on an element with
        // children; containers are therefore passed over and their children met by the loop.
        if (!fields.contains(name)) continue;
        const QString text = xml.readElementText();
        if (name == "TYPE") layer.group = text.toStdString();
        else if (name == "THICKNESS") layer.thicknessMm = text.toDouble() * 10;  // cm
        else if (name == "LAMBDA") layer.lambda = text.toDouble();
        else if (name == "MUE") layer.mue = text.toDouble();
        else if (name == "MUE2") layer.mue2 = text.toDouble();
        else if (name == "DISPLAYTYPE") layer.kind = static_cast<short>(text.toInt());
        else if (name == "RO") layer.density = text.toDouble();
        else if (name == "SD") layer.sd = text.toDouble();
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("WALLLAYER") && !sections.empty()) {
      // Runs at the layer's end tag, once its fields are read, whatever their order. A missing or
      // zero µ2 takes µ, an Sd counts as given only when positive, and a hatching outside 0 to 7
      // becomes 0.
      if (layer.mue2 == 0) layer.mue2 = layer.mue;
      layer.putSd = layer.sd > 0;
      if (layer.kind < 0 || layer.kind > 7) layer.kind = 0;
      sections.back().layers.push_back(layer);
    }
  }
  // A malformed file also ends the loop, since atEnd turns true on an error; without this check
  // the sections read so far would pass for the whole catalogue. EXPECT, because ASSERT can't be
  // used in a function returning a value.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  std::erase_if(sections, [](const ShippedSection& s) { return s.layers.empty(); });
  return sections;
}

// Every section of every shipped structure of both countries: no negative
// amount, state 1 exactly where nothing condenses, the state and text of
// the table for the amount, and where a plane touches a layer of the
// groups "Holz" or "Holzwerkstoffe" its increase condensate / (ρ d),
// printed and judged.
TEST(GlaserVerdictPages, ShippedStructuresOfBothCountries) {
  const merulin::DiffusionSettings standard = merulin::DiffusionSettings::read("");
  int wood = 0, condensing = 0, sections = 0;
  for (const char* country : {"D", "A"}) {
    for (const ShippedSection& s : ShippedSections(std::string(HM_DATA_DIR) + "/system/config/" + country +
                                                       "/WallStructures.cfg",
                                                   {"Steildächer", "Flachdächer"})) {
      SCOPED_TRACE(std::string(country) + " " + s.structure);
      ++sections;
      const merulin::GlaserResult g = merulin::JudgeGlaser(0, standard, s.roof, s.layers);
      // Has to stop the test on a mismatch: the loops below use one index for both lists.
      ASSERT_EQ(g.layers.size(), s.layers.size());
      EXPECT_EQ(g.rsi, 0.25);
      EXPECT_EQ(g.rse, 0.04);
      EXPECT_GE(g.condensate, 0);
      EXPECT_GE(g.evaporated, 0);
      EXPECT_EQ(g.state == 1, !g.surface && g.condensate == 0);
      // With condensation on the inside surface there are no planes to weigh, so the wood and
      // table checks are skipped.
      if (g.surface) {
        EXPECT_EQ(g.state, 3);
        EXPECT_EQ(g.condensate, 0);
        continue;
      }
      if (g.condensate > 0) ++condensing;
      bool exceeded = false;
      for (std::size_t i = 0; i < g.layers.size(); ++i) {
        const double c = g.layers[i].condensate;
        EXPECT_GE(c, 0);
        if (c <= 0) continue;
        // The amount at index i lies in the plane between layers i and i + 1, so both neighbours
        // are weighed; the last layer has no outer one. Wood between two wet planes is weighed
        // once for each.
        for (std::size_t j : {i, i + 1}) {
          if (j >= s.layers.size()) continue;
          const DiagramLayer& l = s.layers[j];
          const int woodClass = merulin::WoodClassOfGroup(l.group);
          if (woodClass == lamello::WOOD_UNKNOWN || !(l.density > 0)) continue;
          ++wood;
          // Millimetres become metres, giving the layer's mass per m². For example, 0.48 kg/m² on
          // 24 mm of solid wood at 500 kg/m³ is 0.48 / 12 = 4 %: within the 5 % for solid wood,
          // but over the 3 % for wood-based layers.
          const double percent = c / (l.density * l.thicknessMm * 0.001) * 100;
          const double limit = woodClass == lamello::WOOD_SOLID ? 5 : 3;
          exceeded = exceeded || percent > limit;
          // Expected for a layer within its limit too: the text names each weighed layer with its
          // percentage.
          EXPECT_NE(g.text.find("Schicht „" + l.name + "“"), std::string::npos) << g.text;
          char figure[32];
          std::snprintf(figure, sizeof figure, "= %.1f %%, Grenze %.0f %%", percent, limit);
          EXPECT_NE(g.text.find(figure), std::string::npos) << figure << "\n" << g.text;
        }
      }
      // The table sees the two amounts alone, not the layers. One exceeded wood limit raises its
      // state to 3, but RULE_WOOD replaces the table's rule only if the table hadn't reached 3
      // itself.
      const CDIN4108::Verdict table = CDIN4108::Judge(g.condensate, g.evaporated);
      EXPECT_EQ(g.state, exceeded ? 3 : table.state);
      EXPECT_EQ(g.rule, exceeded && table.state != 3 ? CDIN4108::RULE_WOOD : table.rule);
      EXPECT_EQ(g.text.rfind(CDIN4108::RuleText(g.rule), 0), 0u) << g.text;
    }
  }
  // These minimums keep the test from passing on empty or barely read catalogues, where the loops
  // would check nothing.
  EXPECT_GT(sections, 40);
  EXPECT_GT(condensing, 0);
  // The attic ceilings of timber joists with OSB of both countries.
  EXPECT_GE(wood, 2);
}

}  // namespace
