/*
 * Collects the sections and layers of a component and names the first thing that keeps it from
 * having a U-value. AddSection and AddLayer fill sections_ and remember the first defective layer;
 * Brief, Reason and RefusesStore then each run First anew, so they reflect what has been added up
 * to that call. A layer defect comes before the checks of the whole component, which run only in
 * Scope::Element.
 */
#include "layers/UValueCheck.h"

namespace merulin {

namespace {

// A main section without a name of the user's own: none, or the name a new
// one gets ("Hauptschicht").
bool IsDefaultMainName(const std::string& name) { return name.empty() || name == "Hauptschicht"; }

}  // namespace

// row counts from 0 and the text from 1: row 2 with "Beton" gives "Schicht 3 (Beton)".
std::string LayerCalled(int row, const std::string& material) {
  std::string layer = "Schicht " + std::to_string(row + 1);
  if (!material.empty()) layer += " (" + material + ")";
  return layer;
}

// The leading space lets the result be appended as it is. Section 0 is named only next to others
// and with a name of its own.
std::string SectionBeside(int section, const std::string& name, bool othersBeside) {
  const bool named = section > 0 ? !name.empty() : othersBeside && !IsDefaultMainName(name);
  return named ? " im Bereich „" + name + "“" : std::string();
}

std::string LayerDefect(double thickness, double lambda) {
  // Written as a negated comparison so that NaN counts as a defect too.
  if (!(thickness > 0)) return "Dicke ≤ 0";
  if (!LambdaAccepted(lambda)) return "λ ≤ 0";
  return {};
}

// Grows the list up to the index, after which a reference from an earlier call may dangle. The
// first non-empty name stays, and a negative index means section 0.
UValueCheck::Section& UValueCheck::SectionAt(int section, const std::string& name) {
  const std::size_t index = section > 0 ? static_cast<std::size_t>(section) : 0;
  if (sections_.size() <= index) sections_.resize(index + 1);
  Section& s = sections_[index];
  if (s.name.empty()) s.name = name;
  return s;
}

void UValueCheck::AddSection(int section, const std::string& sectionName, double share) {
  SectionAt(section, sectionName).share = share;
}

void UValueCheck::AddLayer(int section, const std::string& sectionName, int row, const std::string& material,
                           double thickness, double lambda) {
  // Comes before the early return, so a later layer still registers its section and name after a
  // defect is known.
  ++SectionAt(section, sectionName).layers;
  if (!layerBrief_.empty()) return;
  const std::string defect = LayerDefect(thickness, lambda);
  if (defect.empty()) return;
  layerBrief_ = defect;
  layerReason_ = defect + " in " + LayerCalled(row, material);
  layerSection_ = section > 0 ? section : 0;
}

std::string UValueCheck::Where(int section) const {
  const std::string& name = sections_[static_cast<std::size_t>(section)].name;
  if (name.empty() || (section == 0 && IsDefaultMainName(name))) return "in der Hauptschicht";
  return "im Bereich „" + name + "“";
}

// store becomes true for a bad layer or share but stays false for missing layers: a component
// without layers has no U-value, yet storing it is not refused.
void UValueCheck::First(std::string& brief, std::string& reason, bool& store) const {
  brief.clear();
  reason.clear();
  store = false;
  if (!layerBrief_.empty()) {
    brief = layerBrief_;
    reason = layerReason_;
    reason += SectionBeside(layerSection_, sections_[static_cast<std::size_t>(layerSection_)].name,
                            sections_.size() > 1);
    store = true;
    return;
  }
  if (scope_ != Scope::Element) return;
  // A single section is the whole component, whatever share it was given.
  if (sections_.size() > 1)
    for (std::size_t i = 0; i < sections_.size(); ++i)
      if (!(sections_[i].share > 0)) {
        brief = "Anteil ≤ 0";
        reason = brief + " " + Where(static_cast<int>(i));
        store = true;
        return;
      }
  int layers = 0;
  for (const Section& s : sections_) layers += s.layers;
  if (layers == 0) {
    brief = reason = "keine Schichten";
    return;
  }
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].layers == 0) {
      brief = "keine Schichten";
      reason = brief + " " + Where(static_cast<int>(i));
      return;
    }
}

std::string UValueCheck::Brief() const {
  std::string brief, reason;
  bool store = false;
  First(brief, reason, store);
  return brief;
}

std::string UValueCheck::Reason() const {
  std::string brief, reason;
  bool store = false;
  First(brief, reason, store);
  return reason;
}

bool UValueCheck::RefusesStore() const {
  std::string brief, reason;
  bool store = false;
  First(brief, reason, store);
  return store;
}

std::string NoUValueSentence(const std::string& reason) {
  return "Für dieses Bauteil lässt sich kein U-Wert berechnen: " + reason + ".";
}

// Meant for when RefusesStore() is true; the reason is empty on a component without a defect.
std::string RefusedStoreText(const UValueCheck& check) {
  return "Das Bauteil wird nicht gespeichert: " + check.Reason() +
         ". Geben Sie jeder Schicht eine Dicke und eine Wärmeleitfähigkeit λ größer als 0 und jedem Bereich "
         "einen Flächenanteil größer als 0, oder löschen Sie die Schicht bzw. den Bereich.";
}

}  // namespace merulin
