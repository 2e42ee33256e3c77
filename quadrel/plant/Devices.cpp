#include "Devices.h"

#include <charconv>

#include "corelet/CXmlText.h"

namespace quadrel {

HRESULT ReportDeviceFailure(const CLSID& clsid, const IID& iid, const char* text) {
  SendLog(kLevelError, text);
  return com::ReportError(clsid, WithoutTrailingBang(text), iid);
}

namespace {
// The owned burner of a device, or the failure every burner owner reports.
template <class Device>
HRESULT HandOutBurner(Device& device, IZelBurner** pVal) {
  return Device::Guard("get_Burner", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (device.child() == nullptr) return Device::ReportFailure("get_Burner", "no burner defined!");
    return HandOut(device.child(), pVal);
  });
}

// The leading decimal number of text in the C locale (blanks before it
// skipped); 0 when there is none.
double LeadingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0.0;
}
}  // namespace

HRESULT CHallHeating::get_Burner(IZelBurner** pVal) { return HandOutBurner(*this, pVal); }
HRESULT CLiquidOrGasFuelBoiler::get_Burner(IZelBurner** pVal) { return HandOutBurner(*this, pVal); }

// ------------------------------------------------------------ heat pump
namespace {
// The heat exchanger of the device's heating system with that GlobalId:
// only a heat exchanger counts, whatever else has the id.
CHeatExchanger* FindExchanger(CDistributionFlowElementImpl& device, std::string_view id) {
  auto* host = dynamic_cast<CDeviceHost*>(device.getParentSystem());
  return host ? dynamic_cast<CHeatExchanger*>(host->findProduct(id)) : nullptr;
}
}  // namespace

HRESULT CHeatPump::AddHeatExchanger(IZelHeatExchanger* pVal, VARIANT* IsAdded) {
  return Guard("AddHeatExchanger", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsAdded); FAILED(h)) return h;
    if (pVal == nullptr) return ReportFailure("AddHeatExchanger", "Invalid pointer of HeatExchanger");
    BSTR id = nullptr;
    if (HRESULT h = pVal->get_GlobalId(&id); FAILED(h)) return h;
    const std::string text = com::BstrToUtf8(id);
    SysFreeString(id);
    CHeatExchanger* exchanger = FindExchanger(*this, text);
    if (exchanger == nullptr) return ReportFailure("AddHeatExchanger", "HeatExchanger not found in heating system!");
    exchanger_.set(exchanger);
    SetBool(IsAdded, true);
    return S_OK;
  });
}

HRESULT CHeatPump::RemoveHeatExchanger(VARIANT* IsRemoved) {
  return Guard("RemoveHeatExchanger", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsRemoved); FAILED(h)) return h;
    const bool linked = exchanger_.get() != nullptr;
    if (!linked) LogLine(kLevelWarning, "RemoveHeatExchanger", "no heat exchanger set!");
    exchanger_.set(nullptr);
    SetBool(IsRemoved, linked);
    return S_OK;
  });
}

HRESULT CHeatPump::HasHeatExchanger(VARIANT* pVal) {
  return Guard("HasHeatExchanger", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetBool(pVal, exchanger_.get() != nullptr);
    return S_OK;
  });
}

HRESULT CHeatPump::get_HeatExchanger(IZelHeatExchanger** pVal) {
  return Guard("get_HeatExchanger", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    auto* exchanger = dynamic_cast<CHeatExchanger*>(exchanger_.get());
    if (exchanger == nullptr) {
      LogLine(kLevelWarning, "get_HeatExchanger", "no heat exchanger associated!");
      return S_OK;
    }
    return HandOut(exchanger, pVal);
  });
}

zel::CXmlHandler* CHeatPump::readChild(const std::string& tag, const zel::StartElementEvent& event) {
  if (tag != "HEATEXCHANGER") return nullptr;
  if (CHeatExchanger* exchanger = FindExchanger(*this, referenceOf(event)))
    exchanger_.set(exchanger);
  else
    LogLine(kLevelError, "startElement", "heatexchanger not found in product list!");
  return zel::gSwallowTagSet;
}

bool CHeatPump::streamChild(std::ostream& out, int depth) {
  CRootImpl* exchanger = exchanger_.get();
  return exchanger == nullptr || WriteReference(out, "HEATEXCHANGER", depth, exchanger->get_GlobalId().get());
}

// ------------------------------------------------------------ value lines
zel::CXmlHandler* CDataSourceLine::read(const std::string& tag, const zel::StartElementEvent& event) {
  if (tag != tag_) return nullptr;
  channelId = zel::CXmlHandler::getAttribute("CHANNELID", event);
  singleValue = LeadingNumber(zel::CXmlHandler::getAttribute("SINGLEVALUE", event));
  type = zel::CXmlHandler::getAttribute("TYPE", event);
  return zel::gSwallowTagSet;
}

bool CDataSourceLine::write(std::ostream& out, int depth) const {
  std::string line(static_cast<std::size_t>(depth), '\t');
  line.append("<").append(tag_).append(" CHANNELID=\"");
  zel::CXmlText::appendEscaped(line, channelId, true);
  line.append("\" SINGLEVALUE=\"");
  zel::CXmlText::append(line, singleValue);
  line.append("\" TYPE=\"");
  zel::CXmlText::appendEscaped(line, type, true);
  line.append("\"></").append(tag_).append(">\n");
  out << line;
  return static_cast<bool>(out);
}

}  // namespace quadrel
