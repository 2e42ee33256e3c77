// The element view host: shows one element configuration of the document
// in one of the six view kinds, over a placeholder of its host page, and
// lists the shown layers in the page's layer table (a list control). The
// main layer is layer index 0, the k-th sublayer index k.
//
// Every failing model or control call raises; the host page's handler
// catches it. A control that cannot be made is logged (level 3) and the
// placeholder says "Ansicht nicht verfügbar".
#pragma once

#include <string>

#include "pages/ElementView.h"
#include "pages/LayerPages.h"

class CVokDoc;
class QTextEdit;
class QWidget;
namespace hmqt {
class ControlHost;
}

namespace merulin {

// The values of an element configuration the views show, by its kind.
struct ElementValues {
  std::string kind;  // "wall", "ceiling", "roof"; "" for none of them
  std::string diffusionSettings, fireClass;
  double soundReduction = 0;
};
// The configuration classified by the interface it answers (wall, slab
// floor, roof in this order).
ElementValues ReadElementValues(IDispatch* configuration);

class CInfoWnd {
 public:
  CInfoWnd(QWidget* parent, QTextEdit* placeholder, CVokDoc& document, hmqt::ControlHost* table);
  virtual ~CInfoWnd();

  void SetView(const std::string& name, long layerIndex, short viewType);
  void DrawInfo(const std::string& name);
  void Redraw();
  void LoadTextures(bool redraw);
  void ShowCrossSection();
  void ShowOutsideView();
  void ShowPerspective();
  void ShowInsideView();

  short ViewType() const { return viewType_; }
  long LayerIndex() const { return layerIndex_; }
  ElementHost& Host() { return host_; }
  // The moisture and corner verdicts of every section of the element shown
  // (none without one, without a U-value or with both sides heated).
  const ElementVerdicts& Verdicts() const { return verdicts_; }
  // The usage of the element shown (null: none), which tells why its
  // moisture and corner are not judged (merulin::MoistureNotJudged).
  const merulin::Usage* ShownUsage() const { return usage_; }

 private:
  void Look(merulin::Camera camera);
  void ClearTable();
  void SelectFirstRow();
  void AddTableRow(long number, const std::string& group, const std::string& material, double thickness,
                   const VARIANT& density, const VARIANT& resistance, const VARIANT& sd);

  short viewType_ = 0;
  long layerIndex_ = 0;
  std::string name_;
  ElementHost host_;
  QWidget* parent_;
  CVokDoc& document_;
  hmqt::ControlHost* table_;
  ElementVerdicts verdicts_;
  const merulin::Usage* usage_ = nullptr;
};

}  // namespace merulin
