// The transfer file of an update set: the file compressed block by block
// (16392 bytes per block, each a zlib stream behind a 4-byte header of
// compressed and raw length, little-endian), one end frame 0xFFFF 0x0000,
// and the CRC-32 of the whole content as a 4-byte trailer. Everything works
// with fixed buffers; no file is held in memory as a whole.
#pragma once

#include <cstdint>
#include <string>

namespace freshet {

constexpr std::size_t kFrameBlock = 16392;
constexpr std::size_t kFrameLimit = 24000;

// Compresses source into the transfer file target; the counters grow by the
// bytes read and the compressed bytes written; crc gets the content's CRC.
// False when a file cannot be opened or written or zlib fails.
bool CompressToFrames(const std::string& source, const std::string& target, std::uint64_t& rawCount,
                      std::uint64_t& packedCount, std::uint32_t& crc);
// True when path is a complete, sound transfer file (every frame unpacks,
// the end frame and the trailer are present and the trailer equals the CRC
// of the content); crc then gets the trailer's value, else stays.
bool CheckCRC32on(const std::string& path, std::uint32_t& crc);
// Unpacks the transfer file source into target (created or overwritten).
// False when the file is not complete and sound: a missing end frame or
// trailer, a bad frame or a trailer that does not match fail it, and the
// target then keeps what was written.
bool UncompressFrames(const std::string& target, const std::string& source);
// The CRC-32 of a plain file.
bool FileCrc32(const std::string& path, std::uint32_t& crc);

}  // namespace freshet
