// Feeds arbitrary bytes to the update configuration's reader. Whatever it
// reads must write out and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/SetupRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  freshet::CSetupRecord record;
  if (!freshet::ReadSetupBytes(record, bytes)) return 0;
  const std::string text = freshet::SetupText(record);
  freshet::CSetupRecord again;
  if (!freshet::ReadSetupBytes(again, text) || freshet::SetupText(again) != text) std::abort();
  freshet::CFileListRecord& files = record.GetFiles();
  for (int i = 0; i < files.GetCount(); ++i)
    if (files.FindByPath(files.At(i).GetPath()) == nullptr) std::abort();
  return 0;
}
