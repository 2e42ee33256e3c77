/*
 * Converts between plain files and framed transfer files, one block at a time. CompressToFrames
 * writes the frames, while CheckCRC32on and UncompressFrames share the reader ReadFrames and
 * differ only in the sink they hand it. Both directions run a CCrc32 over the uncompressed bytes,
 * so the trailer equals what FileCrc32 gives for the plain file.
 */
#include "ZFrameFile.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "CCrc32.h"

namespace freshet {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

// Low byte first: a full block's raw length 16392 (0x4008) is stored as 08 40.
void Put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
unsigned Get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t Get32(const unsigned char* p) {
  // The top byte is widened before the shift, as 0x80 or more shifted by 24 does not fit a signed
  // int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Walks a transfer file frame by frame; each data frame's bytes go to sink.
// True when the file is complete and its trailer equals the content's CRC.
template <typename Sink>
bool ReadFrames(std::FILE* in, std::uint32_t& trailerOut, Sink&& sink) {
  std::vector<unsigned char> packed(kFrameLimit), raw(kFrameLimit);
  CCrc32 crc;
  for (;;) {
    unsigned char header[4];
    if (std::fread(header, 1, 4, in) != 4) return false;  // no end frame
    const unsigned c = Get16(header), r = Get16(header + 2);
    // No data frame can be mistaken for the end mark, since 0xFFFF lies above kFrameLimit.
    if (c == 0xFFFF) {
      unsigned char trailer[4];
      if (r != 0 || std::fread(trailer, 1, 4, in) != 4 || !crc.SelfTest()) return false;
      if (Get32(trailer) != crc.Value()) return false;
      trailerOut = Get32(trailer);
      return true;
    }
    if (c == 0 && r == 0) continue;  // a frame without data
    // Both lengths come from the file and must fit the buffers before anything is read or unpacked
    // into them.
    if (c == 0 || r == 0 || c > kFrameLimit || r > kFrameLimit) return false;
    if (std::fread(packed.data(), 1, c, in) != c) return false;
    // Goes in as the room uncompress may fill and comes back as the bytes produced; CRC and sink
    // use the latter.
    uLongf rawLength = r;
    if (uncompress(raw.data(), &rawLength, packed.data(), c) != Z_OK) return false;
    crc.Update(raw.data(), rawLength);
    if (!sink(raw.data(), static_cast<std::size_t>(rawLength))) return false;
  }
}

}  // namespace

bool CompressToFrames(const std::string& source, const std::string& target, std::uint64_t& rawCount,
                      std::uint64_t& packedCount, std::uint32_t& crcOut) {
  File in = Open(source, "rb");
  if (!in) return false;
  File out = Open(target, "wb");
  if (!out) return false;
  std::vector<unsigned char> raw(kFrameBlock), packed(kFrameLimit);
  CCrc32 crc;
  for (;;) {
    const std::size_t n = std::fread(raw.data(), 1, kFrameBlock, in.get());
    if (n == 0) break;
    rawCount += n;
    crc.Update(raw.data(), n);
    // Set anew for each block, because compress2 replaces the capacity with the compressed size.
    uLongf packedLength = kFrameLimit;
    if (compress2(packed.data(), &packedLength, raw.data(), n, Z_DEFAULT_COMPRESSION) != Z_OK ||
        packedLength == 0 || packedLength > kFrameLimit)
      return false;
    unsigned char header[4];
    Put16(header, static_cast<unsigned>(packedLength));
    Put16(header + 2, static_cast<unsigned>(n));
    if (std::fwrite(header, 1, 4, out.get()) != 4 ||
        std::fwrite(packed.data(), 1, packedLength, out.get()) != packedLength)
      return false;
    packedCount += packedLength;
  }
  // fread returns 0 at the end and on an error alike; without this check a failed read would yield
  // a valid-looking, shortened transfer file.
  if (std::ferror(in.get())) return false;
  // An empty source gets here without a data frame and gives 8 bytes: this end frame and a zero
  // CRC.
  const unsigned char endFrame[4] = {0xFF, 0xFF, 0, 0};
  if (std::fwrite(endFrame, 1, 4, out.get()) != 4) return false;
  if (!crc.SelfTest()) return false;
  const std::uint32_t v = crc.Value();
  const unsigned char trailer[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 24)};
  if (std::fwrite(trailer, 1, 4, out.get()) != 4) return false;
  // Closing flushes buffered bytes, so a full disk may show only here; release keeps FileCloser
  // from closing again.
  if (std::fclose(out.release()) != 0) return false;
  crcOut = v;
  return true;
}

bool CheckCRC32on(const std::string& path, std::uint32_t& crc) {
  File in = Open(path, "rb");
  if (!in) return false;
  std::uint32_t trailer = 0;
  // The sink drops the bytes: every frame is still unpacked and summed, but nothing is written.
  if (!ReadFrames(in.get(), trailer, [](const unsigned char*, std::size_t) { return true; }))
    return false;
  crc = trailer;
  return true;
}

bool UncompressFrames(const std::string& target, const std::string& source) {
  File in = Open(source, "rb");
  if (!in) return false;
  File out = Open(target, "wb");
  if (!out) return false;
  std::uint32_t trailer = 0;
  const bool ok = ReadFrames(in.get(), trailer, [&](const unsigned char* p, std::size_t n) {
    return std::fwrite(p, 1, n, out.get()) == n;
  });
  // The close comes first in the condition, so the target is closed even when reading failed.
  return std::fclose(out.release()) == 0 && ok;
}

bool FileCrc32(const std::string& path, std::uint32_t& crcOut) {
  File in = Open(path, "rb");
  if (!in) return false;
  std::vector<unsigned char> buf(kFrameLimit);
  CCrc32 crc;
  for (;;) {
    // The read size need not match kFrameBlock, since the CRC does not depend on how the bytes are
    // split.
    const std::size_t n = std::fread(buf.data(), 1, buf.size(), in.get());
    if (n == 0) break;
    crc.Update(buf.data(), n);
  }
  if (std::ferror(in.get()) || !crc.SelfTest()) return false;
  crcOut = crc.Value();
  return true;
}

}  // namespace freshet
