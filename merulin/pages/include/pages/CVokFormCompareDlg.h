// The comparison page ("Bauteilvergleich"): the document's active element
// on the left ("Bestehendes Bauteil"), the chosen variant on the right
// ("Bauteilvariante"), each with its description, U-value, Rsi / Rse, a
// choice of the layer shown, an element view host and a layer table. One
// view kind serves both sides; it starts at 1 whenever the page is shown
// and the view menu writes it to "CompareView"/"ViewType".
#pragma once

#include <QWidget>

#include <memory>

#include "guikit/CDialogLayout.h"
#include "pages/PageContext.h"

namespace guikit {
class CDropMenuButton;
class CPatternEdit;
class CStateImageButton;
class CZelComboBox;
}  // namespace guikit
class QPushButton;
class QTextEdit;
namespace hmqt {
class ControlHost;
}

namespace merulin {

class CInfoWnd;

class CVokFormCompareDlg : public QWidget, public IVokPage {
 public:
  CVokFormCompareDlg(const PageContext& context, QWidget* parent = nullptr);
  ~CVokFormCompareDlg() override;

  void OnUpdateDialog(int hint) override;
  void OnShowWindow(bool shown);
  void ShowElementIST();
  void ShowElementSOLL();
  void OnSelchangeLayerIST();
  void OnSelchangeLayerSOLL();
  void OnViewMenu();
  // The view menu's choice as if made there.
  void ChooseView(int command);
  void OnSollSelect();
  void OnBoundaryConditions();
  void SetViewButtonText();

  short ViewType() const { return viewType_; }
  CInfoWnd* Side(bool left) const { return left ? left_.get() : right_.get(); }
  template <class W>
  W* Control(int id) const {
    return findChild<W*>(QString::number(id));
  }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct SideControls {
    int description, uValue, resistances, layer, placeholder, table;
    const char* section;
  };
  void OnInitDialog();
  void ShowElement(bool left);
  void OnSelchangeLayer(bool left);
  void PlaceTables();
  // The side's moisture and corner fields from its view's verdicts.
  void ShowVerdicts(bool left);
  void Cameras(void (CInfoWnd::*command)());

  PageContext context_;
  short viewType_ = 1;
  std::unique_ptr<CInfoWnd> left_, right_;
  guikit::CDialogLayout layout_;
};

}  // namespace merulin
