/*
 * Tests which defect a UValueCheck reports, how it words it and whether the defect refuses
 * storing. A check of Scope::Element is told its sections and their layers and judges shares,
 * missing layers and layer values. A default-constructed check serves a single layer page: it
 * looks at the layers alone and names no section.
 */
#include "layers/UValueCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using merulin::UValueCheck;

namespace {

struct Layer {
  // Index into the shares of the case, 0 for the main section.
  int section;
  double d, lambda;
};
struct Case {
  const char* what;
  std::vector<double> shares;  // one per section, main first
  std::vector<Layer> layers;
  // An empty brief marks a sound element, and the test derives the expected Computable from it.
  const char* brief;
  const char* reason;
  // True for a thickness, λ or share that is not above 0. Missing layers prevent a U-value too,
  // but do not refuse storing.
  bool refusesStore;
};

// Announces all sections before any layer. The names limit a case to three sections.
UValueCheck ElementCheck(const Case& c) {
  UValueCheck check(UValueCheck::Scope::Element);
  const char* const names[] = {"Hauptschicht", "Ständer", "Gefach"};
  for (std::size_t i = 0; i < c.shares.size(); ++i) check.AddSection(static_cast<int>(i), names[i], c.shares[i]);
  // Rows are counted separately in each section and start at 0, while the messages count from 1:
  // the first layer of "Ständer" is "Schicht 1" there.
  std::vector<int> rows(c.shares.size(), 0);
  for (const Layer& l : c.layers)
    check.AddLayer(l.section, names[l.section], rows[l.section]++, "Mineralwolle", l.d, l.lambda);
  return check;
}

}  // namespace

