/*
 * Checks that HResultText gives a distinct message for each listed code, one message covering both
 * meanings where two names share a value, and a hexadecimal fallback for codes it does not know.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "com/types.h"

namespace {

TEST(HResultText, EveryKnownCodeHasItsOwnText) {
  // The list must hold each numeric value once. CONNECT_E_NOCONNECTION and CONNECT_E_ADVISELIMIT
  // stay out because they equal SELFREG_E_TYPELIB and SELFREG_E_CLASS and would fail the
  // uniqueness check below.
  const HRESULT codes[] = {
      S_OK, S_FALSE, E_NOTIMPL, E_NOINTERFACE, E_POINTER, E_ABORT, E_FAIL, E_UNEXPECTED, E_ACCESSDENIED,
      E_OUTOFMEMORY, E_INVALIDARG, DISP_E_UNKNOWNINTERFACE, DISP_E_MEMBERNOTFOUND, DISP_E_PARAMNOTFOUND,
      DISP_E_TYPEMISMATCH, DISP_E_UNKNOWNNAME, DISP_E_NONAMEDARGS, DISP_E_BADVARTYPE, DISP_E_EXCEPTION,
      DISP_E_OVERFLOW, DISP_E_BADINDEX, DISP_E_UNKNOWNLCID, DISP_E_ARRAYISLOCKED, DISP_E_BADPARAMCOUNT,
      DISP_E_PARAMNOTOPTIONAL, TYPE_E_ELEMENTNOTFOUND, TYPE_E_CANTLOADLIBRARY, CLASS_E_NOAGGREGATION,
      CLASS_E_CLASSNOTAVAILABLE, REGDB_E_READREGDB, REGDB_E_WRITEREGDB, REGDB_E_CLASSNOTREG, REGDB_E_IIDNOTREG,
      CO_E_NOTINITIALIZED, CO_E_CLASSSTRING, CO_E_DLLNOTFOUND, CO_E_ERRORINDLL, SELFREG_E_TYPELIB,
      SELFREG_E_CLASS, CONNECT_E_CANNOTCONNECT, CTL_E_SETNOTSUPPORTED};
  std::set<std::string> texts;
  for (HRESULT h : codes) {
    const std::string text = HResultText(h);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("Unknown error"), std::string::npos) << std::hex << h;
    EXPECT_TRUE(texts.insert(text).second) << "shared text: " << text;
  }
}

TEST(HResultText, SharedValuesShareOneText) {
  EXPECT_EQ(HResultText(CONNECT_E_NOCONNECTION), HResultText(SELFREG_E_TYPELIB));
  EXPECT_EQ(HResultText(CONNECT_E_ADVISELIMIT), HResultText(SELFREG_E_CLASS));
  // The comparisons above hold for any equal codes; what matters is that the
  // codes are the documented ones and that one text speaks of both meanings.
  EXPECT_EQ(CONNECT_E_NOCONNECTION, hr(0x80040200));
  EXPECT_EQ(SELFREG_E_TYPELIB, hr(0x80040200));
  EXPECT_EQ(CONNECT_E_ADVISELIMIT, hr(0x80040201));
  EXPECT_EQ(SELFREG_E_CLASS, hr(0x80040201));
  struct Case {
    HRESULT code;
    const char* registration;
    const char* connection;
  } cases[] = {{hr(0x80040200), "type library", "connection"},
               {hr(0x80040201), "class could not be registered", "connection"}};
  // The number alone cannot tell which meaning the caller had in mind, so the text has to contain
  // a fragment of each.
  for (const Case& c : cases) {
    const std::string text = HResultText(c.code);
    EXPECT_NE(text.find(c.registration), std::string::npos) << text;
    EXPECT_NE(text.find(c.connection), std::string::npos) << text;
  }
}

TEST(HResultText, UnknownCodesShowTheirValue) {
  EXPECT_EQ(HResultText(hr(0x80001234)), "Unknown error 0x80001234");
  // The value is padded to eight digits, and a positive code, which counts as success, takes the
  // same fallback.
  EXPECT_EQ(HResultText(2), "Unknown error 0x00000002");
  // The macro adds the failure bit and facility 7, so 2 becomes 0x80070002; the text shows the
  // combined value, not the 2.
  EXPECT_EQ(HResultText(HRESULT_FROM_WIN32(2)), "Unknown error 0x80070002");
}

}  // namespace
