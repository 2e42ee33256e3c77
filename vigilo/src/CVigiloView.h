// The monitor's view: a read-only text view of the message buffer, without
// line wrapping, keeping its selection. While the user has text selected it
// is not refreshed, so a selection is never lost under new lines. It keeps
// the font settings of the profile (face, size in points, colour as a
// 0x00BBGGRR number, italic, bold) and writes them back when it goes.
#pragma once

#include <QtWidgets/QPlainTextEdit>

#include <string>

#include "hmqt/Profile.h"

namespace vigilo {

class CVigiloDoc;

struct ViewFont {
  std::string face = "arial";
  int size = 10;
  unsigned long color = 8388608;  // the profile's default: dark blue
  bool italic = false;
  bool bold = false;
  bool operator==(const ViewFont&) const = default;
};

class CVigiloView : public QPlainTextEdit {
 public:
  // "Normal Font": arial 10, grey (red, green and blue 50).
  static ViewFont NormalFont() { return ViewFont{"arial", 10, 3289650, false, false}; }

  CVigiloView(CVigiloDoc& doc, hmqt::Profile profile, QWidget* parent = nullptr);
  ~CVigiloView() override;

  // Replaces the text by the buffer unless text is selected.
  void UpdateFromDocument();
  // Selects everything, copies it and puts the cursor back at the start.
  void CopyAll();

  const ViewFont& Font() const { return font_; }
  void ApplyFont(const ViewFont& font);
  // The font dialog (and the colour after it); the font is applied after
  // OK and after Cancel.
  void ChooseFont();

 private:
  void ReadFont();
  void WriteFont() const;

  CVigiloDoc& doc_;
  hmqt::Profile profile_;
  ViewFont font_;
};

}  // namespace vigilo