TEST(UValueCheck, ElementsWithoutAUValueNameTheirDefect) {
  // NaN is neither above nor below 0, and the check has to report it as λ ≤ 0 all the same.
  const double nan = std::nan("");
  // Some cases hold two defects to fix which one is named. In "empty part with a share" section 1
  // has no layers and section 2 has share 0, and the share is the one reported.
  const Case cases[] = {
      {"sound", {1.0}, {{0, 0.2, 0.04}}, "", "", false},
      {"sound with a part", {0.85, 0.15}, {{0, 0.2, 0.04}, {1, 0.2, 0.13}}, "", "", false},
      {"thickness 0", {1.0}, {{0, 0.2, 0.04}, {0, 0, 0.04}}, "Dicke ≤ 0", "Dicke ≤ 0 in Schicht 2 (Mineralwolle)", true},
      {"λ 0 in a part",
       {0.85, 0.15},
       {{0, 0.2, 0.04}, {1, 0.2, 0}},
       "λ ≤ 0",
       "λ ≤ 0 in Schicht 1 (Mineralwolle) im Bereich „Ständer“",
       true},
      {"λ not a number", {1.0}, {{0, 0.2, nan}}, "λ ≤ 0", "λ ≤ 0 in Schicht 1 (Mineralwolle)", true},
      {"empty part of share 0",
       {1.0, 0.0},
       {{0, 0.2, 0.04}},
       "Anteil ≤ 0",
       "Anteil ≤ 0 im Bereich „Ständer“",
       true},
      {"main section left nothing",
       {0.0, 1.0},
       {{0, 0.2, 0.04}, {1, 0.2, 0.13}},
       "Anteil ≤ 0",
       "Anteil ≤ 0 in der Hauptschicht",
       true},
      {"empty part with a share",
       {0.9, 0.1, 0.0},
       {{0, 0.2, 0.04}, {2, 0.1, 0.04}},
       "Anteil ≤ 0",
       "Anteil ≤ 0 im Bereich „Gefach“",
       true},
      {"part without layers", {0.9, 0.1}, {{0, 0.2, 0.04}}, "keine Schichten", "keine Schichten im Bereich „Ständer“",
       false},
      {"no layers", {1.0}, {}, "keine Schichten", "keine Schichten", false},
      {"no section", {}, {}, "keine Schichten", "keine Schichten", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const UValueCheck check = ElementCheck(c);
    EXPECT_EQ(check.Computable(), std::string(c.brief).empty());
    EXPECT_EQ(check.Brief(), c.brief);
    EXPECT_EQ(check.Reason(), c.reason);
    EXPECT_EQ(check.RefusesStore(), c.refusesStore);
    if (check.RefusesStore()) {
      // The reason has to stand in the refusal as a whole, between a colon and a full stop.
      EXPECT_NE(merulin::RefusedStoreText(check).find(std::string(": ") + c.reason + "."), std::string::npos);
    }
    if (!check.Computable()) {
      EXPECT_EQ(merulin::NoUValueSentence(check.Reason()),
                std::string("Für dieses Bauteil lässt sich kein U-Wert berechnen: ") + c.reason + ".");
    }
  }
}

// The main section is named by the name the user gave it; unnamed, or with
// the name it gets by default, it is "die Hauptschicht".
TEST(UValueCheck, TheMainSectionIsNamedByItsName) {
  // An unnamed main section is worded in two ways: a share defect says "in der Hauptschicht", but
  // a layer defect names no section at all.
  const struct {
    const char* name;
    std::vector<double> shares;
    std::vector<Layer> layers;
    const char* reason;
  } cases[] = {
      {"Teil A", {0.0, 1.0}, {{0, 0.2, 0.04}, {1, 0.2, 0.13}}, "Anteil ≤ 0 im Bereich „Teil A“"},
      {"Teil A", {0.9, 0.1}, {{0, 0.2, 0}, {1, 0.2, 0.13}}, "λ ≤ 0 in Schicht 1 (Mineralwolle) im Bereich „Teil A“"},
      {"Teil A", {0.9, 0.1}, {{1, 0.2, 0.13}}, "keine Schichten im Bereich „Teil A“"},
      {"Hauptschicht", {0.0, 1.0}, {{0, 0.2, 0.04}, {1, 0.2, 0.13}}, "Anteil ≤ 0 in der Hauptschicht"},
      {"", {0.0, 1.0}, {{0, 0.2, 0.04}, {1, 0.2, 0.13}}, "Anteil ≤ 0 in der Hauptschicht"},
      {"", {0.9, 0.1}, {{0, 0.2, 0}, {1, 0.2, 0.13}}, "λ ≤ 0 in Schicht 1 (Mineralwolle)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.reason);
    UValueCheck check(UValueCheck::Scope::Element);
    const std::string names[] = {c.name, "Ständer"};
    for (std::size_t i = 0; i < c.shares.size(); ++i) check.AddSection(static_cast<int>(i), names[i], c.shares[i]);
    std::vector<int> rows(c.shares.size(), 0);
    for (const Layer& l : c.layers)
      check.AddLayer(l.section, names[l.section], rows[l.section]++, "Mineralwolle", l.d, l.lambda);
    EXPECT_EQ(check.Reason(), c.reason);
  }
  // A page's own check is about that page alone: no section named.
  UValueCheck page;
  // The section name is passed in but must not turn up in the reason.
  page.AddLayer(0, "Teil A", 0, "Beton", 0.2, 0);
  EXPECT_EQ(page.Reason(), "λ ≤ 0 in Schicht 1 (Beton)");
}

TEST(UValueCheck, ALayerPagesOwnCheckLooksAtItsLayersOnly) {
  // A page's own U and R: an empty page has no defect of its layers.
  UValueCheck empty;
  // An element check without any section reports "keine Schichten" instead and is not computable.
  EXPECT_TRUE(empty.Computable());
  UValueCheck page;
  page.AddLayer(0, "Hauptschicht", 0, "Beton", 0.2, 2.1);
  // Row 1 is named "Schicht 2", and an empty material leaves out the brackets after it.
  page.AddLayer(0, "Hauptschicht", 1, "", -0.01, 2.1);
  EXPECT_EQ(page.Reason(), "Dicke ≤ 0 in Schicht 2");
  EXPECT_TRUE(page.RefusesStore());
}
