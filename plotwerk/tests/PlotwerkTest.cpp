// The chart generator: the SVG it draws (escaping, scaling, labels) and the
// server as a report script reaches it, by class id and by names.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "ChartGenerator.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "testsupport/Locale.h"

namespace {

// Counts matches that do not overlap, moving on by the length of part. That part must not be
// empty, or the position would never advance.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t pos = 0; (pos = text.find(part, pos)) != std::string::npos; pos += part.size()) ++n;
  return n;
}

TEST(BarChart, TextsAreEscapedAndBarsScaled) {
  const std::string svg = plotwerk::BarChartSvg("U-Werte <Wand & \"Dach\">", {"AW1", "D<1>"}, {0.25, 0.5});
  EXPECT_NE(svg.find("U-Werte &lt;Wand &amp; &quot;Dach&quot;&gt;"), std::string::npos);
  EXPECT_NE(svg.find("D&lt;1&gt;"), std::string::npos);
  EXPECT_EQ(svg.find("<Wand"), std::string::npos);
  EXPECT_EQ(Count(svg, "<rect "), 2);
  // The largest value has the full height (180), the other half of it.
  EXPECT_NE(svg.find("height=\"180\""), std::string::npos);
  // 0.25 / 0.5 * 180 = 90.
  EXPECT_NE(svg.find("height=\"90\""), std::string::npos);
  // The closing tag and its newline are seven characters, so this proves that nothing follows
  // them.
  EXPECT_EQ(svg.rfind("</svg>"), svg.size() - 7);
}

TEST(BarChart, EdgeCases) {
  // Zeros draw no bars; missing labels are empty; numbers in the C locale.
  testsupport::LocaleSwitch german;
  // German writes a decimal comma, so the check for 1.5 below would fail if the chart formatted
  // numbers by the locale.
  german.Enter("de_DE.UTF-8");
  const std::string zeros = plotwerk::BarChartSvg("", {}, {0, 0});
  EXPECT_EQ(Count(zeros, "<rect "), 0);
  // One title, plus a number and a label for each of the two values: 1 + 2 * 2 = 5.
  EXPECT_EQ(Count(zeros, "<text "), 5);
  const std::string one = plotwerk::BarChartSvg("t", {"a", "b", "c"}, {1.5});
  EXPECT_NE(one.find(">1.5<"), std::string::npos);
  EXPECT_EQ(one.find(">b<"), std::string::npos);
}

// Loads the server, registers it and creates the object through its program id, in that order,
// because the lookup of the id relies on the registration. An assertion that fails ends SetUp
// early, which is why TearDown has to expect a null disp.
class Server : public ::testing::Test {
 public:
  void SetUp() override {
    handle = dlopen(PLOTWERK_PATH, RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(com::Bstr("Plotwerk.ChartGenerator.1").get(), &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&disp)),
              S_OK);
  }
  void TearDown() override {
    if (disp) disp->Release();
  }
  // Calls a member as a script does: the name is resolved to an id, then invoked. A failed lookup
  // is returned as it is. The VARIANT copies are shallow and are not cleared here, so the caller's
  // variants must outlive the call.
  HRESULT Call(const char* name, WORD flags, std::vector<VARIANT> args, VARIANT* result) {
    com::Bstr member(name);
    LPOLESTR names[] = {member.get()};
    DISPID id = 0;
    const HRESULT h = disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(h)) return h;
    // Invoke expects the last argument first: title, labels, values are passed as values, labels,
    // title.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return disp->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
  }
  void* handle = nullptr;
  IDispatch* disp = nullptr;
};

TEST_F(Server, VersionAndChartsByName) {
  com::Variant version;
  ASSERT_EQ(Call("Version", DISPATCH_PROPERTYGET, {}, &version), S_OK);
  EXPECT_EQ(version.str(), HM_PROJECT_VERSION);

  // Lists as texts separated by ";" ...
  com::Variant svg;
  // The two values use different decimal marks on purpose; both have to be read.
  com::Variant title("A & B"), labels("AW1;DA1"), values("0,3;0.6");
  ASSERT_EQ(Call("BarChartSvg", DISPATCH_METHOD, {title, labels, values}, &svg), S_OK);
  EXPECT_EQ(svg.str(), plotwerk::BarChartSvg("A & B", {"AW1", "DA1"}, {0.3, 0.6}));

  // ... or as arrays of variants.
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  // SafeArrayPutElement stores a copy, so v may end with each round.
  for (LONG i = 0; i < 2; ++i) {
    com::Variant v(i == 0 ? 0.3 : 0.6);
    ASSERT_EQ(SafeArrayPutElement(array, &i, &v), S_OK);
  }
  com::Variant arrayValues;
  arrayValues.vt = VT_ARRAY | VT_VARIANT;
  arrayValues.parray = array;
  com::Variant fromArray;
  ASSERT_EQ(Call("BarChartSvg", DISPATCH_METHOD, {title, labels, arrayValues}, &fromArray), S_OK);
  EXPECT_EQ(fromArray.str(), svg.str());

  // A plain number is neither text nor array, so the labels are refused although the values are
  // valid.
  com::Variant refused, number(3.0);
  EXPECT_EQ(Call("BarChartSvg", DISPATCH_METHOD, {title, number, values}, &refused), E_INVALIDARG);
}

}  // namespace
