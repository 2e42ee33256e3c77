// The text-key string array: joining, lookups with and without regard to
// case, and sorting.
#include <gtest/gtest.h>

#include "corelet/CSortStringArray.h"

using zel::CSortStringArray;

TEST(CSortStringArray, TextAndKeyOfJoinedAndPlainEntries) {
  CSortStringArray a;
  EXPECT_EQ(a.AddTextKey("Deutschland", "GERMANY"), 0);
  EXPECT_EQ(a.Add("Küche"), 1);
  // Holds the token twice, to show which of the two divides the entry.
  EXPECT_EQ(a.Add(std::string("Bad") + std::string(CSortStringArray::kToken) + "7" +
                  std::string(CSortStringArray::kToken) + "x"),
            2);
  EXPECT_EQ(a.GetAt(0), "Deutschland_X123456789987654321X_GERMANY");
  EXPECT_EQ(a.GetTextAt(0), "Deutschland");
  EXPECT_EQ(a.GetKeyAt(0), "GERMANY");
  EXPECT_EQ(a.GetTextAt(1), "Küche");
  // A plain entry is its own key until SetKey below gives it one.
  EXPECT_EQ(a.GetKeyAt(1), "Küche");
  // The first token divides; a key may hold the token itself.
  EXPECT_EQ(a.GetTextAt(2), "Bad");
  EXPECT_EQ(a.GetKeyAt(2), std::string("7") + std::string(CSortStringArray::kToken) + "x");
  EXPECT_EQ(a.GetKeyOf("Deutschland"), "GERMANY");
  // GetKeyOf compares exactly, so the small d finds nothing and the result is empty.
  EXPECT_EQ(a.GetKeyOf("deutschland"), "");
  // The plain "Küche" becomes a joined entry here, which is why its key then reads K1 instead of
  // the text.
  EXPECT_TRUE(a.SetKey("Küche", "K1"));
  EXPECT_EQ(a.GetKeyAt(1), "K1");
  EXPECT_FALSE(a.SetKey("küche", "K2"));
}

TEST(CSortStringArray, FindAndFindContaining) {
  CSortStringArray a;
  a.Add("Büro groß");
  // Its text is the start of entry 0 and its key is "B", so the cases can show that Find wants the
  // whole text and ignores keys.
  a.AddTextKey("Büro", "B");
  a.Add("ÄRZTE");
  struct Case {
    const char* text;
    bool caseSensitive;
    long find;
  };
  const Case cases[] = {
      {"Büro", true, 1},  {"büro", true, -1}, {"büro", false, 1},   {"BÜRO GROSS", false, -1},
      {"BÜRO GROß", false, 0}, {"ärzte", false, 2}, {"ärzte", true, -1}, {"Bür", true, -1},
      {"B", true, -1},
  };
  // "BÜRO GROSS" misses because ß is one character that is not spread to ss, while "BÜRO GROß"
  // folds to the same codes as entry 0.
  for (const Case& c : cases) EXPECT_EQ(a.Find(c.text, c.caseSensitive), c.find) << c.text;
  EXPECT_EQ(a.FindContaining("Büro"), 0);  // the first containing entry
  EXPECT_EQ(a.FindContaining("ro g"), 0);
  EXPECT_EQ(a.FindContaining("büro"), -1);
  EXPECT_EQ(a.FindContaining(""), 0);
  EXPECT_EQ(a.FindContaining("B_X"), -1);  // the key is not searched
  // An empty part matches the first entry, but here there is none.
  EXPECT_EQ(CSortStringArray().FindContaining(""), -1);
  a.RemoveAt(0);
  EXPECT_EQ(a.GetSize(), 2);
  // "Büro" moved from index 1 to 0 when the entry before it went.
  EXPECT_EQ(a.Find("Büro", true), 0);
}

TEST(CSortStringArray, Sort) {
  CSortStringArray a;
  for (const char* s : {"b", "A", "a"}) a.Add(s);
  EXPECT_EQ(a.Sort(false, true), 3);
  // Without regard to case A and a are equal and may come in either order, so just the last place
  // is checked.
  EXPECT_EQ(a.GetAt(2), "b");
  a.RemoveAll();
  for (const char* s : {"b", "A", "a", "Ä"}) a.Add(s);
  a.Sort(true, true);
  EXPECT_EQ(a.GetAt(0), "A");
  EXPECT_EQ(a.GetAt(1), "a");
  EXPECT_EQ(a.GetAt(2), "b");
  // Exact order goes by bytes: A is 41, a 61, b 62, and Ä starts with C3, behind all ASCII
  // letters.
  EXPECT_EQ(a.GetAt(3), "Ä");
  a.Sort(true, false);
  EXPECT_EQ(a.GetAt(0), "Ä");
  EXPECT_EQ(a.GetAt(3), "A");
  // Equal texts are ordered by their keys.
  a.RemoveAll();
  a.AddTextKey("x", "2");
  a.AddTextKey("x", "1");
  a.Sort(true, true);
  EXPECT_EQ(a.GetKeyAt(0), "1");
}
