// The validating edit: patterns by type, ranges, formulas and refused
// keystrokes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "guikit/CPatternEdit.h"
#include "testsupport/Locale.h"

using guikit::CPatternEdit;

namespace {

// Each test drives a CPatternEdit, by its setters or by simulated keys, and compares the text
// afterwards. The beep hook belongs to the class and not to one edit, so the edits of a test
// report to the same counter. GoogleTest builds a new fixture for each test, so the count starts
// at 0.
class PatternEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    CPatternEdit::SetBeepHook([this] { ++beeps; });
  }
  // The lambda holds a pointer to this fixture, which is destroyed after the test; a hook left in
  // place would write to freed memory at the next beep.
  void TearDown() override { CPatternEdit::SetBeepHook(nullptr); }
  int beeps = 0;
};

TEST_F(PatternEdit, TextsAcceptedByType) {
  struct Case {
    int type;
    const char* text;
    bool accepted;
  };
  // The second argument of SetType below, 2, bounds the digits after the separator: type 4 takes
  // "-1.25" and refuses "1.255". Types 1 and 4 let a text starting with "=" through, type 128 does
  // not, and the unknown type 999 takes what it is given.
  const Case cases[] = {
      {1, "123", true},    {1, "-1", false},        {1, "=1+2", true},     {2, "ab12", true},
      {2, "a-b", false},   {4, "1,5", true},        {4, "-1.25", true},    {4, "1.255", false},
      {4, "=2*3", true},   {8, "-42", true},        {8, "4.2", false},     {16, "31.12.2024", true},
      {16, "31.1x", false}, {32, "23:59:59", true}, {32, "23:60", false},  {64, "Übergang (außen)", true},
      {64, "a/b", false},  {128, "=1", false},      {999, "anything", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
    CPatternEdit edit;
    edit.SetType(c.type, 2);
    EXPECT_EQ(edit.SetText(c.text), c.accepted);
    // Each case has a new edit, so a refused text must leave the field empty.
    EXPECT_EQ(edit.GetText(), c.accepted ? c.text : "");
  }
}

// One edit goes through two types. Three decimals give three optional digits at the end of the
// pattern, and the separator may be a point or a comma.
TEST_F(PatternEdit, RangesAndPatternsOfTheDecimalTypes) {
  CPatternEdit edit;
  edit.SetType(4, 3);
  EXPECT_EQ(edit.GetPattern(), "^-?[0-9]*[\\.,]?[0-9]?[0-9]?[0-9]?$");
  edit.SetDoubleRange(0, 10);
  EXPECT_TRUE(edit.SetText("9,999"));
  // "10,5" fits the pattern but lies above 10. The value read next is still 9.999, so a refused
  // text leaves the earlier one standing.
  EXPECT_FALSE(edit.SetText("10,5"));
  EXPECT_DOUBLE_EQ(edit.GetDouble(), 9.999);
  edit.SetType(8);
  // The ends belong to the range: -5 is taken and 6 is refused. That -5 passes also shows that the
  // 0 to 10 set for type 4 no longer holds.
  edit.SetIntRange(-5, 5);
  EXPECT_FALSE(edit.SetInt(6));
  EXPECT_TRUE(edit.SetInt(-5));
  EXPECT_EQ(edit.GetInt(), -5);
}

TEST_F(PatternEdit, FormulasGiveTheirValue) {
  struct Case {
    int type;
    const char* formula;
    const char* shown;
  };
  // The result takes the format of the type: 10/4 is 2.5 and shows as 3 in type 1, while 1,5*3
  // shows as 4.50 in type 4 with two decimals. A division by zero and the unfinished "=2*(" give
  // zero in that same format.
  for (const Case& c : {Case{8, "=2*3,5", "7"}, Case{1, "=10/4", "3"}, Case{8, "=1/0", "0"}, Case{4, "=1,5*3", "4.50"},
                        Case{4, "=1/0", "0.00"}, Case{128, "=1+1", ""}, Case{8, "=2*(", "0"}}) {
    SCOPED_TRACE(c.formula);
    CPatternEdit edit;
    edit.SetType(c.type, 2);
    // The result is not asserted because type 128 refuses the formula; the field is then empty,
    // and so is what EvaluateFormula returns.
    edit.SetText(c.formula);
    EXPECT_EQ(edit.EvaluateFormula(), c.shown);
  }
}

TEST_F(PatternEdit, NumbersAreShownInTheCLocale) {
  testsupport::LocaleSwitch german;
  // In this locale the C library's formatting writes 1.5 with a comma. The shown text must keep
  // the point, while a typed comma is still read as the decimal separator.
  german.Enter("de_DE.UTF-8");
  CPatternEdit edit;
  edit.SetType(4, 2);
  ASSERT_TRUE(edit.SetDouble(1.5));
  EXPECT_EQ(edit.GetText(), "1.50");
  edit.SetText("2,25");
  EXPECT_DOUBLE_EQ(edit.GetDouble(), 2.25);
}

TEST_F(PatternEdit, ARefusedKeystrokeBeepsOnceAndChangesNothing) {
  CPatternEdit edit;
  edit.SetType(1);
  edit.SetText("12");
  // Keys go in at the cursor, so it has to stand at the end for the 3 to make "123".
  edit.setCursorPosition(2);
  QTest::keyClick(&edit, Qt::Key_A);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(edit.GetText(), "12");
  QTest::keyClick(&edit, Qt::Key_3);
  EXPECT_EQ(edit.GetText(), "123");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.GetText(), "12");
  // The accepted digit and the Backspace add nothing to the one beep of the refused letter.
  EXPECT_EQ(beeps, 1);
}

