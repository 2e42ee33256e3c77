/*
 * Runs zlib's crc32 over a buffer and checks the running value by its residue; value_ is the only
 * state between calls.
 */
#include "CCrc32.h"

#include <zlib.h>

#include <climits>

namespace freshet {

void CCrc32::Update(const void* data, std::size_t length) {
  auto* p = static_cast<const Bytef*>(data);
  while (length > 0) {
    // zlib takes the length as a uInt: with 32 bits, a bare cast would turn 4 GiB into 0.
    const auto piece = static_cast<uInt>(length > UINT_MAX ? UINT_MAX : length);
    value_ = static_cast<std::uint32_t>(crc32(value_, p, piece));
    p += piece;
    length -= piece;
  }
}

bool CCrc32::SelfTest() const {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value_), static_cast<unsigned char>(value_ >> 8),
      static_cast<unsigned char>(value_ >> 16), static_cast<unsigned char>(value_ >> 24)};
  CCrc32 copy = *this;
  copy.Update(bytes, 4);
  return copy.Value() == 0x2144DF1Cu;
}

}  // namespace freshet
