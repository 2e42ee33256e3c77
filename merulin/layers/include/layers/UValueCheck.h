// Whether a U-value can be computed from a component's layers, and if not,
// why. Every place that shows a U-value or a figure worked out from the
// layers (the layer pages, the element list, the main page's Info box, the
// zoom dialog, the comparison, the diagrams, the reports, the structure
// lists) decides by this check, so an element never shows two different
// U-values, nor a moisture or corner verdict without a U-value: with a
// defect it shows kNoUValue and the reason.
#pragma once

#include <string>
#include <vector>

#include "physics/MainShare.h"

namespace merulin {

// The main section's share: what the other sections leave (a rest not
// above physics::kShareTolerance is 0). The one rule for the share
// AddSection is given for section 0 wherever a component has other
// sections; the catalogue server and the data model use the same function.
using physics::MainShare;

class UValueCheck {
 public:
  // Layers: only the layers' own values count (a layer page's own U).
  // Element: the whole component's sections count too; a component
  // without a layer, a section whose share is not above 0 and a section
  // without a layer have no U-value either.
  enum class Scope { Layers, Element };
  explicit UValueCheck(Scope scope = Scope::Layers) : scope_(scope) {}

  // A section of the component (0 the main layer) with its share as the
  // calculation takes it (the main section's: MainShare of the others). A
  // section only named in AddLayer counts with a share above 0.
  void AddSection(int section, const std::string& sectionName, double share);
  // One layer of section (the section's name is named in the reason from
  // section 1 on), row counted from 0.
  void AddLayer(int section, const std::string& sectionName, int row, const std::string& material,
                double thickness, double lambda);

  bool Computable() const { return Brief().empty(); }
  // The first defect: "Dicke ≤ 0", "λ ≤ 0", "Anteil ≤ 0" or "keine
  // Schichten"; "" when computable.
  std::string Brief() const;
  // The first defect with its place: "Dicke ≤ 0 in Schicht 2
  // (Mineralwolle)", with " im Bereich „Ständer“" for a further section;
  // "Anteil ≤ 0 im Bereich „Ständer“"; "keine Schichten" for a component
  // without any; "keine Schichten im Bereich „Gefach“". The main section
  // is named by the name the user gave it ("Anteil ≤ 0 im Bereich „Teil
  // A“"; in an Element check a layer's defect too); unnamed or named
  // "Hauptschicht" (a new one's name) it is "in der Hauptschicht" and a
  // layer's defect names no section. "" when computable.
  std::string Reason() const;
  // Whether the defect is one a user cannot type: a layer's thickness or
  // λ, or a section's share, not above 0. Such a component is not stored.
  bool RefusesStore() const;

 private:
  struct Section {
    std::string name;
    double share = 1.0;
    int layers = 0;
  };
  Section& SectionAt(int section, const std::string& name);
  std::string Where(int section) const;
  // The first defect: its brief and reason; both "" for none.
  void First(std::string& brief, std::string& reason, bool& store) const;

  Scope scope_;
  std::string layerBrief_, layerReason_;
  int layerSection_ = 0;
  std::vector<Section> sections_;
};

// What a field shows in place of a U-value or a figure that cannot be
// computed.
inline constexpr const char* kNoUValue = "–";

// Whether a λ is one a layer or material may have: above 0 (a value that is
// not a number is not). The layer editor, the material master data and
// this check take it from here.
inline bool LambdaAccepted(double lambda) { return lambda > 0; }

// The defect of one layer's values: "Dicke ≤ 0", "λ ≤ 0" (a value that is
// not a number counts as not above 0), "" for none.
std::string LayerDefect(double thickness, double lambda);

// A layer as the messages name it: "Schicht 3 (EPS 035)", row 0 first.
std::string LayerCalled(int row, const std::string& material);

// " im Bereich „…“" where naming a layer's section tells something: a
// further section by its name; the main section by the name the user gave
// it ("Hauptschicht" is a new one's) when the element has other sections
// too (a page on its own is that section); else "".
std::string SectionBeside(int section, const std::string& name, bool othersBeside);

// The sentence that gives the reason (UValueCheck::Reason): "Für dieses
// Bauteil lässt sich kein U-Wert berechnen: <reason>."
std::string NoUValueSentence(const std::string& reason);

// The message that refuses to store a component whose check RefusesStore,
// naming the layer or section.
std::string RefusedStoreText(const UValueCheck& check);

}  // namespace merulin
