// Feeds arbitrary bytes to the project reader (OpenFromString). Whatever a
// project takes from a text it writes out; a text it wrote reads back and
// writes out the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"

namespace {

std::string Save(IZelProject* project) {
  BSTR text = nullptr;
  if (project->SaveToString(&text) != S_OK) std::abort();
  std::string s = com::BstrToUtf8(text);
  SysFreeString(text);
  return s;
}

com::ComPtr<IZelProject> Open(const std::string& text, bool* opened) {
  com::ComPtr<IZelProject> project;
  if (FAILED(quadrel::CProject::CreateInstance(&project))) std::abort();
  VARIANT ok;
  VariantInit(&ok);
  if (project->OpenFromString(com::Bstr(text).get(), &ok) != S_OK) std::abort();
  *opened = ok.vt == VT_BOOL && ok.boolVal != VARIANT_FALSE;
  return project;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool opened = false;
  com::ComPtr<IZelProject> first = Open(std::string(reinterpret_cast<const char*>(data), size), &opened);
  const std::string written = Save(first.get());
  bool again = false;
  com::ComPtr<IZelProject> second = Open(written, &again);
  if (!again) std::abort();
  if (Save(second.get()) != written) std::abort();
  return 0;
}
