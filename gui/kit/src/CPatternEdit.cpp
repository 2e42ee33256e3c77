/*
 * Restricts a line edit to texts of a chosen type, by a regular expression and a number range, and
 * works out formulas that begin with "=". SetType picks the pattern and the range setters the
 * limits; IsValid applies both, and keyPressEvent and the validator ask it about a changed text.
 * IsValid also sets formula_, which focusOutEvent and EvaluateFormula rely on, so the last text
 * checked has to be the one in the field.
 */
#include "guikit/CPatternEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QValidator>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "corelet/CMathUtility.h"
#include "corelet/CRegexp.h"
#include "corelet/NuvEvaluator.h"

namespace guikit {

namespace {

std::function<void()>& BeepHook() {
  static std::function<void()> hook;
  return hook;
}

// The leading integer of a text ("12abc" 12, "" 0), C locale.
long long LeadingInteger(const std::string& text) {
  long long value = 0;
  const char* begin = text.c_str();
  // from_chars takes a minus but no plus, so the plus is skipped by hand. A text without digits
  // leaves 0.
  if (*begin == '+') ++begin;
  std::from_chars(begin, text.c_str() + text.size(), value);
  return value;
}

// The leading decimal number with "," read as ".", C locale.
double LeadingDouble(std::string text) {
  for (char& c : text)
    if (c == ',') c = '.';
  double value = 0;
  const char* begin = text.c_str();
  if (*begin == '+') ++begin;
  // The fixed format reads no exponent, so "1e5" gives 1.
  std::from_chars(begin, text.c_str() + text.size(), value, std::chars_format::fixed);
  return value;
}

std::string FormatFixed(double value, int decimals) {
  // The largest double has 309 digits before the point, so 400 characters hold it with sign, point
  // and over 80 decimals. A number that does not fit comes back as an empty text, which SetDouble
  // refuses.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

// Every change of the text (typing, Delete, paste, drop, undo) must leave
// a text the field's type accepts; a refused change makes the field beep.
class PatternValidator : public QValidator {
 public:
  explicit PatternValidator(CPatternEdit* edit) : QValidator(edit), edit_(edit) {}
  State validate(QString& input, int&) const override {
    if (edit_->GetPattern().empty()) return Acceptable;
    const bool valid = edit_->IsValid(input.toStdString());  // marks a formula
    return valid || edit_->CheckedWhenTaken() ? Acceptable : Invalid;
  }

 private:
  CPatternEdit* edit_;
};

}  // namespace

CPatternEdit::CPatternEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new PatternValidator(this));
  connect(this, &QLineEdit::inputRejected, this, [] { Beep(); });
}

void CPatternEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (formula_) EvaluateFormula();
}

void CPatternEdit::SetBeepHook(std::function<void()> hook) { BeepHook() = std::move(hook); }

void CPatternEdit::Beep() {
  if (BeepHook())
    BeepHook()();
  else
    QApplication::beep();
}

bool CPatternEdit::SetType(int type, int decimals) {
  type_ = static_cast<std::uint16_t>(type);
  switch (type) {
    case 1: pattern_ = "[0-9]*"; break;
    case 2: pattern_ = "([0-9]|[a-zA-Z])*"; break;
    case 4:
    case 128:
      if (decimals > 0) {
        decimals_ = decimals;
        // Each part is optional so that a half-typed number passes: with 3 decimals "-", "12," and
        // "12,345" match, but "12,3456" does not.
        pattern_ = "-?[0-9]*[\\.,]?";
        for (int i = 0; i < decimals; ++i) pattern_ += "[0-9]?";
      } else {
        pattern_ = "-?[0-9]*[\\.,]?[0-9]?[0-9]?";
      }
      break;
    case 8: pattern_ = "-?[0-9]*"; break;
    case 16:
      pattern_ =
          "([0-3]?[0-9]?|[0-3]?[0-9][\\.][0-1]?[0-9]?|[0-3]?[0-9][\\.][0-1]?[0-9][\\.][1-2]?[0-9]?[0-9]?[0-9]?)";
      break;
    case 32:
      pattern_ = "([0-2]?[0-9]?|[0-2]?[0-9][:][0-5]?[0-9]?|[0-2]?[0-9][:][0-5]?[0-9]?[:][0-5]?[0-9]?)";
      break;
    case 64: pattern_ = "[-0-9a-zA-Z_äÄöÖüÜß() ]*"; break;
    case 256: break;  // the pattern stays; the characters are shown as "*"
    default: pattern_.clear(); break;
  }
  // This type returns before the anchors are added, so a pattern kept from an earlier type is not
  // wrapped twice.
  if (type == 256) {
    setEchoMode(QLineEdit::Password);
    setStyleSheet("lineedit-password-character: 42");
    return true;
  }
  if (!pattern_.empty()) pattern_ = "^" + pattern_ + "$";
  return true;
}

