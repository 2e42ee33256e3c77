// Feeds arbitrary bytes as a transfer file to the check and the unpacker:
// both must agree, and neither may read more than its fixed buffers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "transfer/ZFrameFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/freshet-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  const std::string in = dir + "/in.z", out = dir + "/out";
  std::FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::uint32_t crc = 0;
  const bool checked = freshet::CheckCRC32on(in, crc);
  const bool unpacked = freshet::UncompressFrames(out, in);
  if (checked != unpacked) std::abort();
  std::remove(in.c_str());
  std::remove(out.c_str());
  return 0;
}
