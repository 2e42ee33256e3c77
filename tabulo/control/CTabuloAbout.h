// The list control's about box: its name, version and copyright in the
// language of the control's texts, with an OK button.
#pragma once

class QDialog;
class QWidget;

namespace tabulo {

class CTabuloStrings;

// The control's version: that of its type library.
constexpr const char* kTabuloVersion = "1.1";

// Fills dialog with the caption (string 213 with the control's name,
// string 1), the name and version line (214) and the copyright (215).
// The labels are named "name" and "copyright".
void FillAboutBox(QDialog& dialog, const CTabuloStrings& strings);
// Shows it modally over parent through the dialog runner.
void ShowAboutBox(QWidget* parent, const CTabuloStrings& strings);

}  // namespace tabulo