// A field checked when taken keeps every keystroke and paste, without a
// beep, so that its owner can read and name the whole text; the values the
// program sets are still formatted by its type, and a formula is marked.
TEST_F(PatternEdit, AFieldCheckedWhenTakenKeepsWhatWasTyped) {
  CPatternEdit edit;
  edit.SetType(4, 2);
  edit.SetCheckedWhenTaken(true);
  ASSERT_TRUE(edit.SetDouble(25));
  EXPECT_EQ(edit.GetText(), "25.00");
  // Each of these breaks the pattern of type 4 with two decimals: letters, two separators, an
  // exponent, a third decimal, a blank after the minus.
  for (const char* typed : {"abc12,5", "1.000,5", "1e400", "12,345", "- 5"}) {
    SCOPED_TRACE(typed);
    // With the old text selected, the first key replaces it; otherwise the texts would run
    // together.
    edit.selectAll();
    QTest::keyClicks(&edit, typed);
    EXPECT_EQ(edit.GetText(), typed);
    EXPECT_FALSE(edit.IsFormula());
  }
  edit.selectAll();
  // insert() sends no key event, so this takes a different way into the field than the keystrokes
  // above.
  edit.insert("7,5x");  // as a paste inserts
  EXPECT_EQ(edit.GetText(), "7,5x");
  edit.selectAll();
  QTest::keyClicks(&edit, "=2*3");
  EXPECT_TRUE(edit.IsFormula());
  EXPECT_EQ(edit.EvaluateFormula(), "6.00");
  EXPECT_EQ(beeps, 0);
}

// Typing, deleting and pasting, in the C and in the German locale: each
// step is keys typed into a field of a type, the text afterwards and
// whether it beeped.
TEST_F(PatternEdit, EveryChangeOfTheTextPassesTheType) {
  struct Step {
    int type;
    int minimum, maximum;  // an integer range when minimum < maximum
    const char* before;
    const char* keys;   // typed at the end; "\b" Backspace, "\x7f" Delete at 0, "^v" paste
    const char* paste;  // the clipboard text for "^v"
    const char* after;
    bool beeped;
  };
  // "12,34" has its two decimals, so a further 5 is refused. With a range from 1 to 100 a typed 0
  // is too small, and "5" may not be deleted because the empty text left over is refused too.
  // Without a range, type 1 takes the pasted "23" after "1" but refuses "abc".
  const Step steps[] = {
      {4, 0, 0, "", "-", "", "-", false},
      {4, 0, 0, "", "12,", "", "12,", false},
      {4, 0, 0, "", "12,34", "", "12,34", false},
      {4, 0, 0, "12,34", "5", "", "12,34", true},
      {4, 0, 0, "", "=2*3,5", "", "=2*3,5", false},
      {128, 0, 0, "", "=", "", "", true},
      {1, 1, 100, "", "0", "", "", true},
      {1, 1, 100, "5", "\b", "", "5", true},
      {1, 1, 100, "5", "\x7f", "", "5", true},
      {1, 0, 0, "1", "^v", "abc", "1", true},
      {1, 0, 0, "1", "^v", "23", "123", false},
      {-1, 0, 0, "", "^v", "ä;=*", "ä;=*", false},
  };
  // Declared outside the loop, so that the locale entered in the second pass stays for its steps
  // and for the number read at its end.
  testsupport::LocaleSwitch german;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) german.Enter("de_DE.UTF-8");
    for (const Step& st : steps) {
      SCOPED_TRACE(std::to_string(pass) + " " + std::to_string(st.type) + " " + st.before + " + " + st.keys);
      CPatternEdit edit;
      edit.SetType(st.type, 2);
      if (st.minimum < st.maximum) edit.SetIntRange(st.minimum, st.maximum);
      edit.setText(st.before);
      // Cleared after the starting text is set, so that a beep counts for the step alone.
      beeps = 0;
      const std::string keys = st.keys;
      if (keys == "\b") {
        edit.setCursorPosition(static_cast<int>(edit.text().size()));
        QTest::keyClick(&edit, Qt::Key_Backspace);
      } else if (keys == "\x7f") {
        edit.setCursorPosition(0);
        QTest::keyClick(&edit, Qt::Key_Delete);
      } else if (keys == "^v") {
        edit.setCursorPosition(static_cast<int>(edit.text().size()));
        // Goes in at the cursor, "1" and "23" making "123", and leaves the real clipboard out of
        // the test.
        edit.insert(QString::fromUtf8(st.paste));  // what a paste does
      } else {
        edit.setCursorPosition(static_cast<int>(edit.text().size()));
        QTest::keyClicks(&edit, QString::fromUtf8(st.keys));
      }
      EXPECT_EQ(edit.GetText(), st.after);
      EXPECT_EQ(beeps > 0, st.beeped);
    }
    CPatternEdit number;
    number.SetType(4, 2);
    number.setText("12,34");
    EXPECT_DOUBLE_EQ(number.GetDouble(), 12.34);
  }
}

