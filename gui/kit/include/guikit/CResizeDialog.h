// The program's base dialog: a layout engine applied on every resize, a
// size grip with a minimum size, a modified state the dialog's controls set
// by themselves, a hook run once after the first paint, the window
// placement kept in the application's profile, message boxes with the
// application's name as caption, and the material display-type texts.
//
// Modified state: 0 not yet shown, -1 clean, 1 modified. Until the first
// show (OnInitDialog runs just before it) nothing marks the dialog; after
// it an edit's text change, a combo box's selection or text change and a
// click on any button but those named "1" (OK), "2" (Cancel) and "9"
// (Help) mark it. A dialog that marks its changes itself, because looking
// at it moves its controls too, turns that off (SetWatchControls).
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QRect>
#include <QSize>
#include <QString>

#include "guikit/CDialogLayout.h"

namespace guikit {

class CResizeDialog : public QDialog {
 public:
  explicit CResizeDialog(int templateId, QWidget* parent = nullptr);

  int TemplateId() const { return templateId_; }
  // Both 0 or more: the minimum size, and the size grip shows.
  void SetMinTrackSize(int cx, int cy);
  QSize MinTrackSize() const { return minTrack_; }
  void SetModified(bool modified);
  bool IsModified() const { return modified_ == 1; }
  short ModifiedState() const { return modified_; }
  // Watches a control made after the first show like those present then.
  void WatchControl(QWidget* control);
  // Whether the first show watches the dialog's controls (the default);
  // set before it.
  void SetWatchControls(bool watch) { watchControls_ = watch; }

  // "X", "Y", "Width", "Height" of the section (the frame's rectangle, as
  // SaveWindowPlacement keeps it). With all four the window goes there, no
  // wider and no higher than the screen's available area, every edge held
  // inside that area; without them it stays and its layout is applied
  // once. Restored before the window manager has framed the window (its
  // frame not yet known), the placement is made again once the frame is
  // known, so that the frame, not the inside, takes the kept size: a
  // dialog opened and closed again keeps its size. Where the section also
  // holds "InsideWidth" and "InsideHeight" (SaveWindowPlacement writes
  // them beside the frame's rectangle), the window takes that inside size
  // at once, framed or not, and only the frame's corner is placed again
  // once the frame is known: it keeps its size whenever the frame becomes
  // known.
  void RestoreWindowPlacement(const QString& section);
  void SaveWindowPlacement(const QString& section);

  QMessageBox::StandardButton MessageBox(
      const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
      QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
  // A refusal or failure: the text with the warning icon and OK, under the
  // application's title.
  void WarningBox(const QString& text);

  // Index 0 ... 13; any other index gives the text of 0.
  static QString GetDisplayTypeText(int index);
  // The first index whose text equals text exactly; 0 when none does.
  static int GetDisplayTypeIndex(const QString& text);

  CDialogLayout& Layout() { return layout_; }

 protected:
  // Runs once, right before the dialog is first shown: where a derived
  // dialog fills its controls and its layout rules (base first).
  virtual void OnInitDialog();
  // Runs once, after the first paint.
  virtual void OnFirstPaint() {}
  // The area the placement is held inside: the screen's available
  // geometry (without task bars and panels).
  virtual QRect ScreenArea() const;
  // Makes the dialog no wider and no higher than ScreenArea() leaves it
  // with its frame (a frame not yet known counted as a title bar and thin
  // borders); it does not grow. Its layout's minimum still holds: a dialog
  // that must fit a small screen scrolls inside.
  void FitScreenArea();

  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void Mark();
  // Places the frame at the kept rectangle once the frame is known.
  void PlaceFramed();
  QRect pendingFrame_;
  // The pending placement moves the frame's corner only (the inside's
  // size was kept and set).
  bool pendingPlaceOnly_ = false;
  int templateId_;
  short modified_ = 0;
  bool firstPaintPending_ = true;
  bool initialised_ = false;
  bool watchControls_ = true;
  QSize minTrack_{-1, -1};
  CDialogLayout layout_;
};

// A dialog embedded as a page in another window (no parent at
// construction, no frame).
class CPageDialog : public CResizeDialog {
 public:
  explicit CPageDialog(int templateId);
  // A material handed over from the material master-data dialog.
  virtual bool AddMaterial(const QString& name) = 0;

 protected:
  // Escape goes on to the window holding the page: a dialog's own
  // handling would reject the page, hiding it and leaving an empty space.
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace guikit
