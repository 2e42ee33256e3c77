// How the verdicts of an element with sections name their section: every
// place (main page, zoom, comparison, report) judges the sections through
// JudgeSections, so a main section stored without a name (older
// catalogues, the free entry) is called by its tab's caption there, and
// no text ends in a dash or quotes an empty name.
#include <QString>

#include <string>
#include <vector>

#include "PagesTestSupport.h"
#include "pages/LayerPages.h"

namespace {

using namespace pagestest;
using merulin::DiagramLayer;
using merulin::ElementVerdicts;
using merulin::JudgedSection;

class SectionNames : public WithDocument {};

// Plasterboard, mineral wool, brick and render; the stud section has
// timber in place of the wool and is the colder one.
std::vector<DiagramLayer> Layers(double lambda) {
  auto layer = [](const char* name, double mm, double l, double mue) {
    DiagramLayer d;
    d.name = name;
    d.thicknessMm = mm;
    d.lambda = l;
    d.mue = d.mue2 = mue;
    d.putSd = false;
    d.kind = 1;
    return d;
  };
  return {layer("Gipskartonplatte", 12.5, 0.25, 10), layer("Dämmung", 60, lambda, 1),
          layer("Vollziegel", 240, 0.81, 10), layer("Außenputz", 20, 1.0, 35)};
}

TEST_F(SectionNames, AnUnnamedMainSectionIsCalledByItsTabsCaption) {
  Register(HM_LAMELLO_PATH);
  struct Case {
    const char* what;
    std::vector<JudgedSection> sections;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"unnamed main, named stud", {{"", Layers(0.04)}, {"Ständer", Layers(0.13)}}, {"Hauptschicht", "Ständer"}},
      {"named main, named stud", {{"Gefach", Layers(0.04)}, {"Ständer", Layers(0.13)}}, {"Gefach", "Ständer"}},
      {"one unnamed section", {{"", Layers(0.04)}}, {"Hauptschicht"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ElementVerdicts verdicts =
        merulin::JudgeSections(c.sections, merulin::JudgeInput{0.25, 0.04, nullptr, "", false}, true);
    ASSERT_EQ(verdicts.sections.size(), c.names.size());
    for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(verdicts.sections[i].name, c.names[i]) << i;
    ASSERT_GE(verdicts.corner, 0);
    const QString corner = merulin::NamedText("fRsi 0.80", verdicts, verdicts.corner);
    const std::string listed = merulin::CornerSections(verdicts) + merulin::MoistureSections(verdicts);
    EXPECT_EQ(listed.find("„“"), std::string::npos) << listed;
    if (c.names.size() == 1) {
      EXPECT_EQ(corner, "fRsi 0.80");
      EXPECT_EQ(listed, "");
    } else {
      // The stud is the colder section.
      EXPECT_EQ(verdicts.corner, 1);
      EXPECT_EQ(corner, QString::fromUtf8("fRsi 0.80 – Ständer"));
      EXPECT_EQ(merulin::NamedText("x", verdicts, 0), QString::fromUtf8("x – ") + QString::fromStdString(c.names[0]));
      EXPECT_NE(listed.find("„" + c.names[0] + "“"), std::string::npos) << listed;
    }
  }
}

}  // namespace
