// The server Plotwerk.so: the chart generator class
// "Plotwerk.ChartGenerator.1".
#include <charconv>
#include <string>
#include <vector>

#include "ChartGenerator.h"
#include "com/Variant.h"
#include "com/module.h"
#include "com/oleauto.h"
#include "plotwerk.h"

namespace {

// The entries of an array of variants, or of a text separated by ";", as
// texts. False for anything else.
bool Texts(const VARIANT& list, std::vector<std::string>& out) {
  out.clear();
  if (list.vt == VT_BSTR) {
    const std::string text = com::BstrToUtf8(list.bstrVal);
    // An empty text is a list without entries, not a list with one empty entry. A trailing
    // separator does count: "a;" gives "a" and "".
    if (text.empty()) return true;
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find(';', start)) != std::string::npos; start = pos + 1)
      out.push_back(text.substr(start, pos - start));
    out.push_back(text.substr(start));
    return true;
  }
  // The type must match exactly, so an array passed by reference is refused too.
  if (list.vt != (VT_ARRAY | VT_VARIANT) || !list.parray || SafeArrayGetDim(list.parray) != 1) return false;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(list.parray, 1, &lower)) || FAILED(SafeArrayGetUBound(list.parray, 1, &upper)))
    return false;
  // The lower bound need not be 0, and an array whose upper bound lies below it yields an empty
  // list.
  for (LONG i = lower; i <= upper; ++i) {
    com::Variant item;
    if (FAILED(SafeArrayGetElement(list.parray, &i, &item))) return false;
    com::Variant text;
    // Numbers become text here and are turned back by Number(), which copes with either decimal
    // mark.
    if (FAILED(VariantChangeType(&text, &item, 0, VT_BSTR))) return false;
    out.push_back(text.str());
  }
  return true;
}

// A number in the C locale ("," read as "."); 0 when it is none.
double Number(std::string text) {
  for (char& c : text)
    if (c == ',') c = '.';
  const auto b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return 0;
  double value = 0;
  const char* begin = text.data() + b;
  // from_chars accepts a minus sign but no leading plus. It stops at the first character that does
  // not fit, so "0,3 m" reads as 0.3.
  if (*begin == '+') ++begin;
  if (std::from_chars(begin, text.data() + text.size(), value).ec != std::errc()) return 0;
  return value;
}

// Keeps no state of its own: a chart call converts its arguments, draws through
// plotwerk::BarChartSvg and returns a new BSTR that the caller has to free.
class CChartGenerator : public com::ComObjectRoot,
                        public com::ComCoClass<CChartGenerator, ChartGenerator::clsid>,
                        public com::DispatchImpl<IChartGenerator> {
 public:
  using Interfaces = com::InterfaceMap<IChartGenerator>;

  HRESULT get_Version(BSTR* pVal) override {
    if (!pVal) return E_POINTER;
    *pVal = com::AllocBstr(HM_PROJECT_VERSION);
    return S_OK;
  }

  HRESULT BarChartSvg(BSTR Title, VARIANT Labels, VARIANT Values, BSTR* pSvg) override {
    if (!pSvg) return E_POINTER;
    *pSvg = nullptr;
    std::vector<std::string> labels, texts;
    // Both lists must convert before anything is drawn; otherwise the result stays null.
    if (!Texts(Labels, labels) || !Texts(Values, texts)) return E_INVALIDARG;
    std::vector<double> values;
    // An entry that is no number becomes 0 instead of being dropped, so later values keep their
    // labels: "1;x;3" gives 1, 0, 3.
    for (const std::string& t : texts) values.push_back(Number(t));
    *pSvg = com::AllocBstr(plotwerk::BarChartSvg(com::BstrToUtf8(Title), labels, values));
    return S_OK;
  }
};

const com::ObjectEntry kObjects[] = {
    com::ObjectEntryOf<CChartGenerator>(
        {.progId = "Plotwerk.ChartGenerator.1", .viProgId = "Plotwerk.ChartGenerator", .text = "ChartGenerator Class"}),
};

}  // namespace

HM_COM_MODULE(kObjects, (com::TypeLibRegistration{LIBID_PlotwerkLib, "PlotwerkLib", "Plotwerk 1.0 Typbibliothek"}))
