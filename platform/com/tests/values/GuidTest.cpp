/*
 * Checks GUID values: formatting and parsing against each other, the fixed bits of generated ids,
 * and ordering and hashing by value.
 */
#include <gtest/gtest.h>

#include <set>

#include "com/unknown.h"

namespace {

// All sixteen bytes differ, so a swapped field or byte shows in the text; the leading 0A needs its
// zero padding.
constexpr GUID kSample{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

TEST(Guid, FormatsUpperCaseWithBraces) {
  EXPECT_EQ(com::GuidToString(kSample), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(com::GuidToString(IDispatch::iid), "{00020400-0000-0000-C000-000000000046}");
}

TEST(Guid, ParsesWhatItFormats) {
  for (const GUID& g : {kSample, GUID_NULL, IUnknown::iid, com::NewGuid()}) {
    GUID back{};
    ASSERT_TRUE(com::GuidFromString(com::GuidToString(g), back));
    EXPECT_EQ(back, g);
  }
}

TEST(Guid, ParseIgnoresCaseAndBraces) {
  for (const char* text : {"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",
                           "{0a1B2c3D-4E5f-6071-8293-a4B5c6D7e8F9}"}) {
    GUID g{};
    EXPECT_TRUE(com::GuidFromString(text, g)) << text;
    EXPECT_EQ(g, kSample) << text;
  }
}

TEST(Guid, RejectsMalformedText) {
  // Covers missing hyphens, a brace at one end only, a digit that is not hexadecimal, a wrong
  // separator, and a leading blank, which is not trimmed.
  for (const char* text : {"", "{}", "0A1B2C3D4E5F60718293A4B5C6D7E8F9", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",
                           "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}",
                           "{0A1B2C3D+4E5F-6071-8293-A4B5C6D7E8F9}", "(0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9)",
                           " {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"}) {
    GUID g = kSample;
    EXPECT_FALSE(com::GuidFromString(text, g)) << '"' << text << '"';
  }
}

TEST(Guid, NewGuidsAreVersion4AndDistinct) {
  std::set<GUID> seen;
  for (int i = 0; i < 1000; ++i) {
    const GUID g = com::NewGuid();
    EXPECT_EQ(g.Data3 >> 12, 4);
    // The top two bits must be 10, so this byte lies between 0x80 and 0xBF.
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    EXPECT_TRUE(seen.insert(g).second);
  }
}

TEST(Guid, OrderAndHashFollowValue) {
  GUID a = kSample, b = kSample;
  // Only the last byte differs, F9 against FA, so a comparison that stops early would call the two
  // equal.
  b.Data4[7] = 0xFA;
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_FALSE(a < a);
  EXPECT_NE(a, b);
  EXPECT_EQ(com::GuidHash{}(a), com::GuidHash{}(kSample));
}

}  // namespace
