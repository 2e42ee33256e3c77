// Feeds arbitrary bytes to a building's reader as a building file (the
// building element as the document's root), then releases it. Whatever the
// building took it writes out; a text it wrote reads back into another
// building of the same id and writes out the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CBuilding.h"
#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

struct Read {
  com::ComPtr<IZelProject> project;
  com::ComPtr<IZelBuilding> building;
  quadrel::CBuilding* impl() const { return static_cast<quadrel::CBuilding*>(building.get()); }
};

Read ReadBuilding(std::string_view text, const std::string& id, bool* complete) {
  Read r;
  if (FAILED(quadrel::CProject::CreateInstance(&r.project))) std::abort();
  if (r.project->NewBuilding(com::Bstr("B").get(), &r.building) != S_OK) std::abort();
  if (!id.empty()) r.impl()->set_GlobalId(id);
  zel::CXmlTreeBuilder builder(r.impl(), "1.0");
  *complete = builder.ReadDataString(text);
  return r;
}

std::string Write(const Read& r) {
  std::string text;
  zel::CXmlTreeBuilder builder(r.impl(), "1.0");
  if (!builder.WriteDataString(text, "BUILDING")) std::abort();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool complete = false;
  Read first = ReadBuilding(std::string_view(reinterpret_cast<const char*>(data), size), {}, &complete);
  const std::string written = Write(first);
  Read second = ReadBuilding(written, first.impl()->get_GlobalId().get(), &complete);
  if (!complete) std::abort();
  if (Write(second) != written) std::abort();
  return 0;
}