bool CPatternEdit::SetIntRange(int minimum, int maximum) {
  intMin_ = minimum;
  intMax_ = maximum;
  return true;
}

bool CPatternEdit::SetDoubleRange(double minimum, double maximum) {
  doubleMin_ = minimum;
  doubleMax_ = maximum;
  return true;
}

// Checks the pattern first, then the range. An empty text reads as 0, so in a number field it
// passes only when 0 lies in the range.
bool CPatternEdit::IsValid(const std::string& text) {
  const bool formulaType = type_ == 1 || type_ == 4 || type_ == 8;
  zel::CRegexp re(pattern_, 0);
  if (!re.Match(text)) {
    // A formula fits no number pattern and is let through as it is; only its result is checked,
    // when SetInt or SetDouble enters it.
    formula_ = formulaType && !text.empty() && text[0] == '=';
    return formula_;
  }
  formula_ = false;
  // A minus where the range holds no negative number is refused at once:
  // taken, it read as 0 ("-" and "-0" are in such a range) while every
  // digit after it was refused, so "-50" became "-0".
  const bool negative = !text.empty() && text[0] == '-';
  if (negative && (type_ == 1 || type_ == 8) && intMin_ >= 0) return false;
  if (negative && (type_ == 4 || type_ == 128) && doubleMin_ >= 0) return false;
  if (type_ == 1 || type_ == 8) {
    const long long v = LeadingInteger(text);
    return v >= intMin_ && v <= intMax_;
  }
  if (type_ == 4 || type_ == 128) {
    const double v = LeadingDouble(text);
    return !(v < doubleMin_) && !(v > doubleMax_);
  }
  return true;
}

bool CPatternEdit::SetText(const std::string& text) {
  if (!IsValid(text)) return false;
  setText(QString::fromStdString(text));
  return true;
}

bool CPatternEdit::SetInt(int value) {
  // A decimal field shows whole numbers with decimals too: with two set, 5 is entered as "5.00".
  if (type_ == 4 || type_ == 128) return SetDouble(value);
  return SetText(std::to_string(value));
}

bool CPatternEdit::SetDouble(double value) {
  const int decimals = (type_ == 4 || type_ == 128) ? decimals_ : 6;
  // A negative zero shows as 0, not as "-0.00".
  const std::string text = FormatFixed(value == 0 ? 0.0 : value, decimals);
  return !text.empty() && SetText(text);
}

int CPatternEdit::GetInt() const {
  const long long v = LeadingInteger(GetText());
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

double CPatternEdit::GetDouble() const { return LeadingDouble(GetText()); }

std::string CPatternEdit::GetText() const { return text().toStdString(); }

// Replaces a formula by its result. "=1,5*2" goes to the evaluator as "1.5*2"; a result of 3 is
// entered as "3.00" in a type 4 field with two decimals, and as "3" in types 1 and 8, which round.
// A formula that cannot be evaluated or has no finite result counts as 0.
std::string CPatternEdit::EvaluateFormula() {
  if (!formula_) return GetText();
  std::string expression = GetText().substr(1);
  for (char& c : expression)
    if (c == ',') c = '.';
  zel::NuvEvaluator evaluator;
  evaluator.SetNewExpression(expression);
  double value = 0;
  if (!evaluator.evaluate(value) || !std::isfinite(value)) value = 0;
  if (type_ == 1 || type_ == 8)
    SetInt(static_cast<int>(zel::CMathUtility::RoundValue(static_cast<float>(value))));
  else if (type_ == 4)
    SetDouble(value);
  return GetText();
}

void CPatternEdit::keyPressEvent(QKeyEvent* event) {
  if (pattern_.empty() || checkedWhenTaken_) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // The text the key would leave is built and checked before the line edit sees the key. With "12"
  // and the cursor after the 1, typing 5 gives the candidate "152".
  QString candidate = text();
  const int start = hasSelectedText() ? selectionStart() : cursorPosition();
  const int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
  const QString typed = event->text();
  if (event->key() == Qt::Key_Backspace) {
    if (length)
      candidate.remove(start, length);
    else if (start > 0)
      candidate.remove(start - 1, 1);
  } else if (event->key() == Qt::Key_Delete) {
    if (length)
      candidate.remove(start, length);
    else
      candidate.remove(start, 1);
  } else if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
    candidate.replace(start, length, typed);
  } else {
    // Keys not foreseen here, such as cursor keys and shortcuts, go straight on; the validator
    // judges what they change.
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (IsValid(candidate.toStdString())) {
    QLineEdit::keyPressEvent(event);
  } else {
    // Checking the candidate may have changed formula_, so the text still in the field is checked
    // again to restore it.
    IsValid(GetText());
    Beep();
  }
}

}  // namespace guikit
