// The CRC-32 of ISO-HDLC / IEEE 802.3 (zlib's crc32), accumulated over
// pieces: successive Update calls give the value of one call over the whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace freshet {

class CCrc32 {
 public:
  void Reset() { value_ = 0; }
  void Update(const void* data, std::size_t length);
  std::uint32_t Value() const { return value_; }
  // Folds the value's own four bytes (little-endian) into a copy: a sound
  // accumulator then holds the residue 0x2144DF1C. The value is unchanged.
  bool SelfTest() const;

 private:
  std::uint32_t value_ = 0;
};

}  // namespace freshet
