// A single-line edit that checks every keystroke against a regular
// expression chosen by its input type and, for numeric types, against an
// integer or decimal range; the types 1, 4 and 8 also take a formula
// beginning with "=", which EvaluateFormula turns into its value.
//
// Input types: 1 digits, 2 letters and digits, 4 and 128 decimals (with a
// point or a comma), 8 integers, 16 dates "dd.mm.yyyy", 32 times
// "hh:mm:ss", 64 names, 256 a hidden text shown as "*" (its pattern stays
// as it was); anything else is unchecked. A minus is refused where the
// range holds no negative number. Every change of the text, pasted
// ones too, must pass the type; a refused change beeps. A formula is
// evaluated when the field loses the focus. Numbers are shown and read in
// the C locale. A field checked when taken (SetCheckedWhenTaken) refuses
// no keystroke: its owner reads and checks the whole text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QLineEdit>

namespace guikit {

class CPatternEdit : public QLineEdit {
 public:
  static constexpr std::uint16_t NoType = 0xFFFF;

  explicit CPatternEdit(QWidget* parent = nullptr);

  bool SetType(int type, int decimals = 2);
  bool SetIntRange(int minimum, int maximum);
  bool SetDoubleRange(double minimum, double maximum);
  bool SetText(const std::string& text);
  bool SetInt(int value);
  bool SetDouble(double value);
  int GetInt() const;
  double GetDouble() const;
  std::string GetText() const;
  // Replaces a formula by its value (0 when it cannot be computed); the
  // text afterwards.
  std::string EvaluateFormula();

  std::uint16_t GetType() const { return type_; }
  const std::string& GetPattern() const { return pattern_; }
  bool IsFormula() const { return formula_; }
  // Whether a text would be accepted (sets or clears the formula mark).
  bool IsValid(const std::string& text);

  // The warning sound of a refused keystroke goes through this hook
  // (tests count it); without one QApplication::beep() sounds.
  static void SetBeepHook(std::function<void()> hook);
  // Every text may be typed, pasted or dropped, none refused: the owner
  // reads and checks the whole text when it takes the field, and can name
  // it as the field shows it when it refuses it. The type still formats
  // the values set (SetDouble) and marks a formula.
  void SetCheckedWhenTaken(bool on) { checkedWhenTaken_ = on; }
  bool CheckedWhenTaken() const { return checkedWhenTaken_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  static void Beep();

  std::uint16_t type_ = NoType;
  std::string pattern_;
  int intMin_ = -2147483647 - 1, intMax_ = 2147483647;
  double doubleMin_ = -3.4028234663852886e+38, doubleMax_ = 3.4028234663852886e+38;
  int decimals_ = 2;
  bool formula_ = false;
  bool checkedWhenTaken_ = false;
};

}  // namespace guikit
