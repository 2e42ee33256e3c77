// The log monitor's reading of a received line on arbitrary datagrams: the
// first two bytes choose the buffer size and the shown columns, the rest is
// split into datagrams at each 0xFF byte. Must never crash or read beyond a
// datagram, and the buffer must stay within its bound.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vigilo/core/CVigiloDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  vigilo::CVigiloDoc doc("");  // no profile: defaults, nothing written
  doc.SetBufferSize(vigilo::CVigiloDoc::MinBufferSize + data[0] * 4);
  doc.SetShowDate(data[1] & 1);
  doc.SetShowTime(data[1] & 2);
  doc.SetShowLevel(data[1] & 4);
  doc.SetWindowPriority(data[1] >> 4);
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::size_t longest = 0;
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t end = rest.find('\xFF', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view datagram = rest.substr(start, end - start);
    if (datagram.size() > longest) longest = datagram.size();
    doc.AppendMessage(datagram.data(), datagram.size());
    start = end + 1;
  }
  const std::size_t bound = static_cast<std::size_t>(doc.BufferSize() * 1.2) + longest + 2;
  if (doc.Length() != doc.Text().size()) std::abort();
  if (doc.Length() > bound && doc.Length() > vigilo::CVigiloDoc::Banner().size() + longest + 2) std::abort();
  return 0;
}
