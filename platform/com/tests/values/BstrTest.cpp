#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "com/oleauto.h"
#include "com/utf8.h"

namespace {

TEST(Bstr, AllocCarriesLengthAndTerminator) {
  BSTR b = SysAllocString(u"Wand");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 4u);
  EXPECT_EQ(SysStringByteLen(b), 8u);
  EXPECT_EQ(b[4], u'\0');
  EXPECT_EQ(com::BstrView(b), u"Wand");
  SysFreeString(b);
}

TEST(Bstr, NullIsTheEmptyText) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_TRUE(com::BstrView(nullptr).empty());
  EXPECT_EQ(com::BstrToUtf8(nullptr), "");
  SysFreeString(nullptr);  // must be harmless
}

TEST(Bstr, LengthFormsKeepEmbeddedZerosAndOddBytes) {
  const char16_t text[] = {u'a', u'\0', u'b'};
  BSTR b = SysAllocStringLen(text, 3);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(com::BstrView(b), std::u16string_view(text, 3));
  SysFreeString(b);

  BSTR zeroed = SysAllocStringLen(nullptr, 5);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(SysStringLen(zeroed), 5u);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(zeroed[i], 0);
  SysFreeString(zeroed);

  BSTR bytes = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(bytes), 3u);
  EXPECT_EQ(SysStringLen(bytes), 1u);
  EXPECT_EQ(std::memcmp(bytes, "abc", 4), 0);  // and a zero after the bytes
  SysFreeString(bytes);

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
}

TEST(Bstr, ReallocReplacesAndMayReadItsOwnText) {
  BSTR b = SysAllocString(u"Dachsparren");
  ASSERT_TRUE(SysReAllocString(&b, u"Holz"));
  EXPECT_EQ(com::BstrView(b), u"Holz");
  // The source lies inside the old text, which is freed after the copy.
  ASSERT_TRUE(SysReAllocStringLen(&b, b + 1, 2));
  EXPECT_EQ(com::BstrView(b), u"ol");
  ASSERT_TRUE(SysReAllocString(&b, nullptr));
  EXPECT_EQ(SysStringLen(b), 0u);
  SysFreeString(b);
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
}

TEST(Bstr, HugeLengthsFailInsteadOfWrapping) {
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(Bstr, TaskMemory) {
  void* p = CoTaskMemAlloc(16);
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, 16);
  CoTaskMemFree(p);
  void* empty = CoTaskMemAlloc(0);
  EXPECT_NE(empty, nullptr);
  CoTaskMemFree(empty);
  CoTaskMemFree(nullptr);
}

TEST(Utf, RoundTripsUmlautsAndNonBmp) {
  const std::string text = "Wärmedämmung Größe Ω € 🏠 𝄞";
  const std::u16string wide = com::Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"Wärmedämmung Größe Ω € 🏠 𝄞");
  // U+1F3E0 as a surrogate pair.
  EXPECT_NE(wide.find(u"\xD83C\xDFE0"), std::u16string::npos);
  EXPECT_EQ(com::Utf16ToUtf8(wide), text);

  BSTR b = com::AllocBstr(text);
  EXPECT_EQ(SysStringLen(b), wide.size());
  EXPECT_EQ(com::BstrToUtf8(b), text);
  SysFreeString(b);
}

TEST(Utf, InvalidInputBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  const Case cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},                 // byte that never starts a sequence
      {"\xC3", u"\uFFFD"},                        // truncated at the end
      {"\xC3(", u"\uFFFD("},                      // truncated before ASCII
      {"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong "/"
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},    // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x82", u"\uFFFD"},                    // "€" cut short: one replacement
      {std::string("x\0y", 3), std::u16string(u"x\0y", 3)},  // zero passes through
  };
  for (const auto& c : cases) EXPECT_EQ(com::Utf8ToUtf16(c.in), c.out) << c.in;

  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
  EXPECT_EQ(com::Utf16ToUtf8(std::u16string_view(lone, 4)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

// The encoder writes only what the decoder takes back: a surrogate and a
// value above U+10FFFF, which have no UTF-8 form, become U+FFFD, as the
// decoder makes of their would-be bytes; the edges of each length stay.
TEST(Utf, EncoderWritesReplacementForWhatHasNoUtf8Form) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    char32_t cp;
    std::string utf8;
  };
  const Case cases[] = {
      {0x0, std::string(1, '\0')},  {0x7F, "\x7F"},         {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},           {0x800, "\xE0\xA0\x80"}, {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, replacement},          {0xDBFF, replacement},    {0xDC00, replacement},
      {0xDFFF, replacement},          {0xE000, "\xEE\x80\x80"}, {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"}, {0x110000, replacement},
      {0x1FFFFF, replacement},        {0x7FFFFFFF, replacement}, {0xFFFFFFFF, replacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<std::uint32_t>(c.cp));
    std::string out = "x";
    com::AppendUtf8(out, c.cp);
    EXPECT_EQ(out, "x" + c.utf8);
    // What was written reads back as one character: itself or U+FFFD.
    const std::u16string back = com::Utf8ToUtf16(c.utf8);
    EXPECT_EQ(com::Utf16ToUtf8(back), c.utf8);
    EXPECT_EQ(back.size(), c.cp >= 0x10000 && c.utf8 != replacement ? 2u : 1u);
  }
}

TEST(Utf, BstrToUtf8AlsoReadsPlainOleStrings) {
  // A literal has no length prefix: the reader must stop at its zero.
  EXPECT_EQ(com::BstrToUtf8(u"Ziegel"), "Ziegel");
}

}  // namespace
