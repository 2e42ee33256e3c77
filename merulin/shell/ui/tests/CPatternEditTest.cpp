// The validating edit: patterns by type, ranges, formulas and refused
// keystrokes.
#include <gtest/gtest.h>

#include <QTest>

#include "CPatternEdit.h"
#include "testsupport/Locale.h"

namespace {

class PatternEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is static and captures this fixture, so TearDown has to take it out before the
    // fixture is destroyed.
    CPatternEdit::SetBeepHook([this] { ++beeps; });
  }
  void TearDown() override { CPatternEdit::SetBeepHook(nullptr); }
  int beeps = 0;
};

TEST_F(PatternEdit, TextsAcceptedByType) {
  struct Case {
    int type;
    const char* text;
    bool accepted;
  };
  // With two decimals set, "1.255" fails on its third one, while comma and point both pass as the
  // decimal sign.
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
    // A refused text leaves the fresh edit empty.
    EXPECT_EQ(edit.GetText(), c.accepted ? c.text : "");
  }
}

TEST_F(PatternEdit, RangesAndPatternsOfTheDecimalTypes) {
  CPatternEdit edit;
  edit.SetType(4, 3);
  // Three decimals give three optional digit places at the end of the pattern.
  EXPECT_EQ(edit.GetPattern(), "^-?[0-9]*[\\.,]?[0-9]?[0-9]?[0-9]?$");
  edit.SetDoubleRange(0, 10);
  EXPECT_TRUE(edit.SetText("9,999"));
  EXPECT_FALSE(edit.SetText("10,5"));
  // The refused "10,5" has left the earlier 9.999 in place.
  EXPECT_DOUBLE_EQ(edit.GetDouble(), 9.999);
  edit.SetType(8);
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
  // Whole-number types round, so 10/4 = 2.5 shows as 3; type 4 shows two decimals, so 4.5 is
  // "4.50". Division by zero and the unfinished "=2*(" give zero in the type's own format, and
  // type 128 stays empty.
  for (const Case& c : {Case{8, "=2*3,5", "7"}, Case{1, "=10/4", "3"}, Case{8, "=1/0", "0"}, Case{4, "=1,5*3", "4.50"},
                        Case{4, "=1/0", "0.00"}, Case{128, "=1+1", ""}, Case{8, "=2*(", "0"}}) {
    SCOPED_TRACE(c.formula);
    CPatternEdit edit;
    edit.SetType(c.type, 2);
    edit.SetText(c.formula);
    EXPECT_EQ(edit.EvaluateFormula(), c.shown);
  }
}

TEST_F(PatternEdit, NumbersAreShownInTheCLocale) {
  testsupport::LocaleSwitch german;
  // German writes a decimal comma, so a conversion that followed the process locale would show
  // "1,50" here.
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
  // The caret goes behind "12", so that the accepted 3 is appended and Backspace removes it again.
  edit.setCursorPosition(2);
  QTest::keyClick(&edit, Qt::Key_A);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(edit.GetText(), "12");
  QTest::keyClick(&edit, Qt::Key_3);
  EXPECT_EQ(edit.GetText(), "123");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.GetText(), "12");
  // Neither the accepted digit nor Backspace has added a beep.
  EXPECT_EQ(beeps, 1);
}

}  // namespace