// Typed into a field whose range holds no negative number, a minus is
// refused at once (it used to be taken as 0, every digit after it refused,
// so that "-50" became "-0"); a negative zero value shows as 0.
TEST_F(PatternEdit, AMinusIsRefusedWhereTheRangeHoldsNoNegativeNumber) {
  struct Case {
    int type;
    double minimum, maximum;
    const char* typed;
    const char* after;
    bool beeped;
  };
  // For "-50" in 0 to 10000 the minus beeps and is dropped, then 5 and 0 go in, leaving "50".
  // Where the minimum is negative the same keys stay as typed without a beep.
  const Case cases[] = {
      {4, 0, 10000, "-50", "50", true},       {4, 0, 10000, "-0,5", "0,5", true},
      {128, 0, 1000, "-1", "1", true},        {8, 0, 100, "-50", "50", true},
      {4, -10000, 10000, "-50", "-50", false}, {8, -5, 5, "-5", "-5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.typed);
    CPatternEdit edit;
    edit.SetType(c.type, 2);
    // Type 8 is bounded by whole numbers, the other types here by doubles; the limits in the table
    // are whole, so the casts lose nothing.
    if (c.type == 8)
      edit.SetIntRange(static_cast<int>(c.minimum), static_cast<int>(c.maximum));
    else
      edit.SetDoubleRange(c.minimum, c.maximum);
    beeps = 0;
    QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit.GetText(), c.after);
    EXPECT_EQ(beeps > 0, c.beeped);
  }
  CPatternEdit zero;
  zero.SetType(4, 2);
  zero.SetDoubleRange(0, 10);
  // -0.0 compares equal to 0, so it lies within the range, but printf-style formatting would give
  // it a minus sign.
  EXPECT_TRUE(zero.SetDouble(-0.0));
  EXPECT_EQ(zero.GetText(), "0.00");
}

TEST_F(PatternEdit, AFormulaIsEvaluatedWhenTheFieldIsLeft) {
  struct Case {
    int type;
    int minimum, maximum;
    const char* formula;
    const char* after;
  };
  // 3*4 is 12 and above the maximum of 10, so the text is not replaced; 3*3 is 9 and fits. In type
  // 1 the 2,6 is rounded to 3.
  const Case cases[] = {
      {4, 0, 0, "=2*3,5", "7.00"},
      {8, -10, 10, "=3*4", "=3*4"},  // out of range: the formula stays
      {8, -10, 10, "=3*3", "9"},
      {1, 0, 0, "=2,6", "3"},
  };
  QWidget window;
  auto* edit = new CPatternEdit(&window);
  auto* other = new QLineEdit(&window);
  other->move(0, 40);
  window.show();
  // Qt gives the keyboard focus to a widget of the active window; without this the change of focus
  // below would not reach the edit.
  QApplication::setActiveWindow(&window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    edit->SetType(c.type, 2);
    if (c.minimum < c.maximum) edit->SetIntRange(c.minimum, c.maximum);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, c.formula);
    ASSERT_TRUE(edit->IsFormula());
    // Giving the focus to the neighbour is what makes the edit evaluate its formula.
    other->setFocus();
    EXPECT_EQ(edit->GetText(), c.after);
  }
}

TEST_F(PatternEdit, HiddenTextKeepsThePatternAndShowsStars) {
  CPatternEdit edit;
  edit.SetType(1);
  // 256 is laid over the type set before it: the digit pattern of type 1 stays and the echo mode
  // changes. The order of the two calls therefore matters.
  edit.SetType(256);
  EXPECT_EQ(edit.GetPattern(), "^[0-9]*$");
  EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
  // setText lets these letters in despite the digit pattern; six letters show as six stars.
  edit.setText("geheim");
  edit.resize(120, 24);
  EXPECT_EQ(edit.displayText(), "******");
}

}  // namespace
